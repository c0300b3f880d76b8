// Switching a driver function on and off, and the record sizes of the six
// configuration request classes: the header and the function's record.
#include "applet/driver/enabler.h"

#include "applet/base/applet_log.h"

#include <utility>

// The enable size is passed to reqParam as both the record size and the in/out size, and the
// request starts out as REQ_NOT_SERVICED; enable() later resets the length to this same size.
Enabler::Enabler(HANDLE device, std::uint16_t primitive, std::uint8_t link, std::uint8_t unit,
                 std::uint16_t enableType, std::uint16_t disableType, std::uint16_t enableSize)
    : reqParam(device, primitive, 1, link, unit, enableSize, enableSize, 0, 0, REQ_NOT_SERVICED),
      enableType_(enableType),
      disableType_(disableType),
      enableSize_(enableSize) {}

// Both header sizes are written before the capacity check, and growKeeping preserves the bytes
// already in the buffer, so a body filled before a later call to this method survives.
void Enabler::setRecordLength(std::uint16_t n) {
  header()->size = n;
  header()->sizeInOut = n;
  if (capacity() < n) {
    appletLog << "*** Increasing Size! ***" << std::endl;
    growKeeping(n);
  }
}

// The driver's own table is asked first; the local table only covers kinds that lookup returns
// null for.
const char* requestName(const req_param_t& h) {
  if (const char* name = dai_reqprim_name(h.primitive, h.type)) return name;
  // The configuration requests the driver's own list leaves unnamed.
  static const std::pair<dai_kind, const char*> kNames[] = {
      {BRDG_DFLT_PVCADD, "BRDG_DFLT_PVCADD"},
      {set_ENHANCED, "set_ENHANCED"},
      {DaiSigPortCfg, "DaiSigPortCfg"},
      {DaiSigDbgTrace, "DaiSigDbgTrace"},
      {DaiSigPortDisableEnable, "DaiSigPortDisableEnable"},
      {IPATM_INIT, "IPATM_INIT"},
      {IPATM_DISABLE, "IPATM_DISABLE"},
      {IP1577_PVCADD, "IP1577_PVCADD"},
      {IP1577_PVCDEL, "IP1577_PVCDEL"},
      {SET_SUNI_FRAMING, "SET_SUNI_FRAMING"},
      {SET_VPI, "SET_VPI"},
      {SET_RLS, "SET_RLS"},
      {RLS_SWITCH, "RLS_SWITCH"},
      {SET_BRDS_MACADDR, "SET_BRDS_MACADDR"},
  };
  // Primitive and type are compared together because the same type number recurs across
  // primitives, for example enable type 1 in every request class.
  for (const auto& [kind, name] : kNames)
    if (kind.prim == h.primitive && kind.type == h.type) return name;
  return nullptr;
}

std::string notTakenLine(const reqParam& r, const std::string& what) {
  // A request the driver took yields an empty line, which the caller can use to tell success
  // apart.
  if (r.driverResult() == 0) return {};
  const req_param_t& h = *r.header();
  const char* name = requestName(h);
  // Without a known name the line falls back to "request" and the primitive number.
  std::string line = what + " (" + (name ? name : "request " + std::to_string(h.primitive)) + "): ";
  // A nonzero lastResult means the request never reached the driver; otherwise the driver answered
  // and its resp_status is quoted.
  line += r.lastResult() != 0 ? "not delivered to the driver"
                              : "refused by the driver, status " + std::to_string(h.resp_status);
  return line;
}

int Enabler::send() {
  const int result = reqParam::send();
  const req_param_t& h = *header();
  // Only a delivered request with resp_status DAI_SUCCESS skips the log.
  if (result == 0 && h.resp_status == DAI_SUCCESS) return result;
  if (const char* name = requestName(h))
    appletLog << name;
  else
    appletLog << "Prim:" << h.primitive << " Type:" << h.type;
  if (result != 0)
    appletLog << ": not delivered to the driver (" << result << ")" << std::endl;
  else
    appletLog << ": driver refused, resp_status " << h.resp_status << std::endl;
  // The transport result is returned unchanged, so a refused request still answers 0 and callers
  // must check driverResult themselves.
  return result;
}

// Only the length and type are set here; the body must already be filled by the caller.
int Enabler::enable() {
  setRecordLength(enableSize_);
  header()->type = enableType_;
  return send();
}

int Enabler::disable() {
  // The length shrinks to the header alone, so whatever body is left in the buffer is not sent.
  setRecordLength(sizeof(req_param_t));
  header()->type = disableType_;
  return send();
}

phyRequest::phyRequest(HANDLE device, std::uint8_t link, std::uint8_t unit)
    : Enabler(device, DAI_PRIM_PHY_CFG, link, unit, 1, 0, 32) {}

sigRequest::sigRequest(HANDLE device, std::uint8_t link, std::uint8_t unit)
    : Enabler(device, DAI_PRIM_SIG_CFG, link, unit, 1, 0, sizeof(daiMsg_s)) {
  // The signalling header size is used here in place of the default header size.
  setHeaderSize(sizeof(SigDaiMsgHdr));
}

lecRequest::lecRequest(HANDLE device, std::uint8_t link, std::uint8_t unit)
    : Enabler(device, DAI_PRIM_LEC_CFG, link, unit, 1, 2, sizeof(req_param_t) + sizeof(lec_req)) {}

lesRequest::lesRequest(HANDLE device, std::uint8_t link, std::uint8_t unit)
    : Enabler(device, DAI_PRIM_LES_CFG, link, unit, 1, 2, sizeof(req_param_t) + sizeof(les_req)) {}

lecsRequest::lecsRequest(HANDLE device, std::uint8_t link, std::uint8_t unit)
    : Enabler(device, DAI_PRIM_LECS_CFG, link, unit, 1, 2, sizeof(req_param_t) + sizeof(lecs_req)) {}

ip1577Request::ip1577Request(HANDLE device, std::uint8_t link, std::uint8_t unit)
    : Enabler(device, DAI_PRIM_IP_CFG, link, unit, 1, 2, sizeof(req_param_t) + sizeof(ip1577_req)) {}
