// The configuration operations of the six request classes: each sets the
// record length and type, fills its body from the model or its arguments,
// writes its trace line to the applet log and sends. Bytes a body leaves
// unset go out as zero.
#include <cstring>
#include <iomanip>
#include <ostream>
#include "applet/driver/enabler.h"
#include "applet/driver/req_trace.h"
#include "applet/model/atm_devices.h"
#include "applet/base/addr_text.h"
#include "applet/base/applet_log.h"

namespace {
// The record length of a header with no body; each body starts directly after it.
constexpr std::uint16_t kHdr = sizeof(req_param_t);

// The buffer is not checked against Body, so callers set the record length first to make sure it
// is large enough.
template <class Body>
Body& bodyOf(reqParam& r) {
  return *reinterpret_cast<Body*>(r.data());
}
}  // namespace

// A newline follows every tenth byte, and a final one is added only for a short last row: 25 bytes
// give rows of 10, 10 and 5 with three newlines, while 20 bytes give exactly two. The stream is
// switched back to decimal at the end.
void printEntryBytes(std::ostream& log, const std::uint8_t* bytes, std::size_t count) {
  log << std::hex;
  for (std::size_t i = 0; i < count; ++i) {
    log << std::setw(3) << static_cast<unsigned>(bytes[i]);
    if (i % 10 == 9) log << std::endl;
  }
  if (count % 10 != 0) log << std::endl;
  log << std::dec;
}

// ---------------------------------------------------------------- phyRequest

int phyRequest::setSuniFraming(std::uint32_t framing) {
  appletLog << "DAI: SET_SUNI_FRAMING : " << framing << std::endl;
  // A header plus one 4-byte value; the physical operations are told apart only by the type, 1 to
  // 5 here.
  setRecordLength(kHdr + 4);
  header()->type = 1;
  std::memcpy(data(), &framing, 4);
  return send();
}

int phyRequest::setVpi(std::uint32_t vpi) {
  appletLog << "DAI: SET_VPI : " << vpi << std::endl;
  setRecordLength(kHdr + 4);
  header()->type = 2;
  std::memcpy(data(), &vpi, 4);
  return send();
}

int phyRequest::setRls(const rls_req& rls) {
  appletLog << "DAI: SET_RLS : autoswitch: " << rls.auto_switch << std::endl;
  setRecordLength(kHdr + sizeof(rls_req));
  header()->type = 3;
  std::memcpy(data(), &rls, sizeof rls);
  return send();
}

int phyRequest::rlsSwitch(std::uint8_t board) {
  appletLog << "DAI: RLS_SWITCH (" << static_cast<unsigned>(board) << ")" << std::endl;
  setRecordLength(kHdr);
  header()->type = 4;
  // The header's link is overwritten and nothing in this code restores it, so any later request
  // sent on this object also goes to that board.
  header()->link = board;
  return send();
}

int phyRequest::setBoardMacAddr(const std::uint8_t mac[6], bool factory) {
  appletLog << "DAI: SET_BRDS_MACADDR : ";
  writeMacAddress(appletLog, mac) << std::endl;
  setRecordLength(kHdr + sizeof(brds_macaddr));
  header()->type = 5;
  auto& body = bodyOf<brds_macaddr>(*this);
  // The whole body is zeroed first, so in the factory case the MAC field leaves as six zero bytes.
  std::memset(&body, 0, sizeof body);
  if (factory)
    std::memset(body.mac, 0, sizeof body.mac);
  else
    std::memcpy(body.mac, mac, sizeof body.mac);
  return send();
}

// ---------------------------------------------------------------- sigRequest

int sigRequest::setPortCfg(const sigPortCfg_s& config) {
  // The full signalling record length is used; after the copy, type and port are forced so the
  // caller's values in those fields are ignored.
  setRecordLength(sizeof(daiMsg_s));
  header()->type = 2;
  sigPortCfg_s& body = msg()->body.sigPortCfg;
  body = config;
  body.type = 1;
  body.port = header()->link;
  appletLog << "DaiSigPortCfg" << std::endl;
  return send();
}

int sigRequest::portDisableEnable(std::uint8_t flag) {
  // Only the signalling header and this small body are sent, although msg() still views the larger
  // record.
  setRecordLength(sizeof(SigDaiMsgHdr) + sizeof(sigPortDisEna_s));
  header()->type = 5;
  sigPortDisEna_s& body = msg()->body.sigPortDisEna;
  body.rev = 1;
  body.port = header()->link;
  body.edflag = flag;
  appletLog << "DaiSigPortDisableEnable" << static_cast<unsigned>(flag) << std::endl;
  const int result = send();
  // Only a delivery failure is reported here; a driver refusal has already been logged by send().
  if (result != 0)
    appletLog << "PortDisableEnable, dai_req() system err: " << result
              << ", internal err: " << header()->resp_status << std::endl;
  return result;
}

int sigRequest::setDbgTrace(std::uint8_t link, std::uint8_t layer, std::uint8_t level) {
  setRecordLength(sizeof(SigDaiMsgHdr) + sizeof(sigDbgTrace_s));
  header()->type = 3;
  // The braces fill link, layer and level in field order.
  msg()->body.sigDbgTrace = {link, layer, level};
  appletLog << "DaiSigDbgTrace" << std::endl;
  return send();
}

// ---------------------------------------------------------------- lecRequest

int lecRequest::enableLec(const AtmLEC& client) {
  // The length is set before the body is filled so the buffer can hold lec_req; enable() sets the
  // same length again, which keeps the body, and then applies the enable type.
  setRecordLength(enableSize());
  client.toLecReq(bodyOf<lec_req>(*this));
  appletLog << "LEC_INIT" << std::endl;
  return enable();
}

int lecRequest::addPvc(const AtmBridgedPvc& pvc) {
  // A fixed length of 76 bytes, shared by the add, default-add and delete PVC requests.
  setRecordLength(pvcRequestSize());
  header()->type = BRDG_PVCADD.type;
  pvc.toPvcEntry(bodyOf<brdg_pvc_req>(*this));
  appletLog << "BRDG_PVCADD" << std::endl;
  return send();
}

int lecRequest::addDefaultPvc(const AtmBridgedPvc& pvc) {
  setRecordLength(pvcRequestSize());
  header()->type = BRDG_DFLT_PVCADD.type;
  pvc.toPvcEntry(bodyOf<brdg_pvc_req>(*this));
  appletLog << "BRDG_DFLT_PVCADD" << std::endl;
  return send();
}

int lecRequest::deletePvc(const AtmBridgedPvc& pvc) {
  setRecordLength(pvcRequestSize());
  header()->type = BRDG_PVCDEL.type;
  pvc.toPvcEntry(bodyOf<brdg_pvc_req>(*this));
  appletLog << "BRDG_PVCDEL" << std::endl;
  return send();
}

int lecRequest::setEnhanced(std::uint32_t flag) {
  // The flag is sent as a 4-byte value directly after the header.
  setRecordLength(kHdr + 4);
  header()->type = set_ENHANCED.type;
  std::memcpy(data(), &flag, 4);
  appletLog << "set_ENHANCED: " << flag << std::endl;
  return send();
}

// ---------------------------------------------------------------- lesRequest

int lesRequest::enableLes(const AtmLES& server) {
  setRecordLength(enableSize());
  server.toLesEnable(bodyOf<les_req>(*this));
  appletLog << "LES_ENABLE" << std::endl;
  return enable();
}

// --------------------------------------------------------------- lecsRequest

int lecsRequest::disableLecs() {
  appletLog << "LECS_DISABLE" << std::endl;
  return disable();
}

int lecsRequest::go() {
  // GO carries no body.
  setRecordLength(kHdr);
  header()->type = LECS_GO.type;
  appletLog << "LECS_GO" << std::endl;
  return send();
}

int lecsRequest::enableLecs(const lecs_req& config) {
  // The result is discarded so that a server that was not running does not stop the enable.
  disableLecs();  // a server not yet running refuses this; that is expected
  setRecordLength(enableSize());
  bodyOf<lecs_req>(*this) = config;
  appletLog << "LECS_ENABLE" << std::endl;
  // A refused enable has not "worked": no GO, and the refusal stays the answer.
  if (enable() != 0 || driverResult() != 0) return -1;
  return go() == 0 ? 0 : -1;
}

namespace {
int sendMapping(lecsRequest& r, std::uint16_t type, const char* name, const esiSelector& client,
                std::uint32_t lesIndex) {
  // The whole lecs_req is zeroed, and only the ESI/selector and LES index are filled in; the
  // caller has already set the record length.
  auto& body = *reinterpret_cast<lecs_req*>(r.data());
  std::memset(&body, 0, sizeof body);
  std::memcpy(body.esi_sel, client.bytes, sizeof body.esi_sel);
  body.les_index = lesIndex;
  r.header()->type = type;
  appletLog << name << std::endl;
  // The body bytes are dumped after the name line, which makes the sent entry visible in the log.
  printEntryBytes(appletLog, r.data(), sizeof(lecs_req));
  return r.send();
}
}  // namespace

int lecsRequest::setAddr(const esiSelector& client, std::uint32_t lesIndex) {
  setRecordLength(kHdr + sizeof(lecs_req));
  return sendMapping(*this, LECS_SET_ADDR.type, "LECS_SET_ADDR", client, lesIndex);
}

int lecsRequest::delAddr(const esiSelector& client) {
  setRecordLength(kHdr + sizeof(lecs_req));
  // A delete sends LES index 0.
  return sendMapping(*this, LECS_DEL_ADDR.type, "LECS_DEL_ADDR", client, 0);
}

// ------------------------------------------------------------- ip1577Request

int ip1577Request::enableIp(const AtmIP1577& client) {
  // IPATM_INIT uses a fixed 452-byte length rather than the enable size set by the constructor.
  setRecordLength(initRequestSize());
  client.toIpAtmInit(bodyOf<ip1577_req>(*this));
  appletLog << "IPATM_INIT" << std::endl;
  return enable();
}

namespace {
// Unlike sendMapping, this does not zero the body, so toPvcEntry alone decides its bytes; types 4
// and 5 select add and delete.
int sendRoutedPvc(ip1577Request& r, std::uint16_t type, const char* name, const AtmRoutedPvc& pvc) {
  r.header()->type = type;
  pvc.toPvcEntry(*reinterpret_cast<ip_pvc_req*>(r.data()));
  appletLog << name << std::endl;
  printEntryBytes(appletLog, r.data(), sizeof(ip_pvc_req));
  return r.send();
}
}  // namespace

int ip1577Request::addPvc(const AtmRoutedPvc& pvc) {
  setRecordLength(pvcRequestSize());
  return sendRoutedPvc(*this, 4, "IPATM_PVCADD", pvc);
}

int ip1577Request::deletePvc(const AtmRoutedPvc& pvc) {
  setRecordLength(pvcRequestSize());
  return sendRoutedPvc(*this, 5, "IPATM_PVCDEL", pvc);
}

// ------------------------------------------------------------ the log form

void printSigPortCfg(std::ostream& log, const sigPortCfg_s& c) {
  // Converting to unsigned makes byte fields print as numbers rather than as characters.
  const auto u = [](std::uint8_t v) { return static_cast<unsigned>(v); };
  // Every field on these lines prints in hex; the stream only returns to decimal before the dump.
  log << std::hex << "SigPortCfg:  " << "Rev:" << u(c.rev) << " Type:" << u(c.type)
      << " Port:" << u(c.port) << " AdmStatus:" << u(c.adminStatus) << " Cfgstate:" << u(c.cfgstate)
      << " ipNMaddr:" << c.ipNMaddr << " " << std::endl;
  log << "q2931: " << std::endl;
  log << "qSaal: " << std::endl;
  const ilmiDef& i = c.ilmi;
  log << "ILMI: " << " enableAddressReg:" << u(i.enableAddressReg)
      << " enablePortDetect:" << u(i.enablePortDetect)
      << " enableNonStdPrefixReg:" << u(i.enableNonStdPrefixReg)
      << " enableIlmiAutoConfig:" << u(i.enableIlmiAutoConfig) << " snmpRetries:" << u(i.snmpRetries)
      << " ilmiRev:" << i.ilmiRev << std::endl;
  log << "  ilmiVci:" << i.ilmiVci << std::endl;
  log << "mib: " << std::dec;
  // The entire configuration struct is dumped as raw bytes after the named fields.
  printHexDump(log, reinterpret_cast<const std::uint8_t*>(&c), sizeof c);
  log << std::endl;
}
