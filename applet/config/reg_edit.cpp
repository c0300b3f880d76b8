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
#include <utility>
#include <vector>
#include "applet/base/addr_text.h"
#include "applet/base/applet_log.h"

// The three switches are shared by every adapter: ReadDebugSwitches fills them from each adapter's
// signalling key in turn, so the last adapter read wins, and WriteDebugSwitches writes the same
// three values to every adapter's key. They stay 0 when no value was read.
DWORD debugApi = 0;
DWORD debugUme = 0;
DWORD debugQ93b = 0;

namespace {
// Byte size of the buffer used for the Bind list and for multiValue reads; what a query returns is
// never parsed beyond it.
constexpr DWORD kBindBufferSize = 4352;
// At most this many matching bound device names are kept per driver family; further matches are
// dropped.
constexpr std::size_t kMaxBindNames = 136;
// Buffer for the client's IPAddress value in ReadClientAddresses.
constexpr DWORD kAddressBufferSize = 82;
constexpr std::size_t kAddressChars = 17;  // the model's texts hold 17 characters
const char* const kAfdKey = "SYSTEM\\CurrentControlSet\\Services\\Afd\\Parameters";
// The MTU code (as `Mfs`: 3 is 9234 bytes) an enabled classical-IP client
// gives every client of its adapter; from it up, the machine's send windows
// are the large ones.
constexpr std::int32_t kClassicalIpMtuCode = 3;
// Chosen by WriteLanClients: the large value when the adapter's MTU code is kClassicalIpMtuCode or
// above, the small one otherwise.
constexpr DWORD kLargeSendWindows = 40960, kSmallSendWindows = 8192;

// The strings of a multi-string, read only within its returned size.
std::vector<std::string> multiStrings(const char* data, std::size_t size) {
  // Splits at each zero byte and stops at the first empty string. Example: "a\0b\0\0" with size 5
  // gives "a" and "b".
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != '\0') continue;
    if (i == start) break;  // the empty string that ends the list
    out.emplace_back(data + start, i - start);
    start = i + 1;
  }
  // A last string with no terminator inside the returned size is still taken. Example: "a\0bc"
  // with size 4 gives "a" and "bc".
  if (start < size && data[size - 1] != '\0') out.emplace_back(data + start, size - start);
  return out;
}
}  // namespace

// ------------------------------------------------------------------ RegEdit

RegEdit::~RegEdit() { CloseKey(); }

// key_ is set to null so that a second call, or the destructor after it, does nothing. OpenKey
// calls this first, so at most one key is open at a time.
void RegEdit::CloseKey() {
  if (key_) RegCloseKey(key_);
  key_ = nullptr;
}

namespace {
// A failure's cause as the user can act on it.
std::string causeOf(LONG rc) {
  // Store-level codes prefer the text from win32::registry::lastFailure when it is not empty; any
  // code not listed is shown by its number.
  switch (rc) {
    case ERROR_CANTWRITE:
    case ERROR_CANTREAD:
    case ERROR_BADDB:
      if (std::string why = win32::registry::lastFailure(); !why.empty()) return why;
      return "the registry database cannot be used";
    case ERROR_ACCESS_DENIED: return "access is denied: this user may not change the registry";
    case ERROR_FILE_NOT_FOUND: return "the key or value does not exist";
    case ERROR_KEY_DELETED: return "the key was deleted meanwhile";
    case ERROR_INVALID_HANDLE: return "its key could not be opened";
    case ERROR_NOT_ENOUGH_MEMORY: return "not enough memory";
    default: return "error " + std::to_string(rc);
  }
}
}  // namespace

// Always logs. During a save, a box whose cause was already shown is suppressed, so a store that
// fails on every key raises one box per distinct cause rather than one per key.
void RegEdit::ShowError(const char* name) {
  const std::string cause = causeOf(result_);
  appletLog << "Registry error on '" << name << "': " << cause << std::endl;
  if (saving_) {
    if (std::find(told_.begin(), told_.end(), cause) != told_.end()) return;
    told_.push_back(cause);
  }
  const std::string text = std::string("Registry Error On - ") + name + "\n" + cause;
  MessageBoxA(owner_, text.c_str(), "Registry Error", MB_OK);
}

// These codes count as failures of the whole store, not of one key. During a save, the first one
// is kept in storeDown_, and every later open and write of that save is skipped.
bool RegEdit::storeWide(LONG rc) {
  return rc == ERROR_CANTWRITE || rc == ERROR_BADDB || rc == ERROR_ACCESS_DENIED;
}

// Starts a save with no store-wide failure and no cause yet shown; endSave clears the same state
// and turns skipping off.
void RegEdit::beginSave() {
  saving_ = true;
  storeDown_ = ERROR_SUCCESS;
  told_.clear();
}

void RegEdit::endSave() {
  saving_ = false;
  storeDown_ = ERROR_SUCCESS;
  told_.clear();
}

// Only during a save that already met a store-wide failure: it answers that failure as result_
// without touching the registry, and logs what was left unwritten.
bool RegEdit::skipped(const char* what) {
  if (!saving_ || storeDown_ == ERROR_SUCCESS) return false;
  result_ = storeDown_;
  appletLog << "Registry: not written, as before: '" << what << "'" << std::endl;
  return true;
}

bool RegEdit::OpenKey(HKEY root, const char* path, bool report, REGSAM access) {
  CloseKey();
  // Cleared on each open, so a refusal applies only to the key it was met on.
  writeRefused_ = ERROR_SUCCESS;
  if (skipped(path)) return false;
  // The caller's access is tried first; KEY_READ is tried only when write access was denied.
  result_ = RegOpenKeyExA(root, path, 0, access, &key_);
  // A key this user may only read is still read, so that a value already
  // as asked needs no writing; one that differs is then refused by SetValue.
  if (result_ == ERROR_ACCESS_DENIED && (access & KEY_SET_VALUE) &&
      RegOpenKeyExA(root, path, 0, KEY_READ, &key_) == ERROR_SUCCESS) {
    // The denial is kept, and SetValue answers with it for any value that differs from what the
    // key holds.
    writeRefused_ = result_;
    result_ = ERROR_SUCCESS;
  }
  // With the read-only retry, ERROR_ACCESS_DENIED stays in result_ only when even reading is
  // refused.
  if (saving_ && storeWide(result_)) storeDown_ = result_;
  if (result_ != ERROR_SUCCESS) {
    // A failed open leaves no handle, so later QueryValue and SetValue calls answer
    // ERROR_INVALID_HANDLE.
    key_ = nullptr;
    if (showErrors_ && report) ShowError(path);
    return false;
  }
  return true;
}

// size is in/out as for RegQueryValueExA: the buffer's capacity going in, the bytes stored coming
// out. The value's type is read but not used.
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
  // A DWORD given in fewer than 4 bytes is widened. Example: the 2 bytes 0x34 0x12 become
  // 0x00001234 with size 4.
  if (type == REG_DWORD && size < 4) {
    appletLog << "RegEdit::SetValue DWORD size: " << size << " For " << name << std::endl;
    std::memcpy(&wide, data, size);  // little-endian: zero-extended
    data = &wide;
    size = 4;
  }
  // A value the open key already holds byte for byte is not written. This is what lets a key
  // opened read-only pass through unchanged values.
  if (holds(name, type, data, size)) {
    result_ = ERROR_SUCCESS;
    return true;
  }
  if (skipped(name)) return false;
  // In this order: no open key, then a refusal met at open time, then the real write.
  result_ = !key_                         ? ERROR_INVALID_HANDLE
            : writeRefused_ != ERROR_SUCCESS ? writeRefused_
                                             : RegSetValueExA(key_, name, 0, type, static_cast<const BYTE*>(data), size);
  if (saving_ && storeWide(result_)) storeDown_ = result_;
  if (result_ != ERROR_SUCCESS) {
    // Unlike OpenKey and QueryValue, there is no report flag here: a box is shown whenever
    // showErrors_ is on.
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
  // Clients are found at construction, so the model's registry keys are filled before ReadRegistry
  // or WriteRegistry runs.
  FindClients();
}

void DriverRegEdit::FindClients() {
  for (const DriverFamily& f : kFamilies) {
    // A family whose Parameters key is absent is skipped without a box.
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

    // Once the counts are read, the family's key is left behind; the linkage key replaces it as
    // the open key.
    if (!OpenKey(HKEY_LOCAL_MACHINE, f.linkage, true)) continue;
    std::vector<char> bind(kBindBufferSize);
    size = kBindBufferSize;
    if (!QueryValue("Bind", bind.data(), &size, true)) continue;
    std::vector<std::string> names;
    for (const std::string& device : multiStrings(bind.data(), std::min(size, kBindBufferSize))) {
      // Each bound name is cut to start at the family's service name. Example: a bound name
      // "\Device\Kr7140si1" yields "Kr7140si1".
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
      // Boxes are turned off around the probe and restored afterwards, whatever it answered.
      setShowErrors(false);
      DWORD client = 0;
      size = sizeof client;
      const bool isClient = QueryValue("ClientNumber", &client, &size, false);
      setShowErrors(boxes);
      if (!isClient) continue;
      DWORD link = 0;
      size = sizeof link;
      if (!QueryValue("LinkNumber", &link, &size, true)) continue;
      // A LinkNumber at or beyond MAX_ADAPTERS would index past the model's arrays, so that client
      // is logged and dropped.
      if (link >= static_cast<DWORD>(MAX_ADAPTERS)) {
        appletLog << "Bad LinkNumber " << link << " in '" << path << "'" << std::endl;
        continue;
      }
      // A client number below MAX_CLIENTS places a LAN client slot; any other number makes this
      // key the adapter's IP client.
      if (client < static_cast<DWORD>(MAX_CLIENTS))
        m_.lec[link][client].clientRegKey = path;
      else
        m_.ip1577[link].clientRegKey = path;
      // Set once for every client found on the link, each time to the same path under the family's
      // services root.
      m_.sig[link].sigRegKey = std::string(f.servicesRoot) + "\\Qsig\\Parameters";
    }
  }
}

void DriverRegEdit::ReadRegistry() {
  for (int n = 0; n < MAX_ADAPTERS; ++n) {
    // Debug switches are read only for adapters whose first LAN client slot was found.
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
  // The client key itself is opened first, with a box on failure, before its Tcpip subkey is
  // opened without one.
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
    // Characters beyond kAddressChars are dropped, but the address still counts, truncated. The
    // 18-byte text keeps its terminator.
    if (len < kAddressChars) ip.clientAddr[found][len++] = c;
  }
  // An address still open at the end counts only if it has three dots; otherwise its partial text
  // is cleared.
  if (open) {
    if (dots == 3)
      ++found;  // unterminated, but complete
    else
      std::memset(ip.clientAddr[found], 0, sizeof ip.clientAddr[found]);
  }

  // The count is at least 1 even when no address was found.
  const int count = std::clamp(found, 1, MAX_CLIENT_ADDRS);
  appletLog << "Number of Client Addresses: " << count << std::endl;
  ip.clientAddrCount = count;
}

void DriverRegEdit::WriteRegistry() {
  // Each adapter within the counted range is written in turn.
  for (int n = 0; n < std::min(m_.adapterCount, MAX_ADAPTERS); ++n) WriteAdapter(n);
}

void DriverRegEdit::WriteAdapter(int n) {
  // For each adapter: the debug switches first, then every LAN client, then the IP client.
  WriteDebugSwitches(n);
  WriteLanClients(n);
  WriteIpClient(n);
}

// The first query reads only the type and size. The bytes are compared only when both match, and
// any failed query counts as "not held", so the value is written.
bool RegEdit::holds(const char* name, DWORD type, const void* data, DWORD size) const {
  if (!key_) return false;
  DWORD held = 0, heldSize = 0;
  if (RegQueryValueExA(key_, name, nullptr, &held, nullptr, &heldSize) != ERROR_SUCCESS || held != type ||
      heldSize != size)
    return false;
  std::vector<BYTE> bytes(size);
  return RegQueryValueExA(key_, name, nullptr, &held, bytes.data(), &heldSize) == ERROR_SUCCESS &&
         heldSize == size && std::memcmp(bytes.data(), data, size) == 0;
}

bool RegEdit::HasValue(const char* name) const {
  DWORD size = 0;
  // Existence only: a null buffer reads no data, and no log line or box results.
  return key_ && RegQueryValueExA(key_, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
}

bool DriverRegEdit::setDword(const char* name, DWORD value) {
  return SetValue(name, REG_DWORD, &value, sizeof value);
}

void DriverRegEdit::WriteDebugSwitches(int n) {
  const RWCString& key = m_.sig[n].sigRegKey;
  // Each adapter's signalling key gets the same three shared values.
  if (key.isNull() || !OpenKey(HKEY_LOCAL_MACHINE, key, true, kWriteAccess)) return;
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
  // The code is kClassicalIpMtuCode when the IP client is enabled. Otherwise it is the largest
  // code of the enabled LAN clients, or 0 when none is enabled.
  std::int32_t mtu = 0;
  if (m_.ip1577[n].enabled) {
    mtu = kClassicalIpMtuCode;
  } else {
    for (const AtmLEC& lec : m_.lec[n])
      if (lec.enabled) mtu = std::max(mtu, lec.mtuCode);
  }
  // One value for the machine: the Afd key is written even when it does
  // not open, so that failure shows.
  OpenKey(HKEY_LOCAL_MACHINE, kAfdKey, true, kWriteAccess);
  // Example: a single enabled LAN client with MTU code 2, and no IP client, gives
  // kSmallSendWindows.
  setDword("DefaultSendWindows", mtu >= kClassicalIpMtuCode ? kLargeSendWindows : kSmallSendWindows);

  for (const AtmLEC& lec : m_.lec[n]) {
    if (lec.clientRegKey.isNull() || !OpenKey(HKEY_LOCAL_MACHINE, lec.clientRegKey, true, kWriteAccess)) continue;
    // Every LAN client of the adapter gets the same MTU code, not its own.
    setDword("MaxMTU", static_cast<DWORD>(mtu));
    writeSignallingValues(m_.sig[n]);
  }
}

void DriverRegEdit::WriteIpClient(int n) {
  const AtmIP1577& ip = m_.ip1577[n];
  if (ip.clientRegKey.isNull() || !OpenKey(HKEY_LOCAL_MACHINE, ip.clientRegKey, true, kWriteAccess)) return;
  setDword("MaxMTU", static_cast<DWORD>(ip.mtuCode));
  writeSignallingValues(m_.sig[n]);
  // The adapter's changed bits are taken and cleared together, so a later save does not write the
  // same entries again.
  const ChangedAddresses changed = std::exchange(changedAddresses_[n], ChangedAddresses{});
  if (changed.any()) writeClientAddresses(ip, changed);
}

std::vector<std::string> DriverRegEdit::multiValue(const char* name) {
  std::vector<char> buf(kBindBufferSize);
  DWORD size = kBindBufferSize;
  // HasValue is checked first so that an absent value yields an empty list without a QueryValue
  // log line.
  if (!HasValue(name) || !QueryValue(name, buf.data(), &size, false)) return {};
  return multiStrings(buf.data(), std::min(size, kBindBufferSize));
}

// The start-up reader takes the client's addresses from Tcpip\IPAddress
// before plconf: an address changed in Setup must be written there too, or
// the next start shows (and a later save writes back) the old one. Only the
// entries changed are replaced, so addresses beyond the model's five, and
// texts the model holds shorter, stay as the key had them; the mask goes
// beside its address where the key holds masks, never fewer than addresses.
void DriverRegEdit::writeClientAddresses(const AtmIP1577& ip, ChangedAddresses changed) {
  const std::string tcpip = ip.clientRegKey.str() + "\\Tcpip";
  // The Tcpip subkey is opened without a box; if it fails to open, nothing is written.
  if (!OpenKey(HKEY_LOCAL_MACHINE, tcpip.c_str(), false, kWriteAccess)) return;
  std::vector<std::string> addrs = multiValue("IPAddress");
  // Kept apart from the list because multiValue answers an empty list both when SubnetMask is
  // absent and when it is empty.
  const bool hasMasks = HasValue("SubnetMask");
  std::vector<std::string> masks = multiValue("SubnetMask");
  auto text = [](const char (&t)[18]) { return std::string(t, strnlen(t, sizeof t)); };
  std::vector<std::size_t> removed;
  bool masksChanged = false;
  for (int j = 0; j < MAX_CLIENT_ADDRS; ++j) {
    const unsigned bit = 1u << j;
    if (!((changed.addr | changed.mask) & bit)) continue;
    // An index past the key's list maps to the next free position. Example: with two addresses in
    // the key, a changed entry 4 is appended at position 2.
    const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(j), addrs.size());
    const std::string addr = text(ip.clientAddr[j]);
    if (changed.addr & bit) {
      if (addr.empty()) {
        // Removals are only recorded here, so positions computed for later entries still match the
        // list as the key had it.
        if (at < addrs.size()) removed.push_back(at);
        continue;
      }
      if (at == addrs.size()) addrs.emplace_back();
      addrs[at] = addr;
    }
    if (!hasMasks || at >= addrs.size()) continue;
    // An address the key had no mask for gets its own, as one whose mask changed.
    if ((changed.mask & bit) || masks.size() <= at) {
      while (masks.size() <= at) masks.push_back(text(ip.clientMask[j]));
      masks[at] = text(ip.clientMask[j]);
      masksChanged = true;
    }
  }
  // Erasing from the highest position down keeps the lower recorded positions valid.
  for (auto r = removed.rbegin(); r != removed.rend(); ++r) {
    addrs.erase(addrs.begin() + static_cast<std::ptrdiff_t>(*r));
    if (*r < masks.size()) {
      masks.erase(masks.begin() + static_cast<std::ptrdiff_t>(*r));
      masksChanged = true;
    }
  }
  // Written masks are never fewer than the addresses: the last one repeats.
  if (masksChanged && !masks.empty())
    while (masks.size() < addrs.size()) masks.push_back(masks.back());
  // The result is a REG_MULTI_SZ image: each text with its zero byte, then a final zero. An empty
  // list becomes two zero bytes.
  auto multi = [](const std::vector<std::string>& list) {
    std::string out;
    for (const std::string& t : list) out.append(t).push_back('\0');
    if (out.empty()) out.push_back('\0');
    out.push_back('\0');
    return out;
  };
  const std::string addresses = multi(addrs);
  // IPAddress is always passed to SetValue, which leaves it as it is when the key already holds
  // these bytes.
  SetValue("IPAddress", REG_MULTI_SZ, addresses.data(), static_cast<DWORD>(addresses.size()));
  if (masksChanged) {
    const std::string m = multi(masks);
    SetValue("SubnetMask", REG_MULTI_SZ, m.data(), static_cast<DWORD>(m.size()));
  }
}

void DriverRegEdit::WriteInterrupts() {
  for (int n = 0; n < std::min(m_.adapterCount, MAX_ADAPTERS); ++n) {
    for (const AtmLEC& lec : m_.lec[n]) {
      if (lec.clientRegKey.isNull() || !OpenKey(HKEY_LOCAL_MACHINE, lec.clientRegKey, true, kWriteAccess))
        continue;
      // Every LAN client key of an adapter gets that adapter's physical-layer interrupt and
      // framing values.
      setDword("InterruptNumber", static_cast<DWORD>(m_.phy[n].interruptNumber));
      setDword("SUNIMode", static_cast<DWORD>(m_.phy[n].framing));
    }
  }
}
