// The converters between the adapter model and the transfer copies the Setup
// notebook edits, and the classical-IP record's copy and comparison. Texts
// going back into the model's fixed arrays are bounded; an address text
// that is not full length keeps the model's digits.
#include "applet/model/xfer_buffers.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include "applet/base/addr_text.h"
#include "applet/base/applet_log.h"

// The Setup notebook edits these transfer copies. Each model record is copied in with toXfer and
// read back with fromXfer.
XferBuffers xferBuffers;
// Built with the transfer copies' start values, its lists empty.
XferBuffers xferSnapshot;

namespace {
// 26 prefix digits plus 14 ESI-and-selector digits make one 40-digit address, and joinAddress
// writes the two halves at offsets 0 and 26.
constexpr std::size_t kPrefixDigits = 26;
constexpr std::size_t kEsiSelDigits = 14;

// Copies text into a fixed array of n bytes, at most max characters, terminated.
void copyBounded(char* dst, std::size_t n, const RWCString& text, std::size_t max) {
  // The length is bounded three ways. A 40-character name with max 31 and n 32 copies 31
  // characters and puts the terminator at dst[31].
  const std::size_t len = std::min({text.length(), max, n - 1});
  std::memcpy(dst, text.data(), len);
  dst[len] = '\0';
}

// Digits 1..26 or 27..40 of a stored address := the text, when the text is
// full length. A text never set keeps them quietly; a short or long one is
// logged, since converting it would read past its end or lose digits.
void storeDigits(char* addr, std::size_t first, std::size_t count, const RWCString& text,
                 const char* what) {
  // Only an exact length is stored, and each half of an address is checked on its own, so a good
  // prefix is kept even when the ESI text is rejected. The terminator is rewritten after each
  // half.
  if (text.length() == count) {
    std::memcpy(addr + first, text.data(), count);
    addr[ATM_ADDR_DIGITS] = '\0';
  } else if (!text.isNull()) {
    appletLog << "*** " << what << ": '" << text.data() << "' is not " << count
              << " digits; address kept" << std::endl;
  }
}

void splitAddress(const char* addr, RWCString& prefix, RWCString& esiSel) {
  // One buffer serves both conversions, and each result is copied into its RWCString before the
  // next call reuses the buffer.
  char buf[ATM_ADDR_DIGITS + 1];
  prefix = atmPrefixHexTo(addr, buf);
  esiSel = atmEsiSelHexTo(addr, buf);
}

void joinAddress(char* addr, const RWCString& prefix, const RWCString& esiSel, const char* what) {
  storeDigits(addr, 0, kPrefixDigits, prefix, what);
  storeDigits(addr, kPrefixDigits, kEsiSelDigits, esiSel, what);
}

// Truncates to 16 bits: for example, 70000 becomes 4464.
std::int16_t low16(std::int32_t v) { return static_cast<std::int16_t>(v); }
}  // namespace

// ------------------------------------------------------------------ AtmPhy

void AtmPhy::toXfer(PhyXferBuffer& x) const {
  x.framing = framing;
  x.vpi = vpi;
  x.boardType = boardType;
  x.backupAdapter = backupAdapter;
  x.autoSwitchBack = autoSwitchBack;
  x.boardStatus = boardStatus;
  x.partner = partner;
  x.interruptNumber = interruptNumber;
  x.boardInfo = boardInfo;
  x.newMac = macAddr;
  x.currentMac = currentMacAddr;
  x.useFactoryMac = useFactoryMac;
}

// Of the MAC fields, only the new MAC and the factory-MAC choice come back; currentMacAddr is not
// read back.
void AtmPhy::fromXfer(const PhyXferBuffer& x) {
  framing = x.framing;
  vpi = x.vpi;
  boardType = x.boardType;
  backupAdapter = x.backupAdapter;
  autoSwitchBack = x.autoSwitchBack;
  // The switch-back setting is written to both autoSwitchBack and rlAutoSwitchRead.
  rlAutoSwitchRead = x.autoSwitchBack;
  boardStatus = x.boardStatus;
  partner = x.partner;
  interruptNumber = x.interruptNumber;
  boardInfo = x.boardInfo;
  macAddr = x.newMac;
  useFactoryMac = x.useFactoryMac;
}

// ------------------------------------------------------------------ AtmSig

void AtmSig::toXfer(SigXferBuffer& x) const {
  x.enabled = low16(enabled);
  // Worked trace: 30 becomes 0, 31 becomes 1, and 40 becomes 10, which is above 9 and so becomes
  // 2. Indexes below 30 pass unchanged.
  std::int32_t i = uniRevIndex;
  if (i >= 30) {  // older files hold 30, 31 and 40
    i -= 30;
    if (i > 9) i -= 8;
  }
  x.uniRevIndex = low16(i);
  const ilmiDef& ilmi = portCfg.ilmi;
  x.uniAutoConfig = ilmi.enableIlmiAutoConfig;
  x.addressReg = ilmi.enableAddressReg;
  x.portDetect = ilmi.enablePortDetect;
  x.nonStdPrefix = ilmi.enableNonStdPrefixReg;
  x.lowestSvcVci = lowestSvcVci;
  // vciLimit is one past the highest SVC VCI, so the default 1024 shows as 1023, and fromXfer adds
  // the 1 back.
  x.highestSvcVci = vciLimit - 1;
  char buf[ATM_ADDR_DIGITS + 1];
  // The 13 prefix bytes become 26 hex digits, the exact length fromXfer requires.
  x.prefixText = bytesToHex(ilmi.staticAddr.nmbStr, 13, buf);
}

void AtmSig::fromXfer(const SigXferBuffer& x) {
  enabled = x.enabled;
  uniRevIndex = x.uniRevIndex;
  static constexpr std::int32_t kUniRev[] = {2, 3, 4};
  // Indexes 0, 1 and 2 select q2931.uniRev 2, 3 and 4; any other index is logged and treated as 4.
  if (x.uniRevIndex >= 0 && x.uniRevIndex <= 2) {
    portCfg.q2931.uniRev = kUniRev[x.uniRevIndex];
  } else {
    appletLog << "******** UniRev NOT handled, # " << x.uniRevIndex << " Setting to Uni 4.0"
              << std::endl;
    portCfg.q2931.uniRev = 4;
  }
  ilmiDef& ilmi = portCfg.ilmi;
  ilmi.enableIlmiAutoConfig = static_cast<std::uint8_t>(x.uniAutoConfig);
  ilmi.enableAddressReg = static_cast<std::uint8_t>(x.addressReg);
  ilmi.enablePortDetect = static_cast<std::uint8_t>(x.portDetect);
  ilmi.enableNonStdPrefixReg = static_cast<std::uint8_t>(x.nonStdPrefix);
  vciLimit = x.highestSvcVci + 1;
  // Only a 26-digit text is converted. A converted prefix also sets the numbering plan to 2,
  // replacing the default 9, and the digit count to 13.
  if (x.prefixText.length() == kPrefixDigits) {
    hexToBytes(x.prefixText.data(), ilmi.staticAddr.nmbStr, 13);
    ilmi.staticAddr.nmbPlan = 2;
    ilmi.staticAddr.nmbDigits = 13;
  } else {
    appletLog << "*** static prefix: '" << x.prefixText.data() << "' is not 26 digits; prefix kept"
              << std::endl;
  }
}

// ------------------------------------------------------------------ AtmLEC

void AtmLEC::toXfer(LECXferBuffer& x) const {
  x.enabled = low16(enabled);
  x.pvcOnly = low16(pvcOnly);
  x.version = low16(version);
  x.enhancedVc = low16(enhancedVc);
  x.useLecs = low16(useLecs);
  x.l3Mtu = low16(l3Mtu);
  x.svcTraffic = svcTraffic;
  x.Rate_Units = Rate_Units;
  // mtuCode counts from 1 and the notebook index from 0; fromXfer adds the 1 back.
  x.mtuCode = low16(mtuCode - 1);
  x.elanType = low16(elanType);
  x.spare = low16(spare);
  x.defaultPvc = defaultPvc;
  x.pvcs = pvcs;
  // elanName may fill its array with no terminator, so strnlen bounds the read.
  x.elanName = RWCString(elanName, strnlen(elanName, sizeof elanName));
  splitAddress(serverAddr, x.serverPrefix, x.serverEsiSel);
  splitAddress(secondAddr, x.secondPrefix, x.secondEsiSel);
  macAddress shown = macAddr;
  if (elanType != 0) reverseMacBits(shown.bytes);  // Token Ring shows non-canonical order
  char buf[32];
  // macText only goes out. fromXfer neither reads it nor changes macAddr.
  x.macText = formatMacAddressTo(shown.bytes, buf);
}

void AtmLEC::fromXfer(const LECXferBuffer& x) {
  enabled = x.enabled;
  pvcOnly = x.pvcOnly;
  version = x.version;
  enhancedVc = x.enhancedVc;
  svcTraffic = x.svcTraffic;
  Rate_Units = x.Rate_Units;
  useLecs = x.useLecs;
  mtuCode = x.mtuCode + 1;
  elanType = x.elanType;
  l3Mtu = x.l3Mtu;
  pvcs = x.pvcs;
  defaultPvc = x.defaultPvc;
  spare = x.spare;
  // At most 31 characters come back, leaving room for the terminator.
  copyBounded(elanName, sizeof elanName, x.elanName, 31);
  joinAddress(serverAddr, x.serverPrefix, x.serverEsiSel, "LEC server address");
  joinAddress(secondAddr, x.secondPrefix, x.secondEsiSel, "LEC second address");
}

// ------------------------------------------------------------------ AtmLES

void AtmLES::toXfer(LESXferBuffer& x) const {
  x.elanName = RWCString(elanName, strnlen(elanName, sizeof elanName));
  x.enabled = low16(enabled);
  x.mtuIndex = low16(mtuCode - 1);
  x.strictMtu = low16(strictMtu);
  x.strictElanName = low16(strictElanName);
  x.elanType = low16(elanType);
  x.clients = clients;
}

void AtmLES::fromXfer(const LESXferBuffer& x) {
  copyBounded(elanName, sizeof elanName, x.elanName, 31);
  enabled = x.enabled;
  mtuCode = x.mtuIndex + 1;
  strictMtu = x.strictMtu;
  strictElanName = x.strictElanName;
  elanType = x.elanType;
  clients = x.clients;
}

// ----------------------------------------------------------------- AtmLECS

void AtmLECS::toXfer(LECSXferBuffer& x) const {
  x.enabled = low16(enabled);
  x.elanType = low16(elanType);
  // Both MTU codes shift from 1-based to 0-based, the same way as the LEC's code.
  x.etherMtuIndex = low16(etherMtuCode - 1);
  x.trMtuIndex = low16(trMtuCode - 1);
  splitAddress(serverAddr, x.prefix, x.esiSel);
}

void AtmLECS::fromXfer(const LECSXferBuffer& x) {
  enabled = x.enabled;
  elanType = x.elanType;
  etherMtuCode = x.etherMtuIndex + 1;
  trMtuCode = x.trMtuIndex + 1;
  joinAddress(serverAddr, x.prefix, x.esiSel, "LECS address");
}

// --------------------------------------------------------------- AtmIP1577

void AtmIP1577::toXfer(IP1577XferBuffer& x) const {
  x.enabled = low16(enabled);
  x.pvcOnly = low16(pvcOnly);
  for (int i = 0; i < MAX_ARP_SERVERS; ++i) {
    splitAddress(serverAtmAddr[i], x.serverPrefix[i], x.serverEsiSel[i]);
    x.serverIp[i] = RWCString(serverIp[i], strnlen(serverIp[i], sizeof serverIp[i]));
  }
  // A stored count of 0 is shown as one server.
  x.serverCount = serverCount == 0 ? 1 : serverCount;
  for (int j = 0; j < MAX_CLIENT_ADDRS; ++j) {
    x.clientAddr[j] = RWCString(clientAddr[j], strnlen(clientAddr[j], sizeof clientAddr[j]));
    x.clientMask[j] = RWCString(clientMask[j], strnlen(clientMask[j], sizeof clientMask[j]));
  }
  x.pvcs = pvcs;
  // The ARP server counts as local when its IP text equals the first client address text. fromXfer
  // does not read this flag back.
  x.arpServerIsLocal = x.serverIp[0] == x.clientAddr[0] ? 1 : 0;
  x.traffic = traffic;
  x.Rate_Units = Rate_Units;
}

void AtmIP1577::fromXfer(const IP1577XferBuffer& x) {
  enabled = x.enabled;
  pvcOnly = x.pvcOnly;
  pvcs = x.pvcs;
  for (int i = 0; i < MAX_ARP_SERVERS; ++i) {
    joinAddress(serverAtmAddr[i], x.serverPrefix[i], x.serverEsiSel[i], "ATMARP server address");
    // Each IP text is cut at 17 characters, and also at the array size less one.
    copyBounded(serverIp[i], sizeof serverIp[i], x.serverIp[i], 17);
  }
  // The model holds at most 16 servers; a count outside 1..16 cannot be used.
  serverCount = std::clamp<std::int32_t>(x.serverCount, 1, MAX_ARP_SERVERS);
  for (int j = 0; j < MAX_CLIENT_ADDRS; ++j) {
    copyBounded(clientAddr[j], sizeof clientAddr[j], x.clientAddr[j], 17);
    copyBounded(clientMask[j], sizeof clientMask[j], x.clientMask[j], 17);
  }
  traffic = x.traffic;
  Rate_Units = x.Rate_Units;
}

// Self-assignment returns at once. Otherwise every field is replaced, the PVC list included.
IP1577XferBuffer& IP1577XferBuffer::operator=(const IP1577XferBuffer& o) {
  if (this == &o) return *this;
  enabled = o.enabled;
  pvcOnly = o.pvcOnly;
  arpServerIsLocal = o.arpServerIsLocal;
  serverCount = o.serverCount;
  for (int i = 0; i < MAX_ARP_SERVERS; ++i) {
    serverPrefix[i] = o.serverPrefix[i];
    serverEsiSel[i] = o.serverEsiSel[i];
    serverIp[i] = o.serverIp[i];
  }
  for (int j = 0; j < MAX_CLIENT_ADDRS; ++j) {
    clientAddr[j] = o.clientAddr[j];
    clientMask[j] = o.clientMask[j];
  }
  traffic = o.traffic;
  Rate_Units = o.Rate_Units;
  pvcs = o.pvcs;
  return *this;
}

bool IP1577XferBuffer::operator==(const IP1577XferBuffer& o) const {
  // The scalar fields are compared first, so a differing count returns false before any text is
  // compared.
  if (enabled != o.enabled || pvcOnly != o.pvcOnly || arpServerIsLocal != o.arpServerIsLocal ||
      serverCount != o.serverCount)
    return false;
  for (int i = 0; i < MAX_ARP_SERVERS; ++i)
    if (serverPrefix[i] != o.serverPrefix[i] || serverEsiSel[i] != o.serverEsiSel[i] ||
        serverIp[i] != o.serverIp[i])
      return false;
  for (int j = 0; j < MAX_CLIENT_ADDRS; ++j)
    if (clientAddr[j] != o.clientAddr[j] || clientMask[j] != o.clientMask[j]) return false;
  // The 40-byte traffic block compares whole, spare words included.
  return Rate_Units == o.Rate_Units && traffic == o.traffic;
}
