// The agents' section-file reader on a CR LF configuration file at the fixed
// path: its value types, its printable-run values, and the sections it still
// answers when their data cannot be read whole.
#include "agents/common/sect/agents_sect.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/win32/machine.h"

namespace fs = std::filesystem;
using namespace agents_sect;

namespace {
// Each test gets its own machine root under the temporary directory, with the configuration folder
// created so that AGENT_PLCONF maps to a real host file.
class AgentSect : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent test runs apart, and remove_all first clears anything left
    // by an earlier run.
    root_ = fs::temp_directory_path() / ("agents_sect_test_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    win32::setMachineRoot(root_);
    ASSERT_TRUE(win32::createFolders("C:\\WINNT\\system32\\drivers\\etc\\atm"));
    // file_ is the host path that the reader opens for AGENT_PLCONF; put writes there.
    file_ = *win32::mapPath(AGENT_PLCONF);
  }
  void TearDown() override {
    // The default root is restored before its directory is removed.
    win32::setMachineRoot({});
    fs::remove_all(root_);
  }
  // Writes the text with CR LF line ends, the form ReadSectLine turns back into '\n'; binary mode
  // stops any further translation.
  void put(const std::string& lf) {
    std::string out;
    for (char c : lf) {
      if (c == '\n') out += '\r';
      out += c;
    }
    std::ofstream(file_, std::ios::binary) << out;
  }
  fs::path root_, file_;
};

// Adapter0 holds a nested LEC0; its keys cover each value type and the ways a value ends early: a
// blank, a character above 'z', a malformed address, an empty value.
const char* const kPlconf =
    "[Adapter0\n"
    "\tSonetMibIntervals\t= 48 # quarter hours\n"
    "\tNeg\t\t\t= -7\n"
    "\tName\t\t\t= my elan\n"
    "\tBrace\t\t\t= ab{cd\n"
    "\tHex\t\t\t= 00A03e\n"
    "\tIp\t\t\t= 192.168.1.20\n"
    "\tBadIp\t\t\t= 1.2.3456.4\n"
    "\tEmpty\t\t\t=\n"
    "\t[LEC0\n"
    "\t\tElanName\t\t= elan0\n"
    "\t]\n"
    "]\n";

TEST_F(AgentSect, ReadsItsOwnValueTypes) {
  put(kPlconf);
  sect_buf_s* h = OpenSection(AGENT_PLCONF, "/Adapter0", SECT_READONLY);
  ASSERT_NE(h, nullptr);
  std::int32_t i = 0;
  EXPECT_EQ(ReadKey(h, "SonetMibIntervals", &i, T_INT, 4), 0);
  EXPECT_EQ(i, 48);
  EXPECT_EQ(ReadKey(h, "Neg", &i, T_LONG, 4), 0);
  EXPECT_EQ(i, -7);

  char text[16];
  EXPECT_EQ(ReadKey(h, "Name", text, T_STRING, sizeof text), 0);
  EXPECT_STREQ(text, "my");  // a blank ends a value here
  EXPECT_EQ(ReadKey(h, "Brace", text, T_STRING, sizeof text), 0);
  EXPECT_STREQ(text, "ab");  // so does anything above 'z'

  std::uint8_t hex[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(ReadKey(h, "Hex", hex, T_HEX, 4), 0);
  // "00A03e" has three hex pairs in mixed case; there is no fourth pair, so the fourth byte keeps
  // 0xEE.
  const std::uint8_t wantHex[4] = {0x00, 0xA0, 0x3E, 0xEE};
  EXPECT_EQ(std::memcmp(hex, wantHex, 4), 0);

  std::uint32_t ip = 0;
  EXPECT_EQ(ReadKey(h, "Ip", &ip, T_IPADDR, 4), 0);
  // 192, 168, 1, 20 give 0xC0, 0xA8, 0x01, 0x14, in that order from the high byte.
  EXPECT_EQ(ip, 0xC0A80114u);  // first octet most significant
  ip = 5;
  // The part 3456 has four digits, so dottedAddress refuses it and the output is not touched.
  EXPECT_EQ(ReadKey(h, "BadIp", &ip, T_IPADDR, 4), -1);
  EXPECT_EQ(ip, 5u);

  i = 99;
  EXPECT_EQ(ReadKey(h, "Empty", &i, T_INT, 4), 0);  // empty: answered, nothing stored
  EXPECT_EQ(i, 99);
  // ReadSectData stops at the first line holding a bracket, so the child's lines are not in the
  // parent's data.
  EXPECT_EQ(ReadKey(h, "ElanName", text, T_STRING, sizeof text), -1);  // the child's key
  EXPECT_EQ(ReadKey(h, "Missing", &i, T_INT, 4), -1);
  // 5 is above T_IPADDR.
  EXPECT_EQ(ReadKey(h, "Neg", &i, 5, 4), -1);

  // WriteKey changes only the handle's data, so the new value is read back from the handle.
  EXPECT_EQ(WriteKey(h, "Neg", "12"), 0);
  EXPECT_EQ(ReadKey(h, "Neg", &i, T_INT, 4), 0);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(WriteKey(h, "Absent", "1"), -1);  // replace only
  CloseSection(h);
  CloseSection(h);  // a closed handle is ignored

  h = OpenSection(AGENT_PLCONF, "/Adapter0/LEC0", SECT_READONLY);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(ReadKey(h, "ElanName", text, T_STRING, sizeof text), 0);
  EXPECT_STREQ(text, "elan0");
  CloseSection(h);
}

TEST_F(AgentSect, LongValuesStayInsideTheirBuffers) {
  // The value is 100 characters, more than the 63 that SECT_VALUE_SIZE keeps.
  put("[A\n\tLong = " + std::string(100, 'x') + "\n]\n");
  sect_buf_s* h = OpenSection(AGENT_PLCONF, "/A", SECT_READONLY);
  ASSERT_NE(h, nullptr);
  char wide[128];
  std::memset(wide, 'E', sizeof wide);
  EXPECT_EQ(ReadKey(h, "Long", wide, T_STRING, sizeof wide), 0);
  EXPECT_EQ(std::string(wide), std::string(63, 'x'));
  EXPECT_EQ(wide[127], '\0');  // zero-filled, not read past the value buffer
  char narrow[8];
  EXPECT_EQ(ReadKey(h, "Long", narrow, T_STRING, sizeof narrow), 0);
  EXPECT_EQ(std::string(narrow), std::string(7, 'x'));  // terminated within the field
  CloseSection(h);
}

TEST_F(AgentSect, IncompleteSectionsAnswerWhatWasRead) {
  // With no closing bracket, ReadSectData reads to the end of the file and keeps every line.
  put("[A\n\tFirst = 1\n\tSecond = 2\n");  // never closed
  sect_buf_s* h = OpenSection(AGENT_PLCONF, "/A", SECT_READONLY);
  ASSERT_NE(h, nullptr);
  std::int32_t v = 0;
  EXPECT_EQ(ReadKey(h, "Second", &v, T_INT, 4), 0);
  EXPECT_EQ(v, 2);
  CloseSection(h);

  // Each filler line is 21 characters once read, so the section overflows SECT_DATA_SIZE; the line
  // that does not fit is dropped, along with everything after it.
  std::string big = "[B\n\tEarly = 5\n";
  while (big.size() < SECT_DATA_SIZE + 100) big += "\tFiller = 1234567890\n";
  put(big + "\tLate = 6\n]\n");
  h = OpenSection(AGENT_PLCONF, "/B", SECT_READONLY);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(ReadKey(h, "Early", &v, T_INT, 4), 0);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(ReadKey(h, "Late", &v, T_INT, 4), -1);
  CloseSection(h);
}

TEST_F(AgentSect, MissingFileOrSectionFails) {
  EXPECT_EQ(OpenSection(AGENT_PLCONF, "/Adapter0", SECT_READONLY), nullptr);
  put(kPlconf);
  EXPECT_EQ(OpenSection(AGENT_PLCONF, "/Adapter1", SECT_READONLY), nullptr);
  // Section names are full paths, so LEC0 is found only as /Adapter0/LEC0.
  EXPECT_EQ(OpenSection(AGENT_PLCONF, "/LEC0", SECT_READONLY), nullptr);
}

TEST_F(AgentSect, WriteFileCopiesWhatWasReadAndNeverReplacesTheFile) {
  put(kPlconf);
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
  sect_buf_s* h = OpenSection(AGENT_PLCONF, "/Adapter0/LEC0", SECT_WRITEFILE);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(WriteKey(h, "ElanName", "other"), 0);
  CloseSection(h);
  std::ifstream copy(*win32::mapPath("C:\\Sect10"), std::ios::binary);
  std::stringstream s;
  s << copy.rdbuf();
  // The copy starts at the file's first line, written again with CR LF.
  EXPECT_EQ(s.str().rfind("[Adapter0\r\n", 0), 0u);
  EXPECT_NE(s.str().find("\t\tElanName\t\t= elan0\r\n"), std::string::npos);
  std::ifstream original(file_, std::ios::binary);
  std::stringstream o;
  o << original.rdbuf();
  // WriteKey's value stays in the handle; the configuration file keeps elan0.
  EXPECT_EQ(o.str().find("other"), std::string::npos);
}
}  // namespace
