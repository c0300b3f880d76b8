// plconf's sections mapped onto the model: the key tables of each section,
// the read steps of ReadPdf with their special rules (UNI revision mapping,
// prefix fallback, clamps, line-rate defaults) and the write steps of
// WriteLink. Divisions: views and tables; reading; writing.
#include "applet/config/driver_pdf_edit.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <ostream>
#include "applet/config/key_rows.h"
#include "applet/base/addr_text.h"
#include "applet/base/applet_log.h"
#include "platform/win32/machine.h"

namespace {
// The PVC files are read only under a name of at least two characters.
constexpr std::size_t kShortestPvcFileName = 2;
// ------------------------------------------------------- views and tables

// What a section's rows see: the model record, and the file forms of the
// fields the file holds differently (address texts, the default PVC's VCI).
struct GlobalView {
  sigGlobalCfg_s& r;
};
struct PhyView {
  AtmPhy& r;
};
struct SigView {
  AtmSig& r;
  // 13 bytes as 26 hex digits plus the terminator.
  char netPrefix[27] = {};
};
struct LecView {
  AtmLEC& r;
  // Bytes 0..12 take AtmPrefix and bytes from 13 take AtmEsiSel, as the read rows place them.
  // prefix and esiSel hold the same halves as text for writing: 26 and 14 hex digits plus
  // terminators.
  std::uint8_t addr[ATM_ADDR_BYTES] = {};
  char prefix[27] = {};
  char esiSel[15] = {};
  // The VCI written as DefaultPvcVci, -1 when the client has no default PVC.
  std::int16_t defaultPvcVci = -1;
  // Whether the PvcConfFile row is written; WriteLEC sets it from maintainName.
  bool writeName = false;
};
struct LesView {
  AtmLES& r;
  bool writeName = false;
};
struct LecsView {
  AtmLECS& r;
  std::uint8_t addr[ATM_ADDR_BYTES] = {};
  char prefix[27] = {};
  char esiSel[15] = {};
};
struct IpView {
  AtmIP1577& r;
  std::uint8_t addr[ATM_ADDR_BYTES] = {};  // of the server being read
  char prefix[27] = {};                    // of the server being written
  char esiSel[15] = {};
  bool writeName = false;
};
// The texts and number written into /Pelora0 by WriteVersion. updated is filled when writing, and
// driverRevision is copied from the member of that name.
struct VersionView {
  char version[16] = "3.04";
  std::int32_t buildId = 1999102512;
  char buildDate[32] = "Mon 10/25/99 12:39 (CDT)";
  char platform[16] = "NT 3.51/4.0";
  char updated[32] = {};
  char driverRevision[64] = {};
};

// Rows with a read type and write type 0 are only read. WriteLink writes no GlobalSigParams0
// section.
constexpr KeyRow<GlobalView> kGlobalRows[] = {
    PDF_KEY("DaiRev", GlobalView, r.rev, T_CHAR, 0, 0, 0),
    PDF_KEY("MaxUsrSaps", GlobalView, r.MaxUsersPerPort, T_SHORT, 0, 0, 0),
    PDF_KEY("MaxMptEndpts", GlobalView, r.EndPtsOnptTompt, T_LONG, 0, 0, 0),
    PDF_KEY("MaxPtToMpt", GlobalView, r.PtToMpt, T_LONG, 0, 0, 0),
    PDF_KEY("MaxPtToPt", GlobalView, r.PtToPt, T_LONG, 0, 0, 0),
};

// A row with both types set is read and written with the same key.
constexpr KeyRow<PhyView> kAdapterRows[] = {
    PDF_KEY("InterruptNumber", PhyView, r.interruptNumber, T_LONG, 0, T_LONG, 0),
    PDF_KEY("Framing", PhyView, r.framing, T_LONG, 0, T_LONG, 0),
    PDF_KEY("VPI", PhyView, r.vpi, T_LONG, 0, T_LONG, 0),
};

// Read into the as-read triple, written from the triple Setup edits.
constexpr KeyRow<PhyView> kRedundantLinkRows[] = {
    PDF_KEY("RLPrimary", PhyView, r.rlPrimaryRead, T_INT, 0, 0, 0),
    PDF_KEY("RLBackup", PhyView, r.rlBackupRead, T_INT, 0, 0, 0),
    PDF_KEY("RLAutoSwitch", PhyView, r.rlAutoSwitchRead, T_INT, 0, 0, 0),
    PDF_KEY("RLPrimary", PhyView, r.boardType, 0, 0, T_INT, 0),
    PDF_KEY("RLBackup", PhyView, r.backupAdapter, 0, 0, T_INT, 0),
    PDF_KEY("RLAutoSwitch", PhyView, r.autoSwitchBack, 0, 0, T_INT, 0),
};

// The three ILMI switches also stand in the older section "Signalling".
constexpr KeyRow<SigView> kSwitchRows[] = {
    PDF_KEY("AddressRegistration", SigView, r.portCfg.ilmi.enableAddressReg, T_INT, 0, T_CHAR, 0),
    PDF_KEY("PortChangeDetect", SigView, r.portCfg.ilmi.enablePortDetect, T_INT, 0, T_CHAR, 0),
    PDF_KEY("RegDiffNetPrefix", SigView, r.portCfg.ilmi.enableNonStdPrefixReg, T_INT, 0, T_CHAR, 0),
};

// UniRev and NetPrefix are read by the special rules of readSignalling.
constexpr KeyRow<SigView> kSignallingRows[] = {
    PDF_KEY("NetPrefix", SigView, netPrefix, 0, 0, T_STRING, 27),
    PDF_KEY("Enabled", SigView, r.enabled, T_LONG, 0, T_LONG, 0),
    PDF_KEY("UniRev", SigView, r.uniRevIndex, 0, 0, T_LONG, 0),
    kSwitchRows[0],
    kSwitchRows[1],
    kSwitchRows[2],
    PDF_KEY("DaiAdminStatus", SigView, r.portCfg.adminStatus, T_CHAR, 0, 0, 0),
};

// Every timer and rate row the macro makes is read only. The only key this table writes is the
// UniRev code.
#define Q2931(name, expr) PDF_KEY(name, SigView, r.portCfg.q2931.expr, T_INT, 0, 0, 0)
constexpr KeyRow<SigView> kQ2931Rows[] = {
    PDF_KEY("UniRev", SigView, r.portCfg.q2931.uniRev, 0, 0, T_LONG, 0),
    PDF_KEY("SvcRangeStartVci", SigView, r.portCfg.q2931.svcRange.startVci, T_SHORT, 0, 0, 0),
    PDF_KEY("SvcRangeEndVci", SigView, r.portCfg.q2931.svcRange.endVci, T_SHORT, 0, 0, 0),
    PDF_KEY("PvcRangeStartVci", SigView, r.portCfg.q2931.pvcRange.startVci, T_SHORT, 0, 0, 0),
    PDF_KEY("PvcRangeEndVci", SigView, r.portCfg.q2931.pvcRange.endVci, T_SHORT, 0, 0, 0),
    PDF_KEY("SigVpciNumber", SigView, r.portCfg.q2931.sigVpci, T_CHAR, 0, 0, 0),
    PDF_KEY("SigVciNumber", SigView, r.portCfg.q2931.sigVci, T_CHAR, 0, 0, 0),
    Q2931("SigTmrT301", timers.t301),
    Q2931("SigTmrT303", timers.t303),
    Q2931("SigTmrT304", timers.t304),
    Q2931("SigTmrT308", timers.t308),
    Q2931("SigTmrT313", timers.t313),
    Q2931("SigTmrT322", timers.t322),
    Q2931("SigTmrT309", timers.t309),
    Q2931("SigTmrTCon", timers.tCon),
    Q2931("SigTmrTRecon", timers.tRecon),
    Q2931("SigTmrTDisc", timers.tDisc),
    Q2931("SigTmrT316", timers.t316),
    Q2931("SigTmrT316p", timers.t316p),
    Q2931("SigTmrT316c", timers.t316c),
    Q2931("SigTmrT397", timers.t397),
    Q2931("SigTmrT398", timers.t398),
    Q2931("SigTmrT399", timers.t399),
    Q2931("SigTmrT331", timers.t331),
    PDF_KEY("SigVcRateServCat", SigView, r.portCfg.q2931.sigVcRate.serviceCat, T_CHAR, 0, 0, 0),
    Q2931("SigVcPeakCellRate_0", sigVcRate.rate.peakCellRate_0),
    Q2931("SigVcPeakCellRate_01", sigVcRate.rate.peakCellRate_01),
    Q2931("SigVcSustCellRate_0", sigVcRate.rate.sustCellRate_0),
    Q2931("SigVcSustCellRate_01", sigVcRate.rate.sustCellRate_01),
    Q2931("SigVcMaxBurstSize_0", sigVcRate.rate.maxBurstSize_0),
    Q2931("SigVcMaxBurstSize_01", sigVcRate.rate.maxBurstSize_01),
};
#undef Q2931

#define QSAAL(name, expr) PDF_KEY(name, SigView, r.portCfg.qSaal.expr, T_INT, 0, 0, 0)
// All read only; WriteSignalling does not write QSaalSection0.
constexpr KeyRow<SigView> kQSaalRows[] = {
    QSAAL("QSaalMaxCC", maxCC),
    QSAAL("QSaalMaxPD", maxPD),
    QSAAL("QSaalMaxSTAMT", maxSTAT),
    QSAAL("QSaalTmrPoll", timers.timerPoll),
    QSAAL("QSaalTmrKeepAlive", timers.timerKeepAlive),
    QSAAL("QSaalTmrNoResponse", timers.timerNoResponse),
    QSAAL("QSaalTmrCC", timers.timerCC),
    QSAAL("QSaalTmrIdle", timers.timerIdle),
};
#undef QSAAL

// The three enable switches are only written here, since kSwitchRows reads them. Auto
// configuration is read and written, and the rest are only read.
#define ILMI(name, expr, rType, wType) PDF_KEY(name, SigView, r.portCfg.ilmi.expr, rType, 0, wType, 0)
constexpr KeyRow<SigView> kIlmiRows[] = {
    ILMI("ILMIEnableAddressReg", enableAddressReg, 0, T_CHAR),
    ILMI("IlmiEnablePortDetect", enablePortDetect, 0, T_CHAR),
    ILMI("IlmiEnableNonStdPrefixReg", enableNonStdPrefixReg, 0, T_CHAR),
    ILMI("IlmiEnableAutoConfig", enableIlmiAutoConfig, T_CHAR, T_CHAR),
    ILMI("IlmiSNMPRetries", snmpRetries, T_CHAR, 0),
    ILMI("IlmiILMIRev", ilmiRev, T_INT, 0),
    ILMI("IlmiTmrSNMPRetry", timers.snmpRetry, T_INT, 0),
    ILMI("IlmiTmrILMIPortDetect", timers.ilmiPortDetect, T_INT, 0),
    ILMI("IlmiTmrNoNetPrefixSet", timers.NoNetPrefixSet, T_INT, 0),
    ILMI("IlmiLmisigVCServCat", lmisigVcRate.serviceCat, T_CHAR, 0),
    ILMI("IlmiPeakCellRate_0", lmisigVcRate.rate.peakCellRate_0, T_INT, 0),
    ILMI("IlmiPeakCellRate_01", lmisigVcRate.rate.peakCellRate_01, T_INT, 0),
    ILMI("IlmiSustCellRate_0", lmisigVcRate.rate.sustCellRate_0, T_INT, 0),
    ILMI("IlmiSustCellRate_01", lmisigVcRate.rate.sustCellRate_01, T_INT, 0),
    ILMI("IlmiMaxBurstSize_0", lmisigVcRate.rate.maxBurstSize_0, T_INT, 0),
    ILMI("IlmiMaxBurstSize_01", lmisigVcRate.rate.maxBurstSize_01, T_INT, 0),
};
#undef ILMI

// An ELAN name is read whole (31 characters), so a saved name reads back
// as it was written.
constexpr KeyRow<LecView> kLecRows[] = {
    PDF_KEY("Enabled", LecView, r.enabled, T_LONG, 0, T_LONG, 0),
    PDF_KEY("Config", LecView, r.pvcOnly, T_LONG, 0, T_LONG, 0),
    PDF_KEY("EnhancedVC", LecView, r.enhancedVc, T_LONG, 0, T_LONG, 0),
    PDF_KEY("Mfs", LecView, r.mtuCode, T_LONG, 0, T_LONG, 0),
    PDF_KEY("L3Mtu", LecView, r.l3Mtu, T_LONG, 0, T_LONG, 0),
    PDF_KEY("ElanType", LecView, r.elanType, T_LONG, 0, T_LONG, 0),
    PDF_KEY("Lecs", LecView, r.useLecs, T_LONG, 0, T_LONG, 0),
    PDF_KEY("ElanName", LecView, r.elanName, T_STRING, 32, T_STRING, 32),
    PDF_KEY("AtmPrefix", LecView, addr[0], T_HEX, 13, 0, 0),
    PDF_KEY("AtmPrefix", LecView, prefix, 0, 0, T_STRING, 27),
    PDF_KEY("AtmEsiSel", LecView, addr[13], T_HEX, 7, 0, 0),
    PDF_KEY("AtmEsiSel", LecView, esiSel, 0, 0, T_STRING, 15),
    PDF_KEY("Default_PCR", LecView, r.svcTraffic.PCR, T_LONG, 0, T_LONG, 0),
    PDF_KEY("Rate_Units", LecView, r.Rate_Units.u, T_HEX, 4, T_HEX, 4),
    {"PvcConfFile", 0, T_STRING, 255, T_STRING, 255,
     [](LecView& v, int) -> void* { return v.r.pvcFile; }, [](const LecView& v) { return v.writeName; }},
    PDF_KEY("DefaultPvcVci", LecView, defaultPvcVci, 0, 0, T_SHORT, 0),
    PDF_KEY("V2_Capable", LecView, r.version, T_LONG, 0, T_LONG, 0),
};

// ElanTbl uses the same predicate form as PvcConfFile, tied to LesView::writeName.
constexpr KeyRow<LesView> kLesRows[] = {
    PDF_KEY("Enabled", LesView, r.enabled, T_LONG, 0, T_LONG, 0),
    PDF_KEY("Mfs", LesView, r.mtuCode, T_LONG, 0, T_LONG, 0),
    PDF_KEY("MfsStrict", LesView, r.strictMtu, T_LONG, 0, T_LONG, 0),
    PDF_KEY("ElanNameStrict", LesView, r.strictElanName, T_LONG, 0, T_LONG, 0),
    PDF_KEY("ElanName", LesView, r.elanName, T_STRING, 32, T_STRING, 32),
    PDF_KEY("ElanType", LesView, r.elanType, T_LONG, 0, T_LONG, 0),
    {"ElanTbl", 0, T_STRING, 255, T_STRING, 255,
     [](LesView& v, int) -> void* { return v.r.clientTableFile; },
     [](const LesView& v) { return v.writeName; }},
};

constexpr KeyRow<LecsView> kLecsRows[] = {
    PDF_KEY("AtmPrefix", LecsView, addr[0], T_HEX, 13, 0, 0),
    PDF_KEY("AtmPrefix", LecsView, prefix, 0, 0, T_STRING, 27),
    PDF_KEY("AtmEsiSel", LecsView, addr[13], T_HEX, 7, 0, 0),
    PDF_KEY("AtmEsiSel", LecsView, esiSel, 0, 0, T_STRING, 15),
    PDF_KEY("Enabled", LecsView, r.enabled, T_LONG, 0, T_LONG, 0),
    PDF_KEY("EtherMfs", LecsView, r.etherMtuCode, T_LONG, 0, T_LONG, 0),
    PDF_KEY("TRMfs", LecsView, r.trMtuCode, T_LONG, 0, T_LONG, 0),
    PDF_KEY("ElanType", LecsView, r.elanType, T_LONG, 0, T_LONG, 0),
};

// Classical IP: the counts, the numbered server and client keys, the rest.
constexpr KeyRow<IpView> kIpHeadRows[] = {
    PDF_KEY("NumServers", IpView, r.serverCount, T_LONG, 0, T_LONG, 0),
    PDF_KEY("Enabled", IpView, r.enabled, T_LONG, 0, T_LONG, 0),
    PDF_KEY("Config", IpView, r.pvcOnly, T_LONG, 0, T_LONG, 0),
    PDF_KEY("NumClientAddrs", IpView, r.clientAddrCount, T_LONG, 0, T_LONG, 0),
};
// Each %d is filled with the server index passed to readRows or writeRows, e.g. "AtmPrefix1" for
// index 1.
constexpr KeyRow<IpView> kIpServerRows[] = {
    PDF_INDEXED("AtmPrefix%d", IpView, addr[0], T_HEX, 13, 0, 0),
    PDF_INDEXED("AtmPrefix%d", IpView, prefix, 0, 0, T_STRING, 27),
    PDF_INDEXED("AtmEsiSel%d", IpView, addr[13], T_HEX, 7, 0, 0),
    PDF_INDEXED("AtmEsiSel%d", IpView, esiSel, 0, 0, T_STRING, 15),
    PDF_INDEXED("ServerIPAddress%d", IpView, r.serverIp[i], T_STRING, 17, T_STRING, 18),
};
constexpr KeyRow<IpView> kIpClientRows[] = {
    PDF_INDEXED("ServerIPMask%d", IpView, r.clientMask[i], T_STRING, 17, T_STRING, 18),
    PDF_INDEXED("IPAddress%d", IpView, r.clientAddr[i], T_STRING, 17, T_STRING, 18),
};
constexpr KeyRow<IpView> kIpTailRows[] = {
    PDF_KEY("Default_PCR", IpView, r.traffic.PCR, T_LONG, 0, T_LONG, 0),
    PDF_KEY("Rate_Units", IpView, r.Rate_Units.u, T_HEX, 4, T_HEX, 4),
    {"PvcConfFile", 0, T_STRING, 255, T_STRING, 255,
     [](IpView& v, int) -> void* { return v.r.pvcFile; }, [](const IpView& v) { return v.writeName; }},
};

// All write only: plconf's version keys are never read back into the model.
constexpr KeyRow<VersionView> kVersionRows[] = {
    PDF_KEY("PLVersion", VersionView, version, 0, 0, T_STRING, 16),
    PDF_KEY("PLBuildID", VersionView, buildId, 0, 0, T_LONG, 0),
    PDF_KEY("PLBuildDate", VersionView, buildDate, 0, 0, T_STRING, 32),
    PDF_KEY("PLPlatform", VersionView, platform, 0, 0, T_STRING, 16),
    PDF_KEY("PLFileUpdated", VersionView, updated, 0, 0, T_STRING, 32),
    PDF_KEY("DriverRevision", VersionView, driverRevision, 0, 0, T_STRING, 64),
};

// Each fixed table must pass key_rows::widthsAgree at compile time, so a row of mismatched widths
// fails the build.
static_assert(key_rows::widthsAgree(kGlobalRows) && key_rows::widthsAgree(kAdapterRows) &&
              key_rows::widthsAgree(kRedundantLinkRows) && key_rows::widthsAgree(kSignallingRows) &&
              key_rows::widthsAgree(kQ2931Rows) && key_rows::widthsAgree(kQSaalRows) &&
              key_rows::widthsAgree(kIlmiRows) && key_rows::widthsAgree(kLecRows) &&
              key_rows::widthsAgree(kLesRows) && key_rows::widthsAgree(kLecsRows) &&
              key_rows::widthsAgree(kIpHeadRows) && key_rows::widthsAgree(kIpTailRows) &&
              key_rows::widthsAgree(kVersionRows));

// N comes from the array's type, so a table gains rows without a count being kept by hand.
template <class V, std::size_t N>
std::span<const KeyRow<V>> rows(const KeyRow<V> (&table)[N]) {
  return std::span<const KeyRow<V>>(table, N);
}

// For example, adapterPath(2, "/LEC") + "1" gives "/Adapter2/LEC1".
std::string adapterPath(int n, const char* sub = nullptr) {
  std::string p = "/Adapter" + std::to_string(n);
  if (sub) p += sub;
  return p;
}

// The rate used when a PCR reads as 0.
std::uint32_t lineRateOfAdapter(const AtmPhy& phy) { return lineRateOf(phy.boardInfo.lineRate.kind); }

// Splits the model's address text into the two texts the AtmPrefix and AtmEsiSel write rows take.
void splitForWrite(const char* addr, char (&prefix)[27], char (&esiSel)[15]) {
  atmPrefixHexTo(addr, prefix);
  atmEsiSelHexTo(addr, esiSel);
}

// Blanks and tabs of the version texts become "_".
void underscoreBlanks(char* s) {
  for (; *s; ++s)
    if (*s == ' ' || *s == '\t') *s = '_';
}
}  // namespace

DriverPdfEdit::DriverPdfEdit(HWND owner, bool showErrors, AtmDevices& model)
    : PdfEdit(owner, showErrors), m_(model) {}

// ---------------------------------------------------------------- reading

void DriverPdfEdit::ReadPdf() {
  ReadGlobalSigParams();
  for (int n = 0; n < MAX_ADAPTERS; ++n) {
    const std::string section = adapterPath(n);
    // Opening the adapter section only tests that it exists. A missing adapter is logged and
    // skipped, and its model entries keep what they held.
    if (!OpenKey(section.c_str(), SECT_READ)) {
      appletLog << "ReadPdf: OpenKey(" << section << ") failed." << std::endl;
      continue;
    }
    ReadPhy(n);
    ReadSignalling(n);
    ReadLEC(n);
    ReadLES(n);
    ReadLECS(n);
    ReadIP1577(n);
  }
  CloseKey();
  // Runs after every adapter has been read, including its side files, and records what each slot
  // held as read.
  for (int n = 0; n < MAX_ADAPTERS; ++n)
    for (int slot = 0; slot < kSlots; ++slot) sideKnown_[n][slot] = entriesOf(n, slot);
  CheckFileNames();
}

void DriverPdfEdit::ReadGlobalSigParams() {
  GlobalView v{m_.sigGlobal};
  if (OpenKey("/GlobalSigParams0", SECT_READ)) readRows(*this, v, rows(kGlobalRows));
}

void DriverPdfEdit::ReadPhy(int n) {
  PhyView v{m_.phy[n]};
  if (OpenKey(adapterPath(n).c_str(), SECT_READ)) readRows(*this, v, rows(kAdapterRows));
  if (OpenKey(adapterPath(n, "/RedundantLink0").c_str(), SECT_READ)) {
    readRows(*this, v, rows(kRedundantLinkRows));
    AtmPhy& p = m_.phy[n];
    // Only when RedundantLink0 exists does the as-read triple become the values Setup edits;
    // otherwise those fields stay as they were.
    p.boardType = p.rlPrimaryRead;
    p.backupAdapter = p.rlBackupRead;
    p.autoSwitchBack = p.rlAutoSwitchRead;
  }
}

void DriverPdfEdit::ReadSignalling(int n) {
  AtmSig& sig = m_.sig[n];
  SigView v{sig};
  // Set for every adapter read, even when it has no signalling section.
  sig.portCfg.port = static_cast<std::uint8_t>(n);
  const std::string sig0 = adapterPath(n, "/Signalling0");
  if (!OpenKey(sig0.c_str(), SECT_READ)) {
    // Older files keep the ILMI switches in "Signalling" and nothing below it.
    if (OpenKey(adapterPath(n, "/Signalling").c_str(), SECT_READ))
      readRows(*this, v, rows(kSwitchRows));
    return;
  }
  readRows(*this, v, rows(kSignallingRows));

  // UniRev: the index, with the values of older files (30, 31, 40) kept as read.
  std::int32_t uni = 1;
  QueryValue("UniRev", &uni, T_LONG, 4);
  struct UniMap {
    std::int32_t index, older, code;
  };
  // Either the index or the older value gives the same code: UniRev 31 gives code 3, and
  // uniRevIndex stays 31. An unknown value such as 5 is logged and leaves q2931.uniRev as it was.
  static constexpr UniMap kUni[] = {{0, 30, 2}, {1, 31, 3}, {2, 40, 4}};
  const auto* hit = std::find_if(std::begin(kUni), std::end(kUni),
                                 [uni](const UniMap& u) { return uni == u.index || uni == u.older; });
  if (hit != std::end(kUni))
    sig.portCfg.q2931.uniRev = hit->code;
  else
    appletLog << "*** Unexpected UniRev value: " << uni << "***" << std::endl;
  sig.uniRevIndex = uni;

  // The static prefix: NetPrefix, else IlmiPrefix, else 0x47 and zeros.
  std::uint8_t prefix[13] = {0x47};
  if (!QueryValue("NetPrefix", prefix, T_HEX, 13)) QueryValue("IlmiPrefix", prefix, T_HEX, 13);
  DaiAtmAddr& stat = sig.portCfg.ilmi.staticAddr;
  std::memcpy(stat.nmbStr, prefix, sizeof prefix);
  stat.nmbPlan = 2;
  stat.nmbDigits = 13;

  // A UniRev code in Q2931Section0 overrides the one derived above. The index then follows the
  // code, 3 giving 1, and a code outside 2..4 leaves the index read from Signalling0.
  if (OpenKey(adapterPath(n, "/Signalling0/Q2931Section0").c_str(), SECT_READ)) {
    std::int32_t code = 0;
    if (QueryValue("UniRev", &code, T_INT, 4)) sig.portCfg.q2931.uniRev = code;
    static constexpr std::int32_t kIndexOfCode[] = {0, 1, 2};  // codes 2, 3, 4
    const std::int32_t c = sig.portCfg.q2931.uniRev;
    sig.uniRevIndex = (c >= 2 && c <= 4) ? kIndexOfCode[c - 2] : uni;
    readRows(*this, v, rows(kQ2931Rows));
  }
  if (OpenKey(adapterPath(n, "/Signalling0/QSaalSection0").c_str(), SECT_READ))
    readRows(*this, v, rows(kQSaalRows));
  if (OpenKey(adapterPath(n, "/Signalling0/IlmiSection0").c_str(), SECT_READ))
    readRows(*this, v, rows(kIlmiRows));
}

// Each LEC section present fills its client slot; missing ones are passed over and keep their
// model values.
void DriverPdfEdit::ReadLEC(int n) {
  for (int i = 0; i < MAX_CLIENTS; ++i) {
    const std::string section = adapterPath(n, "/LEC") + std::to_string(i);
    if (!OpenKey(section.c_str(), SECT_READ)) continue;
    AtmLEC& lec = m_.lec[n][i];
    LecView v{lec};
    // The current address is spread into bytes first, so a file with only one of AtmPrefix and
    // AtmEsiSel keeps the other half's digits.
    hexToAtmAddress(lec.serverAddr, v.addr);  // a missing half keeps its digits
    // The default applies only when the file has no Default_PCR; a 0 in the file is replaced by
    // the adapter's line rate below.
    lec.svcTraffic.PCR = 352768;
    readRows(*this, v, rows(kLecRows));
    atmAddressToHex(v.addr, lec.serverAddr);
    if (lec.svcTraffic.PCR == 0) lec.svcTraffic.PCR = lineRateOfAdapter(m_.phy[n]);
    lec.svcTraffic.Srv_Cls = 3;
    // Names shorter than kShortestPvcFileName are not read as PVC files.
    acceptSideFileName(lec.pvcFile, section.c_str(), kShortestPvcFileName);
    if (std::strlen(lec.pvcFile) >= kShortestPvcFileName) {
      // ReadBridgedPVCs gets a copy of the name, not the model's own buffer.
      const std::string file = lec.pvcFile;
      ReadBridgedPVCs(file.c_str(), n, i);
    }
  }
}

void DriverPdfEdit::ReadLES(int n) {
  for (int i = 0; i < MAX_CLIENTS; ++i) {
    const std::string section = adapterPath(n, "/LES") + std::to_string(i);
    if (!OpenKey(section.c_str(), SECT_READ)) continue;
    AtmLES& les = m_.les[n][i];
    LesView v{les};
    readRows(*this, v, rows(kLesRows));
    acceptSideFileName(les.clientTableFile, section.c_str());
    // Called whatever the name's length, unlike the PVC files.
    ReadMappedClients(les.clientTableFile, n, i);
  }
}

void DriverPdfEdit::ReadLECS(int n) {
  if (!OpenKey(adapterPath(n, "/LECS0").c_str(), SECT_READ)) return;
  LecsView v{m_.lecs[n]};
  hexToAtmAddress(v.r.serverAddr, v.addr);
  readRows(*this, v, rows(kLecsRows));
  atmAddressToHex(v.addr, v.r.serverAddr);
}

void DriverPdfEdit::ReadIP1577(int n) {
  const std::string section = adapterPath(n, "/IP15770");
  if (!OpenKey(section.c_str(), SECT_READ)) return;
  AtmIP1577& ip = m_.ip1577[n];
  IpView v{ip};
  readRows(*this, v, rows(kIpHeadRows));
  // Counts taken unsigned, so a negative one is held at the top as well.
  const auto hold = [](std::int32_t count, std::uint32_t top) {
    if (count == 0) return 1;
    return static_cast<std::int32_t>(std::min(static_cast<std::uint32_t>(count), top));
  };
  ip.serverCount = hold(ip.serverCount, MAX_ARP_SERVERS);
  ip.clientAddrCount = hold(ip.clientAddrCount, MAX_CLIENT_ADDRS);
  // Cleared first, so servers beyond the count read have empty address texts.
  for (auto& text : ip.serverIp) std::memset(text, 0, sizeof text);
  for (int i = 0; i < ip.serverCount; ++i) {
    // Unlike ReadLEC, each server starts from zero bytes, so a missing half reads as zeros.
    std::memset(v.addr, 0, sizeof v.addr);
    readRows(*this, v, rows(kIpServerRows), i);
    atmAddressToHex(v.addr, ip.serverAtmAddr[i]);
  }
  for (int j = 0; j < ip.clientAddrCount; ++j) readRows(*this, v, rows(kIpClientRows), j);
  ip.traffic.PCR = 352768;
  readRows(*this, v, rows(kIpTailRows));
  if (ip.traffic.PCR == 0) ip.traffic.PCR = lineRateOfAdapter(m_.phy[n]);
  ip.traffic.Srv_Cls = 3;
  // ICR follows the final PCR, after the line-rate default.
  ip.traffic.ICR = ip.traffic.PCR;
  ip.traffic.MCR = 0;
  acceptSideFileName(ip.pvcFile, section.c_str(), kShortestPvcFileName);
  if (std::strlen(ip.pvcFile) >= kShortestPvcFileName) {
    const std::string file = ip.pvcFile;
    ReadRoutedPVCs(file.c_str(), n);
  }
}

// ---------------------------------------------------------------- writing

void DriverPdfEdit::WriteLink(int n) {
  if (n < 0 || n >= MAX_ADAPTERS) return;
  // The sections are only ever updated in the file, never made from nothing.
  if (const auto host = win32::mapPath(path()); !host || !std::filesystem::exists(*host))
    noteUnwritten(path(), "there is no configuration file, so the settings are not saved");
  beginCommit();
  WriteVersion();
  WritePhy(n);
  WriteSignalling(n);
  WriteLEC(n);
  WriteLES(n);
  WriteLECS(n);
  WriteIP1577(n);
  WriteRoutedPVCs(n);
  WriteBridgedPVCs(n);
  WriteMappedClients(n);
  endCommit();
}

void DriverPdfEdit::WriteVersion() {
  // The create flag is tried only when the update open fails.
  if (!OpenKey("/Pelora0", SECT_UPDATE) && !OpenKey("/Pelora0", SECT_CREATE)) return;
  VersionView v;
  const std::time_t now = clock();
  std::tm local{};
  localtime_r(&now, &local);
  // The format uses underscores so the stamp has no blanks of its own. underscoreBlanks below
  // still catches any that the month name or the defaults bring.
  std::strftime(v.updated, sizeof v.updated, "%b_%d,%Y_%H:%M", &local);
  for (char* text : {v.version, v.buildDate, v.platform, v.updated}) underscoreBlanks(text);
  // At most 63 characters are copied. The last byte keeps the initializer's zero, so the text
  // stays terminated.
  std::strncpy(v.driverRevision, driverRevision.c_str(), sizeof v.driverRevision - 1);
  writeRows(*this, v, rows(kVersionRows));
}

void DriverPdfEdit::WritePhy(int n) {
  PhyView v{m_.phy[n]};
  if (!OpenKey(adapterPath(n).c_str(), SECT_UPDATE)) return;
  writeRows(*this, v, rows(kAdapterRows));
  // The RedundantLink0 rows write the triple Setup edits, not the as-read one.
  if (OpenKey(adapterPath(n, "/RedundantLink0").c_str(), SECT_UPDATE))
    writeRows(*this, v, rows(kRedundantLinkRows));
}

void DriverPdfEdit::WriteSignalling(int n) {
  SigView v{m_.sig[n]};
  // The 13 prefix bytes become the 26-digit NetPrefix text that kSignallingRows writes.
  bytesToHex(v.r.portCfg.ilmi.staticAddr.nmbStr, 13, v.netPrefix);
  if (OpenKey(adapterPath(n, "/Signalling0").c_str(), SECT_UPDATE))
    writeRows(*this, v, rows(kSignallingRows));
  if (OpenKey(adapterPath(n, "/Signalling0/Q2931Section0").c_str(), SECT_UPDATE))
    writeRows(*this, v, rows(kQ2931Rows));
  if (OpenKey(adapterPath(n, "/Signalling0/IlmiSection0").c_str(), SECT_UPDATE))
    writeRows(*this, v, rows(kIlmiRows));
}

void DriverPdfEdit::WriteLEC(int n) {
  for (int i = 0; i < MAX_CLIENTS; ++i) {
    if (!OpenKey((adapterPath(n, "/LEC") + std::to_string(i)).c_str(), SECT_UPDATE)) continue;
    AtmLEC& lec = m_.lec[n][i];
    LecView v{lec};
    splitForWrite(lec.serverAddr, v.prefix, v.esiSel);
    // The default index counts only when it names an existing PVC; otherwise -1 is written as the
    // VCI.
    const bool hasDefault = lec.defaultPvc >= 0 &&
                            static_cast<std::size_t>(lec.defaultPvc) < lec.pvcs.entries();
    v.defaultPvcVci = hasDefault ? static_cast<std::int16_t>(lec.pvcs.at(lec.defaultPvc).VC) : -1;
    v.writeName = maintainName(n, i);
    writeRows(*this, v, rows(kLecRows));
  }
}

void DriverPdfEdit::WriteLES(int n) {
  for (int i = 0; i < MAX_CLIENTS; ++i) {
    if (!OpenKey((adapterPath(n, "/LES") + std::to_string(i)).c_str(), SECT_UPDATE)) continue;
    AtmLES& les = m_.les[n][i];
    LesView v{les};
    // LES slots follow the LEC slots from kTableSlot0, so LES i uses slot kTableSlot0 + i.
    v.writeName = maintainName(n, kTableSlot0 + i);
    writeRows(*this, v, rows(kLesRows));
  }
}

void DriverPdfEdit::WriteLECS(int n) {
  if (!OpenKey(adapterPath(n, "/LECS0").c_str(), SECT_UPDATE)) return;
  LecsView v{m_.lecs[n]};
  splitForWrite(v.r.serverAddr, v.prefix, v.esiSel);
  writeRows(*this, v, rows(kLecsRows));
}

void DriverPdfEdit::WriteIP1577(int n) {
  if (!OpenKey(adapterPath(n, "/IP15770").c_str(), SECT_UPDATE)) return;
  AtmIP1577& ip = m_.ip1577[n];
  IpView v{ip};
  // A negative count writes no server; one above MAX_ARP_SERVERS writes only that many. The same
  // prefix and ESI buffers are refilled for each server before its rows.
  const int servers = std::clamp(ip.serverCount, 0, MAX_ARP_SERVERS);
  for (int i = 0; i < servers; ++i) {
    splitForWrite(ip.serverAtmAddr[i], v.prefix, v.esiSel);
    writeRows(*this, v, rows(kIpServerRows), i);
  }
  writeRows(*this, v, rows(kIpHeadRows));
  const int clients = std::clamp(ip.clientAddrCount, 0, MAX_CLIENT_ADDRS);
  for (int j = 0; j < clients; ++j) writeRows(*this, v, rows(kIpClientRows), j);
  v.writeName = maintainName(n, kRoutedSlot);
  writeRows(*this, v, rows(kIpTailRows));
}

// After a cancelled Setup the lists the pages sent stay, so their naming
// keys follow the same rule as in WriteLink: a list without a file name gets
// one written, and an emptied default-named list loses its key.
void DriverPdfEdit::WriteSideFileNames(int n) {
  if (n < 0 || n >= MAX_ADAPTERS) return;
  for (int slot = 0; slot < kSlots; ++slot)
    if (maintainName(n, slot)) writeNameKey(n, slot);
  // One CloseKey after every slot, as in ReadPdf.
  CloseKey();
}

void DriverPdfEdit::writeNameKey(int n, int slot) {
  std::string section;
  const char* key = "PvcConfFile";
  // Slots below MAX_CLIENTS are LEC sections, kRoutedSlot is the IP section, and the rest are LES
  // sections under ElanTbl. For example, kTableSlot0 + 2 gives "/Adapter<n>/LES2".
  if (slot < MAX_CLIENTS) {
    section = adapterPath(n, "/LEC") + std::to_string(slot);
  } else if (slot == kRoutedSlot) {
    section = adapterPath(n, "/IP15770");
  } else {
    section = adapterPath(n, "/LES") + std::to_string(slot - kTableSlot0);
    key = "ElanTbl";
  }
  // The slot's name is written with the 255-byte width the PvcConfFile and ElanTbl rows use.
  if (OpenKey(section.c_str(), SECT_UPDATE)) SetValue(key, slotName(n, slot), T_STRING, 255);
}
