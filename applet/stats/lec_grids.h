// The two grids of the LEC statistics page: LECPGLES_BUSTBL, the client's
// control and multicast connections to the LES and BUS with their frame
// counts less per-client, per-row baselines, and LECPGLECTBL, its LE-ARP
// table with packet counts less per-VCI baselines. Each grid owns its
// model and its own information objects; refresh answers 0 when it had
// nothing to show (no objects, or the read failed).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "applet/driver/info_queries.h"
#include "applet/widgets/my_table.h"
#include "applet/stats/lec_text.h"
#include "dai/dai_replies.h"
#include "platform/rw/tvhdict.h"

// Built before the grid base and gone after it, so the view never outlives
// its model.
struct LecGridModel {
  LecGridModel(int cols, int rows) : ownedModel(std::make_unique<zTableSmallModel>(cols, rows)) {}
  std::unique_ptr<zTableSmallModel> ownedModel;
};

class LECPGLES_BUSTBL : private LecGridModel, public myTable {
 public:
  static constexpr int kCols = 6;
  static constexpr int kFixedRows = 3;  // control direct, control distribute, multicast send
  static constexpr int kMaxRows = kFixedRows + 64;

  // The information objects exist only when ready says the driver is there.
  LECPGLES_BUSTBL(zWindow* parent, int id, int adapter, bool ready);
  ~LECPGLES_BUSTBL() override;

  int refresh(int client, bool clear);
  void empty();

 private:
  int adapter_;
  std::unique_ptr<lecInfo> lec_;
  std::unique_ptr<vccInfo> vcc_;
  std::uint32_t txBase_[MAX_CLIENTS][kMaxRows] = {};
  std::uint32_t rxBase_[MAX_CLIENTS][kMaxRows] = {};
};

class LECPGLECTBL : private LecGridModel, public myTable {
 public:
  static constexpr int kCols = 7;

  LECPGLECTBL(zWindow* parent, int id, int adapter, bool ready);
  ~LECPGLECTBL() override;

  int refresh(int client, bool clear);
  void empty();

  // Per VCI, whatever the client.
  using Baselines = RWTValHashDictionary<std::int16_t, std::int32_t>;
  const Baselines& txBaselines() const { return txBase_; }

  // The last row's note when a read came up short ("N more rows not read"),
  // empty when every row was read.
  std::string notReadText() const;

 private:
  bool readAll(std::vector<LeArpRow>& rows, std::size_t& counted);
  // The note stands left-aligned across the whole row (0: no note row).
  void markNotReadRow(int row);
  int notReadRow_ = 0;
  zTableAttr* notReadSpan_ = nullptr;
  zTableAttr* notReadAlign_ = nullptr;
  int adapter_;
  std::unique_ptr<lecInfo> lec_;
  Baselines txBase_;
  Baselines rxBase_;
};
