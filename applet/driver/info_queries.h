// The information classes: one per driver family, one getter per query.
// A getter answers the reply's data, valid until the next request through
// the same object, or null when the send failed. Every getter also takes
// (link, unit) first; every table read also takes a first row and a row
// count (skipping the row-count request); each table's row count can be
// asked with (link, unit).
#pragma once
#include <cstdint>
#include "dai/dai_records.h"
#include "applet/driver/req_param.h"

// Boards, AAL driver and framer (0x81).
class aalInfo : public InfoMsgHandler {
 public:
  aalInfo(HANDLE device, std::uint8_t link, std::uint8_t unit = 0);
  brds_state* getBoardsState();
  // board counted from 0; the driver is sent board + 1.
  brds_macaddr* getBoardMacAddr(std::uint8_t board);
  std::uint8_t* getAalDriverStats();
  suni_stats* getSuniStats();
  package_rev* getPackageRev();
  // link := board, unit := 0, and they stay so.
  rls_status* getRlsStatus(std::uint8_t board);

  brds_state* getBoardsState(std::uint8_t link, std::uint8_t unit);
  std::uint8_t* getAalDriverStats(std::uint8_t link, std::uint8_t unit);
  suni_stats* getSuniStats(std::uint8_t link, std::uint8_t unit);
  package_rev* getPackageRev(std::uint8_t link, std::uint8_t unit);
};

// VC table and board information (0x01).
class vccInfo : public InfoMsgHandler {
 public:
  vccInfo(HANDLE device, std::uint8_t link, std::uint8_t unit = 0);
  // link := board.
  brd_info* getBoardInfo(std::uint8_t board);
  std::uint8_t* getVcTable();
  std::uint8_t* getVcTable(std::uint8_t link, std::uint8_t unit);
  std::uint8_t* getVcTableRows(std::uint16_t firstRow, std::uint16_t count);
  std::uint8_t* getVcTableRows(std::uint8_t link, std::uint8_t unit, std::uint16_t firstRow,
                               std::uint16_t count);
  std::uint16_t getVcTableNRows(std::uint8_t link, std::uint8_t unit);
  // The row of the last VC-table answer whose VCI (first u16) is vci; sends
  // nothing; null when absent or when the last answer was not the VC table.
  std::uint8_t* findVc(std::uint16_t vci) const;
};

// LAN Emulation Client information (0x14).
class lecInfo : public InfoMsgHandler {
 public:
  lecInfo(HANDLE device, std::uint8_t link, std::uint8_t unit = 0);
  std::uint8_t* getLecState();
  std::uint8_t* getLecStats();
  std::uint8_t* getLecTable();  // the LE-ARP table
  std::uint8_t* getLecState(std::uint8_t link, std::uint8_t unit);
  std::uint8_t* getLecStats(std::uint8_t link, std::uint8_t unit);
  std::uint8_t* getLecTable(std::uint8_t link, std::uint8_t unit);
  std::uint8_t* getLecTableRows(std::uint16_t firstRow, std::uint16_t count);
  std::uint8_t* getLecTableRows(std::uint8_t link, std::uint8_t unit, std::uint16_t firstRow,
                                std::uint16_t count);
  std::uint16_t getLecTableNRows(std::uint8_t link, std::uint8_t unit);
};

// LAN Emulation Server information (0x15).
class lesInfo : public InfoMsgHandler {
 public:
  lesInfo(HANDLE device, std::uint8_t link, std::uint8_t unit = 0);
  std::uint8_t* getLesState();
  std::uint8_t* getLesStats();
  std::uint8_t* getLesTable();  // the client table
  std::uint8_t* getLesState(std::uint8_t link, std::uint8_t unit);
  std::uint8_t* getLesStats(std::uint8_t link, std::uint8_t unit);
  std::uint8_t* getLesTable(std::uint8_t link, std::uint8_t unit);
  std::uint8_t* getLesTableRows(std::uint16_t firstRow, std::uint16_t count);
  std::uint8_t* getLesTableRows(std::uint8_t link, std::uint8_t unit, std::uint16_t firstRow,
                                std::uint16_t count);
  std::uint16_t getLesTableNRows(std::uint8_t link, std::uint8_t unit);
};

// LAN Emulation Configuration Server information (0x16).
class lecsInfo : public InfoMsgHandler {
 public:
  lecsInfo(HANDLE device, std::uint8_t link, std::uint8_t unit = 0);
  std::uint8_t* getLecsState();
  std::uint8_t* getLecsStats();
  std::uint8_t* getLecsTable();
  std::uint8_t* getLecsState(std::uint8_t link, std::uint8_t unit);
  std::uint8_t* getLecsStats(std::uint8_t link, std::uint8_t unit);
  std::uint8_t* getLecsTable(std::uint8_t link, std::uint8_t unit);
  std::uint8_t* getLecsTableRows(std::uint16_t firstRow, std::uint16_t count);
  std::uint8_t* getLecsTableRows(std::uint8_t link, std::uint8_t unit, std::uint16_t firstRow,
                                 std::uint16_t count);
  std::uint16_t getLecsTableNRows(std::uint8_t link, std::uint8_t unit);
};

// Classical IP information (0x42).
class ip1577Info : public InfoMsgHandler {
 public:
  ip1577Info(HANDLE device, std::uint8_t link, std::uint8_t unit = 0);
  std::uint8_t* getIpState();
  std::uint8_t* getIpStats();
  std::uint8_t* getIpTable();     // the ATMARP table
  std::uint8_t* getIpPvcTable();
  std::uint8_t* getIpState(std::uint8_t link, std::uint8_t unit);
  std::uint8_t* getIpStats(std::uint8_t link, std::uint8_t unit);
  std::uint8_t* getIpTable(std::uint8_t link, std::uint8_t unit);
  std::uint8_t* getIpPvcTable(std::uint8_t link, std::uint8_t unit);
  std::uint8_t* getIpTableRows(std::uint16_t firstRow, std::uint16_t count);
  std::uint8_t* getIpTableRows(std::uint8_t link, std::uint8_t unit, std::uint16_t firstRow,
                               std::uint16_t count);
  std::uint8_t* getIpPvcTableRows(std::uint16_t firstRow, std::uint16_t count);
  std::uint8_t* getIpPvcTableRows(std::uint8_t link, std::uint8_t unit, std::uint16_t firstRow,
                                  std::uint16_t count);
  std::uint16_t getIpTableNRows(std::uint8_t link, std::uint8_t unit);
  std::uint16_t getIpPvcTableNRows(std::uint8_t link, std::uint8_t unit);
};

// Signalling information (0x21): a 320-byte record with the 24-byte header.
class sigInfo : public InfoMsgHandler {
 public:
  sigInfo(HANDLE device, std::uint8_t link, std::uint8_t unit = 0);
  // Keeps the 320-byte record and its 24-byte header.
  void setDataSize(std::uint16_t n) override;
  sigLinkStatus_s* getLinkStatus();
  sigLinkStatus_s* getLinkStatus(std::uint8_t link, std::uint8_t unit);
};

// MPOA client information (0x101).
class mpcInfo : public InfoMsgHandler {
 public:
  mpcInfo(HANDLE device, std::uint8_t link, std::uint8_t unit = 0);
  std::uint8_t* getLecCounters();
  // The driver keeps one set; a link other than 0 is noted in the log.
  std::uint8_t* getGlobalCounters();
  std::uint8_t* getMpsTable();
  std::uint8_t* getIngressTable();
  std::uint8_t* getEgressTable();
  std::uint8_t* getLecCounters(std::uint8_t link, std::uint8_t unit);
  std::uint8_t* getGlobalCounters(std::uint8_t link, std::uint8_t unit);
  std::uint8_t* getMpsTable(std::uint8_t link, std::uint8_t unit);
  std::uint8_t* getIngressTable(std::uint8_t link, std::uint8_t unit);
  std::uint8_t* getEgressTable(std::uint8_t link, std::uint8_t unit);
  std::uint8_t* getMpsTableRows(std::uint16_t firstRow, std::uint16_t count);
  std::uint8_t* getIngressTableRows(std::uint16_t firstRow, std::uint16_t count);
  std::uint8_t* getEgressTableRows(std::uint16_t firstRow, std::uint16_t count);
  std::uint8_t* getMpsTableRows(std::uint8_t link, std::uint8_t unit, std::uint16_t firstRow,
                                std::uint16_t count);
  std::uint8_t* getIngressTableRows(std::uint8_t link, std::uint8_t unit,
                                    std::uint16_t firstRow, std::uint16_t count);
  std::uint8_t* getEgressTableRows(std::uint8_t link, std::uint8_t unit, std::uint16_t firstRow,
                                   std::uint16_t count);
  std::uint16_t getMpsTableNRows(std::uint8_t link, std::uint8_t unit);
  std::uint16_t getIngressTableNRows(std::uint8_t link, std::uint8_t unit);
  std::uint16_t getEgressTableNRows(std::uint8_t link, std::uint8_t unit);
};
