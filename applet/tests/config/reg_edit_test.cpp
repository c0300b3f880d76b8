// The registry editor on the real registry database of a temporary machine
// folder seeded from machine/demo.reg: client discovery, the bounds on what
// the registry holds, the classical-IP addresses, and the values written
// for the clients.
#include "applet/config/reg_edit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "applet/base/applet_log.h"
#include "applet/tests/machine_testing.h"
#include "platform/win32/machine.h"
#include "platform/win32/reg/regfile.h"

namespace {
namespace fs = std::filesystem;
const std::string kServices = "SYSTEM\\CurrentControlSet\\Services\\";

class DemoRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    // Creating the temporary machine first points the machine root and the registry at its fresh
    // database, so the import below and every later registry call in the test land in that folder.
    machine_.emplace("pelora-reg");
    // importDemoRegistry asserts inside a void helper, which only returns from the helper; the
    // wrapper turns its failure into a stop of SetUp too.
    ASSERT_NO_FATAL_FAILURE(machine_test::importDemoRegistry());
    model_ = std::make_unique<AtmDevices>();
    // Everything the editor logs goes into log_, where the tests search it with log_.str().
    appletLog.attach(&log_);
  }
  void TearDown() override {
    // The log is detached before the machine goes; the machine's destructor switches the registry
    // back to memory, unsets the root and deletes the folder.
    appletLog.detach();
    machine_.reset();
  }

  // Writes one value under HKEY_LOCAL_MACHINE, creating the key when it is missing; a failed
  // assertion ends only this helper, not the test.
  void set(const std::string& key, const char* name, DWORD type, const void* data, DWORD size) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &k, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(k, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(k);
  }
  // Stores v's four bytes as a REG_DWORD.
  void setDword(const std::string& key, const char* name, DWORD v) { set(key, name, REG_DWORD, &v, 4); }
  void remove(const std::string& key, const char* name) {
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
    // The result is ignored, so removing a value that is not there passes; only the key itself
    // must open.
    RegDeleteValueA(k, name);
    RegCloseKey(k);
  }
  // Reads at most 512 bytes; a key that does not open or a value that does not read both give an
  // empty vector, so missing and empty values look alike.
  std::vector<BYTE> value(const std::string& key, const char* name) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return {};
    std::vector<BYTE> data(512);
    DWORD size = static_cast<DWORD>(data.size());
    const LONG rc = RegQueryValueExA(k, name, nullptr, nullptr, data.data(), &size);
    RegCloseKey(k);
    if (rc != ERROR_SUCCESS) return {};
    // The query reports the real length, so the vector ends at the value's last byte.
    data.resize(size);
    return data;
  }
  DWORD dword(const std::string& key, const char* name) {
    const auto v = value(key, name);
    // 0xDEADBEEF comes back for a missing value or any length other than 4, so an expected 0
    // cannot pass by default.
    DWORD d = 0xDEADBEEF;
    if (v.size() == 4) std::memcpy(&d, v.data(), 4);
    return d;
  }

  // Held in an optional so that SetUp builds and TearDown destroys it, giving each test its own
  // machine folder.
  std::optional<machine_test::TempMachine> machine_;
  std::unique_ptr<AtmDevices> model_;
  std::stringbuf log_;
  // Collects the message boxes shown while the fixture lives; tests read their caption and text
  // through shown().
  win32::ScriptedMessageBoxes boxes_;
};

TEST_F(DemoRegistry, FindsTheDemoAdaptersAndClients) {
  // Construction alone discovers the adapters and clients into the model; no read call comes
  // first.
  DriverRegEdit reg(nullptr, true, *model_);
  EXPECT_EQ(model_->adapterCount, 3);
  EXPECT_EQ(model_->clientCount[0], 2);
  EXPECT_EQ(model_->clientCount[1], 0);
  EXPECT_STREQ(model_->lec[0][0].clientRegKey, (kServices + "Kr7140si1\\Parameters").c_str());
  EXPECT_STREQ(model_->lec[0][1].clientRegKey, (kServices + "Kr7140si2\\Parameters").c_str());
  EXPECT_STREQ(model_->ip1577[2].clientRegKey, (kServices + "Kr7140si3\\Parameters").c_str());
  EXPECT_STREQ(model_->sig[0].sigRegKey, (kServices + "Qsig\\Parameters").c_str());
  EXPECT_STREQ(model_->sig[2].sigRegKey, (kServices + "Qsig\\Parameters").c_str());
  EXPECT_TRUE(model_->sig[1].sigRegKey.isNull());
  // The streamed text is evaluated only on failure, when there is a box to print.
  EXPECT_TRUE(boxes_.shown().empty()) << boxes_.shown().front().text;  // the pseudo-adapters are no error

  // Set after construction, so the 3 can only arrive through the ReadRegistry call below, into the
  // global debugUme.
  setDword(kServices + "Qsig\\Parameters", "debugUME", 3);
  reg.ReadRegistry();
  EXPECT_EQ(debugUme, 3u);
  EXPECT_STREQ(model_->ip1577[2].clientAddr[0], "10.3.0.2");
  EXPECT_EQ(model_->ip1577[2].clientAddrCount, 1);
  EXPECT_NE(log_.str().find("Number of Client Addresses: 1"), std::string::npos);
  EXPECT_NE(log_.str().find("1577 regKey is Null."), std::string::npos);
}

TEST_F(DemoRegistry, ContentsAreHeldToTheModel) {
  const std::string params = kServices + "Kr7140si\\Parameters";
  // 20 adapters are held to 8 and 99 clients to 16 by the editor, as the expectations below show.
  setDword(params, "NumberOfAdapter", 20);
  setDword(params, "NumOfClientsOnAdapter0", 99);
  setDword(kServices + "Kr7140si1\\Parameters", "LinkNumber", 9);  // no such adapter
  remove(kServices + "Kr7140si2\\Parameters", "LinkNumber");
  // Even with an all-ones client number, the Kr7140si3 key is kept as adapter 2's classical-IP
  // client.
  setDword(kServices + "Kr7140si3\\Parameters", "ClientNumber", 0xFFFFFFFF);  // a classical-IP client
  DriverRegEdit reg(nullptr, true, *model_);
  EXPECT_EQ(model_->adapterCount, 8);
  EXPECT_EQ(model_->clientCount[0], 16);
  EXPECT_TRUE(model_->lec[0][0].clientRegKey.isNull());
  EXPECT_TRUE(model_->lec[0][1].clientRegKey.isNull());
  EXPECT_FALSE(model_->ip1577[2].clientRegKey.isNull());
  // The counts of adapters 3..7 are missing: each failed read has its box.
  std::size_t linkBoxes = 0, countBoxes = 0;
  for (const auto& b : boxes_.shown()) {
    EXPECT_EQ(b.caption, "Registry Error");
    // rfind at position 0 is a prefix test; the single LinkNumber box comes from the value removed
    // from Kr7140si2.
    linkBoxes += b.text.rfind("Registry Error On - LinkNumber\n", 0) == 0;
    countBoxes += b.text.rfind("Registry Error On - NumOfClientsOnAdapter", 0) == 0;
  }
  EXPECT_EQ(linkBoxes, 1u);
  // Adapters 3 to 7 of the 8 held: 8 - 3 = 5 boxes.
  EXPECT_EQ(countBoxes, 5u);
  EXPECT_NE(log_.str().find("Bad LinkNumber 9"), std::string::npos);
}

TEST_F(DemoRegistry, ClassicalIpAddressLists) {
  const std::string tcpip = kServices + "Kr7140si3\\Parameters\\Tcpip";
  struct Case {
    const char* name;
    // Built with an explicit length so the embedded NULs and the final terminators stay in the
    // bytes written.
    std::string multi;  // the value's bytes
    int count;
    std::vector<std::string> addrs;
  } cases[] = {
      {"two", std::string("10.0.0.1\0" "192.168.1.20\0\0", 24), 2, {"10.0.0.1", "192.168.1.20"}},
      {"empty", std::string("\0", 1), 1, {""}},
      {"six", std::string("1.1.1.1\0" "2.2.2.2\0" "3.3.3.3\0" "4.4.4.4\0" "5.5.5.5\0" "6.6.6.6\0\0", 49), 5,
       {"1.1.1.1", "2.2.2.2", "3.3.3.3", "4.4.4.4", "5.5.5.5"}},
      {"over-long", std::string("1234567890.1234567890.1.2\0\0", 27), 1, {"1234567890.123456"}},
      {"unterminated", std::string("10.0.0.1\0" "10.0.0.2", 17), 2, {"10.0.0.1", "10.0.0.2"}},
      {"unterminated short", std::string("10.0.0.1\0" "10.0", 13), 1, {"10.0.0.1", ""}},
      {"fourth dot", std::string("1.2.3.4.5\0\0", 11), 2, {"1.2.3.4", "5"}},
  };
  DriverRegEdit reg(nullptr, true, *model_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set(tcpip, "IPAddress", REG_MULTI_SZ, c.multi.data(), static_cast<DWORD>(c.multi.size()));
    // Reset to 4 before each read, so a count left over from the previous case cannot pass.
    model_->ip1577[2].clientAddrCount = 4;
    // Traced from the cases: one lone NUL counts as one empty address; six entries stop at 5; a
    // 25-character entry keeps its first 17; an unterminated last entry is kept when full but
    // dropped and left empty when short; a fourth dot starts a second address.
    reg.ReadClientAddresses(2);
    EXPECT_EQ(model_->ip1577[2].clientAddrCount, c.count);
    for (std::size_t j = 0; j < c.addrs.size(); ++j) EXPECT_STREQ(model_->ip1577[2].clientAddr[j], c.addrs[j].c_str());
  }
}

// "Largest" is by the MTU code as the file stores it (1 1516, 2 4544,
// 3 9234, 4 18190, 5 1580), not by frame size.
TEST_F(DemoRegistry, LanClientValuesFollowTheLargestMtuCode) {
  DriverRegEdit reg(nullptr, true, *model_);
  model_->lec[0][1].enabled = 1;
  model_->lec[0][1].mtuCode = 2;
  // Adapter 0's clients all get the largest code among the enabled ones: here only 2.
  model_->lec[0][0].mtuCode = 4;  // not enabled: does not count
  model_->sig[0].uniRevIndex = 2;
  model_->sig[0].portCfg.ilmi.enableIlmiAutoConfig = 0;
  model_->sig[0].portCfg.ilmi.staticAddr.nmbStr[12] = 0xab;
  reg.WriteLanClients(0);
  const std::string afd = kServices + "Afd\\Parameters";
  // With code 2 the Afd send window is 8192; with 3 further down it is 40960.
  EXPECT_EQ(dword(afd, "DefaultSendWindows"), 8192u);
  for (const char* client : {"Kr7140si1", "Kr7140si2"}) {
    const std::string key = kServices + client + "\\Parameters";
    EXPECT_EQ(dword(key, "MaxMTU"), 2u);
    EXPECT_EQ(dword(key, "UniRev"), 2u);
    EXPECT_EQ(dword(key, "ImeAutoConfig"), 0u);
    const auto prefix = value(key, "NetPrefix");
    // 13 address bytes as 26 hex digits plus a NUL; byte 12 is the final "ab".
    EXPECT_EQ(std::string(prefix.begin(), prefix.end()), std::string("470000000000000000000000ab\0", 27));
  }
  model_->ip1577[0].enabled = 1;
  // Enabling adapter 0's classical-IP client raises both LAN clients to code 3.
  reg.WriteLanClients(0);
  EXPECT_EQ(dword(afd, "DefaultSendWindows"), 40960u);
  EXPECT_EQ(dword(kServices + "Kr7140si2\\Parameters", "MaxMTU"), 3u);

  model_->ip1577[2].mtuCode = 5;
  model_->phy[0].interruptNumber = 10;
  model_->phy[0].framing = 1;
  debugQ93b = 7;
  // WriteRegistry carries ip1577[2]'s code to Kr7140si3 and the global debugQ93b to Qsig;
  // WriteInterrupts copies adapter 0's interrupt and framing into its client keys, checked here on
  // one client each.
  reg.WriteRegistry();
  reg.WriteInterrupts();
  EXPECT_EQ(dword(kServices + "Kr7140si3\\Parameters", "MaxMTU"), 5u);
  EXPECT_EQ(dword(kServices + "Qsig\\Parameters", "debugQ93B"), 7u);
  EXPECT_EQ(dword(kServices + "Kr7140si1\\Parameters", "InterruptNumber"), 10u);
  EXPECT_EQ(dword(kServices + "Kr7140si2\\Parameters", "SUNIMode"), 1u);

  // Code 5 (1580 bytes) against code 4 (18190 bytes), in either client: 5.
  model_->ip1577[0].enabled = 0;
  model_->lec[0][0].enabled = 1;
  // Both orders, so the result cannot depend on which client is visited first.
  for (const auto& [first, second] : {std::pair{5, 4}, std::pair{4, 5}}) {
    SCOPED_TRACE(std::to_string(first) + " and " + std::to_string(second));
    model_->lec[0][0].mtuCode = first;
    model_->lec[0][1].mtuCode = second;
    reg.WriteLanClients(0);
    for (const char* client : {"Kr7140si1", "Kr7140si2"})
      EXPECT_EQ(dword(kServices + client + "\\Parameters", "MaxMTU"), 5u) << client;
    // Still 40960 with the classical-IP client disabled again.
    EXPECT_EQ(dword(afd, "DefaultSendWindows"), 40960u);
  }
  EXPECT_TRUE(boxes_.shown().empty());
  // A global: left at 7 it would reach later tests.
  debugQ93b = 0;
}

TEST_F(DemoRegistry, FailedOpensAndShortDwords) {
  DriverRegEdit reg(nullptr, true, *model_);
  HKEY services = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, (kServices + "Afd").c_str(), 0, KEY_ALL_ACCESS, &services),
            ERROR_SUCCESS);
  // Without Afd\Parameters the open fails, then the value write fails, giving two boxes in that
  // order.
  ASSERT_EQ(RegDeleteKeyA(services, "Parameters"), ERROR_SUCCESS);
  RegCloseKey(services);
  reg.WriteLanClients(0);  // the Afd value is still tried, and its failure shows
  ASSERT_GE(boxes_.shown().size(), 2u);
  EXPECT_EQ(boxes_.shown()[0].text,
            "Registry Error On - " + kServices + "Afd\\Parameters\nthe key or value does not exist");
  EXPECT_EQ(boxes_.shown()[1].text, "Registry Error On - DefaultSendWindows\nits key could not be opened");
  // The fresh model's MTU codes are 0, so 0 is still written to each client.
  EXPECT_EQ(dword(kServices + "Kr7140si1\\Parameters", "MaxMTU"), 0u);  // the clients still get theirs

  ASSERT_TRUE(reg.OpenKey(HKEY_LOCAL_MACHINE, (kServices + "Qsig\\Parameters").c_str(), true, RegEdit::kWriteAccess));
  const std::uint8_t one = 0xC8;
  // One byte written as a REG_DWORD reads back as the 4-byte value 0xC8, and the short size is
  // logged.
  EXPECT_TRUE(reg.SetValue("debugAPI", REG_DWORD, &one, 1));
  EXPECT_EQ(dword(kServices + "Qsig\\Parameters", "debugAPI"), 0xC8u);
  EXPECT_NE(log_.str().find("RegEdit::SetValue DWORD size: 1 For debugAPI"), std::string::npos);
}

TEST_F(DemoRegistry, NoDriverInstalledFindsNothing) {
  // Switched before construction, so the editor never sees the database that holds the imported
  // demo keys.
  win32::registry::useInMemory();
  DriverRegEdit reg(nullptr, true, *model_);
  reg.ReadRegistry();
  reg.WriteRegistry();
  EXPECT_EQ(model_->adapterCount, 0);
  for (const AtmLEC& lec : model_->lec[0]) EXPECT_TRUE(lec.clientRegKey.isNull());
  EXPECT_TRUE(boxes_.shown().empty());
}
}  // namespace
