// The MPOA page's four grids: the MPS discovered, the ingress cache, the
// egress cache and the VCCs that lead to an address of the first three.
// Each refresh reads its table for one client, writes only changed cells
// and enters the addresses it shows into the page's AtmAddrList.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "applet/driver/info_queries.h"
#include "applet/widgets/my_table.h"
#include "platform/rw/tvhdict.h"

class AtmAddrList;

// Built before the grid and gone after it, so the view never outlives
// the model it draws.
struct MpoaGridModel {
  explicit MpoaGridModel(int cols) : owned(std::make_unique<zTableSmallModel>(cols, 0)) {}
  std::unique_ptr<zTableSmallModel> owned;
};

// What the four grids share: the column set-up from an RCDATA list and the
// one cell per column left blank, where the page parks the current cell.
class MpoaGrid : private MpoaGridModel, public myTable {
 public:
  struct Column {
    const char* sample;  // the widest text the column shows
  };
  MpoaGrid(zWindow* page, int id, int cols, int titlesId, const Column* columns, AtmAddrList* list);
  ~MpoaGrid() override;

  virtual bool refresh(int adapter, int client, bool clear) = 0;
  void empty() { model()->resize(model()->cols(), 0); }

 protected:
  // The rows of the last table answer, no more than its buffer holds.
  static int answeredRows(const reqParam& request, std::size_t rowSize);
  AtmAddrList* list_;
};

class MPOAPGMPS_TBL : public MpoaGrid {
 public:
  MPOAPGMPS_TBL(zWindow* page, int id, AtmAddrList* list, mpcInfo* info);
  bool refresh(int adapter, int client, bool clear) override;

 private:
  mpcInfo* info_;
};

class MPOAPGingressTBL : public MpoaGrid {
 public:
  MPOAPGingressTBL(zWindow* page, int id, AtmAddrList* list, mpcInfo* info);
  bool refresh(int adapter, int client, bool clear) override;

 private:
  mpcInfo* info_;
};

class MPOAPGegressTBL : public MpoaGrid {
 public:
  MPOAPGegressTBL(zWindow* page, int id, AtmAddrList* list, mpcInfo* info);
  bool refresh(int adapter, int client, bool clear) override;

 private:
  mpcInfo* info_;
};

class MPOAPGVCCTBL : public MpoaGrid {
 public:
  // Builds its own VC-table query when the driver is open and the
  // adapter present.
  MPOAPGVCCTBL(zWindow* page, int id, AtmAddrList* list, int adapter);
  ~MPOAPGVCCTBL() override;
  bool refresh(int adapter, int client, bool clear) override;

 private:
  using Baselines = RWTValHashDictionary<std::int16_t, std::uint32_t>;
  std::unique_ptr<vccInfo> info_;
  Baselines txBaseline_;
  Baselines rxBaseline_;
};

// The texts of the grids' coded values.
std::string mpoaIngressStateText(std::uint16_t state);
std::string mpoaEgressStateText(std::uint16_t state);
std::string mpoaServiceText(std::uint8_t category);
// Each byte as two digits, a blank after every fourth.
std::string mpoaDllHeaderText(const std::uint8_t* bytes, int length);
