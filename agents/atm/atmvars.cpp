// The ATM module: the start-up walk for the links' "atm" interfaces, the
// driver reads behind each table (signalling ATM-MIB block, framer block, PVC
// tables, per-VCI counters), the four handlers and the table of variables.
// Divisions: state; instances; driver reads; handlers; table.
#include "agents/atm/atmvars.h"
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include "agents/common/iflookup.h"
#include "agents/common/instance.h"
#include "agents/common/memo.h"
#include "agents/common/mib_rows.h"
#include "platform/win32/device.h"

// ------------------------------------------------------------------ state

std::int32_t atmindex[MAX_ADAPTERS];
// One past the highest link number that has an atm interface, not a count of them: an interface
// named "atm1" with ifIndex 2 alone sets atmindex[1] to 2, leaves atmindex[0] at -1 and makes this
// 2.
int active_atm_interfaces = 0;
// Filled by walk_ifinterfaces through its pointer during start-up and reset to 0 by init_atm
// before each walk.
int ifinterfaces = 0;

namespace {
// Each driver answer starts with this header, so row i of a PVC table is copied from HDR + i * row
// size.
constexpr int HDR = sizeof(req_param_t);

// The links that have an atm interface, in the order of the tables' instances.
std::vector<LinkIf> atmLinks() { return linksByIfIndex(atmindex, active_atm_interfaces); }

// --------------------------------------------------------------- instances

// Whether some instance (ifIndex, 0, 0..4095) of a VC table can answer the
// request, so a link's VC list is built only where it may be needed.
bool linkMayAnswer(const variable* vp, UINT ifIndex, const UINT* name, std::size_t len,
                   int exact) {
  // A VC instance is (ifIndex, 0, vci) with vci in 0..VCI_COUNT-1, so this link's instances all
  // lie between the two candidates built here.
  Candidate last(vp, {ifIndex, 0, VCI_COUNT - 1});
  // For GETNEXT the link can answer only if its largest possible instance comes after the request;
  // a request past (ifIndex, 0, VCI_COUNT-1) skips the link without reading its PVCs.
  if (!exact) return last.against(name, len) > 0;
  Candidate first(vp, {ifIndex, 0, 0});
  // For GET the request must fall between the first and last possible instance; a VCI of VCI_COUNT
  // or a missing VCI fails here or in findVc and answers noSuchName.
  return first.against(name, len) <= 0 && last.against(name, len) >= 0;
}

// A link's VC list with, for each VCI, the first VC that carries it.
struct LinkVcs {
  // A list is reused only while memo::scope() still returns this value; 0 never matches, so a live
  // or failed build is read again on the next call.
  std::uint64_t scope = 0;  // memo::scope() it was built in; 0: built live
  std::vector<atm_vcl_tbl_t> vcs;
  // Index into vcs of the first VC carrying each VCI, or -1 where none does.
  std::array<int, VCI_COUNT> first;
  bool failed = false;  // a read told nothing: not to be served, nor kept
};

// The instance walk of the VC tables over one link's VC list: the first VC
// with each VCI, VCIs in ascending order. Answers the VC hit and its
// instance in *hit, or null. A request inside this link's instances starts
// the walk at its own VCI: every VCI below it gives a smaller instance.
const atm_vcl_tbl_t* findVc(const variable* vp, UINT ifIndex, const LinkVcs& link,
                            const UINT* name, std::size_t length, int exact, Candidate* hit) {
  int from = 0;
  Candidate base(vp, {ifIndex, 0, 0});
  // The VCI is the last of the three index places in the variable's name.
  const std::size_t vciAt = vp->namelen - 1;
  // The request's first vciAt components are compared with (column, ifIndex, 0), and only if they
  // match does the walk start at the request's own VCI. Clamping to VCI_COUNT keeps a VCI such as
  // 70000 from indexing past first: the loop then runs no times and the walk moves on to the next
  // link.
  if (length > vciAt && compare(base.oid, vciAt, name, vciAt) == 0)
    from = static_cast<int>(std::min<UINT>(name[vciAt], VCI_COUNT));
  // For GETNEXT the candidate at the starting VCI may equal the request and fail hits, and the
  // walk goes on to the next VCI that has a VC. From (4, 0, 51) over VCIs 50 and 90, VCI 90
  // answers.
  for (int vci = from; vci < VCI_COUNT; ++vci) {
    if (link.first[vci] < 0) continue;
    Candidate c(vp, {ifIndex, 0, static_cast<UINT>(vci)});
    if (c.hits(name, length, exact)) {
      *hit = c;
      return &link.vcs[link.first[vci]];
    }
    if (exact) break;  // the only candidate that can equal the request
  }
  return nullptr;
}

// The VC list of a link. Within one SNMP request the driver's answers it is
// built from are the memo's, so the list built from them serves the whole
// request; with live reads it is built anew for each call.
const LinkVcs& vcsOf(int link) {
  // One list per link for reuse within a request, plus one scratch list for live reads or a link
  // outside 0..MAX_ADAPTERS-1.
  static LinkVcs lists[MAX_ADAPTERS];
  static LinkVcs live;
  const std::uint64_t scope = memo::scope();
  LinkVcs& l = scope != 0 && link >= 0 && link < MAX_ADAPTERS ? lists[link] : live;
  // A second column asked within the same SNMP request reuses the list without reading the driver
  // again.
  if (scope != 0 && l.scope == scope) return l;
  l.vcs = atm_link_vcs(link, &l.failed);
  // Reset before indexing because the list object is reused from a previous build.
  l.first.fill(-1);
  for (std::size_t i = 0; i < l.vcs.size(); ++i) {
    int vci = l.vcs[i].vci;
    // VCIs outside 0..VCI_COUNT-1 are never indexed and so never answered. A VCI seen twice keeps
    // its first VC: bridged units come first in unit order, then routed PVCs.
    if (vci >= 0 && vci < VCI_COUNT && l.first[vci] < 0) l.first[vci] = static_cast<int>(i);
  }
  // A failed build is kept for this call only, so the next call reads the driver again.
  l.scope = l.failed ? 0 : scope;
  return l;
}

// ------------------------------------------------------------ driver reads

struct AddressType {
  std::uint32_t driver;
  std::int32_t mib;
};
// atmInterfaceAddressType: 1 private, 2 nsapE164, 3 nativeE164, 4 other.
constexpr AddressType kAddressTypes[] = {{0, 4}, {1, 3}, {2, 2}, {9, 1}};
constexpr std::int32_t kAddressTypeOther = 4;

// Unknown driver codes map to other (4). Driver code 9 gives private (1), and 5 gives 4.
std::int32_t addressType(std::uint32_t driver) {
  for (const AddressType& t : kAddressTypes)
    if (t.driver == driver) return t.mib;
  return kAddressTypeOther;
}

// The driver gives only the VCI and how the VC is used. Every other column is fixed: VPI 0, both
// status columns up, traffic descriptor indexes -1, AAL type 3 and the same SDU size in both
// directions.
atm_vcl_tbl_t makeVc(int ifIndex, int vci, std::int32_t encaps) {
  atm_vcl_tbl_t vc{};
  vc.ifindex = ifIndex;
  vc.vpi = 0;
  vc.vci = vci;
  vc.atmvcladminstatus = 1;  // up
  vc.atmvcloperstatus = 1;   // up
  vc.atmvcllastchange = 0;
  vc.atmvclrecievetrafficdescrindex = -1;
  vc.atmvcltransmitdescrindex = -1;
  vc.atmvccaaltype = 3;  // AAL5
  vc.atmvccaal5cpcstxsdusize = ATM_CPCS_SDU_SIZE;
  vc.atmvccaal5cpcsrxsdusize = ATM_CPCS_SDU_SIZE;
  vc.atmvccaal5encapstype = encaps;
  vc.atmvclcrossconnectid = 0;
  vc.atmvclrowstatus = 1;  // active
  return vc;
}

int get_link_ifindex_map(HANDLE tcp, const char* name) {
  // The callback records each matching interface's ifIndex under its link number and raises the
  // link count to cover it.
  const IfDescription names[] = {
      {name, 3, MAX_ADAPTERS - 1,
       [](int link, const tcpip::IFEntry& e) {
         atmindex[link] = static_cast<std::int32_t>(e.if_index);
         active_atm_interfaces = std::max(active_atm_interfaces, link + 1);
       }},
  };
  // The result is what walk_ifinterfaces returns; init_atm treats anything not above 0 as a failed
  // walk.
  return walk_ifinterfaces(tcp, names, &ifinterfaces);
}
}  // namespace

// Must run before any handler, since every handler walks the links recorded here.
int init_atm() {
  // Resetting all state makes a repeated start-up forget the links of an earlier one.
  std::fill(std::begin(atmindex), std::end(atmindex), -1);
  active_atm_interfaces = 0;
  ifinterfaces = 0;
  HANDLE tcp = INVALID_HANDLE_VALUE;
  if (get_tcpdevice_handle(&tcp, GENERIC_READ | GENERIC_WRITE) < 0) return -1;
  int walked = get_link_ifindex_map(tcp, IFDESCR_ATM);
  CloseHandle(tcp);
  // The handle is closed before this test, on both paths. Start-up fails on a failed walk even
  // when links were found, and on a good walk that found no atm interface.
  return walked > 0 && active_atm_interfaces > 0 ? 1 : -1;
}

// The configuration row comes from one signalling ATM-MIB request per link, sent through the memo
// so repeated columns in one request share it.
int get_atmconfig_table(int link, atm_conf_tbl_t* row) {
  daiMsg_s msg;
  std::memset(&msg, 0, sizeof msg);
  req_param_t& h = msg.hdr.req_param;
  h.primitive = DaiSigAtmMibInfo.prim;
  h.type = DaiSigAtmMibInfo.type;
  h.link = static_cast<std::uint8_t>(link);
  h.unit = 0;
  // The whole message holds the signalling header and the MIB block. sizeInOut covers only the
  // header, and the driver writes the block after it.
  h.size = sizeof(SigDaiMsgHdr) + sizeof(sigAtmMib_s);
  h.sizeInOut = sizeof(SigDaiMsgHdr);
  h.row_marker = 0;
  h.nrows = 0;
  // Preset to not-serviced so that an answer which leaves the status untouched counts as a
  // failure, as REQ_NOT_SERVICED from the driver also does (genErr).
  h.resp_status = REQ_NOT_SERVICED;
  if (memo::sendRecord(&msg, link) != 0 || h.resp_status != DAI_SUCCESS) return -1;

  const sigAtmMib_s& b = msg.body.sigAtmMib;
  row->atmInterfaceMaxVpcs = static_cast<std::int32_t>(b.maxvpcs);
  row->atmInterfaceMaxVccs = static_cast<std::int32_t>(b.maxvccs);
  row->atmInterfaceConfVpcs = static_cast<std::int32_t>(b.confvpcs);
  row->atmInterfaceConfVccs = static_cast<std::int32_t>(b.confvccs);
  row->atmInterfaceMaxActiveVpiBits = static_cast<std::int32_t>(b.activevpcbits);
  row->atmInterfaceMaxActiveVciBits = static_cast<std::int32_t>(b.activevccbits);
  row->atmInterfaceIlmiVpi = static_cast<std::int32_t>(b.ilmivpi);
  row->atmInterfaceIlmiVci = static_cast<std::int32_t>(b.ilmivci);
  row->atmInterfaceAddressType = static_cast<std::int32_t>(b.addr_type);
  std::memcpy(row->atmInterfaceAdminAddress, b.admin_addr, sizeof b.admin_addr);
  // The address is stored as the driver gave it, and the handler answers its four bytes in that
  // order.
  row->atmInterfaceMyNeighborIpAddress = b.neighborIPaddr;
  std::memcpy(row->atmInterfaceMyNeighborIfName, b.neighborifname, sizeof b.neighborifname);
  agent_stream(stdout, "ip address from driver = " + std::to_string(static_cast<long>(b.neighborIPaddr)) + " \n");
  return 1;
}

// The three counter tables are each indexed by VCI, so one read of each serves every VCI of the
// link.
int get_aal5_vcc_stats(int vci, int link, atm_aal5vcc_tbl_t* out) {
  // Checked before indexing the tables, which hold exactly VCI_COUNT entries.
  if (vci < 0 || vci >= VCI_COUNT) return -1;
  // A link's three tables, read once per SNMP request as its VC list is
  // (each value of the AAL5 table asks all three); read anew for each call
  // with live reads, and after a failure.
  struct LinkCounters {
    std::uint64_t scope = 0;
    std::vector<std::uint32_t> crc = std::vector<std::uint32_t>(VCI_COUNT);
    std::vector<std::uint32_t> pte = std::vector<std::uint32_t>(VCI_COUNT);
    std::vector<std::uint32_t> ofl = std::vector<std::uint32_t>(VCI_COUNT);
  };
  static LinkCounters links[MAX_ADAPTERS];
  static LinkCounters live;
  const std::uint64_t scope = memo::scope();
  LinkCounters& c = scope != 0 && link >= 0 && link < MAX_ADAPTERS ? links[link] : live;
  if (scope == 0 || c.scope != scope) {
    // Cleared first so that a failure in any of the three reads leaves the cache invalid, not
    // half-filled and still marked current.
    c.scope = 0;
    // The reads stop at the first failure, and the caller answers genErr.
    if (get_rzeph_cer_stat(link, c.crc.data()) < 0 || get_rzeph_pte_stat(link, c.pte.data()) < 0 ||
        get_rzeph_ofl_stat(link, c.ofl.data()) < 0)
      return -1;
    c.scope = scope;
  }
  out->crc = c.crc[vci];
  out->pte = c.pte[vci];
  out->ofl = c.ofl[vci];
  return 1;
}

std::vector<atm_vcl_tbl_t> atm_link_vcs(int link, bool* failed) {
  *failed = false;
  std::vector<atm_vcl_tbl_t> vcs;
  // A link outside the table gives ifIndex -1 in every VC built.
  const int ifIndex = link >= 0 && link < MAX_ADAPTERS ? atmindex[link] : -1;
  auto add = [&](int vci, std::int32_t encaps) {
    if (vcs.size() < MAX_LINK_VCS) vcs.push_back(makeVc(ifIndex, vci, encaps));
  };
  for (int unit = 0; unit < MAX_CLIENTS; ++unit) {
    int rows = 0;
    std::vector<std::uint8_t> table = Bpvc_table(link, unit, &rows);
    // A failed read marks the whole list failed but the loop goes on. Zero rows only means the
    // unit has no bridged PVCs.
    if (rows < 0) *failed = true;
    if (rows <= 0) continue;
    // LAN types are asked for by LEC index, link * MAX_CLIENTS + unit; the driver request still
    // names link and unit separately.
    int lanType = get_lec_lantype(link * MAX_CLIENTS + unit, lec_mib::lecActualLanType.type);
    // A unit whose LAN type cannot be read contributes no VCs, and the list is not marked failed.
    if (lanType < 0) continue;
    std::int32_t encaps = lanType == 2 ? ENCAPS_BRIDGED_8023 : ENCAPS_BRIDGED_8025;
    for (int i = 0; i < rows; ++i) {
      brdg_pvc_tbl row;
      // Rows are copied out with memcpy because their offsets in the byte buffer need not be
      // aligned for the row type.
      std::memcpy(&row, table.data() + HDR + i * sizeof row, sizeof row);
      add(row.vci, encaps);
    }
  }
  int rows = 0;
  std::vector<std::uint8_t> table = Rpvc_table(link, &rows);
  if (rows < 0) *failed = true;
  for (int i = 0; i < rows; ++i) {
    ip_pvc_tbl row;
    std::memcpy(&row, table.data() + HDR + i * sizeof row, sizeof row);
    add(row.vci, ENCAPS_ROUTED);
  }
  return vcs;
}

// ---------------------------------------------------------------- handlers

const unsigned char* var_AtmConfig(const variable* vp, UINT* name, std::size_t* length, int exact,
                                   std::size_t* var_len, WriteMethod* write_method) {
  *write_method = nullptr;
  // Links come in ifIndex order, so the first hit is the GET match or the smallest instance after
  // a GETNEXT request.
  for (const LinkIf& l : atmLinks()) {
    Candidate c(vp, {l.ifIndex});
    if (!c.hits(name, *length, exact)) continue;
    atm_conf_tbl_t row;
    // The driver is read only for the link that hits, and a failed read answers genErr instead of
    // moving on.
    if (get_atmconfig_table(l.link, &row) < 0)
      return driverFailed();
    // Writes the instance back into the request so a GETNEXT answer carries the name it found.
    c.writeTo(name, length);
    switch (vp->magic) {
      case ATMINTERFACEMAXVPCS: return answerNumber(row.atmInterfaceMaxVpcs, var_len);
      case ATMINTERFACEMAXVCCS: return answerNumber(row.atmInterfaceMaxVccs, var_len);
      case ATMINTERFACECONFVPCS: return answerNumber(row.atmInterfaceConfVpcs, var_len);
      case ATMINTERFACECONFVCCS: return answerNumber(row.atmInterfaceConfVccs, var_len);
      case ATMINTERFACEMAXACTIVEVPIBITS:
        return answerNumber(row.atmInterfaceMaxActiveVpiBits, var_len);
      case ATMINTERFACEMAXACTIVEVCIBITS:
        return answerNumber(row.atmInterfaceMaxActiveVciBits, var_len);
      case ATMINTERFACEILMIVPI: return answerNumber(row.atmInterfaceIlmiVpi, var_len);
      case ATMINTERFACEILMIVCI: return answerNumber(row.atmInterfaceIlmiVci, var_len);
      case ATMINTERFACEADDRESSTYPE:
        return answerNumber(
            addressType(static_cast<std::uint32_t>(row.atmInterfaceAddressType)), var_len);
      case ATMINTERFACEADMINADDRESS:
        return answerBytes(row.atmInterfaceAdminAddress, sizeof row.atmInterfaceAdminAddress,
                           var_len);
      case ATMINTERFACEMYNEIGHBORIPADDRESS:
        // Four raw bytes in stored order, which the driver keeps in network order.
        return answerBytes(&row.atmInterfaceMyNeighborIpAddress, 4, var_len);
      case ATMINTERFACEMYNEIGHBORIFNAME:
        // The driver's text may fill all 32 characters without a NUL.
        return answerBytes(row.atmInterfaceMyNeighborIfName,
                           strnlen(row.atmInterfaceMyNeighborIfName,
                                   sizeof row.atmInterfaceMyNeighborIfName),
                           var_len);
      default: return nullptr;
    }
  }
  return nullptr;
}

const unsigned char* var_AtmTcSublayer(const variable* vp, UINT* name, std::size_t* length,
                                       int exact, std::size_t* var_len,
                                       WriteMethod* write_method) {
  *write_method = nullptr;
  for (const LinkIf& l : atmLinks()) {
    Candidate c(vp, {l.ifIndex});
    if (!c.hits(name, *length, exact)) continue;
    suni_stats stats;
    if (get_sonet_stat(l.link, &stats) < 0)
      return driverFailed();
    c.writeTo(name, length);
    switch (vp->magic) {
      case ATMINTERFACEOCDEVENTS:
        return answerNumber(static_cast<std::int32_t>(stats.sync_to_hunt), var_len);
      case ATMINTERFACETCALARMSTATE:
        return answerNumber(stats.racp_hunt_presync != 0 ? 2 : 1, var_len);  // lcdFailure : noAlarm
      default: return nullptr;
    }
  }
  return nullptr;
}

const unsigned char* var_AtmVclTbl(const variable* vp, UINT* name, std::size_t* length, int exact,
                                   std::size_t* var_len, WriteMethod* write_method) {
  *write_method = nullptr;
  // The index columns and the cross-connect identifier answer nothing.
  if (vp->magic == ATMVCLVPI || vp->magic == ATMVCLVCI || vp->magic == ATMVCLCROSSCONNECTIDENTIFIER)
    return nullptr;
  for (const LinkIf& l : atmLinks()) {
    // Skips links whose instances cannot contain the answer, so their PVC tables are not read.
    if (!linkMayAnswer(vp, l.ifIndex, name, *length, exact)) continue;
    Candidate hit(vp, {});
    const LinkVcs& vcs = vcsOf(l.link);
    // A failed PVC read answers genErr: reporting no VC, or walking past the link, would misstate
    // the driver's tables.
    if (vcs.failed) return driverFailed();
    const atm_vcl_tbl_t* vc = findVc(vp, l.ifIndex, vcs, name, *length, exact, &hit);
    // This link has no VC at or after the request, so a GETNEXT goes on to the next link's
    // instances.
    if (vc == nullptr) continue;
    hit.writeTo(name, length);
    switch (vp->magic) {
      case ATMVCLADMINSTATUS: return answerNumber(vc->atmvcladminstatus, var_len);
      case ATMVCLOPERSTATUS: return answerNumber(vc->atmvcloperstatus, var_len);
      case ATMVCLLASTCHANGE: return answerNumber(vc->atmvcllastchange, var_len);
      case ATMVCLRECEIVETRAFFICDESCRINDEX:
        return answerNumber(vc->atmvclrecievetrafficdescrindex, var_len);
      case ATMVCLTRANSMITTRAFFICDESCRINDEX:
        return answerNumber(vc->atmvcltransmitdescrindex, var_len);
      case ATMVCCAALTYPE: return answerNumber(vc->atmvccaaltype, var_len);
      case ATMVCCAAL5CPCSTRANSMITSDUSIZE: return answerNumber(vc->atmvccaal5cpcstxsdusize, var_len);
      case ATMVCCAAL5CPCSRECEIVESDUSIZE: return answerNumber(vc->atmvccaal5cpcsrxsdusize, var_len);
      case ATMVCCAAL5ENCAPSTYPE: return answerNumber(vc->atmvccaal5encapstype, var_len);
      case ATMVCLROWSTATUS: return answerNumber(vc->atmvclrowstatus, var_len);
      default: return nullptr;
    }
  }
  return nullptr;
}

const unsigned char* var_AtmAal5VccTbl(const variable* vp, UINT* name, std::size_t* length,
                                       int exact, std::size_t* var_len,
                                       WriteMethod* write_method) {
  *write_method = nullptr;
  for (const LinkIf& l : atmLinks()) {
    if (!linkMayAnswer(vp, l.ifIndex, name, *length, exact)) continue;
    Candidate hit(vp, {});
    const LinkVcs& vcs = vcsOf(l.link);
    if (vcs.failed) return driverFailed();
    const atm_vcl_tbl_t* vc = findVc(vp, l.ifIndex, vcs, name, *length, exact, &hit);
    if (vc == nullptr) continue;
    atm_aal5vcc_tbl_t counters;
    // Counters are read only once a VC is found, so a link without VCs never asks for them.
    if (get_aal5_vcc_stats(vc->vci, l.link, &counters) < 0) {
      LogEvent(4, "Atm Dll:cannot get aal5 stats");
      return driverFailed();
    }
    hit.writeTo(name, length);
    switch (vp->magic) {
      case AAL5VCCCRCERRORS: return answerNumber(static_cast<std::int32_t>(counters.crc), var_len);
      case AAL5VCCSARTIMEOUTS: return answerNumber(static_cast<std::int32_t>(counters.pte), var_len);
      case AAL5VCCOVERSIZEDSDUS:
        return answerNumber(static_cast<std::int32_t>(counters.ofl), var_len);
      default: return nullptr;
    }
  }
  return nullptr;
}

// ------------------------------------------------------------------- table

using namespace mib_rows;

// P marks index places. The 12 components are the 11 of the column and one ifIndex.
#define CONF(c, type, magic) \
  {{1, 3, 6, 1, 2, 1, 37, 1, 2, 1, c, P}, 12, type, magic, ACL_READONLY, var_AtmConfig}
#define TC(c, magic) \
  {{1, 3, 6, 1, 2, 1, 37, 1, 4, 1, c, P}, 12, ASN_INTEGER, magic, ACL_READONLY, var_AtmTcSublayer}
// 14 components are the 11 of the column and three index places: ifIndex, VPI and VCI.
#define VCL(c, acl, magic) \
  {{1, 3, 6, 1, 2, 1, 37, 1, 7, 1, c, P, P, P}, 14, ASN_INTEGER, magic, acl, var_AtmVclTbl}
#define AAL5(c, magic)                                                                      \
  {{1, 3, 6, 1, 2, 1, 37, 1, 12, 1, c, P, P, P}, 14, ASN_INTEGER, magic, ACL_READONLY, \
   var_AtmAal5VccTbl}

// Rows must stay in ascending OID order without duplicates. GETNEXT moves from one row to the
// next, so a misplaced row would reorder or skip columns in a walk.
const variable Atm_variables[ATM_VARIABLES] = {
    CONF(1, ASN_INTEGER, ATMINTERFACEMAXVPCS),
    CONF(2, ASN_INTEGER, ATMINTERFACEMAXVCCS),
    CONF(3, ASN_INTEGER, ATMINTERFACECONFVPCS),
    CONF(4, ASN_INTEGER, ATMINTERFACECONFVCCS),
    CONF(5, ASN_INTEGER, ATMINTERFACEMAXACTIVEVPIBITS),
    CONF(6, ASN_INTEGER, ATMINTERFACEMAXACTIVEVCIBITS),
    CONF(7, ASN_INTEGER, ATMINTERFACEILMIVPI),
    CONF(8, ASN_INTEGER, ATMINTERFACEILMIVCI),
    CONF(9, ASN_INTEGER, ATMINTERFACEADDRESSTYPE),
    CONF(10, ASN_OCTETSTRING, ATMINTERFACEADMINADDRESS),
    CONF(11, ASN_RFC1155_IPADDRESS, ATMINTERFACEMYNEIGHBORIPADDRESS),
    CONF(12, ASN_OCTETSTRING, ATMINTERFACEMYNEIGHBORIFNAME),
    TC(1, ATMINTERFACEOCDEVENTS),
    TC(2, ATMINTERFACETCALARMSTATE),
    VCL(1, ACL_NONE, ATMVCLVPI),
    VCL(2, ACL_NONE, ATMVCLVCI),
    VCL(3, ACL_READWRITE, ATMVCLADMINSTATUS),
    VCL(4, ACL_READONLY, ATMVCLOPERSTATUS),
    VCL(5, ACL_READONLY, ATMVCLLASTCHANGE),
    VCL(6, ACL_READWRITE, ATMVCLRECEIVETRAFFICDESCRINDEX),
    VCL(7, ACL_READWRITE, ATMVCLTRANSMITTRAFFICDESCRINDEX),
    VCL(8, ACL_READWRITE, ATMVCCAALTYPE),
    VCL(9, ACL_READWRITE, ATMVCCAAL5CPCSTRANSMITSDUSIZE),
    VCL(10, ACL_READWRITE, ATMVCCAAL5CPCSRECEIVESDUSIZE),
    VCL(11, ACL_READWRITE, ATMVCCAAL5ENCAPSTYPE),
    VCL(12, ACL_READONLY, ATMVCLCROSSCONNECTIDENTIFIER),
    VCL(13, ACL_READWRITE, ATMVCLROWSTATUS),
    AAL5(3, AAL5VCCCRCERRORS),
    AAL5(4, AAL5VCCSARTIMEOUTS),
    AAL5(5, AAL5VCCOVERSIZEDSDUS),
};

#undef CONF
#undef TC
#undef VCL
#undef AAL5
