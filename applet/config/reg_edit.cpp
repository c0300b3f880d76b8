// The registry editor over the registry stand-in: one open key with its
// log lines and message box, the driver families it searches, the client
// discovery from the linkage's Bind list, and the readers and writers of
// the clients' start-up values. Registry contents are bounded to the
// model before use.
#include "applet/config/reg_edit.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>
#include "applet/base/addr_text.h"
#include "applet/base/applet_log.h"

DWORD debugApi = 0;
DWORD debugUme = 0;
DWORD debugQ93b = 0;

namespace {
constexpr DWORD kBindBufferSize = 4352;
constexpr std::size_t kMaxBindNames = 136;
constexpr DWORD kAddressBufferSize = 82;
constexpr std::size_t kAddressChars = 17;  // the model's texts hold 17 characters
const char* const kAfdKey = "SYSTEM\\CurrentControlSet\\Services\\Afd\\Parameters";
// The MTU code (as `Mfs`: 3 is 9234 bytes) an enabled classical-IP client
// gives every client of its adapter; from it up, the machine's send windows
// are the large ones.
constexpr std::int32_t kClassicalIpMtuCode = 3;
constexpr DWORD kLargeSendWindows = 40960, kSmallSendWindows = 8192;

// The strings of a multi-string, read only within its returned size.
std::vector<std::string> multiStrings(const char* data, std::size_t size) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != '\0') continue;
    if (i == start) break;  // the empty string that ends the list
    out.emplace_back(data + start, i - start);
    start = i + 1;
  }
  if (start < size && data[size - 1] != '\0') out.emplace_back(data + start, size - start);
  return out;
}
}  // namespace

// ------------------------------------------------------------------ RegEdit

RegEdit::~RegEdit() { CloseKey(); }

void RegEdit::CloseKey() {
  if (key_) RegCloseKey(key_);
  key_ = nullptr;
}

void RegEdit::ShowError(const char* name) {
  const std::string text = std::string("Registry Error On - ") + name;
  MessageBoxA(owner_, text.c_str(), "Registry Error", MB_OK);
}

bool RegEdit::OpenKey(HKEY root, const char* path, bool report, REGSAM access) {
  CloseKey();
  result_ = RegOpenKeyExA(root, path, 0, access, &key_);
  if (result_ != ERROR_SUCCESS) {
    key_ = nullptr;
    if (showErrors_ && report) ShowError(path);
    return false;
  }
  return true;
}

bool RegEdit::QueryValue(const char* name, void* buffer, DWORD* size, bool report) {
  DWORD type = 0;
  result_ = key_ ? RegQueryValueExA(key_, name, nullptr, &type, static_cast<LPBYTE>(buffer), size)
                 : ERROR_INVALID_HANDLE;
  if (result_ != ERROR_SUCCESS) {
    appletLog << "Reg:QueryValue Error on '" << name << "'" << std::endl;
    if (showErrors_ && report) ShowError(name);
    return false;
  }
  return true;
}

bool RegEdit::SetValue(const char* name, DWORD type, const void* data, DWORD size) {
  DWORD wide = 0;
  if (type == REG_DWORD && size < 4) {
    appletLog << "RegEdit::SetValue DWORD size: " << size << " For " << name << std::endl;
    std::memcpy(&wide, data, size);  // little-endian: zero-extended
    data = &wide;
    size = 4;
  }
  result_ = key_ ? RegSetValueExA(key_, name, 0, type, static_cast<const BYTE*>(data), size)
                 : ERROR_INVALID_HANDLE;
  if (result_ != ERROR_SUCCESS) {
    if (showErrors_) ShowError(name);
    return false;
  }
  return true;
}

// ------------------------------------------------------------ DriverRegEdit

const DriverFamily DriverRegEdit::kFamilies[4] = {
    {"SYSTEM\\CurrentControlSet\\Services\\Kr7140si\\Parameters",
     "SYSTEM\\CurrentControlSet\\Services\\Kr7140si\\Linkage", "SYSTEM\\CurrentControlSet\\Services",
     "Kr7140si"},
    {"SYSTEM\\CurrentControlSet\\Services\\Kr7130si\\Parameters",
     "SYSTEM\\CurrentControlSet\\Services\\Kr7130si\\Linkage", "SYSTEM\\CurrentControlSet\\Services",
     "Kr7130si"},
    {"SYSTEM\\CurrentControlSet\\Services\\Tvor382\\Parameters",
     "SYSTEM\\CurrentControlSet\\Services\\Tvor382\\Linkage", "SYSTEM\\CurrentControlSet\\Services",
     "Tvor382"},
    {"SYSTEM\\CurrentControlSet\\Services\\Kr7150si\\Parameters",
     "SYSTEM\\CurrentControlSet\\Services\\Kr7150si\\Linkage", "SYSTEM\\CurrentControlSet\\Services",
     "Kr7150si"},
};

DriverRegEdit::DriverRegEdit(HWND owner, bool showErrors, AtmDevices& model)
    : RegEdit(owner, showErrors), m_(model) {
  FindClients();
}

void DriverRegEdit::FindClients() {
  for (const DriverFamily& f : kFamilies) {
    if (!OpenKey(HKEY_LOCAL_MACHINE, f.parameters, false)) continue;
    DWORD count = 0, size = sizeof count;
    if (QueryValue("NumberOfAdapter", &count, &size, true))
      m_.adapterCount = static_cast<std::int32_t>(std::min<DWORD>(count, MAX_ADAPTERS));
    for (int n = 0; n < m_.adapterCount; ++n) {
      m_.clientCount[n] = 0;
      const std::string name = "NumOfClientsOnAdapter" + std::to_string(n);
      DWORD clients = 0;
      size = sizeof clients;
      if (QueryValue(name.c_str(), &clients, &size, true))
        m_.clientCount[n] = static_cast<std::int32_t>(std::min<DWORD>(clients, MAX_CLIENTS));
    }

    if (!OpenKey(HKEY_LOCAL_MACHINE, f.linkage, true)) continue;
    std::vector<char> bind(kBindBufferSize);
    size = kBindBufferSize;
    if (!QueryValue("Bind", bind.data(), &size, true)) continue;
    std::vector<std::string> names;
    for (const std::string& device : multiStrings(bind.data(), std::min(size, kBindBufferSize))) {
      const std::size_t at = device.find(f.service);
      if (at != std::string::npos && names.size() < kMaxBindNames) names.push_back(device.substr(at));
    }

    for (const std::string& name : names) {
      const std::string path = std::string(f.servicesRoot) + "\\" + name + "\\Parameters";
      if (!OpenKey(HKEY_LOCAL_MACHINE, path.c_str(), true)) {
        appletLog << "Bad key: '" << path << "'" << std::endl;
        continue;
      }
      // Most bound devices are not clients; their missing number is no error.
      const bool boxes = showErrors();
      setShowErrors(false);
      DWORD client = 0;
      size = sizeof client;
      const bool isClient = QueryValue("ClientNumber", &client, &size, false);
      setShowErrors(boxes);
      if (!isClient) continue;
      DWORD link = 0;
      size = sizeof link;
      if (!QueryValue("LinkNumber", &link, &size, true)) continue;
      if (link >= static_cast<DWORD>(MAX_ADAPTERS)) {
        appletLog << "Bad LinkNumber " << link << " in '" << path << "'" << std::endl;
        continue;
      }
      if (client < static_cast<DWORD>(MAX_CLIENTS))
        m_.lec[link][client].clientRegKey = path;
      else
        m_.ip1577[link].clientRegKey = path;
      m_.sig[link].sigRegKey = std::string(f.servicesRoot) + "\\Qsig\\Parameters";
    }
  }
}

void DriverRegEdit::ReadRegistry() {
  for (int n = 0; n < MAX_ADAPTERS; ++n) {
    if (!m_.lec[n][0].clientRegKey.isNull()) ReadDebugSwitches(n);
    if (!m_.ip1577[n].clientRegKey.isNull())
      ReadClientAddresses(n);
    else
      appletLog << "1577 regKey is Null." << std::endl;
  }
}

void DriverRegEdit::ReadDebugSwitches(int n) {
  const RWCString& key = m_.sig[n].sigRegKey;
  if (key.isNull() || !OpenKey(HKEY_LOCAL_MACHINE, key, true)) return;
  struct Switch {
    const char* name;
    DWORD* value;
  } switches[] = {{"debugAPI", &debugApi}, {"debugUME", &debugUme}, {"debugQ93B", &debugQ93b}};
  for (const Switch& s : switches) {
    DWORD v = 0, size = sizeof v;
    if (QueryValue(s.name, &v, &size, false)) *s.value = v;
  }
}

void DriverRegEdit::ReadClientAddresses(int n) {
  AtmIP1577& ip = m_.ip1577[n];
  if (!OpenKey(HKEY_LOCAL_MACHINE, ip.clientRegKey, true)) return;
  const std::string tcpip = ip.clientRegKey.str() + "\\Tcpip";
  if (!OpenKey(HKEY_LOCAL_MACHINE, tcpip.c_str(), false)) return;
  char buf[kAddressBufferSize] = {};
  DWORD size = sizeof buf;
  if (!QueryValue("IPAddress", buf, &size, true)) return;

  // The part used ends after the first two consecutive zero bytes.
  std::size_t used = std::min<std::size_t>(size, sizeof buf);
  for (std::size_t i = 1; i < used; ++i)
    if (buf[i - 1] == '\0' && buf[i] == '\0') {
      used = i + 1;
      break;
    }

  // A digit starts an address, digits and dots continue it; any other
  // character or a fourth dot ends it. Five addresses of 17 characters fit.
  for (auto& text : ip.clientAddr) std::memset(text, 0, sizeof text);
  int found = 0;
  bool open = false;
  int dots = 0;
  std::size_t len = 0;
  for (std::size_t i = 0; i < used && found < MAX_CLIENT_ADDRS; ++i) {
    const char c = buf[i];
    const bool digit = c >= '0' && c <= '9';
    if (!open) {
      if (!digit) continue;
      open = true;
      dots = 0;
      len = 0;
    } else if (!digit && !(c == '.' && dots < 3)) {
      open = false;
      ++found;
      continue;
    }
    dots += c == '.';
    if (len < kAddressChars) ip.clientAddr[found][len++] = c;
  }
  if (open) {
    if (dots == 3)
      ++found;  // unterminated, but complete
    else
      std::memset(ip.clientAddr[found], 0, sizeof ip.clientAddr[found]);
  }

  const int count = std::clamp(found, 1, MAX_CLIENT_ADDRS);
  appletLog << "Number of Client Addresses: " << count << std::endl;
  ip.clientAddrCount = count;
}

void DriverRegEdit::WriteRegistry() {
  for (int n = 0; n < std::min(m_.adapterCount, MAX_ADAPTERS); ++n) WriteAdapter(n);
}

void DriverRegEdit::WriteAdapter(int n) {
  WriteDebugSwitches(n);
  WriteLanClients(n);
  WriteIpClient(n);
}

bool RegEdit::HasValue(const char* name) const {
  DWORD size = 0;
  return key_ && RegQueryValueExA(key_, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
}

bool DriverRegEdit::setDword(const char* name, DWORD value) {
  return SetValue(name, REG_DWORD, &value, sizeof value);
}

void DriverRegEdit::WriteDebugSwitches(int n) {
  const RWCString& key = m_.sig[n].sigRegKey;
  if (key.isNull() || !OpenKey(HKEY_LOCAL_MACHINE, key, true)) return;
  setDword("debugAPI", debugApi);
  setDword("debugUME", debugUme);
  setDword("debugQ93B", debugQ93b);
}

void DriverRegEdit::writeSignallingValues(const AtmSig& sig) {
  const ilmiDef& ilmi = sig.portCfg.ilmi;
  char prefix[ATM_ADDR_DIGITS + 1];
  bytesToHex(ilmi.staticAddr.nmbStr, 13, prefix);
  SetValue("NetPrefix", REG_SZ, prefix, 27);
  setDword("Enabled", static_cast<DWORD>(sig.enabled));
  setDword("UniRev", static_cast<DWORD>(sig.uniRevIndex));
  setDword("AddressRegistration", ilmi.enableAddressReg);
  setDword("PortChangeDetect", ilmi.enablePortDetect);
  setDword("RegDiffNetPrefix", ilmi.enableNonStdPrefixReg);
  setDword("ImeAutoConfig", ilmi.enableIlmiAutoConfig);
}

void DriverRegEdit::WriteLanClients(int n) {
  std::int32_t mtu = 0;
  if (m_.ip1577[n].enabled) {
    mtu = kClassicalIpMtuCode;
  } else {
    for (const AtmLEC& lec : m_.lec[n])
      if (lec.enabled) mtu = std::max(mtu, lec.mtuCode);
  }
  // One value for the machine: the Afd key is written even when it does
  // not open, so that failure shows.
  OpenKey(HKEY_LOCAL_MACHINE, kAfdKey, true);
  setDword("DefaultSendWindows", mtu >= kClassicalIpMtuCode ? kLargeSendWindows : kSmallSendWindows);

  for (const AtmLEC& lec : m_.lec[n]) {
    if (lec.clientRegKey.isNull() || !OpenKey(HKEY_LOCAL_MACHINE, lec.clientRegKey, true)) continue;
    setDword("MaxMTU", static_cast<DWORD>(mtu));
    writeSignallingValues(m_.sig[n]);
  }
}

void DriverRegEdit::WriteIpClient(int n) {
  const AtmIP1577& ip = m_.ip1577[n];
  if (ip.clientRegKey.isNull() || !OpenKey(HKEY_LOCAL_MACHINE, ip.clientRegKey, true)) return;
  setDword("MaxMTU", static_cast<DWORD>(ip.mtuCode));
  writeSignallingValues(m_.sig[n]);
  writeClientAddresses(ip);
}

// The start-up reader takes the client's addresses from Tcpip\IPAddress
// before plconf: an address changed in Setup must be written there too, or
// the next start shows (and a later save writes back) the old one. The mask
// goes beside it where the key holds one, so the pair stays together.
void DriverRegEdit::writeClientAddresses(const AtmIP1577& ip) {
  const std::string tcpip = ip.clientRegKey.str() + "\\Tcpip";
  if (!OpenKey(HKEY_LOCAL_MACHINE, tcpip.c_str(), false)) return;
  const int count = std::clamp(ip.clientAddrCount, 1, MAX_CLIENT_ADDRS);
  auto multi = [count](const char (*texts)[18]) {
    std::string out;
    for (int j = 0; j < count; ++j)
      if (texts[j][0]) out.append(texts[j], strnlen(texts[j], sizeof texts[j])).push_back('\0');
    if (out.empty()) out.push_back('\0');
    out.push_back('\0');
    return out;
  };
  const std::string addresses = multi(ip.clientAddr);
  SetValue("IPAddress", REG_MULTI_SZ, addresses.data(), static_cast<DWORD>(addresses.size()));
  if (HasValue("SubnetMask")) {
    const std::string masks = multi(ip.clientMask);
    SetValue("SubnetMask", REG_MULTI_SZ, masks.data(), static_cast<DWORD>(masks.size()));
  }
}

void DriverRegEdit::WriteInterrupts() {
  for (int n = 0; n < std::min(m_.adapterCount, MAX_ADAPTERS); ++n) {
    for (const AtmLEC& lec : m_.lec[n]) {
      if (lec.clientRegKey.isNull() || !OpenKey(HKEY_LOCAL_MACHINE, lec.clientRegKey, true))
        continue;
      setDword("InterruptNumber", static_cast<DWORD>(m_.phy[n].interruptNumber));
      setDword("SUNIMode", static_cast<DWORD>(m_.phy[n].framing));
    }
  }
}
