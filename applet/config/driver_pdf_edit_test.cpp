// The configuration file against real files in a temporary machine folder:
// a full round trip of every read-write key, the special read rules, a
// write into a file that holds other sections and comments, and a folder
// without the file.
#include "applet/config/driver_pdf_edit.h"

#include <cstring>
#include <vector>
#include "applet/config/config_testing.h"

namespace {
// A file holding the global section alone, so every adapter section and side file the round trip
// checks is made by WriteLink itself.
const char* const kOnlyGlobals = "[GlobalSigParams0\n\tDaiRev\t\t\t= 1\n]\n";

// snprintf copies at most n - 1 characters and always ends with a NUL, so a text longer than the
// field is cut rather than overrunning it.
void setText(char* dst, std::size_t n, const char* text) { std::snprintf(dst, n, "%s", text); }

// The VC also sets the last MAC byte and the PCR, which makes every record different; for example
// VC 45 gives MAC byte 45 and PCR 10045.
AtmBridgedPvc bridged(std::uint16_t vc, int srvCls) {
  AtmBridgedPvc p;
  p.VC = vc;
  p.Addr = macAddress{{0, 0x60, 0x8c, 1, 2, static_cast<std::uint8_t>(vc)}};
  p.Encap = 1;
  p.traffic.Srv_Cls = srvCls;
  p.traffic.PCR = 10000u + vc;
  p.Rate_Units = rateUnits{{2, 3, 0, 0}};
  // Only service class 2 fills the further traffic fields, so the round trip covers records both
  // with and without them.
  if (srvCls == 2) {
    p.traffic.MCR = 100;
    p.traffic.ICR = 200;
    p.traffic.TBE = 300;
    p.traffic.FRTT = 400;
    p.traffic.NRM_n = 1;
    p.traffic.TRM_n = 2;
    p.traffic.ADTF_n = 99;
    p.traffic.CDF_n = 5;
    p.traffic.RIF_n = 6;
    p.traffic.RDF_n = 7;
  }
  return p;
}

// Every read-write value of adapter n away from its default.
void fillAdapter(AtmDevices& m, int n) {
  AtmPhy& phy = m.phy[n];
  // The interrupt depends on n, so adapters 0 and 7 differ (11 and 18) and a read that mixed up
  // adapters would show.
  phy.interruptNumber = 11 + n;
  phy.framing = 1;
  phy.vpi = 3;
  phy.boardType = 0;
  phy.backupAdapter = 2;
  phy.autoSwitchBack = 1;

  AtmSig& sig = m.sig[n];
  sig.enabled = 0;
  sig.uniRevIndex = 2;
  sig.portCfg.q2931.uniRev = 4;
  ilmiDef& ilmi = sig.portCfg.ilmi;
  ilmi.enableAddressReg = 0;
  ilmi.enablePortDetect = 0;
  ilmi.enableNonStdPrefixReg = 1;
  ilmi.enableIlmiAutoConfig = 0;
  const std::uint8_t prefix[13] = {0x39, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::memcpy(ilmi.staticAddr.nmbStr, prefix, 13);
  ilmi.staticAddr.nmbPlan = 2;

  for (int i = 0; i < MAX_CLIENTS; i += 5) {  // clients 0, 5, 10, 15
    AtmLEC& lec = m.lec[n][i];
    lec.enabled = 1;
    lec.pvcOnly = 1;
    lec.enhancedVc = 1;
    lec.mtuCode = 3;
    lec.l3Mtu = 1500;
    lec.elanType = 1;
    lec.useLecs = 0;
    // The name is exactly 31 characters, the length case 10 shows a read keeps, so it comes back
    // whole.
    setText(lec.elanName, sizeof lec.elanName, "an elan name of 31 characters!!");
    setText(lec.serverAddr, sizeof lec.serverAddr, "47000500000000000000000a0b0060a1b2c3d4ee");
    lec.svcTraffic.PCR = 120000;
    lec.Rate_Units = rateUnits{{3, 2, 0, 0}};
    lec.version = 2;
    lec.pvcs.append(bridged(40 + i, 3));
    lec.pvcs.append(bridged(41 + i, 2));
    // The second PVC is flagged Default, and defaultPvc points to index 1, so both the record flag
    // and the index go through the file.
    lec.pvcs.at(1).Default = 1;
    lec.defaultPvc = 1;

    AtmLES& les = m.les[n][i];
    les.enabled = 1;
    les.mtuCode = 4;
    les.strictMtu = 1;
    les.strictElanName = 1;
    les.elanType = 2;
    setText(les.elanName, sizeof les.elanName, "server elan");
    // The first client carries the server index i, so each server's client table differs from the
    // others.
    les.clients.append(esiSelector{{0, 0xa0, 0x3e, 1, 2, static_cast<std::uint8_t>(i), 7}});
    les.clients.append(esiSelector{{0xff, 0, 0, 0, 0, 0, 0}});
  }

  AtmLECS& lecs = m.lecs[n];
  lecs.enabled = 1;
  lecs.elanType = 2;
  lecs.etherMtuCode = 3;
  lecs.trMtuCode = 4;
  setText(lecs.serverAddr, sizeof lecs.serverAddr, "4700790000000000000000000000a03e00000100");

  AtmIP1577& ip = m.ip1577[n];
  ip.enabled = 1;
  ip.pvcOnly = 1;
  ip.serverCount = 3;
  for (int i = 0; i < 3; ++i) {
    std::snprintf(ip.serverIp[i], sizeof ip.serverIp[i], "10.0.%d.1", i);
    // The last fourteen digits are i in twelve places and then i in two; for example, i = 1 ends
    // in "00000000000101".
    std::snprintf(ip.serverAtmAddr[i], sizeof ip.serverAtmAddr[i],
                  "39000000000000000000000000%012d%02d", i, i);
  }
  ip.clientAddrCount = 2;
  // The client address fields are 18 bytes, so the size is given directly.
  setText(ip.clientAddr[0], 18, "10.0.0.7");
  setText(ip.clientMask[0], 18, "255.255.255.0");
  setText(ip.clientAddr[1], 18, "192.168.100.200");
  setText(ip.clientMask[1], 18, "255.255.0.0");
  ip.traffic.PCR = 90000;
  ip.traffic.ICR = 90000;
  ip.Rate_Units = rateUnits{{2, 2, 2, 0}};
  AtmRoutedPvc r;
  r.Addr.parse("10.0.0.9");
  r.VC = 99;
  r.Encap = 1;
  r.Bcast = 1;
  r.traffic.PCR = 5000;
  ip.pvcs.append(r);
}

// Compares, key by key, what a write followed by a read should keep; pvcFile and clientTableFile
// are compared as well, so a read must bring back the names WriteLink chose.
void expectSameAdapter(const AtmDevices& a, const AtmDevices& b, int n) {
  SCOPED_TRACE("adapter " + std::to_string(n));
  const AtmPhy &pa = a.phy[n], &pb = b.phy[n];
  EXPECT_EQ(pa.interruptNumber, pb.interruptNumber);
  EXPECT_EQ(pa.framing, pb.framing);
  EXPECT_EQ(pa.vpi, pb.vpi);
  EXPECT_EQ(pa.boardType, pb.boardType);
  EXPECT_EQ(pa.backupAdapter, pb.backupAdapter);
  EXPECT_EQ(pa.autoSwitchBack, pb.autoSwitchBack);
  // A read fills rlPrimaryRead from the written primary, which is a's boardType (see case 11).
  EXPECT_EQ(pb.rlPrimaryRead, pa.boardType);

  const AtmSig &sa = a.sig[n], &sb = b.sig[n];
  EXPECT_EQ(sa.enabled, sb.enabled);
  EXPECT_EQ(sa.uniRevIndex, sb.uniRevIndex);
  EXPECT_EQ(sa.portCfg.q2931.uniRev, sb.portCfg.q2931.uniRev);
  EXPECT_EQ(std::memcmp(&sa.portCfg.ilmi, &sb.portCfg.ilmi, 4), 0);  // the four switches
  // Only the 13 prefix bytes are compared, the number of bytes a read fills (see case 05).
  EXPECT_EQ(std::memcmp(sa.portCfg.ilmi.staticAddr.nmbStr, sb.portCfg.ilmi.staticAddr.nmbStr, 13), 0);

  for (int i = 0; i < MAX_CLIENTS; ++i) {
    SCOPED_TRACE("client " + std::to_string(i));
    const AtmLEC &la = a.lec[n][i], &lb = b.lec[n][i];
    EXPECT_EQ(la.enabled, lb.enabled);
    EXPECT_EQ(la.pvcOnly, lb.pvcOnly);
    EXPECT_EQ(la.enhancedVc, lb.enhancedVc);
    EXPECT_EQ(la.mtuCode, lb.mtuCode);
    EXPECT_EQ(la.l3Mtu, lb.l3Mtu);
    EXPECT_EQ(la.elanType, lb.elanType);
    EXPECT_EQ(la.useLecs, lb.useLecs);
    EXPECT_STREQ(la.elanName, lb.elanName);
    EXPECT_STREQ(la.serverAddr, lb.serverAddr);
    EXPECT_TRUE(la.svcTraffic == lb.svcTraffic);
    EXPECT_TRUE(la.Rate_Units == lb.Rate_Units);
    EXPECT_STREQ(la.pvcFile, lb.pvcFile);
    EXPECT_EQ(la.version, lb.version);
    EXPECT_EQ(la.defaultPvc, lb.defaultPvc);
    // ASSERT_EQ returns from this function on a count mismatch, so at(k) is never reached past the
    // shorter list.
    ASSERT_EQ(la.pvcs.entries(), lb.pvcs.entries());
    for (std::size_t k = 0; k < la.pvcs.entries(); ++k) EXPECT_TRUE(la.pvcs.at(k) == lb.pvcs.at(k));

    const AtmLES &ea = a.les[n][i], &eb = b.les[n][i];
    EXPECT_EQ(ea.enabled, eb.enabled);
    EXPECT_EQ(ea.mtuCode, eb.mtuCode);
    EXPECT_EQ(ea.strictMtu, eb.strictMtu);
    EXPECT_EQ(ea.strictElanName, eb.strictElanName);
    EXPECT_EQ(ea.elanType, eb.elanType);
    EXPECT_STREQ(ea.elanName, eb.elanName);
    EXPECT_STREQ(ea.clientTableFile, eb.clientTableFile);
    ASSERT_EQ(ea.clients.entries(), eb.clients.entries());
    for (std::size_t k = 0; k < ea.clients.entries(); ++k) EXPECT_TRUE(ea.clients.at(k) == eb.clients.at(k));
  }

  const AtmLECS &ca = a.lecs[n], &cb = b.lecs[n];
  EXPECT_EQ(ca.enabled, cb.enabled);
  EXPECT_EQ(ca.elanType, cb.elanType);
  EXPECT_EQ(ca.etherMtuCode, cb.etherMtuCode);
  EXPECT_EQ(ca.trMtuCode, cb.trMtuCode);
  EXPECT_STREQ(ca.serverAddr, cb.serverAddr);

  const AtmIP1577 &ia = a.ip1577[n], &ib = b.ip1577[n];
  EXPECT_EQ(ia.enabled, ib.enabled);
  EXPECT_EQ(ia.pvcOnly, ib.pvcOnly);
  EXPECT_EQ(ia.serverCount, ib.serverCount);
  EXPECT_EQ(ia.clientAddrCount, ib.clientAddrCount);
  for (int i = 0; i < MAX_ARP_SERVERS; ++i) {
    EXPECT_STREQ(ia.serverIp[i], ib.serverIp[i]);
    EXPECT_STREQ(ia.serverAtmAddr[i], ib.serverAtmAddr[i]);
  }
  for (int j = 0; j < MAX_CLIENT_ADDRS; ++j) {
    EXPECT_STREQ(ia.clientAddr[j], ib.clientAddr[j]);
    EXPECT_STREQ(ia.clientMask[j], ib.clientMask[j]);
  }
  EXPECT_TRUE(ia.traffic == ib.traffic);
  EXPECT_TRUE(ia.Rate_Units == ib.Rate_Units);
  EXPECT_STREQ(ia.pvcFile, ib.pvcFile);
  ASSERT_EQ(ia.pvcs.entries(), ib.pvcs.entries());
  for (std::size_t k = 0; k < ia.pvcs.entries(); ++k) EXPECT_TRUE(ia.pvcs.at(k) == ib.pvcs.at(k));
}

using ConfigFile = ConfigFolder;

// Fills adapters 0 and 7, writes both, reads the folder into a fresh model and checks the model is
// unchanged, the side-file names WriteLink gave, and which files exist.
TEST_F(ConfigFile, AdaptersWrittenAndReadBackAreUnchanged) {
  put(kOnlyGlobals);
  fillAdapter(*model_, 0);
  fillAdapter(*model_, 7);
  {
    // The writing editor lives only inside this block, so what it remembers of the side files
    // cannot reach the separate editor that reads afterwards.
    DriverPdfEdit edit(nullptr, false, *model_);
    edit.WriteLink(0);
    edit.WriteLink(7);
  }
  // Lists that had no name get the default ones: client 5 of adapter 7 gets "pvcconf7.5" and its
  // classical-IP list gets "pvcconf7.32".
  EXPECT_STREQ(model_->lec[7][5].pvcFile, "pvcconf7.5");
  EXPECT_STREQ(model_->les[0][10].clientTableFile, "lesconf0.10");
  EXPECT_STREQ(model_->ip1577[7].pvcFile, "pvcconf7.32");
  EXPECT_TRUE(exists("pvcconf0.15"));
  EXPECT_FALSE(exists("pvcconf0.1"));  // an empty list has no file
  EXPECT_EQ(log().find("WriteKey error"), std::string::npos) << log();

  auto fresh = std::make_unique<AtmDevices>();
  DriverPdfEdit(nullptr, false, *fresh).ReadPdf();
  expectSameAdapter(*model_, *fresh, 0);
  expectSameAdapter(*model_, *fresh, 7);
  // The signalling port is set from the adapter number on reading, not taken from a key.
  EXPECT_EQ(fresh->sig[7].portCfg.port, 7);
  expectSameAdapter(AtmDevices{}, *fresh, 3);  // untouched adapters keep their defaults
  // An adapter with no section logs the failed OpenKey and keeps the defaults checked just above.
  EXPECT_NE(log().find("ReadPdf: OpenKey(/Adapter3) failed."), std::string::npos);
}

// Each case: a file, and what the model holds after reading it.
struct ReadCase {
  // `before` may be null; when set, it changes the fresh model before ReadPdf, so the check can
  // show which values the read overwrites.
  const char* name;
  const char* file;
  void (*before)(AtmDevices&);
  void (*check)(const AtmDevices&);
};

const ReadCase kReadCases[] = {
    {"01 UniRev 31 without Q2931Section0 keeps the index as read",
     "[Adapter0\n\t[Signalling0\n\t\tUniRev = 31\n\t]\n]\n", nullptr,
     [](const AtmDevices& m) {
       // With no Q2931 section, the index 31 is kept as it was read, while the code becomes 3.
       EXPECT_EQ(m.sig[0].uniRevIndex, 31);
       EXPECT_EQ(m.sig[0].portCfg.q2931.uniRev, 3);
     }},
    {"02 UniRev 40 means UNI 4.0",
     "[Adapter0\n\t[Signalling0\n\t\tUniRev = 40\n\t]\n]\n", nullptr,
     [](const AtmDevices& m) { EXPECT_EQ(m.sig[0].portCfg.q2931.uniRev, 4); }},
    {"03 an unexpected UniRev leaves the code",
     "[Adapter0\n\t[Signalling0\n\t\tUniRev = 7\n\t]\n]\n", nullptr,
     [](const AtmDevices& m) {
       EXPECT_EQ(m.sig[0].uniRevIndex, 7);
       // 2 is the code an unexpected UniRev leaves in place; case 07 shows the same value when no
       // Signalling0 section is read.
       EXPECT_EQ(m.sig[0].portCfg.q2931.uniRev, 2);
     }},
    {"04 the Q2931 code sets the index",
     "[Adapter0\n\t[Signalling0\n\t\tUniRev = 0\n\t\t[Q2931Section0\n\t\t\tUniRev = 4\n"
     "\t\t\tSigVciNumber = 200\n\t\t\tSigTmrT301 = 77\n\t\t]\n\t]\n]\n",
     nullptr,
     [](const AtmDevices& m) {
       // The Q2931 code 4 overrides the outer UniRev 0 and sets the index to 2.
       EXPECT_EQ(m.sig[0].uniRevIndex, 2);
       EXPECT_EQ(m.sig[0].portCfg.q2931.uniRev, 4);
       EXPECT_EQ(m.sig[0].portCfg.q2931.sigVci, 200);
       EXPECT_EQ(m.sig[0].portCfg.q2931.timers.t301, 77u);
     }},
    {"05 IlmiPrefix stands in for a missing NetPrefix",
     "[Adapter0\n\t[Signalling0\n\t\tIlmiPrefix = 39aabbccddeeff00112233445566\n\t]\n]\n", nullptr,
     [](const AtmDevices& m) {
       const DaiAtmAddr& a = m.sig[0].portCfg.ilmi.staticAddr;
       EXPECT_EQ(a.nmbStr[0], 0x39);
       // The key holds fourteen bytes, but only thirteen are taken: byte 12 is 0x55, and the
       // trailing 0x66 is dropped.
       EXPECT_EQ(a.nmbStr[12], 0x55);
       EXPECT_EQ(a.nmbPlan, 2);
       EXPECT_EQ(a.nmbDigits, 13);
     }},
    {"06 no prefix at all gives 0x47 and zeros",
     "[Adapter0\n\t[Signalling0\n\t\tEnabled = 0\n\t]\n]\n",
     [](AtmDevices& m) { m.sig[0].portCfg.ilmi.staticAddr.nmbStr[5] = 9; },
     [](const AtmDevices& m) {
       const DaiAtmAddr& a = m.sig[0].portCfg.ilmi.staticAddr;
       // The prefix is reset as a whole: the 9 that `before` put in byte 5 comes back as zero, not
       // only the first byte.
       EXPECT_EQ(a.nmbStr[0], 0x47);
       EXPECT_EQ(a.nmbStr[5], 0);
       EXPECT_EQ(m.sig[0].enabled, 0);
     }},
    {"07 the older Signalling section gives only the switches",
     "[Adapter2\n\t[Signalling\n\t\tAddressRegistration = 0\n\t\tPortChangeDetect = 0\n\t]\n]\n", nullptr,
     [](const AtmDevices& m) {
       EXPECT_EQ(m.sig[2].portCfg.ilmi.enableAddressReg, 0);
       EXPECT_EQ(m.sig[2].portCfg.ilmi.enablePortDetect, 0);
       EXPECT_EQ(m.sig[2].portCfg.port, 2);
       EXPECT_EQ(m.sig[2].portCfg.q2931.uniRev, 2);
     }},
    {"08 Default_PCR 0 on a 25 Mb/s adapter is its line rate",
     "[Adapter0\n\t[LEC0\n\t\tDefault_PCR = 0\n\t]\n\t[LEC1\n\t\tEnabled = 1\n\t]\n]\n",
     [](AtmDevices& m) {
       m.phy[0].boardInfo.phy_type = 1;
       m.phy[0].boardInfo.deriveRates();
       m.lec[0][0].svcTraffic.Srv_Cls = 1;
     },
     [](const AtmDevices& m) {
       EXPECT_EQ(m.lec[0][0].svcTraffic.PCR, 59200u);
       // Reading also sets the service class to 3 over the 1 that `before` gave.
       EXPECT_EQ(m.lec[0][0].svcTraffic.Srv_Cls, 3);
       EXPECT_EQ(m.lec[0][1].svcTraffic.PCR, 352768u);  // missing: the preset
     }},
    {"09 server and client counts are held to the model",
     "[Adapter0\n\t[IP15770\n\t\tNumServers = 0\n\t\tNumClientAddrs = 9\n\t\tDefault_PCR = 1000\n\t]\n]\n"
     "[Adapter1\n\t[IP15770\n\t\tNumServers = 20\n\t\tNumClientAddrs = 0\n\t]\n]\n"
     "[Adapter2\n\t[IP15770\n\t\tNumServers = -3\n\t\tNumClientAddrs = -1\n\t]\n]\n",
     nullptr,
     [](const AtmDevices& m) {
       // The counts are held to their ranges: NumServers 0 becomes 1 and 20 becomes 16,
       // NumClientAddrs 9 becomes 5 and 0 becomes 1; the negative values of adapter 2 give 16 and
       // 5.
       EXPECT_EQ(m.ip1577[0].serverCount, 1);
       EXPECT_EQ(m.ip1577[0].clientAddrCount, 5);
       EXPECT_EQ(m.ip1577[1].serverCount, 16);
       EXPECT_EQ(m.ip1577[1].clientAddrCount, 1);
       EXPECT_EQ(m.ip1577[2].serverCount, 16);
       EXPECT_EQ(m.ip1577[2].clientAddrCount, 5);
       // Default_PCR 1000 also sets ICR to 1000, with MCR 0.
       EXPECT_EQ(m.ip1577[0].traffic.ICR, 1000u);
       EXPECT_EQ(m.ip1577[0].traffic.MCR, 0u);
     }},
    {"10 a long ELAN name keeps 31 characters",
     "[Adapter0\n\t[LEC0\n\t\tElanName = 0123456789012345678901234567890123456789\n\t]\n]\n", nullptr,
     [](const AtmDevices& m) { EXPECT_STREQ(m.lec[0][0].elanName, "0123456789012345678901234567890"); }},
    {"11 the redundant link fills both triples",
     "[Adapter0\n\tVPI = 4\n\t[RedundantLink0\n\t\tRLPrimary = 0\n\t\tRLBackup = 1\n\t\tRLAutoSwitch = 1\n\t]\n]\n",
     nullptr,
     [](const AtmDevices& m) {
       EXPECT_EQ(m.phy[0].vpi, 4);
       // RLPrimary fills both rlPrimaryRead and boardType, the pair that expectSameAdapter
       // compares.
       EXPECT_EQ(m.phy[0].rlPrimaryRead, 0);
       EXPECT_EQ(m.phy[0].boardType, 0);
       EXPECT_EQ(m.phy[0].backupAdapter, 1);
       EXPECT_EQ(m.phy[0].autoSwitchBack, 1);
     }},
    {"12 global limits and a half address",
     "[GlobalSigParams0\n\tDaiRev = 2\n\tMaxUsrSaps = 64\n\tMaxPtToPt = 9\n]\n"
     "[Adapter0\n\t[LECS0\n\t\tAtmEsiSel = 00a03e00000100\n\t]\n]\n",
     nullptr,
     [](const AtmDevices& m) {
       EXPECT_EQ(m.sigGlobal.rev, 2);
       EXPECT_EQ(m.sigGlobal.MaxUsersPerPort, 64);
       EXPECT_EQ(m.sigGlobal.PtToPt, 9u);
       // PtToMpt has no key in this file and is expected at 24.
       EXPECT_EQ(m.sigGlobal.PtToMpt, 24u);
       // The 14-character ESI and selector are padded on the left to a full address; the two
       // literals meet where the padding ends.
       EXPECT_STREQ(m.lecs[0].serverAddr, "40000000000000000000000000" "00a03e00000100");
     }},
};

TEST_F(ConfigFile, SpecialReadRules) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    // Each case replaces the file and reads into a new model, so no case sees the values of
    // another.
    put(c.file);
    auto m = std::make_unique<AtmDevices>();
    if (c.before) c.before(*m);
    DriverPdfEdit(nullptr, false, *m).ReadPdf();
    c.check(*m);
  }
}

// The header lines of a file, tabs dropped.
std::vector<std::string> sectionHeaders(const std::string& text) {
  // A line counts as a header when it has a '[' before any '#'; find gives npos when there is no
  // '#', so any '[' counts, and a '[' inside a comment does not. For example, "\t[LEC3" gives
  // "LEC3".
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find('\n', pos);
    std::string line = text.substr(pos, end - pos);
    // A last line with no newline has end equal to npos; substr then takes the rest, and pos ends
    // the loop.
    pos = end == std::string::npos ? text.size() : end + 1;
    const std::size_t at = line.find('[');
    if (at != std::string::npos && line.find('#') > at) out.push_back(line.substr(at + 1));
  }
  return out;
}

TEST_F(ConfigFile, WriteKeepsOtherSectionsAndComments) {
  // The file holds comments, an unknown key, a trailing comment on a value and a QSaal section
  // that WriteLink does not write; all of them must survive the write.
  put("# Pelora configuration\n"
      "[GlobalSigParams0\n"
      "\tMaxPtToPt\t\t= 2048\t# raised\n"
      "]\n"
      "[Adapter1\n"
      "\tFraming\t\t\t= 1\t# SDH\n"
      "\tExtra\t\t\t= keep me\n"
      "\t[Signalling0\n"
      "\t\tEnabled\t\t\t= 1\n"
      "\t\t[QSaalSection0\n"
      "\t\t\tQSaalMaxCC\t\t= 9\n"
      "\t\t]\n"
      "\t]\n"
      "]\n"
      "# trailing comment\n");
  model_->phy[1].framing = 0;
  DriverPdfEdit edit(nullptr, false, *model_);
  edit.driverRevision = "ATM driver 4.2 beta";
  edit.clock = [] { return std::time_t{946684800}; };  // 2000-01-01 00:00 UTC
  edit.WriteLink(1);
  const std::string text = get();

  // The version section is expected straight after the global section, and each missing section is
  // added in the order shown, after the QSaal section the file already had.
  std::vector<std::string> want = {"GlobalSigParams0", "Pelora0", "Adapter1", "Signalling0",
                                   "QSaalSection0", "Q2931Section0", "IlmiSection0",
                                   "RedundantLink0"};
  for (int i = 0; i < 16; ++i) want.push_back("LEC" + std::to_string(i));
  for (int i = 0; i < 16; ++i) want.push_back("LES" + std::to_string(i));
  want.push_back("LECS0");
  want.push_back("IP15770");
  EXPECT_EQ(sectionHeaders(text), want);

  std::tm local{};
  const std::time_t t = 946684800;
  // Formats the stamp from local time as the writer does, so the expected text matches in any time
  // zone.
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%b_%d,%Y_%H:%M", &local);
  const std::string head =
      "# Pelora configuration\n"
      "[GlobalSigParams0\n"
      "\tMaxPtToPt\t\t= 2048\t# raised\n"
      "]\n"
      "[Pelora0\n"
      "\tPLVersion\t\t= 3.04\n"
      "\tPLBuildID\t\t= 1999102512\n"
      "\tPLBuildDate\t\t= Mon_10/25/99_12:39_(CDT)\n"
      "\tPLPlatform\t\t= NT_3.51/4.0\n"
      "\tPLFileUpdated\t\t= " + std::string(stamp) + "\n"
      "\tDriverRevision\t\t= ATM driver 4.2 beta\n"
      "]\n"
      "[Adapter1\n"
      "\tFraming\t\t\t= 0\t# SDH\n"
      "\tExtra\t\t\t= keep me\n"
      "\tInterruptNumber\t\t= -1\n"
      "\tVPI\t\t\t= 0\n"
      "\t[Signalling0\n"
      "\t\tEnabled\t\t\t= 1\n"
      "\t\tNetPrefix\t= 47000000000000000000000000\n"
      "\t\tUniRev\t\t= 1\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_NE(text.find("\t\t\tQSaalMaxCC\t\t= 9\n"), std::string::npos);
  EXPECT_NE(text.find("\t[LEC3\n\t\tEnabled\t\t= 0\n"), std::string::npos);
  EXPECT_NE(text.find("\t\tDefaultPvcVci\t= -1\n"), std::string::npos);
  // The trailing comment stays last, after the closing bracket of the adapter section.
  EXPECT_EQ(text.substr(text.size() - 21), "]\n# trailing comment\n");
  // Nothing is left in the folder but the file.
  std::size_t files = 0;
  // All lists of adapter 1 are empty, so no side file may appear, and no other file may be left
  // behind by the write.
  for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST_F(ConfigFile, FolderWithoutTheFileKeepsDefaultsAndWritesNothing) {
  DriverPdfEdit edit(nullptr, false, *model_);
  // Every adapter's OpenKey failure is logged, and the model keeps its defaults.
  edit.ReadPdf();
  for (int n = 0; n < MAX_ADAPTERS; ++n)
    EXPECT_NE(log().find("ReadPdf: OpenKey(/Adapter" + std::to_string(n) + ") failed."),
              std::string::npos);
  expectSameAdapter(AtmDevices{}, *model_, 0);
  fillAdapter(*model_, 0);
  model_->lec[0][0].pvcFile[0] = '\0';
  edit.WriteLink(0);
  // Even a filled adapter writes nothing into a folder that has no configuration file.
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

// A commit that cannot be written leaves its section as it was, and says so
// in a log line that names the section.
// Fails the write that carries the new VPI (the commit of /Adapter0).
std::size_t refuseWrites(const void* data, std::size_t size, std::size_t count, std::FILE* f) {
  const std::string text(static_cast<const char*>(data), size * count);
  // Returning 0 makes fwrite report nothing written for the chunk holding the new VPI; every other
  // chunk goes to the real fwrite.
  if (text.find("VPI") != std::string::npos && text.find("= 9") != std::string::npos) return 0;
  return std::fwrite(data, size, count, f);
}

TEST_F(ConfigFile, AFailedCommitIsLoggedWithItsSection) {
  put("[Pelora0\n]\n[Adapter0\n\tVPI = 0\n]\n");
  DriverPdfEdit edit(nullptr, false, *model_);
  edit.ReadPdf();
  model_->phy[0].vpi = 9;
  // setWrite returns the previous hook, which is put back right after WriteLink so later writes go
  // through unchanged.
  const auto previous = sect_io::setWrite(refuseWrites);
  edit.WriteLink(0);
  sect_io::setWrite(previous);
  // The failed commit leaves the file's /Adapter0 section with its old VPI.
  EXPECT_NE(get().find("[Adapter0\n\tVPI = 0\n"), std::string::npos);  // that section as it was
  // The log line names the section and the value -1.
  EXPECT_NE(log().find("CloseSection error: /Adapter0: -1"), std::string::npos) << log();
}
}  // namespace

