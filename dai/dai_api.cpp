// The device functions over the platform's device calls, and the driver's
// name tables of request kinds and result codes with their look-ups.
// Divisions: request-kind names; result-code names; look-ups; device calls.
#include "dai/dai_api.h"

#include "platform/win32/device.h"

// KIND turns a dai_kind constant into a name-table row: it copies the constant's prim and type and
// uses the constant's own spelling as the name. For example, KIND(LEC_INIT) gives {0x11, 1,
// "LEC_INIT"}.
#define KIND(k) {k.prim, k.type, #k}
// LECMIB takes the pair from the lec_mib namespace but stringifies only the bare name. The row
// therefore reads "lecAgingTime", not "lec_mib::lecAgingTime".
#define LECMIB(k) {lec_mib::k.prim, lec_mib::k.type, #k}
// LEARP works the same way for le_arp_set. The rows {0x17, 47} and {0x18, 1} both carry the name
// "leArpAtmAddress", and only their pairs tell them apart.
#define LEARP(k) {le_arp_set::k.prim, le_arp_set::k.type, #k}

// The driver's order of families; no pair occurs twice.
const dai_desc dai_reqprims[] = {
    KIND(GET_VC_TBL_NROWS), KIND(GET_VC_TBL),
    KIND(LEC_INIT), KIND(LEC_DISABLE), KIND(BRDG_PVCADD), KIND(BRDG_PVCDEL),
    KIND(GET_LEC_STATE), KIND(GET_LEC_STATS), KIND(GET_LEC_TBL_NROWS), KIND(GET_LEC_TBL),
    KIND(GET_BRDG_PVC_TBL_NROWS), KIND(GET_BRDG_PVC_TBL),
    KIND(LES_ENABLE), KIND(LES_DISABLE), KIND(LES_TOPOLOGY), KIND(LES_RESTART),
    KIND(GET_LES_STATE), KIND(GET_LES_STATS), KIND(GET_LES_TBL_NROWS), KIND(GET_LES_TBL),
    KIND(LECS_ENABLE), KIND(LECS_DISABLE), KIND(LECS_SET_ADDR), KIND(LECS_DEL_ADDR),
    KIND(LECS_GO),
    KIND(GET_LECS_STATE), KIND(GET_LECS_STATS), KIND(GET_LECS_TBL_NROWS), KIND(GET_LECS_TBL),
    LECMIB(lecConfigMode), LECMIB(lecActualLanType), LECMIB(lecConfigLanType),
    LECMIB(lecConfigMaxDataFrameSize), LECMIB(lecConfigLanName), LECMIB(lecConfigLesAtmAddress),
    LECMIB(lecActualMaxDataFrameSize), LECMIB(lecActualLanName), LECMIB(lecActualLesAtmAddress),
    LECMIB(lecControlTimeout), LECMIB(lecMaxUnknownFrameCount), LECMIB(lecMaxUnknownFrameTime),
    LECMIB(lecVccTimeoutPeriod), LECMIB(lecMaxRetryCount), LECMIB(lecAgingTime),
    LECMIB(lecForwardDelayTime), LECMIB(lecExpectedArpResponseTime), LECMIB(lecFlushTimeOut),
    LECMIB(lecPathSwitchingDelay), LECMIB(lecLocalSegmentID), LECMIB(lecMulticastSendType),
    LECMIB(lecMulticastSendAvgRate), LECMIB(lecMulticastSendPeakRate),
    LECMIB(lecConnectionCompleteTimer), LECMIB(lecPrimaryAtmAddress), LECMIB(lecID),
    LECMIB(lecLastFailureRespCode), LECMIB(lecLastFailureState), LECMIB(lecTopologyChange),
    LECMIB(lecConfigSource), LECMIB(lecProxyClient), LECMIB(lecArpRequestsOut),
    LECMIB(lecArpRequestsIn), LECMIB(lecArpRepliesOut), LECMIB(lecArpRepliesIn),
    LECMIB(lecControlFramesOut), LECMIB(lecControlFramesIn), LECMIB(lecSvcFailures),
    LECMIB(lecState), LECMIB(lecConfigDirectVci), LECMIB(lecControlDirectVci),
    LECMIB(lecControlDistributeVci), LECMIB(lecMulticastSendVci), LECMIB(lecMulticastForwardVci),
    LECMIB(lecMACAddress), LECMIB(lecATMAddress), LECMIB(leArpAtmAddress),
    LECMIB(leRifTableEntry), LECMIB(lecConfigServerAtmAddress),
    LEARP(leArpAtmAddress), LEARP(leRifTableEntry),
    KIND(leTrapEnable), KIND(leTrapDisable), KIND(leTrapInfo),
    KIND(DaiSigGlblCfg), KIND(DaiSigPortCfg), KIND(DaiSigDbgTrace),
    KIND(DaiSigLnkStatus), KIND(DaiSigCallStats), KIND(DaiSigMemStatus), KIND(DaiSigPoolStatus),
    KIND(DaiSigHeapStatus), KIND(DaiSigGlblCfgInfo), KIND(DaiSigPortCfgInfo),
    KIND(DaiSigDbgTraceInfo), KIND(DaiSigLnkStats), KIND(DaiSigRegDifPrefxInfo),
    KIND(DaiSigPhysGrpInfo),
    KIND(IPATM_INIT), KIND(IPATM_DISABLE), KIND(GET_IPARP), KIND(IP1577_PVCADD),
    KIND(IP1577_PVCDEL),
    KIND(GET_IP_STATE), KIND(GET_IP_STATS), KIND(GET_IP_TBL_NROWS), KIND(GET_IP_TBL),
    KIND(GET_IP_PVC_TBL_NROWS), KIND(GET_IP_PVC_TBL),
    KIND(GET_BRDS_STATE), KIND(GET_BRDS_MACADDR), KIND(GET_AAL_DRV_STATS), KIND(GET_SUNI_STATS),
    KIND(GET_PACKAGE_REV), KIND(GET_SUNI_FRAMING), KIND(GET_RLS_STATUS),
    KIND(SET_SUNI_FRAMING), KIND(SET_VPI), KIND(SET_RLS), KIND(RLS_SWITCH),
    KIND(GET_RZEPH_CER_STATS), KIND(GET_RZEPH_PTE_STATS), KIND(GET_RZEPH_OFL_STATS),
    KIND(GET_RZEPH_CER_STATS_VCI), KIND(GET_RZEPH_PTE_STATS_VCI), KIND(GET_RZEPH_OFL_STATS_VCI),
    KIND(GET_CARD_PROPERTIES), KIND(GET_ERR_STATS),
    {0, 0, nullptr},
};
// The row count is tied to DAI_REQPRIMS_COUNT, so adding or dropping a row without updating that
// constant stops the build. The +1 is the null end row that dai_lookup needs to stop.
static_assert(sizeof(dai_reqprims) / sizeof(dai_reqprims[0]) == DAI_REQPRIMS_COUNT + 1);

// Result-code rows hold the code in prim and leave type at 0, which matches what dai_reqerr_name
// passes. CODE names a row after its dai_result enumerator, e.g. CODE(INVALID_LINK) gives {103, 0,
// "INVALID_LINK"}.
#define CODE(c) {c, 0, #c}
// TEXT gives a row the driver's text instead of the enumerator's spelling. Code 120 is named "LEC
// table ptr invalid", not DAI_LEC_TBL_PTR_INVALID.
#define TEXT(c, text) {c, 0, text}

// Lookups scan linearly and stop at the first match, so row order decides only which row wins if a
// code were listed twice.
const dai_desc dai_reqerrs[] = {
    CODE(DAI_SUCCESS),
    CODE(INVALID_DAI_PRIMITIVE), CODE(INVALID_DAI_TYPE), CODE(INVALID_LINK), CODE(INVALID_UNIT),
    CODE(INVALID_BUFSIZE), CODE(BUFALLOC_ERROR),
    TEXT(120, "LEC table ptr invalid"), TEXT(121, "LES table ptr invalid"),
    TEXT(122, "LECS table ptr invalid"), TEXT(123, "LEC already enabled"),
    TEXT(124, "LEC not enabled"), TEXT(125, "LEC parameter error"),
    TEXT(126, "LEC invalid unit"), TEXT(127, "LEC memory alloc error"),
    TEXT(128, "LEC request error"), TEXT(129, "LES already enabled"),
    TEXT(130, "LES not enabled"), TEXT(131, "LES parameter error"),
    TEXT(132, "LES invalid unit"), TEXT(133, "LES memory alloc error"),
    TEXT(134, "LES request error"), TEXT(135, "LECS already enabled"),
    TEXT(136, "LECS not enabled"), TEXT(137, "LECS parameter error"),
    TEXT(138, "LECS request error"), TEXT(139, "LECS memory alloc error"),
    TEXT(140, "LECS table full"), TEXT(141, "LECS no entry in table"),
    TEXT(142, "Invalid LEC MAC table"), TEXT(143, "Can't find entry for LEC MAC"),
    TEXT(144, "Can't create entry for LEC MAC"), TEXT(145, "Invalid MAC Address"),
    CODE(DaiSigSysError), CODE(DaiUsrInterrupt), CODE(DaSigInvalidLink),
    CODE(DaiSigInvalidParam), CODE(INVALIDUNIDAIMSG),
    CODE(IPATM_NOTRDY), CODE(INVALID_MACTBL),
    TEXT(162, "Invalid IP1577 table"), TEXT(163, "Invalid IP1577 table"),
    TEXT(164, "Can't locate IP1577 entry"), TEXT(165, "Can't create entry for IP1577"),
    TEXT(170, "IP1577 not readyfor PVC"), TEXT(171, "LEC not ready for PVC"),
    TEXT(172, "PVC already exists"), TEXT(173, "Invalid PVC"),
    TEXT(174, "VC is being used as SVC"), TEXT(175, "Invalid VCC table"),
    TEXT(176, "Invalid VCC entry"), TEXT(177, "Can't locate VCI in VC table"),
    TEXT(178, "Can't create entry for VC"), TEXT(179, "Bcast bridged PVCs exceed"),
    CODE(DAI_SYS_NODEV), CODE(DAI_SYS_BUSY), CODE(DAI_SYS_ACCESS), CODE(DAI_SYS_BADDH),
    CODE(DAI_SYS_NOMEM), CODE(DAI_SYS_EINVAL), CODE(DAI_SYS_INVAL),
    TEXT(211, "Device's softc structure is NULL"),
    TEXT(220, "Adapter 0 must be configured as primary"),
    TEXT(221, "specified backup adapter does not have softc"),
    TEXT(222, "specified backup adapter not compatible with primary"),
    TEXT(223, "specified adapter is not configured"),
    TEXT(224, "backup adapter not specified"),
    TEXT(225, "primary adapter already switched"),
    TEXT(226, "backup adapter not available"),
    TEXT(227, "backup adapter not active"),
    TEXT(301, "Invalid AALSPI Primitive"), TEXT(302, "AALSPI Req Not Implemented"),
    TEXT(303, "Invalid Brd Number"), TEXT(304, "Invalid VP"), TEXT(305, "Invalid VC"),
    TEXT(306, "VP Unavailable"), TEXT(307, "VC Unavailable"),
    TEXT(308, "Service Class Unavailable"), TEXT(309, "CBR Unavailable"),
    TEXT(310, "ABR Unavailable"), TEXT(311, "CBR Unavailable"), TEXT(312, "VBR Unavailable"),
    TEXT(313, "CBR Enable_Error"), TEXT(314, "ABR Enable_Error"), TEXT(315, "CBR Enable_Error"),
    TEXT(316, "VBR Enable_Error"), TEXT(317, "RAWCELL Enable Error"),
    TEXT(318, "PCR Unavailable"), TEXT(319, "MCR Unavailable"), TEXT(320, "SCR Unavailable"),
    TEXT(321, "Invalid PCR"), TEXT(322, "Invalid MCR"), TEXT(323, "Invalid ICR"),
    TEXT(324, "Invalid TBE"), TEXT(325, "Invalid FRTT"), TEXT(326, "Invalid NRM"),
    TEXT(327, "Invalid TRM"), TEXT(328, "Invalid ADTF"), TEXT(329, "Invalid CDF"),
    TEXT(330, "Invalid RIF"), TEXT(331, "Invalid RDF"), TEXT(332, "Rate Oversubscription"),
    CODE(REQ_NOT_SERVICED),
    {0, 0, nullptr},
};
// The same count check, against DAI_REQERRS_COUNT. REQ_NOT_SERVICED (0xDEAD) has a row of its own,
// so a resp_status still holding that value gets a name.
static_assert(sizeof(dai_reqerrs) / sizeof(dai_reqerrs[0]) == DAI_REQERRS_COUNT + 1);

// The table must end with a row whose desc is null; without one the scan runs past the array. The
// scan stops on desc, not on zero prim and type. So dai_lookup(dai_reqerrs, 0, 0) finds
// DAI_SUCCESS in the first row, and the end row, which is also {0, 0}, is never mistaken for a
// match.
const dai_desc* dai_lookup(const dai_desc* table, std::uint16_t prim, std::uint16_t type) {
  const dai_desc* row = table;
  // The end test comes before the comparison. When no row matches, the loop leaves row on the end
  // row rather than moving past it.
  for (; row->desc != nullptr; ++row) {
    if (row->prim == prim && row->type == type) break;
  }
  // For a properly ended table the result is never null, so callers can read ->desc directly; a
  // miss shows up as a null desc.
  return row;
}

const char* dai_reqprim_name(std::uint16_t prim, std::uint16_t type) {
  // An unlisted pair gives null. For example, DaiSigAtmMibInfo {0x21, 11} and every 0x101 kind
  // have no row, so their names come back null.
  return dai_lookup(dai_reqprims, prim, type)->desc;
}

// For example, code 304 gives "Invalid VP", while an unlisted code such as 999 gives null.
const char* dai_reqerr_name(std::uint16_t code) { return dai_lookup(dai_reqerrs, code, 0)->desc; }

int dai_open(int /*link*/, int /*oflag*/, HANDLE* handle) {
  // link and oflag are ignored, and each call opens the same device for reading and writing. The
  // share flags do not block other handles to the device opened alongside this one.
  HANDLE h = CreateFileA(DAI_DEVICE_NAME, GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  *handle = h;
  // The handle is stored even when the open fails, so on a -1 result the caller holds
  // INVALID_HANDLE_VALUE.
  return h == INVALID_HANDLE_VALUE ? -1 : 0;
}

int dai_req(HANDLE ioctlDesc, void* dai_msg_p, void* /*callback_func*/) {
  // The buffer must begin with a req_param_t, since its size field sets both lengths of the device
  // call.
  auto* hdr = static_cast<req_param_t*>(dai_msg_p);
  // The byte count the driver reports is discarded and not passed to the caller.
  DWORD returned = 0;
  // The length is read before the call because the same buffer serves as both input and output.
  // The buffer must be at least `size` bytes, and the 16-bit field caps it at 65535.
  const DWORD size = hdr->size;
  // The handle has no overlapped flag and no OVERLAPPED structure is passed, so the call blocks
  // until the driver answers. A result of -1 means only that the device call failed. Whatever the
  // driver writes back, such as resp_status, must be read from the buffer afterwards.
  return DeviceIoControl(ioctlDesc, DAI_IOCTL, dai_msg_p, size, dai_msg_p, size, &returned,
                         nullptr)
             ? 0
             : -1;
}

// link is ignored; the handle from dai_open is closed, giving 0 on success and -1 on failure.
int dai_close(int /*link*/, HANDLE ioctlDesc) { return CloseHandle(ioctlDesc) ? 0 : -1; }
