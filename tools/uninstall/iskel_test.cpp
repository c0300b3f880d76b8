// `Iskel` after `Garrow`: what it removes, what it passes over, and which
// final box the last ExtensionAgents value decides.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win32/msgbox.h"
#include "platform/win32/registry.h"
#include "tools/common/tool_machine.h"
#include "tools/install/garrow.h"
#include "tools/uninstall/iskel.h"

namespace {

namespace tt = tools::testing;
namespace fs = std::filesystem;

constexpr const char* kAgents = "SYSTEM\\CurrentControlSet\\Services\\SNMP\\Parameters\\ExtensionAgents";
constexpr const char* kAgentKeys[] = {"atmmib", "sonetmib", "lecmib", "trapmib", "ifstackmib"};
constexpr const char* kLibraries[] = {"Dunmore.dll", "Brevik.dll", "Halvern.dll", "Calder.dll", "Tarrant.dll"};
constexpr const char* kSupport[] = {"Fenwick.exe", "crv_snmp.hlp", "Iskel.exe"};

// The two-adapter machine with the agents installed by Garrow itself.
void install(tt::Machine& machine) {
  machine.import(tt::seed("two.reg"));
  for (const char* f : kLibraries) machine.writeFile(std::string("C:\\agents\\") + f, f);
  for (const char* f : kSupport) machine.writeFile(std::string("C:\\agents\\") + f, f);
  win32::ScriptedMessageBoxes boxes;
  boxes.answer(IDYES);
  tt::Console console("C:\\agents\n");
  ASSERT_EQ(garrow::run(console.in(), console.out()), IDOK);
}

bool systemFile(const tt::Machine& m, const char* name) {
  return fs::exists(m.host(std::string("C:\\WINNT\\system32\\") + name));
}

TEST(IskelProgram, RemovesEverythingGarrowInstalled) {
  tt::Machine machine;
  install(machine);
  auto run = machine.runProgram(ISKEL_EXE, "y\n");
  EXPECT_EQ(run.code, IDOK) << run.output;
  EXPECT_NE(run.output.find("CORVEN SNMP SUPPORT successfully uninstalled"), std::string::npos) << run.output;
  for (const char* key : kAgentKeys) EXPECT_FALSE(tt::keyExists(std::string("SOFTWARE\\Microsoft\\") + key)) << key;
  EXPECT_TRUE(tt::valueNames(kAgents).empty());
  for (const char* f : kLibraries) EXPECT_FALSE(systemFile(machine, f)) << f;
  for (const char* f : kSupport) EXPECT_FALSE(fs::exists(machine.host(std::string("C:\\WINNT\\") + f))) << f;
  // Keys that are not the agents' stay.
  EXPECT_TRUE(tt::keyExists("SOFTWARE\\Microsoft\\Kr7140si"));
  EXPECT_TRUE(tt::keyExists(kAgents));
}

class Iskel : public ::testing::Test {
 protected:
  void SetUp() override { install(machine_); }
  int run() {
    boxes_.answer(IDYES);
    return iskel::run();
  }
  tt::Machine machine_;
  win32::ScriptedMessageBoxes boxes_;
};

TEST_F(Iskel, OnlyTheLastExtensionAgentValueDecidesTheMessage) {
  machine_.importText(std::string("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\") + kAgents + "]\n\"lecmib\"=-\n");
  EXPECT_EQ(run(), IDOK);
  EXPECT_EQ(boxes_.shown().back().text, "Software Already uninstalled or Not Present\n");
  EXPECT_EQ(boxes_.shown().back().caption, "CORVEN SNMP UNINSTALLATION");
  EXPECT_EQ(boxes_.shown().back().flags, MB_OK | MB_SETFOREGROUND);
  EXPECT_TRUE(tt::valueNames(kAgents).empty());
  for (const char* key : kAgentKeys) EXPECT_FALSE(tt::keyExists(std::string("SOFTWARE\\Microsoft\\") + key)) << key;
}

TEST_F(Iskel, AnAgentWhosePathNameCannotBeReadKeepsItsFileAndKeys) {
  machine_.importText(
      "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\sonetmib\\currentversion]\n\"PathName\"=-\n");
  EXPECT_EQ(run(), IDOK);
  EXPECT_EQ(boxes_.shown().back().text, "CORVEN SNMP SUPPORT successfully uninstalled");
  EXPECT_TRUE(systemFile(machine_, "Brevik.dll"));
  EXPECT_TRUE(tt::keyExists("SOFTWARE\\Microsoft\\sonetmib\\currentversion"));
  EXPECT_FALSE(systemFile(machine_, "Dunmore.dll"));
  EXPECT_FALSE(tt::keyExists("SOFTWARE\\Microsoft\\atmmib"));
  EXPECT_TRUE(tt::valueNames(kAgents).empty());
}

TEST_F(Iskel, APathNameWithoutAVariableNamesTheFileAsItStands) {
  machine_.importText(
      "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\lecmib\\currentversion]\n"
      "\"PathName\"=\"C:\\\\WINNT\\\\system32\\\\Calder.dll\"\n");
  EXPECT_EQ(run(), IDOK);
  EXPECT_FALSE(systemFile(machine_, "Calder.dll"));
  EXPECT_FALSE(tt::keyExists("SOFTWARE\\Microsoft\\lecmib"));
}

TEST_F(Iskel, DeclinedRemovesNothing) {
  boxes_.answer(IDNO);
  EXPECT_EQ(iskel::run(), 1);
  EXPECT_EQ(boxes_.shown().back().text, " CORVEN SNMP support for the ATM cards not removed");
  EXPECT_EQ(boxes_.shown().front().flags, MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND);
  EXPECT_TRUE(systemFile(machine_, "Brevik.dll"));
  EXPECT_EQ(tt::valueNames(kAgents).size(), 5u);
}

TEST(IskelChecks, NoSoftwareKeyIsARegistryError) {
  tt::Machine machine;  // an empty registry
  win32::ScriptedMessageBoxes boxes;
  boxes.answer(IDYES);
  EXPECT_EQ(iskel::run(), -1);
  EXPECT_EQ(boxes.shown().back().text, "Registry Error : Software not uninstalled ");
  EXPECT_EQ(boxes.shown().back().caption, "CORVEN SNMP UNISTALLATION");
}

TEST(IskelChecks, AgentFilePathFromPathName) {
  EXPECT_EQ(iskel::agentFilePath("%SystemRoot%\\system32\\Brevik.dll"), "C:\\WINNT\\\\system32\\Brevik.dll");
  EXPECT_EQ(iskel::agentFilePath("C:\\WINNT\\system32\\Brevik.dll"), "C:\\WINNT\\system32\\Brevik.dll");
  EXPECT_EQ(iskel::agentFilePath("50%\\x.dll"), "50%\\x.dll");
}

}  // namespace
