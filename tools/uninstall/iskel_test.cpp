// `Iskel` after `Garrow`: what it removes, what it passes over, and the
// final box that what is left decides.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/win32/machine.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/reg/regfile.h"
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

// The whole machine: its registry exported and every file of its C: drive.
std::string machineState(const tt::Machine& m) {
  std::ostringstream state;
  EXPECT_EQ(win32::regfile::exportKey("", state), ERROR_SUCCESS);
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(m.root() / "c"))
    if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      files[e.path().string()] = content.str();
    }
  for (const auto& [name, content] : files) state << name << "\n" << content << "\n";
  return state.str();
}

// A closed console answers the first question's cancelling choice: each
// tool stops there and the machine is as it was.
TEST(ToolPrograms, EndOfInputAtTheFirstQuestionChangesNothing) {
  struct Case {
    const char* program;
    int code;
    const char* lastWords;
  } cases[] = {
      {UPDATE_EXE, 1, " CORVEN SNMP support for the ATM cards not installed"},
      {GARROW_EXE, 1, " CORVEN SNMP support for the ATM cards not installed"},
      {ISKEL_EXE, 1, " CORVEN SNMP support for the ATM cards not removed"},
      {FENWICK_EXE, 255, "No answer (end of input): configuration stopped"},
  };
  for (const auto& c : cases) {
    tt::Machine machine;
    install(machine);
    const std::string before = machineState(machine);
    auto run = machine.runProgram(c.program, "");
    EXPECT_EQ(run.code, c.code) << c.program << ":\n" << run.output;
    EXPECT_NE(run.output.find(c.lastWords), std::string::npos) << c.program << ":\n" << run.output;
    EXPECT_EQ(machineState(machine), before) << c.program;
  }
}

// A registry the user may only read, with a C: drive the user may change
// (as root, the tools run as nobody): each tool stops at its first open for
// changing with the message of that failure, and the registry and the
// drive are as they were.
TEST(ToolPrograms, OnARegistryTheUserMayOnlyReadChangeNothing) {
  struct Case {
    const char* program;
    const char* arguments;
    const char* input;
    int code;
    const char* says;
  } cases[] = {
      {UPDATE_EXE, "", "y\n", 255, "Make sure you have Administrator permissions"},
      {GARROW_EXE, "", "y\nC:\\agents\n\n", 255, "Registry Setup Failed. Make sure you have Administrator permissions"},
      {ISKEL_EXE, "", "y\n\n", 255, "Registry Error : Software not uninstalled "},
      {FENWICK_EXE, "", "y\n\ny\n\ny\n\ny\n\nn\n", 255,
       "Registry Error : Make sure you have Adm,inistrative permissions"},
      {REG_EXE, "set 'HKLM\\SOFTWARE\\Example' x REG_SZ y", "", 1, "access denied"},
      {REG_EXE, "delete 'HKLM\\SOFTWARE\\Microsoft\\atmmib\\currentversion'", "", 1, "access denied"},
      {REG_EXE, "delete 'HKLM\\SYSTEM\\CurrentControlSet\\Services\\SNMP\\Parameters\\ExtensionAgents' atmmib", "",
       1, "access denied"},
      {REG_EXE, "import '{machine}/more.reg'", "", 1, "access denied"},
  };
  const std::string asAnother = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  for (const auto& c : cases) {
    tt::Machine machine;
    install(machine);
    std::ofstream(machine.root() / "more.reg") << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\More]\n\"x\"=\"y\"\n";
    const std::string before = machineState(machine);
    win32::registry::useMachineFolder();  // closed, so the file holds everything
    fs::permissions(machine.root() / "registry.db", fs::perms::owner_read | fs::perms::group_read |
                                                        fs::perms::others_read);
    if (geteuid() == 0) {
      ASSERT_EQ(std::system(("chown -R 65534:65534 '" + (machine.root() / "c").string() + "'").c_str()), 0);
    }
    std::string arguments = c.arguments;
    if (auto at = arguments.find("{machine}"); at != std::string::npos)
      arguments.replace(at, 9, machine.root().string());
    auto run = machine.runProgram(c.program, c.input, asAnother, arguments);
    const std::string what = std::string(c.program) + " " + c.arguments;
    EXPECT_EQ(run.code, c.code) << what << ":\n" << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << what << ":\n" << run.output;
    EXPECT_NE(run.output.find("it is read-only for this user"), std::string::npos) << what << ":\n" << run.output;
    EXPECT_EQ(machineState(machine), before) << what << ":\n" << run.output;
    win32::registry::useMachineFolder();
  }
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

TEST_F(Iskel, AMissingLastExtensionAgentValueStillEndsRemoved) {
  machine_.importText(std::string("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\") + kAgents + "]\n\"lecmib\"=-\n");
  EXPECT_EQ(run(), IDOK);
  EXPECT_EQ(boxes_.shown().back().text, "CORVEN SNMP SUPPORT successfully uninstalled");
  EXPECT_EQ(boxes_.shown().back().caption, "CORVEN SNMP UNINSTALLATION");
  EXPECT_EQ(boxes_.shown().back().flags, MB_OK | MB_SETFOREGROUND);
  EXPECT_TRUE(tt::valueNames(kAgents).empty());
  for (const char* key : kAgentKeys) EXPECT_FALSE(tt::keyExists(std::string("SOFTWARE\\Microsoft\\") + key)) << key;
}

TEST_F(Iskel, AnAgentWhosePathNameCannotBeReadKeepsItsFileAndKeys) {
  machine_.importText(
      "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\sonetmib\\currentversion]\n\"PathName\"=-\n");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(boxes_.shown().back().text,
            "CORVEN SNMP SUPPORT not completely uninstalled. Still present:\nSOFTWARE\\Microsoft\\sonetmib\n"
            "C:\\WINNT\\system32\\Brevik.dll");
  EXPECT_EQ(boxes_.shown().back().caption, "CORVEN SNMP UNINSTALLATION");
  EXPECT_EQ(boxes_.shown().back().flags, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  EXPECT_TRUE(systemFile(machine_, "Brevik.dll"));
  EXPECT_TRUE(tt::keyExists("SOFTWARE\\Microsoft\\sonetmib\\currentversion"));
  EXPECT_FALSE(systemFile(machine_, "Dunmore.dll"));
  EXPECT_FALSE(tt::keyExists("SOFTWARE\\Microsoft\\atmmib"));
  EXPECT_TRUE(tt::valueNames(kAgents).empty());
}

// A library that cannot be deleted (here a folder stands in its place) keeps
// the key that names it, so once the cause is gone a second run removes both.
TEST_F(Iskel, ALibraryThatCouldNotBeDeletedIsRemovedByTheNextRun) {
  const fs::path library = machine_.host("C:\\WINNT\\system32\\Brevik.dll");
  fs::remove(library);
  fs::create_directories(library / "inside");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(boxes_.shown().back().text,
            "CORVEN SNMP SUPPORT not completely uninstalled. Still present:\nSOFTWARE\\Microsoft\\sonetmib\n"
            "C:\\WINNT\\system32\\Brevik.dll");
  EXPECT_TRUE(tt::keyExists("SOFTWARE\\Microsoft\\sonetmib\\currentversion"));
  fs::remove_all(library);
  machine_.writeFile("C:\\WINNT\\system32\\Brevik.dll", "agent");
  EXPECT_EQ(run(), IDOK);
  EXPECT_EQ(boxes_.shown().back().text, "CORVEN SNMP SUPPORT successfully uninstalled");
  EXPECT_FALSE(systemFile(machine_, "Brevik.dll"));
  EXPECT_FALSE(tt::keyExists("SOFTWARE\\Microsoft\\sonetmib"));
}

TEST_F(Iskel, APathNameWithoutAVariableNamesTheFileAsItStands) {
  // atmmib names Calder's file as a plain path; lecmib's own PathName is gone,
  // so only atmmib's PathName can remove Calder.dll, and nothing names Dunmore.dll.
  machine_.importText(
      "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\atmmib\\currentversion]\n"
      "\"PathName\"=\"c:\\\\winnt\\\\SYSTEM32\\\\calder.dll\"\n\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\lecmib\\currentversion]\n\"PathName\"=-\n");
  EXPECT_EQ(run(), -1);  // Dunmore.dll and lecmib's keys are left
  EXPECT_FALSE(systemFile(machine_, "Calder.dll"));
  EXPECT_TRUE(systemFile(machine_, "Dunmore.dll"));
  EXPECT_FALSE(tt::keyExists("SOFTWARE\\Microsoft\\atmmib"));
}

// A PathName is a registry value anyone may have changed: only the
// installer's libraries in the system directory are deleted through it.
TEST(IskelPathName, NamingAnyOtherFileKeepsIt) {
  struct Case {
    const char* pathName;
    const char* survivor;  // the file it names, which must stay
  };
  const Case cases[] = {
      {"C:\\keep.txt", "C:\\keep.txt"},
      {"%SystemRoot%\\system32\\drivers\\etc\\atm\\plconf", "C:\\WINNT\\system32\\drivers\\etc\\atm\\plconf"},
      {"%SystemRoot%\\system32\\notes.dll", "C:\\WINNT\\system32\\notes.dll"},
      {"%SystemRoot%\\Brevik.dll", "C:\\WINNT\\Brevik.dll"},  // a known name outside system32
      {"%SystemRoot%\\system32\\..\\Calder.dll", "C:\\WINNT\\Calder.dll"},
  };
  for (const auto& c : cases) {
    tt::Machine machine;
    install(machine);
    machine.writeFile(c.survivor, "keep");
    std::string value;
    for (char ch : std::string(c.pathName)) value += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
    machine.importText(
        "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\sonetmib\\currentversion]\n"
        "\"PathName\"=\"" + value + "\"\n");
    win32::ScriptedMessageBoxes boxes;
    boxes.answer(IDYES);
    EXPECT_EQ(iskel::run(), -1) << c.pathName;  // Brevik.dll is left, and said so
    EXPECT_NE(boxes.shown().back().text.find("\nC:\\WINNT\\system32\\Brevik.dll"), std::string::npos) << c.pathName;
    EXPECT_TRUE(fs::exists(machine.host(c.survivor))) << c.pathName;
    EXPECT_FALSE(tt::keyExists("SOFTWARE\\Microsoft\\sonetmib")) << c.pathName;
    EXPECT_TRUE(systemFile(machine, "Brevik.dll")) << c.pathName;  // nothing named it
    EXPECT_FALSE(systemFile(machine, "Dunmore.dll")) << c.pathName;
  }
}

TEST(IskelProgram, RunFromTheWindowsFolderKeepsItself) {
  tt::Machine machine;
  install(machine);
  const fs::path self = machine.host("C:\\WINNT\\Iskel.exe");
  fs::copy_file(ISKEL_EXE, self, fs::copy_options::overwrite_existing);
  auto run = machine.runProgram(self, "y\n");
  EXPECT_EQ(run.code, IDOK) << run.output;
  EXPECT_TRUE(fs::exists(self));
  EXPECT_FALSE(fs::exists(machine.host("C:\\WINNT\\Fenwick.exe")));
  EXPECT_FALSE(fs::exists(machine.host("C:\\WINNT\\crv_snmp.hlp")));
}

// On a clean machine, run from the Windows folder, the running Iskel.exe
// is the one piece there, and it stays by design: nothing was installed,
// and the box says so rather than that it removed something.
TEST(IskelProgram, RunFromTheWindowsFolderOfACleanMachineSaysNothingWasThere) {
  tt::Machine machine;
  machine.import(tt::seed("two.reg"));
  const fs::path self = machine.host("C:\\WINNT\\Iskel.exe");
  fs::copy_file(ISKEL_EXE, self, fs::copy_options::overwrite_existing);
  auto run = machine.runProgram(self, "y\n");
  EXPECT_EQ(run.code, IDOK) << run.output;
  EXPECT_NE(run.output.find("Software Already uninstalled or Not Present"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("successfully uninstalled"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(self));  // it was there to be counted, and is kept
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

// The file a PathName names, as the uninstaller rebuilds it, is the
// installer's file on the machine's drive, whatever the variable's case.
TEST(IskelChecks, AgentFilePathFromPathName) {
  tt::Machine machine;
  machine.writeFile("C:\\WINNT\\system32\\Brevik.dll", "agent");
  const fs::path installed = machine.host("C:\\WINNT\\system32\\Brevik.dll");
  struct Case {
    const char* pathName;
    bool namesTheFile;
  };
  const Case cases[] = {
      {"%SystemRoot%\\system32\\Brevik.dll", true},
      {"%systemroot%\\SYSTEM32\\brevik.dll", true},
      {"%windir%\\system32\\Brevik.dll", true},
      {"%SystemDrive%\\WINNT\\system32\\Brevik.dll", true},
      {"C:\\WINNT\\system32\\Brevik.dll", true},
      {"%NoSuchVariable%\\system32\\Brevik.dll", false},
      {"50%\\system32\\Brevik.dll", false},
  };
  for (const auto& c : cases) {
    const std::string file = iskel::agentFilePath(c.pathName);
    const auto host = win32::mapPath(file);
    std::error_code ec;
    EXPECT_EQ(host && fs::equivalent(*host, installed, ec), c.namesTheFile) << c.pathName << " -> " << file;
  }
}

}  // namespace
