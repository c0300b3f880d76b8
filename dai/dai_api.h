// The driver request interface: the request record header, the signalling
// record, the named request kinds and result codes, and the three device
// functions. Shared by the applet and every SNMP agent, so it depends on
// nothing but the platform's device calls.
// Divisions: records; request kinds; result codes; name tables; device calls.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include "platform/win32/types.h"

static_assert(std::endian::native == std::endian::little,
              "driver records are little-endian and laid over the buffer as they stand");

// ---------------------------------------------------------------- records

inline constexpr const char* DAI_DEVICE_NAME = "\\\\.\\kr7140";
// Device type 0xFFFF, function 0x802, buffered, read access.
inline constexpr DWORD DAI_IOCTL = 0xFFFF6008u;
inline constexpr std::size_t DAI_MAX_RECORD = 65535;  // `size` is 16 bits wide

// The driver serves at most MAX_ADAPTERS adapters (a record's `link`), each
// with at most MAX_CLIENTS LAN Emulation Clients and as many Servers (its
// `unit`). The agents number a client link * MAX_CLIENTS + unit, from 0 to
// MAX_CLIENT_NUMBERS - 1.
inline constexpr int MAX_ADAPTERS = 8;
inline constexpr int MAX_CLIENTS = 16;
inline constexpr int MAX_CLIENT_NUMBERS = MAX_ADAPTERS * MAX_CLIENTS;

#pragma pack(push, 1)

struct req_param_t {
  std::uint16_t primitive;    // request family
  std::uint16_t type;         // request within the family
  std::uint8_t link;          // adapter, from 0
  std::uint8_t unit;          // client within the adapter, from 0
  std::uint16_t size;         // whole record; both lengths of the device call
  std::uint16_t sizeInOut;    // leading bytes that carry input
  std::uint16_t row_marker;   // table reads: 1 = from the first row
  std::uint16_t nrows;        // rows asked for / returned / counted
  std::uint16_t resp_status;  // preset to REQ_NOT_SERVICED, 0 on success
};
static_assert(sizeof(req_param_t) == 16);
static_assert(offsetof(req_param_t, type) == 2 && offsetof(req_param_t, link) == 4 &&
              offsetof(req_param_t, unit) == 5 && offsetof(req_param_t, size) == 6 &&
              offsetof(req_param_t, sizeInOut) == 8 && offsetof(req_param_t, row_marker) == 10 &&
              offsetof(req_param_t, nrows) == 12 && offsetof(req_param_t, resp_status) == 14);

// Signalling records (primitives 0x21, 0x22) carry two more words.
struct SigDaiMsgHdr {
  req_param_t req_param;
  std::uint32_t user_id;
  std::uint32_t msg_id;
};
static_assert(sizeof(SigDaiMsgHdr) == 24);
static_assert(offsetof(SigDaiMsgHdr, user_id) == 16 && offsetof(SigDaiMsgHdr, msg_id) == 20);

// An ATM address as signalling carries it.
struct DaiAtmAddr {
  std::uint8_t nmbPlan;
  std::uint8_t nmbDigits;
  std::uint8_t nmbStr[20];
};
static_assert(sizeof(DaiAtmAddr) == 22);

struct vciRange {
  std::uint16_t startVci;
  std::uint16_t endVci;
};
static_assert(sizeof(vciRange) == 4);

struct sigTimers {
  std::uint32_t t301, t303, t304, t308, t310, t313, t322, t309, tCon, tRecon, tDisc, t316, t316c,
      t316p, t397, t398, t399, t331;
};
static_assert(sizeof(sigTimers) == 72);

struct rateDef {
  std::uint32_t peakCellRate_0, peakCellRate_01, sustCellRate_0, sustCellRate_01, maxBurstSize_0,
      maxBurstSize_01;
};
static_assert(sizeof(rateDef) == 24);

struct abrDef {
  std::uint16_t useMask, fwdABRinitcellrate, bwdABRinitcellrate, fwdABRtransbuffexp,
      bwdABRtransbuffexp, cumRMfxdrndtriptime, fwdrateincfactor, bwdrateincfactor,
      fwdratedecfactor, bwdratedecfactor;
};
static_assert(sizeof(abrDef) == 20);

struct sigRateDef {
  std::int32_t serviceCat;
  rateDef rate;
  abrDef abr;
  std::uint8_t qosClass;
  std::uint8_t taggingReq;
  std::uint8_t bstEffortReq;
  std::uint8_t pad51;
};
static_assert(sizeof(sigRateDef) == 52);
static_assert(offsetof(sigRateDef, rate) == 4 && offsetof(sigRateDef, abr) == 28 &&
              offsetof(sigRateDef, qosClass) == 48 && offsetof(sigRateDef, bstEffortReq) == 50);

struct q2931Def {
  std::int32_t uniRev;
  vciRange svcRange;
  vciRange pvcRange;
  std::uint8_t sigVpci;
  std::uint8_t pad13;
  std::uint16_t sigVci;
  sigTimers timers;
  sigRateDef sigVcRate;
};
static_assert(sizeof(q2931Def) == 140);
static_assert(offsetof(q2931Def, svcRange) == 4 && offsetof(q2931Def, pvcRange) == 8 &&
              offsetof(q2931Def, sigVpci) == 12 && offsetof(q2931Def, sigVci) == 14 &&
              offsetof(q2931Def, timers) == 16 && offsetof(q2931Def, sigVcRate) == 88);

struct qsaalTimers {
  std::uint32_t timerPoll, timerKeepAlive, timerNoResponse, timerCC, timerIdle;
};
struct qsaalDef {
  std::uint32_t maxCC, maxPD, maxSTAT;
  qsaalTimers timers;
};
static_assert(sizeof(qsaalDef) == 32 && offsetof(qsaalDef, timers) == 12);

struct ilmiTimers {
  std::uint32_t snmpRetry, ilmiPortDetect, NoNetPrefixSet;
};
struct ilmiDef {
  std::uint8_t enableAddressReg;
  std::uint8_t enablePortDetect;
  std::uint8_t enableNonStdPrefixReg;
  std::uint8_t enableIlmiAutoConfig;
  std::uint8_t snmpRetries;
  std::uint8_t pad5[3];
  std::int32_t ilmiRev;
  ilmiTimers timers;
  std::uint16_t ilmiVci;
  DaiAtmAddr staticAddr;
  sigRateDef lmisigVcRate;
};
static_assert(sizeof(ilmiDef) == 100);
static_assert(offsetof(ilmiDef, snmpRetries) == 4 && offsetof(ilmiDef, ilmiRev) == 8 &&
              offsetof(ilmiDef, timers) == 12 && offsetof(ilmiDef, ilmiVci) == 24 &&
              offsetof(ilmiDef, staticAddr) == 26 && offsetof(ilmiDef, lmisigVcRate) == 48);

// The two entry words were pointers on the 32-bit original; they stay 32-bit
// so the record keeps its size, and travel as the model holds them.
struct mibTableDefs {
  std::uint32_t TBD;
  std::uint32_t layerEntry;
  std::uint32_t physEntry;
};
static_assert(sizeof(mibTableDefs) == 12);

// Body of DaiSigPortCfg: the adapter's whole signalling configuration.
struct sigPortCfg_s {
  std::uint8_t rev;
  std::uint8_t type;
  std::uint8_t port;
  std::uint8_t adminStatus;
  std::uint8_t cfgstate;
  std::uint8_t pad5[3];
  q2931Def q2931;
  qsaalDef qSaal;
  ilmiDef ilmi;
  std::uint32_t ipNMaddr;
  mibTableDefs mib;
};
static_assert(sizeof(sigPortCfg_s) == 296);
static_assert(offsetof(sigPortCfg_s, cfgstate) == 4 && offsetof(sigPortCfg_s, q2931) == 8 &&
              offsetof(sigPortCfg_s, qSaal) == 148 && offsetof(sigPortCfg_s, ilmi) == 180 &&
              offsetof(sigPortCfg_s, ipNMaddr) == 280 && offsetof(sigPortCfg_s, mib) == 284);

// Body of DaiSigPortDisableEnable; edflag 1 enables, 2 disables.
struct sigPortDisEna_s {
  std::uint8_t rev;
  std::uint8_t port;
  std::uint8_t edflag;
};
static_assert(sizeof(sigPortDisEna_s) == 3);

// Body of DaiSigDbgTrace.
struct sigDbgTrace_s {
  std::uint8_t link;
  std::uint8_t layer;
  std::uint8_t level;
};
static_assert(sizeof(sigDbgTrace_s) == 3);

// Body of the DaiSigLnkStatus answer.
struct sigLinkStatus_s {
  std::uint8_t link;
  std::uint8_t cfgState;
  std::uint8_t ilmi;  // ILMI state
  std::uint8_t saal;  // SSCOP state
  std::uint8_t sig;   // signalling state
  std::uint8_t uniRev;
  std::uint8_t aal;
  DaiAtmAddr atmAddr;
};
static_assert(sizeof(sigLinkStatus_s) == 29 && offsetof(sigLinkStatus_s, atmAddr) == 7);

// Body of the DaiSigAtmMibInfo answer.
struct sigAtmMib_s {
  std::uint32_t maxvpcs, maxvccs, confvpcs, confvccs, activevpcbits, activevccbits, ilmivpi,
      ilmivci, addr_type;
  std::uint8_t admin_addr[20];
  std::uint32_t neighborIPaddr;
  char neighborifname[32];
};
static_assert(sizeof(sigAtmMib_s) == 92 && offsetof(sigAtmMib_s, admin_addr) == 36 &&
              offsetof(sigAtmMib_s, neighborIPaddr) == 56 &&
              offsetof(sigAtmMib_s, neighborifname) == 60);

inline constexpr std::size_t SIG_BODY_SIZE = 296;

// The signalling bodies share one 296-byte area; bodies whose layout this
// system never reads are reached through `raw`.
union sigMsgBody {
  std::uint8_t raw[SIG_BODY_SIZE];
  sigPortCfg_s sigPortCfg;
  sigPortDisEna_s sigPortDisEna;
  sigDbgTrace_s sigDbgTrace;
  sigLinkStatus_s sigLnkStatus;
  sigAtmMib_s sigAtmMib;
};
static_assert(sizeof(sigMsgBody) == SIG_BODY_SIZE);

struct daiMsg_s {
  SigDaiMsgHdr hdr;
  sigMsgBody body;
};
static_assert(sizeof(daiMsg_s) == 320 && offsetof(daiMsg_s, body) == 24);

#pragma pack(pop)

// ---------------------------------------------------------- request kinds

// A request kind: the primitive and type of a record's header.
struct dai_kind {
  std::uint16_t prim;
  std::uint16_t type;
  friend constexpr bool operator==(dai_kind, dai_kind) = default;
};

// Families.
inline constexpr std::uint16_t DAI_PRIM_VC_INFO = 0x01;     // VC table, board information
inline constexpr std::uint16_t DAI_PRIM_LEC_CFG = 0x11;     // LAN Emulation Client configuration
inline constexpr std::uint16_t DAI_PRIM_LES_CFG = 0x12;     // LAN Emulation Server configuration
inline constexpr std::uint16_t DAI_PRIM_LECS_CFG = 0x13;    // configuration server configuration
inline constexpr std::uint16_t DAI_PRIM_LEC_INFO = 0x14;    // LAN Emulation Client information
inline constexpr std::uint16_t DAI_PRIM_LES_INFO = 0x15;    // LAN Emulation Server information
inline constexpr std::uint16_t DAI_PRIM_LECS_INFO = 0x16;   // configuration server information
inline constexpr std::uint16_t DAI_PRIM_LEC_MIB = 0x17;     // LEC MIB variables
inline constexpr std::uint16_t DAI_PRIM_LEARP_SET = 0x18;   // LE-ARP table changes
inline constexpr std::uint16_t DAI_PRIM_LE_TRAP = 0x19;     // LAN emulation traps
inline constexpr std::uint16_t DAI_PRIM_SIG_INFO = 0x21;    // signalling information
inline constexpr std::uint16_t DAI_PRIM_SIG_CFG = 0x22;     // signalling configuration
inline constexpr std::uint16_t DAI_PRIM_IP_CFG = 0x41;      // classical IP configuration
inline constexpr std::uint16_t DAI_PRIM_IP_INFO = 0x42;     // classical IP information
inline constexpr std::uint16_t DAI_PRIM_AAL_INFO = 0x81;    // boards, AAL driver, framer
inline constexpr std::uint16_t DAI_PRIM_PHY_CFG = 0x82;     // physical layer, redundant link
inline constexpr std::uint16_t DAI_PRIM_MPC_INFO = 0x101;   // MPOA client information

// 0x01
inline constexpr dai_kind GET_VC_TBL_NROWS{0x01, 3};
inline constexpr dai_kind GET_VC_TBL{0x01, 4};
inline constexpr dai_kind GET_BRD_INFO{0x01, 5};
// 0x11
inline constexpr dai_kind LEC_INIT{0x11, 1};
inline constexpr dai_kind LEC_DISABLE{0x11, 2};
inline constexpr dai_kind BRDG_PVCADD{0x11, 3};
inline constexpr dai_kind BRDG_DFLT_PVCADD{0x11, 4};
inline constexpr dai_kind BRDG_PVCDEL{0x11, 5};
inline constexpr dai_kind set_ENHANCED{0x11, 7};
// 0x12
inline constexpr dai_kind LES_ENABLE{0x12, 1};
inline constexpr dai_kind LES_DISABLE{0x12, 2};
inline constexpr dai_kind LES_TOPOLOGY{0x12, 3};
inline constexpr dai_kind LES_RESTART{0x12, 4};
// 0x13
inline constexpr dai_kind LECS_ENABLE{0x13, 1};
inline constexpr dai_kind LECS_DISABLE{0x13, 2};
inline constexpr dai_kind LECS_SET_ADDR{0x13, 3};
inline constexpr dai_kind LECS_DEL_ADDR{0x13, 4};
inline constexpr dai_kind LECS_GO{0x13, 5};
// 0x14
inline constexpr dai_kind GET_LEC_STATE{0x14, 1};
inline constexpr dai_kind GET_LEC_STATS{0x14, 2};
inline constexpr dai_kind GET_LEC_TBL_NROWS{0x14, 3};
inline constexpr dai_kind GET_LEC_TBL{0x14, 4};
inline constexpr dai_kind GET_BRDG_PVC_TBL_NROWS{0x14, 5};
inline constexpr dai_kind GET_BRDG_PVC_TBL{0x14, 6};
// 0x15
inline constexpr dai_kind GET_LES_STATE{0x15, 1};
inline constexpr dai_kind GET_LES_STATS{0x15, 2};
inline constexpr dai_kind GET_LES_TBL_NROWS{0x15, 3};
inline constexpr dai_kind GET_LES_TBL{0x15, 4};
// 0x16
inline constexpr dai_kind GET_LECS_STATE{0x16, 1};
inline constexpr dai_kind GET_LECS_STATS{0x16, 2};
inline constexpr dai_kind GET_LECS_TBL_NROWS{0x16, 3};
inline constexpr dai_kind GET_LECS_TBL{0x16, 4};

// 0x17: the type is the LEC MIB object number; the names are the objects'.
namespace lec_mib {
inline constexpr dai_kind lecConfigMode{0x17, 1};
inline constexpr dai_kind lecActualLanType{0x17, 2};
inline constexpr dai_kind lecConfigLanType{0x17, 3};
inline constexpr dai_kind lecConfigMaxDataFrameSize{0x17, 4};
inline constexpr dai_kind lecConfigLanName{0x17, 5};
inline constexpr dai_kind lecConfigLesAtmAddress{0x17, 6};
inline constexpr dai_kind lecActualMaxDataFrameSize{0x17, 7};
inline constexpr dai_kind lecActualLanName{0x17, 8};
inline constexpr dai_kind lecActualLesAtmAddress{0x17, 9};
inline constexpr dai_kind lecControlTimeout{0x17, 10};
inline constexpr dai_kind lecMaxUnknownFrameCount{0x17, 11};
inline constexpr dai_kind lecMaxUnknownFrameTime{0x17, 12};
inline constexpr dai_kind lecVccTimeoutPeriod{0x17, 13};
inline constexpr dai_kind lecMaxRetryCount{0x17, 14};
inline constexpr dai_kind lecAgingTime{0x17, 15};
inline constexpr dai_kind lecForwardDelayTime{0x17, 16};
inline constexpr dai_kind lecExpectedArpResponseTime{0x17, 17};
inline constexpr dai_kind lecFlushTimeOut{0x17, 18};
inline constexpr dai_kind lecPathSwitchingDelay{0x17, 19};
inline constexpr dai_kind lecLocalSegmentID{0x17, 20};
inline constexpr dai_kind lecMulticastSendType{0x17, 21};
inline constexpr dai_kind lecMulticastSendAvgRate{0x17, 22};
inline constexpr dai_kind lecMulticastSendPeakRate{0x17, 23};
inline constexpr dai_kind lecConnectionCompleteTimer{0x17, 24};
inline constexpr dai_kind lecPrimaryAtmAddress{0x17, 25};
inline constexpr dai_kind lecID{0x17, 26};
inline constexpr dai_kind lecLastFailureRespCode{0x17, 27};
inline constexpr dai_kind lecLastFailureState{0x17, 28};
inline constexpr dai_kind lecTopologyChange{0x17, 29};
inline constexpr dai_kind lecConfigSource{0x17, 30};
inline constexpr dai_kind lecProxyClient{0x17, 31};
inline constexpr dai_kind lecArpRequestsOut{0x17, 32};
inline constexpr dai_kind lecArpRequestsIn{0x17, 33};
inline constexpr dai_kind lecArpRepliesOut{0x17, 34};
inline constexpr dai_kind lecArpRepliesIn{0x17, 35};
inline constexpr dai_kind lecControlFramesOut{0x17, 36};
inline constexpr dai_kind lecControlFramesIn{0x17, 37};
inline constexpr dai_kind lecSvcFailures{0x17, 38};
inline constexpr dai_kind lecState{0x17, 39};
inline constexpr dai_kind lecConfigDirectVci{0x17, 40};
inline constexpr dai_kind lecControlDirectVci{0x17, 41};
inline constexpr dai_kind lecControlDistributeVci{0x17, 42};
inline constexpr dai_kind lecMulticastSendVci{0x17, 43};
inline constexpr dai_kind lecMulticastForwardVci{0x17, 44};
inline constexpr dai_kind lecMACAddress{0x17, 45};
inline constexpr dai_kind lecATMAddress{0x17, 46};
inline constexpr dai_kind leArpAtmAddress{0x17, 47};
inline constexpr dai_kind leRifTableEntry{0x17, 48};
inline constexpr dai_kind lecConfigServerAtmAddress{0x17, 49};
}  // namespace lec_mib

// 0x18: changes to the LE-ARP table (same object names as the reads).
namespace le_arp_set {
inline constexpr dai_kind leArpAtmAddress{0x18, 1};
inline constexpr dai_kind leRifTableEntry{0x18, 2};
}  // namespace le_arp_set

// 0x19
inline constexpr dai_kind leTrapEnable{0x19, 1};
inline constexpr dai_kind leTrapDisable{0x19, 2};
inline constexpr dai_kind leTrapInfo{0x19, 3};
// 0x21 (24-byte header)
inline constexpr dai_kind DaiSigLnkStatus{0x21, 1};
inline constexpr dai_kind DaiSigCallStats{0x21, 2};
inline constexpr dai_kind DaiSigMemStatus{0x21, 3};
inline constexpr dai_kind DaiSigPoolStatus{0x21, 4};
inline constexpr dai_kind DaiSigHeapStatus{0x21, 5};
inline constexpr dai_kind DaiSigGlblCfgInfo{0x21, 6};
inline constexpr dai_kind DaiSigPortCfgInfo{0x21, 7};
inline constexpr dai_kind DaiSigDbgTraceInfo{0x21, 8};
inline constexpr dai_kind DaiSigLnkStats{0x21, 9};
inline constexpr dai_kind DaiSigRegDifPrefxInfo{0x21, 10};
inline constexpr dai_kind DaiSigAtmMibInfo{0x21, 11};
inline constexpr dai_kind DaiSigPhysGrpInfo{0x21, 12};
// 0x22 (24-byte header)
inline constexpr dai_kind DaiSigGlblCfg{0x22, 1};
inline constexpr dai_kind DaiSigPortCfg{0x22, 2};
inline constexpr dai_kind DaiSigDbgTrace{0x22, 3};
inline constexpr dai_kind DaiSigPortDisableEnable{0x22, 5};
// 0x41
inline constexpr dai_kind IPATM_INIT{0x41, 1};
inline constexpr dai_kind IPATM_DISABLE{0x41, 2};
inline constexpr dai_kind GET_IPARP{0x41, 3};
inline constexpr dai_kind IP1577_PVCADD{0x41, 4};
inline constexpr dai_kind IP1577_PVCDEL{0x41, 5};
// 0x42
inline constexpr dai_kind GET_IP_STATE{0x42, 1};
inline constexpr dai_kind GET_IP_STATS{0x42, 2};
inline constexpr dai_kind GET_IP_TBL_NROWS{0x42, 3};
inline constexpr dai_kind GET_IP_TBL{0x42, 4};
inline constexpr dai_kind GET_IP_PVC_TBL_NROWS{0x42, 5};
inline constexpr dai_kind GET_IP_PVC_TBL{0x42, 6};
// 0x81
inline constexpr dai_kind GET_BRDS_STATE{0x81, 1};
inline constexpr dai_kind GET_BRDS_MACADDR{0x81, 2};
inline constexpr dai_kind GET_AAL_DRV_STATS{0x81, 3};
inline constexpr dai_kind GET_SUNI_STATS{0x81, 4};
inline constexpr dai_kind GET_PACKAGE_REV{0x81, 5};
inline constexpr dai_kind GET_SUNI_FRAMING{0x81, 6};
inline constexpr dai_kind GET_RZEPH_CER_STATS{0x81, 7};
inline constexpr dai_kind GET_RZEPH_PTE_STATS{0x81, 8};
inline constexpr dai_kind GET_RZEPH_OFL_STATS{0x81, 9};
inline constexpr dai_kind GET_CARD_PROPERTIES{0x81, 10};
inline constexpr dai_kind GET_ERR_STATS{0x81, 11};
inline constexpr dai_kind GET_RZEPH_CER_STATS_VCI{0x81, 12};
inline constexpr dai_kind GET_RZEPH_PTE_STATS_VCI{0x81, 13};
inline constexpr dai_kind GET_RZEPH_OFL_STATS_VCI{0x81, 14};
inline constexpr dai_kind GET_RLS_STATUS{0x81, 16};
// 0x82
inline constexpr dai_kind SET_SUNI_FRAMING{0x82, 1};
inline constexpr dai_kind SET_VPI{0x82, 2};
inline constexpr dai_kind SET_RLS{0x82, 3};
inline constexpr dai_kind RLS_SWITCH{0x82, 4};
inline constexpr dai_kind SET_BRDS_MACADDR{0x82, 5};
// 0x101 (the row counts have no name of their own in the driver's tables)
inline constexpr dai_kind GET_MPC_MPS_TBL_NROWS{0x101, 1};
inline constexpr dai_kind GET_MPC_MPS_TBL{0x101, 2};
inline constexpr dai_kind GET_MPC_INGRESS_TBL_NROWS{0x101, 3};
inline constexpr dai_kind GET_MPC_INGRESS_TBL{0x101, 4};
inline constexpr dai_kind GET_MPC_EGRESS_TBL_NROWS{0x101, 5};
inline constexpr dai_kind GET_MPC_EGRESS_TBL{0x101, 6};
inline constexpr dai_kind GET_MPC_LEC_CNTRS{0x101, 7};
inline constexpr dai_kind GET_MPC_GLB_CNTRS{0x101, 8};

// ----------------------------------------------------------- result codes

// Codes with a name of their own keep it; the others are named here after
// the driver's text for them (see dai_reqerrs).
enum dai_result : std::uint16_t {
  DAI_SUCCESS = 0,
  // request frame
  INVALID_DAI_PRIMITIVE = 101,
  INVALID_DAI_TYPE = 102,
  INVALID_LINK = 103,
  INVALID_UNIT = 104,
  INVALID_BUFSIZE = 105,
  BUFALLOC_ERROR = 106,
  // LAN emulation, classical IP, MAC and VC tables
  DAI_LEC_TBL_PTR_INVALID = 120,
  DAI_LES_TBL_PTR_INVALID = 121,
  DAI_LECS_TBL_PTR_INVALID = 122,
  DAI_LEC_ALREADY_ENABLED = 123,
  DAI_LEC_NOT_ENABLED = 124,
  DAI_LEC_PARAM_ERROR = 125,
  DAI_LEC_INVALID_UNIT = 126,
  DAI_LEC_MEM_ALLOC_ERROR = 127,
  DAI_LEC_REQUEST_ERROR = 128,
  DAI_LES_ALREADY_ENABLED = 129,
  DAI_LES_NOT_ENABLED = 130,
  DAI_LES_PARAM_ERROR = 131,
  DAI_LES_INVALID_UNIT = 132,
  DAI_LES_MEM_ALLOC_ERROR = 133,
  DAI_LES_REQUEST_ERROR = 134,
  DAI_LECS_ALREADY_ENABLED = 135,
  DAI_LECS_NOT_ENABLED = 136,
  DAI_LECS_PARAM_ERROR = 137,
  DAI_LECS_REQUEST_ERROR = 138,
  DAI_LECS_MEM_ALLOC_ERROR = 139,
  DAI_LECS_TABLE_FULL = 140,
  DAI_LECS_NO_ENTRY = 141,
  DAI_INVALID_LEC_MAC_TBL = 142,
  DAI_LEC_MAC_NOT_FOUND = 143,
  DAI_LEC_MAC_CANT_CREATE = 144,
  DAI_INVALID_MAC_ADDRESS = 145,
  DaiSigSysError = 150,
  DaiUsrInterrupt = 151,
  DaSigInvalidLink = 152,
  DaiSigInvalidParam = 153,
  INVALIDUNIDAIMSG = 154,
  IPATM_NOTRDY = 160,
  INVALID_MACTBL = 161,
  DAI_INVALID_IP1577_TBL = 162,
  DAI_INVALID_IP1577_TBL2 = 163,
  DAI_IP1577_NOT_FOUND = 164,
  DAI_IP1577_CANT_CREATE = 165,
  DAI_IP1577_NOT_READY_PVC = 170,
  DAI_LEC_NOT_READY_PVC = 171,
  DAI_PVC_EXISTS = 172,
  DAI_INVALID_PVC = 173,
  DAI_VC_USED_AS_SVC = 174,
  DAI_INVALID_VCC_TBL = 175,
  DAI_INVALID_VCC_ENTRY = 176,
  DAI_VCI_NOT_FOUND = 177,
  DAI_VC_CANT_CREATE = 178,
  DAI_BCAST_PVCS_EXCEED = 179,
  // system
  DAI_SYS_NODEV = 201,
  DAI_SYS_BUSY = 202,
  DAI_SYS_ACCESS = 203,
  DAI_SYS_BADDH = 204,
  DAI_SYS_NOMEM = 205,
  DAI_SYS_EINVAL = 206,
  DAI_SYS_INVAL = 207,
  DAI_SOFTC_NULL = 211,
  // redundant link
  DAI_RLS_ADAPTER0_NOT_PRIMARY = 220,
  DAI_RLS_BACKUP_NO_SOFTC = 221,
  DAI_RLS_BACKUP_INCOMPATIBLE = 222,
  DAI_RLS_NOT_CONFIGURED = 223,
  DAI_RLS_NO_BACKUP = 224,
  DAI_RLS_ALREADY_SWITCHED = 225,
  DAI_RLS_BACKUP_NOT_AVAILABLE = 226,
  DAI_RLS_BACKUP_NOT_ACTIVE = 227,
  // AAL and traffic
  DAI_AAL_INVALID_PRIMITIVE = 301,
  DAI_AAL_NOT_IMPLEMENTED = 302,
  DAI_AAL_INVALID_BOARD = 303,
  DAI_AAL_INVALID_VP = 304,
  DAI_AAL_INVALID_VC = 305,
  DAI_AAL_VP_UNAVAILABLE = 306,
  DAI_AAL_VC_UNAVAILABLE = 307,
  DAI_AAL_CLASS_UNAVAILABLE = 308,
  DAI_AAL_CBR_UNAVAILABLE = 309,
  DAI_AAL_ABR_UNAVAILABLE = 310,
  DAI_AAL_CBR_UNAVAILABLE2 = 311,
  DAI_AAL_VBR_UNAVAILABLE = 312,
  DAI_AAL_CBR_ENABLE_ERROR = 313,
  DAI_AAL_ABR_ENABLE_ERROR = 314,
  DAI_AAL_CBR_ENABLE_ERROR2 = 315,
  DAI_AAL_VBR_ENABLE_ERROR = 316,
  DAI_AAL_RAWCELL_ENABLE_ERROR = 317,
  DAI_AAL_PCR_UNAVAILABLE = 318,
  DAI_AAL_MCR_UNAVAILABLE = 319,
  DAI_AAL_SCR_UNAVAILABLE = 320,
  DAI_AAL_INVALID_PCR = 321,
  DAI_AAL_INVALID_MCR = 322,
  DAI_AAL_INVALID_ICR = 323,
  DAI_AAL_INVALID_TBE = 324,
  DAI_AAL_INVALID_FRTT = 325,
  DAI_AAL_INVALID_NRM = 326,
  DAI_AAL_INVALID_TRM = 327,
  DAI_AAL_INVALID_ADTF = 328,
  DAI_AAL_INVALID_CDF = 329,
  DAI_AAL_INVALID_RIF = 330,
  DAI_AAL_INVALID_RDF = 331,
  DAI_AAL_RATE_OVERSUBSCRIPTION = 332,
  REQ_NOT_SERVICED = 0xDEAD,
};

// ------------------------------------------------------------ name tables

// One row of a name table; a table ends with an all-zero row (desc null).
struct dai_desc {
  std::uint16_t prim;
  std::uint16_t type;
  const char* desc;
};

// The request kinds the driver names (families 0x01 to 0x82), in the
// driver's order; not the applet-only names, DaiSigAtmMibInfo or 0x101.
extern const dai_desc dai_reqprims[];
inline constexpr std::size_t DAI_REQPRIMS_COUNT = 127;  // rows before the end row
// The result codes: code in prim, type 0.
extern const dai_desc dai_reqerrs[];
inline constexpr std::size_t DAI_REQERRS_COUNT = 103;

// Scans from the first row and answers the first row with this (prim,
// type), or the end row (desc null) when the table holds none.
const dai_desc* dai_lookup(const dai_desc* table, std::uint16_t prim, std::uint16_t type);
// The request kind's name, or null.
const char* dai_reqprim_name(std::uint16_t prim, std::uint16_t type);
// The result code's name, or null.
const char* dai_reqerr_name(std::uint16_t code);

// ------------------------------------------------------------ device calls

// Each answers 0 on success and -1 on failure; link, oflag and
// callback_func are not used.
int dai_open(int link, int oflag, HANDLE* handle);
// Sends the record (input and output, both `size` bytes long) in one call.
int dai_req(HANDLE ioctlDesc, void* dai_msg_p, void* callback_func);
int dai_close(int link, HANDLE ioctlDesc);
