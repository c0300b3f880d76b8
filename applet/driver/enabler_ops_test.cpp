// The configuration requests as the driver receives them: header, record
// length and every body byte that is set, through an in-process driver.
#include <gtest/gtest.h>

#include <cstring>
#include "applet/driver/enabler.h"
#include "dai/fake_driver_testing.h"
#include "applet/model/atm_devices.h"
#include "applet/base/applet_log.h"

namespace {
using Record = FakeDriver::Record;

// Reads a T from any byte offset by copying, so unaligned body fields need no misaligned pointer
// cast; the value is in host byte order.
template <class T>
T at(const Record& r, std::size_t offset) {
  T v;
  std::memcpy(&v, r.data() + offset, sizeof v);
  return v;
}

// ASSERT_EQ in a helper returns only from this helper, so the calling test goes on; checking the
// length first keeps the header fields from being read out of a record that is too short. Both
// size fields must equal the whole record length, and the response status must still read
// REQ_NOT_SERVICED.
void expectHeader(const Record& r, std::uint16_t prim, std::uint16_t type, std::uint16_t size) {
  ASSERT_EQ(r.size(), size);
  const req_param_t& h = FakeDriver::header(r);
  EXPECT_EQ(h.primitive, prim);
  EXPECT_EQ(h.type, type);
  EXPECT_EQ(h.size, size);
  EXPECT_EQ(h.sizeInOut, size);
  EXPECT_EQ(h.resp_status, REQ_NOT_SERVICED);
}

// One enableLec call must yield exactly one 228-byte record; header bytes 4 and 5 carry the two
// constructor arguments 2 and 5, and the body starts at record offset 16.
TEST(EnablerOps, LecInitBodyFromTheClientRecord) {
  FakeDriver drv;
  lecRequest req(drv.handle, 2, 5);
  AtmLEC lec;
  lec.useLecs = 0;
  // The server address is given as 40 hex characters split over two literals.
  std::strcpy(lec.serverAddr, "47000500000000000000000000" "0060a1b2c3d401");
  lec.mtuCode = 3;
  std::memset(lec.elanName, 'E', 31);  // the longest name the model holds
  lec.elanType = 1;
  lec.pvcOnly = 1;
  lec.l3Mtu = 1500;
  lec.svcTraffic.PCR = 100000;
  lec.version = 2;
  ASSERT_EQ(req.enableLec(lec), 0);
  ASSERT_EQ(drv.journal.size(), 1u);
  const Record& r = drv.journal[0];
  expectHeader(r, 0x11, 1, 228);
  EXPECT_EQ(r[4], 2);
  EXPECT_EQ(r[5], 5);
  const std::size_t b = 16;
  EXPECT_EQ(at<std::int32_t>(r, b + 0), 0);
  // The 40 characters of serverAddr arrive as 20 bytes, two characters per byte, at body offset 4.
  const std::uint8_t atm[20] = {0x47, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x60, 0xa1, 0xb2, 0xc3, 0xd4, 1};
  EXPECT_EQ(std::memcmp(r.data() + b + 4, atm, 20), 0);
  EXPECT_EQ(at<std::int32_t>(r, b + 24), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + b + 28), 31), std::string(31, 'E'));
  // The name field runs from body offset 28 to 59, 32 bytes; after a 31-character name its last
  // byte must be zero.
  EXPECT_EQ(r[b + 59], 0);
  EXPECT_EQ(at<std::int32_t>(r, b + 60), 1);
  EXPECT_EQ(at<std::uint32_t>(r, b + 64), 1u);
  EXPECT_EQ(at<std::uint32_t>(r, b + 68), 1500u);
  // The single PCR value is expected twice, at body offsets 72 and 76.
  EXPECT_EQ(at<std::uint32_t>(r, b + 72), 100000u);
  EXPECT_EQ(at<std::uint32_t>(r, b + 76), 100000u);
  // The version 2 is expected twice, at body offsets 80 and 84.
  EXPECT_EQ(at<std::int32_t>(r, b + 80), 2);
  EXPECT_EQ(at<std::int32_t>(r, b + 84), 2);
  // Every byte from body offset 88 to the end of the record must be zero; ASSERT stops at the
  // first stray byte and the streamed i names its offset.
  for (std::size_t i = b + 88; i < 228; ++i) ASSERT_EQ(r[i], 0) << i;
}

// A 32-character name must pass whole into record bytes 16 to 47 with no terminator; the four
// settings then follow as u32s at 48, 52, 56 and 60 in the order strictElanName, mtuCode,
// strictMtu, elanType, and 64 stays zero.
TEST(EnablerOps, LesNameOfThirtyTwoHasNoTerminator) {
  FakeDriver drv;
  lesRequest req(drv.handle, 0);
  AtmLES les;
  // A full array straight from a caller: every byte a character.
  std::memset(les.elanName, 'n', sizeof les.elanName);
  les.strictElanName = 1;
  les.mtuCode = 2;
  les.strictMtu = 1;
  les.elanType = 2;
  ASSERT_EQ(req.enableLes(les), 0);
  const Record& r = drv.journal.at(0);
  expectHeader(r, 0x12, 1, 68);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 16), 32), std::string(32, 'n'));
  EXPECT_EQ(at<std::uint32_t>(r, 48), 1u);
  EXPECT_EQ(at<std::uint32_t>(r, 52), 2u);
  EXPECT_EQ(at<std::uint32_t>(r, 56), 1u);
  EXPECT_EQ(at<std::uint32_t>(r, 60), 2u);
  EXPECT_EQ(at<std::uint32_t>(r, 64), 0u);
}

// Sends the same address twice, first with the flag true and then with false, and compares both
// 32-byte records.
TEST(EnablerOps, FactoryMacSendsZeros) {
  FakeDriver drv;
  phyRequest req(drv.handle, 1);
  const std::uint8_t mac[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(req.setBoardMacAddr(mac, true), 0);
  ASSERT_EQ(req.setBoardMacAddr(mac, false), 0);
  expectHeader(drv.journal[0], 0x82, 5, 32);
  // With the flag true, the seven bytes from offset 16 are all zero, the given address included.
  for (int i = 16; i < 23; ++i) EXPECT_EQ(drv.journal[0][i], 0) << i;
  // With the flag false, byte 16 is still zero and the six address bytes follow from offset 17.
  EXPECT_EQ(drv.journal[1][16], 0);
  EXPECT_EQ(std::memcmp(drv.journal[1].data() + 17, mac, 6), 0);
}

// The four physical requests share primitive 0x82 and take types 1 to 4 in call order.
TEST(EnablerOps, PhysicalRequests) {
  FakeDriver drv;
  phyRequest req(drv.handle, 3);
  ASSERT_EQ(req.setSuniFraming(1), 0);
  ASSERT_EQ(req.setVpi(7), 0);
  ASSERT_EQ(req.setRls(rls_req{0, 2, 1}), 0);
  ASSERT_EQ(req.rlsSwitch(4), 0);
  expectHeader(drv.journal[0], 0x82, 1, 20);
  EXPECT_EQ(at<std::uint32_t>(drv.journal[0], 16), 1u);
  expectHeader(drv.journal[1], 0x82, 2, 20);
  EXPECT_EQ(at<std::uint32_t>(drv.journal[1], 16), 7u);
  // setRls sends the three rls_req values as i32s at 16, 20 and 24 in initializer order.
  expectHeader(drv.journal[2], 0x82, 3, 28);
  EXPECT_EQ(at<std::int32_t>(drv.journal[2], 16), 0);
  EXPECT_EQ(at<std::int32_t>(drv.journal[2], 20), 2);
  EXPECT_EQ(at<std::int32_t>(drv.journal[2], 24), 1);
  // rlsSwitch sends no body, only the 16-byte header, and carries its argument in header byte 4.
  expectHeader(drv.journal[3], 0x82, 4, 16);
  EXPECT_EQ(drv.journal[3][4], 4);
}

TEST(EnablerOps, PortConfigGoesOutAsTypeOneOnTheAdaptersPort) {
  FakeDriver drv;
  sigRequest req(drv.handle, 6);
  sigPortCfg_s cfg = sigPortCfgDefaults();
  // The caller's type 9 and port 2 must not reach the driver.
  cfg.type = 9;
  cfg.port = 2;
  ASSERT_EQ(req.setPortCfg(cfg), 0);
  const Record& r = drv.journal.at(0);
  expectHeader(r, 0x22, 2, 320);
  // Rewrites the local copy to what setPortCfg is expected to send, type 1 and the request's own
  // port 6, then compares the whole struct byte for byte after the 24-byte signalling header.
  cfg.type = 1;
  cfg.port = 6;
  EXPECT_EQ(std::memcmp(r.data() + 24, &cfg, sizeof cfg), 0);

  // A 27-byte record: after the header come 1, the request's port 6 and the argument 2.
  ASSERT_EQ(req.portDisableEnable(2), 0);
  expectHeader(drv.journal.at(1), 0x22, 5, 27);
  EXPECT_EQ(drv.journal[1][24], 1);
  EXPECT_EQ(drv.journal[1][25], 6);
  EXPECT_EQ(drv.journal[1][26], 2);
}

TEST(EnablerOps, RoutedPvcRatesAreHeldInsideThePeak) {
  FakeDriver drv;
  ip1577Request req(drv.handle, 0);
  AtmRoutedPvc pvc;
  pvc.Addr.parse("10.1.2.3");
  pvc.VC = 77;
  pvc.Encap = 1;
  pvc.traffic.Srv_Cls = 2;
  // Each case gives PCR, MCR and ICR and the values expected at body offsets 24 and 28. As the
  // cases show, the first is MCR held at most PCR, and the second is ICR held between that value
  // and PCR. For example, PCR 1000, MCR 400 and ICR 100 gives 400 and 400.
  struct Case {
    std::uint32_t pcr, mcr, icr, at24, at28;
  } cases[] = {
      {1000, 5000, 3000, 1000, 1000},  // MCR above PCR: PCR in both
      {1000, 400, 100, 400, 400},      // ICR below MCR: the MCR
      {1000, 400, 600, 400, 600},
  };
  for (const Case& c : cases) {
    pvc.traffic.PCR = c.pcr;
    pvc.traffic.MCR = c.mcr;
    pvc.traffic.ICR = c.icr;
    ASSERT_EQ(req.addPvc(pvc), 0);
    // Each addPvc appends one record, so the latest is checked.
    const Record& r = drv.journal.back();
    expectHeader(r, 0x41, 4, 72);
    const std::uint8_t ip[4] = {10, 1, 2, 3};
    EXPECT_EQ(std::memcmp(r.data() + 16, ip, 4), 0);
    EXPECT_EQ(at<std::uint16_t>(r, 20), 77);
    EXPECT_EQ(r[22], 1);
    EXPECT_EQ(at<std::uint32_t>(r, 24), 2u);
    EXPECT_EQ(at<std::uint32_t>(r, 28), c.pcr);
    // Body offsets 24 and 28 are record offsets 40 and 44; the service class and PCR sit at record
    // offsets 24 and 28.
    EXPECT_EQ(at<std::uint32_t>(r, 16 + 24), c.at24);
    EXPECT_EQ(at<std::uint32_t>(r, 16 + 28), c.at28);
  }
  // Deleting uses the same 72-byte layout under type 5.
  ASSERT_EQ(req.deletePvc(pvc), 0);
  expectHeader(drv.journal.back(), 0x41, 5, 72);
}

TEST(EnablerOps, BridgedPvcEntry) {
  FakeDriver drv;
  lecRequest req(drv.handle, 1, 3);
  AtmBridgedPvc pvc;
  pvc.Addr = macAddress{{0, 0x60, 0x8c, 1, 2, 3}};
  pvc.VC = 100;
  pvc.Encap = 1;
  pvc.Bcast = 1;
  pvc.traffic.Srv_Cls = 2;
  pvc.traffic.PCR = 9000;
  pvc.traffic.MCR = 10;
  pvc.traffic.ICR = 20;
  pvc.traffic.ADTF_n = 500;
  ASSERT_EQ(req.addPvc(pvc), 0);
  ASSERT_EQ(req.addDefaultPvc(pvc), 0);
  ASSERT_EQ(req.deletePvc(pvc), 0);
  // addPvc, addDefaultPvc and deletePvc go out as types 3, 4 and 5 in call order, all 76 bytes.
  for (int k = 0; k < 3; ++k) expectHeader(drv.journal[k], 0x11, 3 + k, 76);
  const Record& r = drv.journal[0];
  EXPECT_EQ(std::memcmp(r.data() + 16, pvc.Addr.bytes, 6), 0);
  EXPECT_EQ(at<std::uint16_t>(r, 22), 100);
  EXPECT_EQ(r[24], 1);
  EXPECT_EQ(r[25], 1);
  EXPECT_EQ(at<std::uint32_t>(r, 28), 2u);
  EXPECT_EQ(at<std::uint32_t>(r, 32), 9000u);
  EXPECT_EQ(at<std::uint32_t>(r, 44), 10u);
  EXPECT_EQ(at<std::uint32_t>(r, 48), 20u);
  // Offsets 52, 60, 61 and 64 to 66 hold values this test never assigns to pvc; ADTF_n comes out
  // at 62 as a u16.
  EXPECT_EQ(at<std::uint32_t>(r, 52), 16777215u);
  EXPECT_EQ(r[60], 4);
  EXPECT_EQ(r[61], 7);
  EXPECT_EQ(at<std::uint16_t>(r, 62), 500);
  EXPECT_EQ(r[64], 3);
  EXPECT_EQ(r[65], 15);
  EXPECT_EQ(r[66], 11);
}

TEST(EnablerOps, LecsEnableSendsGoOnlyAfterASuccessfulEnable) {
  FakeDriver drv;
  lecsRequest req(drv.handle, 0);
  AtmLECS lecs;
  std::strcpy(lecs.serverAddr, "4700790000000000000000000000a03e00000100");
  lecs.elanType = 2;
  lecs.etherMtuCode = 3;
  lecs.trMtuCode = 4;
  // body is value-initialised, so any field toLecsConfig leaves alone is zero.
  lecs_req body{};
  lecs.toLecsConfig(body);
  ASSERT_EQ(req.enableLecs(body), 0);
  // One enable yields three records: a 16-byte type 2, the 60-byte type 1 with the configuration,
  // then a 16-byte type 5.
  ASSERT_EQ(drv.journal.size(), 3u);
  expectHeader(drv.journal[0], 0x13, 2, 16);
  expectHeader(drv.journal[1], 0x13, 1, 60);
  expectHeader(drv.journal[2], 0x13, 5, 16);
  const Record& r = drv.journal[1];
  EXPECT_EQ(r[16], 0x47);
  EXPECT_EQ(at<std::uint32_t>(r, 36), 2u);
  EXPECT_EQ(at<std::uint32_t>(r, 40), 3u);
  EXPECT_EQ(at<std::uint32_t>(r, 44), 4u);
  // The last seven of the address's 20 bytes appear again at record offset 48.
  const std::uint8_t esi[7] = {0, 0xa0, 0x3e, 0, 0, 1, 0};
  EXPECT_EQ(std::memcmp(r.data() + 48, esi, 7), 0);

  drv.journal.clear();
  // The hook fails only type 1, the configuration record, so the bodyless type 2 before it still
  // goes through.
  drv.answer = [](Record& rec) { return FakeDriver::header(rec).type != 1; };
  EXPECT_EQ(req.enableLecs(body), -1);
  ASSERT_EQ(drv.journal.size(), 2u);  // no LECS_GO
}

TEST(EnablerOps, ElanClientMappingCarriesNothingOfEarlierRequests) {
  FakeDriver drv;
  lecsRequest req(drv.handle, 0);
  // Fills the whole 44-byte body with 0xAB, so any byte setAddr does not write would show up.
  std::memset(req.data(), 0xAB, 44);  // what the buffer held before
  const esiSelector client{{0, 0x60, 0xa1, 0xb2, 0xc3, 0xd4, 2}};
  ASSERT_EQ(req.setAddr(client, 5), 0);
  ASSERT_EQ(req.delAddr(client), 0);
  expectHeader(drv.journal[0], 0x13, 3, 60);
  expectHeader(drv.journal[1], 0x13, 4, 60);
  const Record& r = drv.journal[0];
  // Everything before the client's seven bytes must have been cleared by setAddr.
  for (int i = 16; i < 48; ++i) ASSERT_EQ(r[i], 0) << i;
  EXPECT_EQ(std::memcmp(r.data() + 48, client.bytes, 7), 0);
  // setAddr's second argument lands at 56, and delAddr sends 0 there.
  EXPECT_EQ(at<std::uint32_t>(r, 56), 5u);
  EXPECT_EQ(at<std::uint32_t>(drv.journal[1], 56), 0u);
}

TEST(EnablerOps, IpAtmInitCarriesAddressesFirstOctetHigh) {
  FakeDriver drv;
  ip1577Request req(drv.handle, 0);
  AtmIP1577 ip;
  std::strcpy(ip.serverIp[0], "192.168.1.2");
  std::strcpy(ip.clientAddr[1], "10.0.0.9");
  std::strcpy(ip.clientMask[1], "255.255.255.0");
  std::strcpy(ip.serverAtmAddr[15], "4700000000000000000000000000000000000001");
  ip.pvcOnly = 1;
  ip.traffic.PCR = 4321;
  ASSERT_EQ(req.enableIp(ip), 0);
  const Record& r = drv.journal.at(0);
  expectHeader(r, 0x41, 1, 452);
  const std::size_t b = 16;
  EXPECT_EQ(at<std::uint32_t>(r, b + 0), 0u);
  EXPECT_EQ(at<std::uint32_t>(r, b + 4), 0xC0A80102u);
  EXPECT_EQ(at<std::uint32_t>(r, b + 8), 0u);  // an unused slot
  // clientAddr slots start at body offset 68 and clientMask slots at 88, four bytes each, so slot
  // 1 is at +4.
  EXPECT_EQ(at<std::uint32_t>(r, b + 68 + 4), 0x0A000009u);
  EXPECT_EQ(at<std::uint32_t>(r, b + 88 + 4), 0xFFFFFF00u);
  // serverAtmAddr entries are 20 bytes from body offset 108, so slot 15 starts at 108 + 300 = 408;
  // its first and last bytes are checked.
  EXPECT_EQ(r[b + 108 + 15 * 20], 0x47);
  EXPECT_EQ(r[b + 108 + 15 * 20 + 19], 0x01);
  EXPECT_EQ(r[b + 108], 0x40);  // the default address
  EXPECT_EQ(at<std::uint32_t>(r, b + 428), 1u);
  EXPECT_EQ(at<std::uint32_t>(r, b + 432), 4321u);
}
TEST(EnablerOps, TraceLinesAndAFailedPortSwitch) {
  std::stringbuf log;
  appletLog.attach(&log);
  FakeDriver drv;
  sigRequest sig(drv.handle, 1);
  // The hook refuses every record until it is reset, so both calls below fail with -1 and log why.
  drv.answer = [](Record&) { return false; };
  EXPECT_EQ(sig.portDisableEnable(1), -1);
  phyRequest phy(drv.handle, 1);
  const std::uint8_t mac[6] = {0, 0x60, 0x8c, 1, 2, 3};
  EXPECT_EQ(phy.setBoardMacAddr(mac, false), -1);
  lecsRequest lecs(drv.handle, 0);
  // Clearing the hook restores normal delivery; only the trace lines of setAddr are checked, not
  // its result.
  drv.answer = nullptr;
  lecs.setAddr(esiSelector{{0, 0x60, 0xa1, 0xb2, 0xc3, 0xd4, 2}}, 1);
  printSigPortCfg(appletLog, sigPortCfgDefaults());
  // Detaching before reading keeps later log writes out of the captured text.
  appletLog.detach();
  const std::string text = log.str();
  EXPECT_NE(text.find("DaiSigPortDisableEnable1\n"
                      "DaiSigPortDisableEnable: not delivered to the driver (-1)\n"
                      "PortDisableEnable, dai_req() system err: -1, internal err: 57005\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("DAI: SET_BRDS_MACADDR : 00608c010203\n"
                      "SET_BRDS_MACADDR: not delivered to the driver (-1)\n"),
            std::string::npos)
      << text;
  // The mapping entry ten bytes a line; the unset bytes of a new record are 0.
  EXPECT_NE(text.find("LECS_SET_ADDR\n"
                      "  0  0  0  0  0  0  0  0  0  0\n"),
            std::string::npos);
  // A 44-byte body prints as four lines of ten and one of four. Body bytes 30 to 39 hold two zeros
  // and then the client from body offset 32 (record 48). The last line starts with the value 1 at
  // body offset 40 (record 56).
  EXPECT_NE(text.find("  0  0  0 60 a1 b2 c3 d4  2  0\n  1  0  0  0\n"), std::string::npos);
  EXPECT_NE(text.find("SigPortCfg:  Rev:1 Type:0 Port:0 AdmStatus:1 Cfgstate:0 ipNMaddr:0 \n"),
            std::string::npos);
  EXPECT_NE(text.find("  ilmiVci:10\nmib:    Data:"), std::string::npos);  // 16 in hexadecimal
}
}  // namespace
