// The information getters: each is a row of the queries and tables
// below, sent through the common query and table read of InfoMsgHandler.
// Divisions: queries and tables; one section per class.
#include "applet/driver/info_queries.h"

#include <algorithm>
#include <cstring>

#include "applet/base/applet_log.h"

namespace {

// A fixed-size query: the request type, the body length set before sending, which the reply fills,
// and the name written to the log.
struct DriverQuery {
  std::uint16_t type;
  std::uint16_t size;  // reply body
  const char* name;    // the name line
};

// Each type comes from the request descriptor of the same name, so a descriptor change reaches
// these rows without edits here.
constexpr DriverQuery kBoardsState{GET_BRDS_STATE.type, BRDS_STATE_SIZE, "GET_BRDS_STATE"};
constexpr DriverQuery kBoardMacAddr{GET_BRDS_MACADDR.type, BRDS_MACADDR_SIZE, "GET_BRDS_MACADDR"};
constexpr DriverQuery kAalDriverStats{GET_AAL_DRV_STATS.type, AAL_DRV_STATS_SIZE,
                                    "GET_AAL_DRV_STATS"};
constexpr DriverQuery kSuniStats{GET_SUNI_STATS.type, SUNI_STATS_SIZE, "GET_SUNI_STATS"};
constexpr DriverQuery kPackageRev{GET_PACKAGE_REV.type, PACKAGE_REV_SIZE, "GET_PACKAGE_REV"};
constexpr DriverQuery kRlsStatus{GET_RLS_STATUS.type, RLS_STATUS_SIZE, "GET_RLS_STATUS"};
constexpr DriverQuery kBoardInfo{GET_BRD_INFO.type, BRD_INFO_SIZE, "GET_BRD_INFO"};
constexpr DriverQuery kLecState{GET_LEC_STATE.type, LEC_STATE_SIZE, "GET_LEC_STATE"};
constexpr DriverQuery kLecStats{GET_LEC_STATS.type, LEC_STATS_SIZE, "GET_LEC_STATS"};
constexpr DriverQuery kLesState{GET_LES_STATE.type, LES_STATE_SIZE, "GET_LES_STATE"};
constexpr DriverQuery kLesStats{GET_LES_STATS.type, LES_STATS_SIZE, "GET_LES_STATS"};
constexpr DriverQuery kLecsState{GET_LECS_STATE.type, LECS_STATE_SIZE, "GET_LECS_STATE"};
constexpr DriverQuery kLecsStats{GET_LECS_STATS.type, LECS_STATS_SIZE, "GET_LECS_STATS"};
constexpr DriverQuery kIpState{GET_IP_STATE.type, IP_STATE_SIZE, "GET_IP_STATE"};
constexpr DriverQuery kIpStats{GET_IP_STATS.type, IP_STATS_SIZE, "GET_IP_STATS"};
// The link status reply uses SIG_BODY_SIZE, the signalling body size, rather than a size of its
// own.
constexpr DriverQuery kLinkStatus{DaiSigLnkStatus.type, SIG_BODY_SIZE, "DaiSigLnkStatus"};
constexpr DriverQuery kMpcLecCounters{GET_MPC_LEC_CNTRS.type, MPC_LEC_CNTRS_SIZE,
                                    "GET_MPC_LEC_CNTRS"};
constexpr DriverQuery kMpcGlobalCounters{GET_MPC_GLB_CNTRS.type, MPC_GLB_CNTRS_SIZE,
                                       "GET_MPC_GLB_CNTRS"};

// Each table names its read request type, its row-count request type, its row size and its logged
// name; kVcTable's row size is also the step findVc walks by.
constexpr DriverTable kVcTable{GET_VC_TBL.type, GET_VC_TBL_NROWS.type, VC_TBL_ROW, "GET_VC_TBL", true};
constexpr DriverTable kLecTable{GET_LEC_TBL.type, GET_LEC_TBL_NROWS.type, LEC_TBL_ROW, "GET_LEC_TBL", true};
constexpr DriverTable kLesTable{GET_LES_TBL.type, GET_LES_TBL_NROWS.type, LES_TBL_ROW, "GET_LES_TBL", true};
constexpr DriverTable kLecsTable{GET_LECS_TBL.type, GET_LECS_TBL_NROWS.type, LECS_TBL_ROW, "GET_LECS_TBL", false};
constexpr DriverTable kIpTable{GET_IP_TBL.type, GET_IP_TBL_NROWS.type, IP_TBL_ROW, "GET_IP_TBL", false};
constexpr DriverTable kIpPvcTable{GET_IP_PVC_TBL.type, GET_IP_PVC_TBL_NROWS.type, IP_PVC_TBL_ROW, "GET_IP_PVC_TBL", false};
constexpr DriverTable kMpsTable{GET_MPC_MPS_TBL.type, GET_MPC_MPS_TBL_NROWS.type, MPC_MPS_TBL_ROW, "GET_MPC_MPS_TBL", true};
constexpr DriverTable kIngressTable{GET_MPC_INGRESS_TBL.type, GET_MPC_INGRESS_TBL_NROWS.type, MPC_INGRESS_TBL_ROW,
                                  "GET_MPC_INGRESS_TBL", true};
constexpr DriverTable kEgressTable{GET_MPC_EGRESS_TBL.type, GET_MPC_EGRESS_TBL_NROWS.type, MPC_EGRESS_TBL_ROW,
                                 "GET_MPC_EGRESS_TBL", true};

}  // namespace

// The thin forms: (link, unit) first, then the plain getter.
#define LINK_UNIT_FORM(Class, Ret, getter)                           \
  Ret Class::getter(std::uint8_t link, std::uint8_t unit) {          \
    setLinkUnit(link, unit);                                         \
    return getter();                                                 \
  }
// Both overloads hand firstRow and count straight to readTable; the longer one sets link and unit
// first, as LINK_UNIT_FORM does.
#define ROWS_FORMS(Class, getter, table)                                                     \
  std::uint8_t* Class::getter(std::uint16_t firstRow, std::uint16_t count) {                 \
    return readTable(table, firstRow, count);                                                \
  }                                                                                          \
  std::uint8_t* Class::getter(std::uint8_t link, std::uint8_t unit, std::uint16_t firstRow, \
                              std::uint16_t count) {                                         \
    setLinkUnit(link, unit);                                                                 \
    return readTable(table, firstRow, count);                                                \
  }
// The row-count request type is derived as the table's read type minus one, so for a table type t
// the request sent is t - 1.
#define NROWS_FORM(Class, getter, table)                            \
  std::uint16_t Class::getter(std::uint8_t link, std::uint8_t unit) { \
    setLinkUnit(link, unit);                                        \
    return getNRows(static_cast<std::uint16_t>(table.type - 1));    \
  }
// Expands one DriverQuery into query's three arguments.
#define QUERY(q) query(q.type, q.size, q.name)

// ----------------------------------------------------------------- aalInfo

aalInfo::aalInfo(HANDLE device, std::uint8_t link, std::uint8_t unit)
    : InfoMsgHandler(device, DAI_PRIM_AAL_INFO, 1, link, unit, 16, 16, 1, 0, REQ_NOT_SERVICED) {}

// reinterpret_cast keeps a null pointer null, so the cast getters pass query's failure result
// through unchanged.
brds_state* aalInfo::getBoardsState() {
  return reinterpret_cast<brds_state*>(QUERY(kBoardsState));
}

// Built by hand rather than through QUERY, because this request carries input in its body. The
// type and data size are set first, then the body is zeroed and the board written, and sizeInOut
// last, covering header plus body.
brds_macaddr* aalInfo::getBoardMacAddr(std::uint8_t board) {
  header()->type = kBoardMacAddr.type;
  setDataSize(kBoardMacAddr.size);
  // The body is the request's input: the board, counted from 1, and nothing
  // left over from an earlier answer.
  std::memset(data(), 0, kBoardMacAddr.size);
  // Board 0 goes out as 1; the cast keeps the sum in a byte, so board 255 goes out as 0.
  data()[0] = static_cast<std::uint8_t>(board + 1);
  header()->sizeInOut = static_cast<std::uint16_t>(headerSize() + kBoardMacAddr.size);
  appletLog << kBoardMacAddr.name << std::endl;
  // The reply is read in place, from the same body the input was written to.
  return send() == 0 ? reinterpret_cast<brds_macaddr*>(data()) : nullptr;
}

// The AAL driver statistics have no struct here, so the raw body pointer is returned.
std::uint8_t* aalInfo::getAalDriverStats() { return QUERY(kAalDriverStats); }

suni_stats* aalInfo::getSuniStats() { return reinterpret_cast<suni_stats*>(QUERY(kSuniStats)); }

package_rev* aalInfo::getPackageRev() {
  return reinterpret_cast<package_rev*>(QUERY(kPackageRev));
}

// setLinkUnit must come before the query so the request goes out addressed to the board, with unit
// forced to 0.
rls_status* aalInfo::getRlsStatus(std::uint8_t board) {
  setLinkUnit(board, 0);
  return reinterpret_cast<rls_status*>(QUERY(kRlsStatus));
}

// The link and unit set by these thin forms are not put back after the call.
LINK_UNIT_FORM(aalInfo, brds_state*, getBoardsState)
LINK_UNIT_FORM(aalInfo, std::uint8_t*, getAalDriverStats)
LINK_UNIT_FORM(aalInfo, suni_stats*, getSuniStats)
LINK_UNIT_FORM(aalInfo, package_rev*, getPackageRev)

// ----------------------------------------------------------------- vccInfo

vccInfo::vccInfo(HANDLE device, std::uint8_t link, std::uint8_t unit)
    : InfoMsgHandler(device, DAI_PRIM_VC_INFO, 2, link, unit, 16, 16, 1, 0, REQ_NOT_SERVICED) {}

// Only the header's link is written; the unit keeps whatever value it had, unlike getRlsStatus,
// which also sets unit 0.
brd_info* vccInfo::getBoardInfo(std::uint8_t board) {
  header()->link = board;
  return reinterpret_cast<brd_info*>(QUERY(kBoardInfo));
}

// A whole-table read; the Rows forms pass a first row and a count instead.
std::uint8_t* vccInfo::getVcTable() { return readTable(kVcTable); }
LINK_UNIT_FORM(vccInfo, std::uint8_t*, getVcTable)
ROWS_FORMS(vccInfo, getVcTableRows, kVcTable)
NROWS_FORM(vccInfo, getVcTableNRows, kVcTable)

std::uint8_t* vccInfo::findVc(std::uint16_t vci) const {
  // h is the header as the last request left it, so findVc inspects whatever answer the buffer
  // holds now, without sending.
  const req_param_t& h = *header();
  // Only a VC-table answer that arrived holds VC rows.
  if (h.type != kVcTable.type || lastResult() != 0) return nullptr;
  // Walk no further than the answer's record holds.
  const std::size_t body =
      std::min<std::size_t>(h.size, capacity()) > headerSize()
          ? std::min<std::size_t>(h.size, capacity()) - headerSize()
          : 0;
  // Rows walked are the smaller of the header's nrows and the whole rows that fit in the body. For
  // example, size 100, capacity 320, header 16 and a 12-byte row give a body of 84, so 7 rows fit.
  // With nrows 10, only 7 are searched, and a size at or below the header size searches none.
  const std::size_t rows = std::min<std::size_t>(h.nrows, body / kVcTable.rowSize);
  for (std::size_t r = 0; r < rows; ++r) {
    std::uint8_t* row = data() + r * kVcTable.rowSize;
    std::uint16_t rowVci;
    // The VCI is copied out because a row start need not be aligned; it is compared in host byte
    // order.
    std::memcpy(&rowVci, row, sizeof rowVci);
    // The first matching row wins, so with duplicate VCIs the earliest row is returned.
    if (rowVci == vci) return row;
  }
  return nullptr;
}

// ----------------------------------------------------------------- lecInfo

lecInfo::lecInfo(HANDLE device, std::uint8_t link, std::uint8_t unit)
    : InfoMsgHandler(device, DAI_PRIM_LEC_INFO, 1, link, unit, 16, 16, 1, 0, REQ_NOT_SERVICED) {}

// Two fixed queries and one table, each with a (link, unit) form, and the table also with
// row-range and row-count forms; lesInfo and lecsInfo below follow the same pattern.
std::uint8_t* lecInfo::getLecState() { return QUERY(kLecState); }
std::uint8_t* lecInfo::getLecStats() { return QUERY(kLecStats); }
std::uint8_t* lecInfo::getLecTable() { return readTable(kLecTable); }
LINK_UNIT_FORM(lecInfo, std::uint8_t*, getLecState)
LINK_UNIT_FORM(lecInfo, std::uint8_t*, getLecStats)
LINK_UNIT_FORM(lecInfo, std::uint8_t*, getLecTable)
ROWS_FORMS(lecInfo, getLecTableRows, kLecTable)
NROWS_FORM(lecInfo, getLecTableNRows, kLecTable)

// ----------------------------------------------------------------- lesInfo

lesInfo::lesInfo(HANDLE device, std::uint8_t link, std::uint8_t unit)
    : InfoMsgHandler(device, DAI_PRIM_LES_INFO, 1, link, unit, 16, 16, 1, 0, REQ_NOT_SERVICED) {}

std::uint8_t* lesInfo::getLesState() { return QUERY(kLesState); }
std::uint8_t* lesInfo::getLesStats() { return QUERY(kLesStats); }
std::uint8_t* lesInfo::getLesTable() { return readTable(kLesTable); }
LINK_UNIT_FORM(lesInfo, std::uint8_t*, getLesState)
LINK_UNIT_FORM(lesInfo, std::uint8_t*, getLesStats)
LINK_UNIT_FORM(lesInfo, std::uint8_t*, getLesTable)
ROWS_FORMS(lesInfo, getLesTableRows, kLesTable)
NROWS_FORM(lesInfo, getLesTableNRows, kLesTable)

// ---------------------------------------------------------------- lecsInfo

lecsInfo::lecsInfo(HANDLE device, std::uint8_t link, std::uint8_t unit)
    : InfoMsgHandler(device, DAI_PRIM_LECS_INFO, 1, link, unit, 16, 16, 1, 0, REQ_NOT_SERVICED) {
}

// lecsInfo's table differs from the LEC and LES tables only in the flag its DriverTable carries.
std::uint8_t* lecsInfo::getLecsState() { return QUERY(kLecsState); }
std::uint8_t* lecsInfo::getLecsStats() { return QUERY(kLecsStats); }
std::uint8_t* lecsInfo::getLecsTable() { return readTable(kLecsTable); }
LINK_UNIT_FORM(lecsInfo, std::uint8_t*, getLecsState)
LINK_UNIT_FORM(lecsInfo, std::uint8_t*, getLecsStats)
LINK_UNIT_FORM(lecsInfo, std::uint8_t*, getLecsTable)
ROWS_FORMS(lecsInfo, getLecsTableRows, kLecsTable)
NROWS_FORM(lecsInfo, getLecsTableNRows, kLecsTable)

// -------------------------------------------------------------- ip1577Info

ip1577Info::ip1577Info(HANDLE device, std::uint8_t link, std::uint8_t unit)
    : InfoMsgHandler(device, DAI_PRIM_IP_INFO, 1, link, unit, 16, 16, 1, 0, REQ_NOT_SERVICED) {}

// Two tables here, each with its own whole, row-range and row-count reads.
std::uint8_t* ip1577Info::getIpState() { return QUERY(kIpState); }
std::uint8_t* ip1577Info::getIpStats() { return QUERY(kIpStats); }
std::uint8_t* ip1577Info::getIpTable() { return readTable(kIpTable); }
std::uint8_t* ip1577Info::getIpPvcTable() { return readTable(kIpPvcTable); }
LINK_UNIT_FORM(ip1577Info, std::uint8_t*, getIpState)
LINK_UNIT_FORM(ip1577Info, std::uint8_t*, getIpStats)
LINK_UNIT_FORM(ip1577Info, std::uint8_t*, getIpTable)
LINK_UNIT_FORM(ip1577Info, std::uint8_t*, getIpPvcTable)
ROWS_FORMS(ip1577Info, getIpTableRows, kIpTable)
ROWS_FORMS(ip1577Info, getIpPvcTableRows, kIpPvcTable)
NROWS_FORM(ip1577Info, getIpTableNRows, kIpTable)
NROWS_FORM(ip1577Info, getIpPvcTableNRows, kIpPvcTable)

// ----------------------------------------------------------------- sigInfo

sigInfo::sigInfo(HANDLE device, std::uint8_t link, std::uint8_t unit)
    : InfoMsgHandler(device, DAI_PRIM_SIG_INFO, 1, link, unit, sizeof(daiMsg_s),
                     sizeof(SigDaiMsgHdr), 1, 0, REQ_NOT_SERVICED) {
  // Both this constructor and setDataSize set the signalling header size, so it is in place before
  // the first query and after every resize.
  setHeaderSize(sizeof(SigDaiMsgHdr));
}

// n is cut to DAI_MAX_RECORD minus the signalling header, so size never passes DAI_MAX_RECORD.
void sigInfo::setDataSize(std::uint16_t n) {
  n = std::min<std::uint16_t>(n, DAI_MAX_RECORD - sizeof(SigDaiMsgHdr));
  const auto size = static_cast<std::uint16_t>(n + sizeof(SigDaiMsgHdr));
  header()->size = size;
  // size covers header plus body, while sizeInOut is only the header length; for example, a
  // 296-byte body with the 24-byte header gives size 320 and sizeInOut 24.
  header()->sizeInOut = sizeof(SigDaiMsgHdr);
  growKeeping(size);  // the 320-byte record always suffices for our queries
  // Set again after growKeeping, as in the constructor.
  setHeaderSize(sizeof(SigDaiMsgHdr));
}

// The reply body is cast to the link status struct.
sigLinkStatus_s* sigInfo::getLinkStatus() {
  return reinterpret_cast<sigLinkStatus_s*>(QUERY(kLinkStatus));
}
LINK_UNIT_FORM(sigInfo, sigLinkStatus_s*, getLinkStatus)

// ----------------------------------------------------------------- mpcInfo

mpcInfo::mpcInfo(HANDLE device, std::uint8_t link, std::uint8_t unit)
    : InfoMsgHandler(device, DAI_PRIM_MPC_INFO, 2, link, unit, 16, 16, 1, 0, REQ_NOT_SERVICED) {}

std::uint8_t* mpcInfo::getLecCounters() { return QUERY(kMpcLecCounters); }

std::uint8_t* mpcInfo::getGlobalCounters() {
  // A nonzero link only adds the log line; the query still goes out with the link unchanged.
  if (header()->link != 0) {
    appletLog << "*** Link value NOT used: " << unsigned{header()->link} << std::endl;
  }
  return QUERY(kMpcGlobalCounters);
}

// The three MPC tables each get the (link, unit), row-range and row-count forms listed below.
std::uint8_t* mpcInfo::getMpsTable() { return readTable(kMpsTable); }
std::uint8_t* mpcInfo::getIngressTable() { return readTable(kIngressTable); }
std::uint8_t* mpcInfo::getEgressTable() { return readTable(kEgressTable); }
LINK_UNIT_FORM(mpcInfo, std::uint8_t*, getLecCounters)
LINK_UNIT_FORM(mpcInfo, std::uint8_t*, getGlobalCounters)
LINK_UNIT_FORM(mpcInfo, std::uint8_t*, getMpsTable)
LINK_UNIT_FORM(mpcInfo, std::uint8_t*, getIngressTable)
LINK_UNIT_FORM(mpcInfo, std::uint8_t*, getEgressTable)
ROWS_FORMS(mpcInfo, getMpsTableRows, kMpsTable)
ROWS_FORMS(mpcInfo, getIngressTableRows, kIngressTable)
ROWS_FORMS(mpcInfo, getEgressTableRows, kEgressTable)
NROWS_FORM(mpcInfo, getMpsTableNRows, kMpsTable)
NROWS_FORM(mpcInfo, getIngressTableNRows, kIngressTable)
NROWS_FORM(mpcInfo, getEgressTableNRows, kEgressTable)
