// The converters between the model and the transfer copies: the coded
// fields (UNI revision, MTU codes), the shown-only MAC text, bounded texts,
// address texts that are not full length, counts, and list copies.
#include "applet/model/xfer_buffers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include "applet/base/applet_log.h"

namespace {
// Attaches a string buffer to appletLog for each test, so a test can search the logged text for
// the converters' warnings; TearDown detaches it before the buffer goes away.
class Xfer : public ::testing::Test {
 protected:
  void SetUp() override { appletLog.attach(&log_); }
  void TearDown() override { appletLog.detach(); }
  std::stringbuf log_;
};

// Model indexes 0 to 2 pass through unchanged, and 30, 31 and 40 are shown as 0, 1 and 2. Storing
// back writes the shown index and sets q2931.uniRev to 2 plus it, so shown 1 gives 3.
TEST_F(Xfer, UniRevisionIndexOfOlderFilesAndBack) {
  struct Case {
    std::int32_t modelIndex;
    std::int16_t shown;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {30, 0}, {31, 1}, {40, 2}};
  for (const Case& c : cases) {
    AtmSig sig;
    sig.uniRevIndex = c.modelIndex;
    SigXferBuffer x;
    sig.toXfer(x);
    EXPECT_EQ(x.uniRevIndex, c.shown) << c.modelIndex;
    sig.fromXfer(x);
    EXPECT_EQ(sig.uniRevIndex, c.shown);
    EXPECT_EQ(sig.portCfg.q2931.uniRev, 2 + c.shown);
  }
  // A shown index outside 0 to 2, here 5, falls back to uniRev 4 and is logged.
  AtmSig sig;
  SigXferBuffer x;
  sig.toXfer(x);
  x.uniRevIndex = 5;
  sig.fromXfer(x);
  EXPECT_EQ(sig.portCfg.q2931.uniRev, 4);
  EXPECT_NE(log_.str().find("******** UniRev NOT handled, # 5 Setting to Uni 4.0"), std::string::npos);
}

// A vciLimit of 4096 is shown as highest VCI 4095, and 2047 stores back as 2048. Prefix text goes
// two hex digits per byte into staticAddr, so the 26 digits fill nmbStr[0] to nmbStr[12].
TEST_F(Xfer, SignallingSwitchesPrefixAndVciRange) {
  AtmSig sig;
  sig.vciLimit = 4096;
  SigXferBuffer x;
  sig.toXfer(x);
  EXPECT_EQ(x.prefixText, "47000000000000000000000000");
  EXPECT_EQ(x.highestSvcVci, 4095);
  EXPECT_EQ(x.addressReg, 1);
  EXPECT_EQ(x.nonStdPrefix, 0);
  x.prefixText = "39aabbccddeeff00112233445a";
  x.highestSvcVci = 2047;
  x.nonStdPrefix = 1;
  sig.fromXfer(x);
  const DaiAtmAddr& a = sig.portCfg.ilmi.staticAddr;
  EXPECT_EQ(a.nmbStr[0], 0x39);
  EXPECT_EQ(a.nmbStr[12], 0x5a);
  EXPECT_EQ(a.nmbPlan, 2);
  EXPECT_EQ(sig.vciLimit, 2048);
  EXPECT_EQ(sig.portCfg.ilmi.enableNonStdPrefixReg, 1);

  // A prefix text that is not 26 digits leaves every stored byte as it was and logs a warning.
  x.prefixText = "39aa";  // not full length: the prefix stays
  sig.fromXfer(x);
  EXPECT_EQ(a.nmbStr[1], 0xaa);
  EXPECT_EQ(a.nmbStr[12], 0x5a);
  EXPECT_NE(log_.str().find("not 26 digits"), std::string::npos);
}

// Model MTU code 4 is shown as 3 and stored back as 4. The 40-digit server address splits into a
// 26-digit prefix and a 14-digit ESI and selector.
TEST_F(Xfer, LanEmulationClient) {
  AtmLEC lec;
  lec.mtuCode = 4;
  const macAddress mac{{0x01, 0x0f, 0x80, 0, 0, 0xff}};
  lec.macAddr = mac;
  std::strcpy(lec.serverAddr, "47000500000000000000000a0b0060a1b2c3d4ee");
  lec.pvcs.append(AtmBridgedPvc{});
  LECXferBuffer x;
  lec.toXfer(x);
  EXPECT_EQ(x.mtuCode, 3);
  EXPECT_EQ(x.macText, "01:0f:80:00:00:ff");  // Ethernet: as it is
  EXPECT_EQ(x.serverPrefix, "47000500000000000000000a0b");
  EXPECT_EQ(x.serverEsiSel, "0060a1b2c3d4ee");
  EXPECT_EQ(x.secondPrefix, "40000000000000000000000000");

  lec.elanType = 1;
  lec.toXfer(x);
  EXPECT_EQ(x.macText, "80:f0:01:00:00:ff");  // Token Ring: bit order reversed

  // The ELAN name is cut to 31 characters. A short ESI keeps the old half, an empty second prefix
  // gives DEFAULT_ATM_TEXT, and macText is never stored back.
  x.mtuCode = 3;
  x.elanName = std::string(40, 'x');
  x.serverPrefix = "39000000000000000000000000";
  x.serverEsiSel = "0060a1";  // too short: this half stays
  x.secondPrefix = "";        // never set: stays quietly
  x.pvcs.append(AtmBridgedPvc{});
  x.macText = "ff:ff:ff:ff:ff:ff";
  lec.fromXfer(x);
  EXPECT_EQ(lec.mtuCode, 4);
  EXPECT_STREQ(lec.elanName, std::string(31, 'x').c_str());
  EXPECT_STREQ(lec.serverAddr, "39000000000000000000000000" "0060a1b2c3d4ee");
  EXPECT_STREQ(lec.secondAddr, DEFAULT_ATM_TEXT);
  EXPECT_TRUE(lec.macAddr == mac);
  // The model held 1 PVC and the transfer copy added 1, giving 2; the model copies the list, so
  // clearing the transfer copy leaves it unchanged.
  EXPECT_EQ(lec.pvcs.entries(), 2u);
  x.pvcs.clear();  // the model holds its own copy
  EXPECT_EQ(lec.pvcs.entries(), 2u);
  EXPECT_NE(log_.str().find("'0060a1' is not 14 digits"), std::string::npos);
}

// LES code 3 is shown as index 2, and index 0 stores back as code 1. The client list is copied
// back, so an emptied list empties the model's.
TEST_F(Xfer, ServersAndPhysicalLayer) {
  AtmLES les;
  les.mtuCode = 3;
  les.clients.append(esiSelector{{1, 2, 3, 4, 5, 6, 7}});
  LESXferBuffer lx;
  les.toXfer(lx);
  EXPECT_EQ(lx.mtuIndex, 2);
  lx.mtuIndex = 0;
  lx.clients.clear();
  les.fromXfer(lx);
  EXPECT_EQ(les.mtuCode, 1);
  EXPECT_TRUE(les.clients.isEmpty());

  AtmLECS lecs;
  lecs.trMtuCode = 4;
  LECSXferBuffer cx;
  lecs.toXfer(cx);
  EXPECT_EQ(cx.trMtuIndex, 3);
  EXPECT_EQ(cx.etherMtuIndex, 0);
  cx.esiSel = "00a03e00000100";
  lecs.fromXfer(cx);
  EXPECT_STREQ(lecs.serverAddr, "40000000000000000000000000" "00a03e00000100");

  // autoSwitchBack is stored in rlAutoSwitchRead, and newMac is stored in macAddr.
  AtmPhy phy;
  phy.currentMacAddr = macAddress{{9, 9, 9, 9, 9, 9}};
  PhyXferBuffer px;
  phy.toXfer(px);
  EXPECT_TRUE(px.currentMac == phy.currentMacAddr);
  px.autoSwitchBack = 1;
  px.currentMac = macAddress{};
  px.newMac = macAddress{{1, 2, 3, 4, 5, 6}};
  phy.fromXfer(px);
  EXPECT_EQ(phy.rlAutoSwitchRead, 1);
  EXPECT_TRUE(phy.currentMacAddr == (macAddress{{9, 9, 9, 9, 9, 9}}));  // never stored back
  EXPECT_TRUE(phy.macAddr == px.newMac);
}

// With a server count of 0 the copy shows 1. The server address equals the client's first address,
// and the copy marks the ATMARP server as local.
TEST_F(Xfer, ClassicalIpCountsComparisonAndCopy) {
  auto ip = std::make_unique<AtmIP1577>();
  ip->serverCount = 0;
  std::strcpy(ip->serverIp[0], "10.0.0.1");
  std::strcpy(ip->clientAddr[0], "10.0.0.1");
  ip->clientAddrCount = 3;
  IP1577XferBuffer x;
  ip->toXfer(x);
  EXPECT_EQ(x.serverCount, 1);
  EXPECT_EQ(x.arpServerIsLocal, 1);

  IP1577XferBuffer y;
  y = x;
  y.pvcs.append(AtmRoutedPvc{});
  EXPECT_TRUE(x == y);  // the PVC lists are not compared
  y.clientMask[4] = "255.0.0.0";
  EXPECT_FALSE(x == y);
  // Assigning the copy to itself keeps its one PVC.
  y = y;
  EXPECT_EQ(y.pvcs.entries(), 1u);

  // Stored server counts stay between 1 and 16 here: 0 and -2 give 1, and 40 gives 16.
  struct Case {
    std::int32_t shown, stored;
  } counts[] = {{0, 1}, {3, 3}, {16, 16}, {40, 16}, {-2, 1}};
  for (const Case& c : counts) {
    x.serverCount = c.shown;
    ip->fromXfer(x);
    EXPECT_EQ(ip->serverCount, c.stored) << c.shown;
  }
  EXPECT_EQ(ip->clientAddrCount, 3);  // not the transfer copy's business

  // The model's server address is cut to its first 17 characters.
  x.serverIp[2] = "123.123.123.123.123";  // longer than the model's 17 characters
  ip->fromXfer(x);
  EXPECT_STREQ(ip->serverIp[2], "123.123.123.123.1");
}
}  // namespace
