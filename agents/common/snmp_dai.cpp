// The agents' driver request wrappers over make_dai_req: each builds a
// zeroed record (so no stale heap byte travels), sends it on a handle of its
// own and maps the reply to what the MIB modules answer.
#include "agents/common/snmp_dai.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include "agents/common/common.h"
#include "agents/common/memo.h"
#include "agents/common/sect/agents_sect.h"
#include "platform/win32/device.h"
#include "platform/win32/machine.h"

cardproperties cardProperties[MAX_ADAPTERS];

namespace {
constexpr int HDR = sizeof(req_param_t);
// A LEC object's record: the header and a 32-bit word, or an address.
constexpr int kWordRecord = HDR + sizeof(std::int32_t);
constexpr int kAtmAddressSize = sizeof(learpentry::atm_address);
constexpr int kMacAddressSize = sizeof(learpentry::mac_addr);
// What an LE-ARP read sends: the header, getnext and the MAC address.
constexpr int kLeArpAsked = HDR + offsetof(learpentry, atm_address);

const req_param_t& header(const std::vector<std::uint8_t>& record) {
  return *reinterpret_cast<const req_param_t*>(record.data());
}

// The driver did what the record asked: the send went through (make_dai_req
// answered 0) and the answer is no refusal. A refused record's body is still
// the request's own, all zeros: no values to serve, nothing changed.
bool done(int sent, const void* record) {
  return sent == 0 && static_cast<const req_param_t*>(record)->resp_status == DAI_SUCCESS;
}

// One LEC object: a record of size bytes, the body's bytes afterwards.
bool lecObject(int lec, int object, int size, std::vector<std::uint8_t>& record) {
  record.assign(size, 0);
  return make_dai_req(record.data(), DAI_PRIM_LEC_MIB, object, lecLink(lec), lecUnit(lec), size,
                      HDR, 0) == 0;
}

std::int32_t bodyWord(const std::vector<std::uint8_t>& record) {
  std::int32_t v;
  std::memcpy(&v, record.data() + HDR, sizeof v);
  return v;
}

// A driver value mapped through a table of (driver, MIB) pairs.
struct Mapping {
  std::int32_t from;
  int to;
};
template <std::size_t N>
int mapValue(const Mapping (&table)[N], std::int32_t value, int otherwise) {
  for (const Mapping& m : table)
    if (m.from == value) return m.to;
  return otherwise;
}

// Fills the record's header and sends it (make_dai_req, with a row marker).
int sendWithMarker(void* record, int primitive, int type, int link, int unit, int size,
                   int sizeInOut, int rowMarker, int nrows) {
  auto* hdr = static_cast<req_param_t*>(record);
  hdr->primitive = static_cast<std::uint16_t>(primitive);
  hdr->type = static_cast<std::uint16_t>(type);
  hdr->link = static_cast<std::uint8_t>(link);
  hdr->unit = static_cast<std::uint8_t>(unit);
  hdr->size = static_cast<std::uint16_t>(size);
  hdr->sizeInOut = static_cast<std::uint16_t>(sizeInOut);
  hdr->row_marker = static_cast<std::uint16_t>(rowMarker);
  hdr->nrows = static_cast<std::uint16_t>(nrows);
  hdr->resp_status = REQ_NOT_SERVICED;
  return memo::sendRecord(record, link);
}

// A two-step table read: the row count, then every row in one record. The
// record's size field is 16 bits: a table larger than one record holds is
// read on in records that each start at their first row by the row marker,
// into one buffer laid out as the single record would be (the first
// reply's header, then every row); rows the driver did not give are named
// in the log.
std::vector<std::uint8_t> tableRead(dai_kind count, dai_kind rows, int link, int unit,
                                    int rowSize, int* nrows, const char* what,
                                    const char* emptyText) {
  *nrows = 0;
  std::vector<std::uint8_t> first(HDR, 0);
  if (make_dai_req(first.data(), count.prim, count.type, link, unit, HDR, HDR, 0) != 0) {
    *nrows = -1;
    return {};
  }
  const int n = header(first).nrows;
  if (n <= 0) {
    agent_stream(stderr, emptyText);
    return {};
  }
  const int perRecord = static_cast<int>((DAI_MAX_RECORD - HDR) / rowSize);
  std::vector<std::uint8_t> table;
  try {
    table.assign(HDR + static_cast<std::size_t>(rowSize) * n, 0);
  } catch (const std::bad_alloc&) {
    agent_stream(stderr, std::string(what) + ": Can't alloc memory " + std::strerror(ENOMEM));
    return {};
  }
  if (n <= perRecord) {
    const int sent = make_dai_req(table.data(), rows.prim, rows.type, link, unit,
                                  static_cast<int>(table.size()), static_cast<int>(table.size()), n);
    if (!done(sent, table.data())) {
      if (sent != 0) *nrows = -1;
      return {};
    }
    // The rows the answer holds: the table may have shrunk since it was counted.
    *nrows = std::min<int>(n, header(table).nrows);
    table.resize(HDR + static_cast<std::size_t>(rowSize) * *nrows);
    return table;
  }
  std::vector<std::uint8_t> record;
  int read = 0;
  while (read < n) {
    const int want = std::min(perRecord, n - read);
    const int size = HDR + rowSize * want;
    record.assign(size, 0);
    // The first record from the first row (as a single read asks), each
    // later one from its own.
    const int sent = sendWithMarker(record.data(), rows.prim, rows.type, link, unit, size, size,
                                    read == 0 ? 0 : read + 1, want);
    if (sent != 0) {
      *nrows = -1;
      return {};
    }
    if (!done(sent, record.data())) break;
    const int got = std::min<int>(header(record).nrows, want);
    if (read == 0) std::memcpy(table.data(), record.data(), HDR);
    std::memcpy(table.data() + HDR + static_cast<std::size_t>(rowSize) * read, record.data() + HDR,
                static_cast<std::size_t>(rowSize) * got);
    read += got;
    if (got < want) break;  // the table has shrunk since it was counted
  }
  if (read == 0) return {};
  if (read < n)
    agent_stream(stderr, std::string(what) + ": the driver has " + std::to_string(n) + " rows, " +
                             std::to_string(read) + " are read\n");
  *nrows = read;
  table.resize(HDR + static_cast<std::size_t>(rowSize) * read);
  return table;
}

int vciCounters(dai_kind kind, int link, std::uint32_t* out) {
  constexpr int size = HDR + VCI_COUNT * sizeof(std::uint32_t);
  std::vector<std::uint8_t> record(size, 0);
  if (!done(make_dai_req(record.data(), kind.prim, kind.type, link, 0, size, HDR, 0), record.data())) {
    char text[256];
    dai_reqerr(record.data(), text);
    agent_stream(stderr, std::string("DAI request fails\n") + text + " \n");
    return -1;
  }
  std::memcpy(out, record.data() + HDR, VCI_COUNT * sizeof(std::uint32_t));
  return 1;
}
}  // namespace

int make_dai_req(void* record, int primitive, int type, int link, int unit, int size,
                 int sizeInOut, int nrows) {
  return sendWithMarker(record, primitive, type, link, unit, size, sizeInOut, 0, nrows);
}

std::vector<std::uint8_t> Bpvc_table(int link, int unit, int* rows) {
  return tableRead(GET_BRDG_PVC_TBL_NROWS, GET_BRDG_PVC_TBL, link, unit, sizeof(brdg_pvc_tbl),
                   rows, "pvc Bridged", "pvc Bridged: Empty Bridged PVC table\n");
}

std::vector<std::uint8_t> Rpvc_table(int link, int* rows) {
  return tableRead(GET_IP_PVC_TBL_NROWS, GET_IP_PVC_TBL, link, 0, sizeof(ip_pvc_tbl), rows,
                   "pvc Routed", "pvc Routed: Empty 1577 PVC table\n");
}

int get_rzeph_cer_stat(int link, std::uint32_t* out) {
  return vciCounters(GET_RZEPH_CER_STATS, link, out);
}
int get_rzeph_pte_stat(int link, std::uint32_t* out) {
  return vciCounters(GET_RZEPH_PTE_STATS, link, out);
}
int get_rzeph_ofl_stat(int link, std::uint32_t* out) {
  return vciCounters(GET_RZEPH_OFL_STATS, link, out);
}

int get_sonet_stat(int link, suni_stats* out) {
  constexpr int size = HDR + sizeof(suni_stats);
  std::vector<std::uint8_t> record(size, 0);
  // Only the call is looked at: the SONET agent reads every link up to its
  // last, and a board missing in between answers with a refusal.
  if (make_dai_req(record.data(), GET_SUNI_STATS.prim, GET_SUNI_STATS.type, link, 0, size, HDR, 0) != 0) {
    agent_stream(stderr, "DAI request fails\n");
    return -1;
  }
  std::memcpy(out, record.data() + HDR, sizeof *out);
  return 1;
}

int get_numInterfaces() {
  constexpr int size = HDR + sizeof(brds_state);
  std::vector<std::uint8_t> record(size, 0);
  if (make_dai_req(record.data(), GET_BRDS_STATE.prim, GET_BRDS_STATE.type, 0, 0, size, HDR, 0) !=
      0)
    return -1;
  brds_state state;
  std::memcpy(&state, record.data() + HDR, sizeof state);
  return state.nbrds;
}

int get_cardProperties(int links) {
  constexpr int size = HDR + sizeof(cardproperties);
  for (int link = 0; link < std::min(links, MAX_ADAPTERS); ++link) {
    std::vector<std::uint8_t> record(size, 0);
    if (make_dai_req(record.data(), GET_CARD_PROPERTIES.prim, GET_CARD_PROPERTIES.type, link, 0,
                     size, HDR, 0) != 0)
      return -1;
    std::memcpy(&cardProperties[link], record.data() + HDR, sizeof(cardproperties));
  }
  return 1;
}

int get_lec_rowstatus(int lec) {
  static constexpr Mapping states[] = {{7, 1}, {0, 2}, {1, 3}, {3, 3}, {4, 3}, {6, 3}, {2, 6}};
  std::vector<std::uint8_t> record;
  if (!lecObject(lec, lec_mib::lecState.type, kWordRecord, record)) return -1;
  return mapValue(states, bodyWord(record), -1);
}

int get_lec_configmode(int lec) {
  std::vector<std::uint8_t> record;
  if (!lecObject(lec, lec_mib::lecConfigMode.type, kWordRecord, record)) return -1;
  return bodyWord(record) == 1 ? 1 : 2;
}

int get_lec_maxdatafrsz(int lec, int object) {
  std::vector<std::uint8_t> record;
  if (!lecObject(lec, object, kWordRecord, record)) return -1;
  return bodyWord(record) + 1;
}

int get_lec_lantype(int lec, int object) {
  static constexpr Mapping types[] = {{1, 2}, {2, 3}};
  std::vector<std::uint8_t> record;
  if (!lecObject(lec, object, kWordRecord, record)) return -1;
  return mapValue(types, record[HDR], 1);
}

int get_lec_state(int lec, int object) {
  static constexpr Mapping states[] = {{0, 1}, {2, 1}, {1, 2}, {3, 3}, {4, 4}, {6, 6}, {7, 7}};
  std::vector<std::uint8_t> record;
  if (!lecObject(lec, object, kWordRecord, record)) return -1;
  return mapValue(states, bodyWord(record), -1);
}

int get_lastfailure_respcode(int lec) {
  static constexpr Mapping codes[] = {{0, 1},  {1, 4},   {2, 5},   {4, 6},   {5, 7},
                                      {6, 8},  {7, 9},   {8, 10},  {9, 11},  {10, 12},
                                      {20, 13}, {21, 14}, {22, 15}};
  std::vector<std::uint8_t> record;
  if (!lecObject(lec, lec_mib::lecLastFailureRespCode.type, kWordRecord, record)) return -1;
  return mapValue(codes, bodyWord(record), 3);
}

int get_topo_chng(int lec) {
  std::vector<std::uint8_t> record;
  if (!lecObject(lec, lec_mib::lecTopologyChange.type, kWordRecord, record)) return -1;
  return bodyWord(record) == 1 ? 1 : 2;
}

int get_lec_proxyclient(int lec) {
  std::vector<std::uint8_t> record;
  if (!lecObject(lec, lec_mib::lecProxyClient.type, kWordRecord, record)) return -1;
  return bodyWord(record) == 0 ? 2 : 1;
}

int get_atm_address(std::uint8_t* out, int lec, int object) {
  std::vector<std::uint8_t> record;
  if (!lecObject(lec, object, HDR + kAtmAddressSize, record)) return -1;
  std::memcpy(out, record.data() + HDR, kAtmAddressSize);
  return 1;
}

int get_mac_address(std::uint8_t* out, int lec) {
  std::vector<std::uint8_t> record;
  if (!lecObject(lec, lec_mib::lecMACAddress.type, HDR + kMacAddressSize, record)) return -1;
  std::memcpy(out, record.data() + HDR, kMacAddressSize);
  return 1;
}

int read_learp_entry(learpentry* body, int* lec, int getnext) {
  constexpr int size = HDR + sizeof(learpentry);
  std::vector<std::uint8_t> record(size, 0);
  learpentry asked{};
  asked.getnext = static_cast<std::uint32_t>(getnext);
  std::memcpy(asked.mac_addr, body->mac_addr, kMacAddressSize);
  std::memcpy(record.data() + HDR, &asked, sizeof asked);
  if (make_dai_req(record.data(), lec_mib::leArpAtmAddress.prim, lec_mib::leArpAtmAddress.type,
                   lecLink(*lec), lecUnit(*lec), size, kLeArpAsked, 0) != 0)
    // The driver failing the call is its answer; a driver that did not
    // answer in time, or is not there, said nothing.
    return GetLastError() == ERROR_GEN_FAILURE ? -1 : LEARP_FAILED;
  // A link without a board has no entries: its refusal is an answer.
  if (header(record).resp_status == INVALID_LINK) return -1;
  if (!done(0, record.data())) return LEARP_FAILED;
  std::memcpy(body, record.data() + HDR, sizeof *body);
  const req_param_t& reply = header(record);
  *lec = reply.link * MAX_CLIENTS + reply.unit;
  return 1;
}

int learp_column(const learpentry& body, int column, unsigned char* out) {
  std::int32_t value = 0;
  switch (column) {
    case LEARPATMADDRESS:
      std::memcpy(out, body.atm_address, kAtmAddressSize);
      return 1;
    case LEARPISREMOTEADDRESS:
      value = body.entry_type != 0 ? 1 : 2;
      break;
    case LEARPENTRYTYPE:
      value = body.entry_type != 0 ? 3 : 2;
      break;
    case LEARPROWSTATUS:
      value = 1;
      break;
    default:
      return -1;
  }
  std::memcpy(out, &value, sizeof value);
  return 1;
}

int get_learp_entry(unsigned char* out, int* lec, std::uint8_t* mac, int getnext, int column) {
  learpentry body{};
  std::memcpy(body.mac_addr, mac, kMacAddressSize);
  int n = *lec;
  if (read_learp_entry(&body, &n, getnext) < 0 || learp_column(body, column, out) < 0) return -1;
  *lec = n;
  std::memcpy(mac, body.mac_addr, kMacAddressSize);
  return 1;
}

namespace {
// A request that changes the driver: done only when the call went through
// and the driver's answer says so (a refusal in resp_status, such as no
// such board or a client that does not run, changed nothing).
bool changed(std::vector<std::uint8_t>& record, dai_kind kind, int lec, int size) {
  return done(make_dai_req(record.data(), kind.prim, kind.type, lecLink(lec), lecUnit(lec), size, size, 0),
              record.data());
}
}  // namespace

int set_learp_entry(int lec, const std::uint8_t* mac, const std::uint8_t* atm, int status) {
  constexpr int size = HDR + sizeof(learpentry);
  std::vector<std::uint8_t> record(size, 0);
  learpentry body{};
  std::memcpy(body.mac_addr, mac, 6);
  std::memcpy(body.atm_address, atm, 20);
  body.row_status = static_cast<std::uint32_t>(status);
  std::memcpy(record.data() + HDR, &body, sizeof body);
  return changed(record, le_arp_set::leArpAtmAddress, lec, size) ? 1 : -1;
}

int lec_modify_status(int lec, int status) {
  using namespace agents_sect;
  if (status == 2) {
    std::vector<std::uint8_t> record(HDR, 0);
    return changed(record, LEC_DISABLE, lec, HDR) ? 1 : -1;
  }
  if (status != 1) return 1;
  char section[48];
  std::snprintf(section, sizeof section, "/Adapter%d/LEC%d", lecLink(lec), lecUnit(lec));
  sect_buf_s* h = OpenSection(AGENT_PLCONF, section, SECT_READONLY);
  if (h == nullptr) return -1;
  std::int32_t enabled = 0;
  if (ReadKey(h, "Enabled", &enabled, T_INT, 4) != 0 || enabled == 0) {
    CloseSection(h);
    return -1;
  }
  // A missing key leaves its field zero.
  lec_req body{};
  ReadKey(h, "Mfs", &body.mfs, T_INT, 4);
  ReadKey(h, "Config", &body.conn_config, T_INT, 4);
  ReadKey(h, "Lecs", &body.lecs, T_INT, 4);
  ReadKey(h, "ElanType", &body.tokenring, T_INT, 4);
  ReadKey(h, "AtmPrefix", body.atm, T_HEX, 13);
  ReadKey(h, "AtmEsiSel", body.atm + 13, T_HEX, 7);
  char name[sizeof body.lan_name + 1] = {};  // all 32 characters, the reader keeps one for NUL
  ReadKey(h, "ElanName", name, T_STRING, sizeof name);
  std::memcpy(body.lan_name, name, sizeof body.lan_name);
  CloseSection(h);
  constexpr int size = HDR + sizeof(lec_req);
  std::vector<std::uint8_t> record(size, 0);
  std::memcpy(record.data() + HDR, &body, sizeof body);
  return changed(record, LEC_INIT, lec, size) ? 1 : -1;
}

int get_sonet_intervals(int* intervals, int links) {
  using namespace agents_sect;
  constexpr int kDefault = 32;
  *intervals = kDefault;
  for (int link = 0; link < links; ++link) {
    char section[32];
    std::snprintf(section, sizeof section, "/Adapter%d", link);
    int value = kDefault;
    sect_buf_s* h = OpenSection(AGENT_PLCONF, section, SECT_READONLY);
    if (h == nullptr) {
      std::printf("cannot read section\n");
    } else {
      std::int32_t read = 0;
      if (ReadKey(h, "SonetMibIntervals", &read, T_INT, 4) == 0) {
        std::printf("read sonetintervals=%d\n", read);
        if (read >= 4 && read <= 96) value = read;
      }
      CloseSection(h);
    }
    if (link == 0) *intervals = value;
  }
  std::fflush(stdout);
  return 1;
}

int dai_reqerr(const void* record, char* text) {
  req_param_t hdr;
  std::memcpy(&hdr, record, sizeof hdr);
  const dai_desc* kind = dai_lookup(dai_reqprims, hdr.primitive, hdr.type);
  if (kind->desc == nullptr) {
    std::snprintf(text, 256, "Bad DAI request: prim=0x%x type=0x%x", hdr.primitive, hdr.type);
    return 0;
  }
  int n = std::snprintf(text, 256, "%s:", kind->desc);
  if (n < 0 || n >= 256) return 0;
  const dai_desc* result = dai_lookup(dai_reqerrs, hdr.resp_status, 0);
  if (result->desc == nullptr) {
    std::snprintf(text + n, 256 - n, " unknown error: 0x%x", hdr.resp_status);
    return 0;
  }
  std::snprintf(text + n, 256 - n, " %s", result->desc);
  return result->type;
}
