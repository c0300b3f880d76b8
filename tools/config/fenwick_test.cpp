// `Fenwick` after `Garrow`: the answers it writes, the log-level prompt
// asked again until it reads 1 to 4, what No leaves untouched, and its
// error boxes.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win32/msgbox.h"
#include "platform/win32/registry.h"
#include "tools/common/tool_machine.h"
#include "tools/config/fenwick.h"
#include "tools/install/garrow.h"

namespace {

namespace tt = tools::testing;

// The files the installer looks for in the source folder; each file's content is its own name.
constexpr const char* kDll[] = {"Dunmore.dll", "Brevik.dll", "Halvern.dll", "Calder.dll", "Tarrant.dll",
                                "Fenwick.exe", "crv_snmp.hlp", "Iskel.exe"};

// Seeds two.reg, writes the files to C:\agents and answers Yes to the installer's start question.
// garrow::run answers the success box's IDOK.
void install(tt::Machine& machine) {
  machine.import(tt::seed("two.reg"));
  for (const char* f : kDll) machine.writeFile(std::string("C:\\agents\\") + f, f);
  win32::ScriptedMessageBoxes boxes;
  boxes.answer(IDYES);
  tt::Console console("C:\\agents\n");
  ASSERT_EQ(garrow::run(console.in(), console.out()), IDOK);
}

// key("atmmib") gives SOFTWARE\Microsoft\atmmib\currentversion.
std::string key(const char* agent) { return std::string("SOFTWARE\\Microsoft\\") + agent + "\\currentversion"; }

TEST(LogLevel, AnswersAndWhatTheyGive) {
  struct Case {
    const char* answer;
    std::optional<unsigned> level;
  } cases[] = {
      {"", 1u},    {"   ", 1u},  {"\t", 1u},  {"  3", 3u},     {"\t2", 2u},  {"4", 4u},
      {"+2", 2u},  {"3x", 3u},   {"0", {}},   {"5", {}},       {"-1", {}},   {"a", {}},
      {"- 1", {}}, {"99999999999999999999", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(fenwick::logLevelOf(c.answer), c.level) << '"' << c.answer << '"';
  EXPECT_EQ(fenwick::skipspaces(" \t x"), 3u);
  // The newline ends the scan before x is reached, so there is no position.
  EXPECT_EQ(fenwick::skipspaces("  \n x"), std::nullopt);
}

// Runs the built program as its own process, where boxes and level prompts both read from its
// stdin.
TEST(FenwickProgram, WritesEachAnswerTypedOnTheConsole) {
  tt::Machine machine;
  install(machine);
  // Boxes and prompts read the same console: atm Yes at level 3, sonet No,
  // lec Yes after 0 and 5 were refused, ifstack Yes with the default level,
  // the trap agent Yes and its five switches Yes, No, (default No), Yes, No.
  const std::string input = "y\n  3\nn\ny\n0\n5\n2\ny\n\ny\ny\nn\n\ny\nn\n";
  auto run = machine.runProgram(FENWICK_EXE, input);
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("Enter the Debug Level for the lec Mib[1-4] 1 : "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("==  Corventine ATM SNMP Configuration  == (Question)\nDo You Want To Enable atm Mib"),
            std::string::npos);

  struct Expect {
    const char* agent;
    const char* startup;
    DWORD level;
  } expected[] = {{"atmmib", "enable", 3}, {"sonetmib", "disable", 1}, {"lecmib", "enable", 2},
                  {"ifstackmib", "enable", 1}, {"trapmib", "enable", 1}};
  for (const auto& e : expected) {
    EXPECT_EQ(tt::text(key(e.agent), "startup"), e.startup) << e.agent;
    // The stored size counts the NUL: "enable" is 7 bytes.
    EXPECT_EQ(tt::raw(key(e.agent), "startup")->data.size(), std::strlen(e.startup) + 1) << e.agent;
    EXPECT_EQ(tt::dword(key(e.agent), "loglevel"), e.level) << e.agent;
  }
  const std::pair<const char*, const char*> switches[] = {
      {"lec-connectsuccesstrap", "enable"}, {"lec-connectfailuretrap", "disable"}, {"errorthresholdtrap", "disable"},
      {"atmlinkuptrap", "enable"},          {"atmlinkdowntrap", "disable"}};
  for (const auto& [name, value] : switches) EXPECT_EQ(tt::text(key("trapmib"), name), value) << name;
}

class Fenwick : public ::testing::Test {
 protected:
  void SetUp() override { install(machine_); }
  // Each call uses a fresh Console, and its output is taken before the Console is destroyed.
  int run(const std::string& input = "") {
    tt::Console console(input);
    const int code = fenwick::run(console.in(), console.out());
    output_ = console.output();
    return code;
  }
  tt::Machine machine_;
  win32::ScriptedMessageBoxes boxes_;
  std::string output_;
};

TEST_F(Fenwick, NoLeavesTheLogLevelAndDecliningTrapsLeavesTheSwitches) {
  // Every switch starts as "enable", which the installer never writes, so
  // a decline that wrote the switches would show.
  std::string switchesOn;
  for (const char* name : {"lec-connectsuccesstrap", "lec-connectfailuretrap", "errorthresholdtrap", "atmlinkuptrap",
                           "atmlinkdowntrap"})
    switchesOn += std::string("\"") + name + "\"=\"enable\"\n";
  machine_.importText("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\" + key("atmmib") + "]\n\"loglevel\"=dword:00000003\n" +
                      "[HKEY_LOCAL_MACHINE\\" + key("trapmib") + "]\n" + switchesOn);
  // Five No answers: the four agents, then the trap agent, which returns 1. atmmib's loglevel 3
  // from the import must survive.
  for (int i = 0; i < 5; ++i) boxes_.answer(IDNO);
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(output_, "");  // no level asked
  for (const char* agent : {"atmmib", "sonetmib", "lecmib", "ifstackmib", "trapmib"})
    EXPECT_EQ(tt::text(key(agent), "startup"), "disable") << agent;
  EXPECT_EQ(tt::dword(key("atmmib"), "loglevel"), 3u);
  for (const char* name : {"lec-connectsuccesstrap", "lec-connectfailuretrap", "errorthresholdtrap", "atmlinkuptrap",
                           "atmlinkdowntrap"})
    EXPECT_EQ(tt::text(key("trapmib"), name), "enable") << name;
  // The agents' questions default to Yes, the trap agent's to No.
  EXPECT_EQ(boxes_.shown()[0].flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1);
  EXPECT_EQ(boxes_.shown()[4].text, "Do You Want to Enable TRAP MIB");
  EXPECT_EQ(boxes_.shown()[4].flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
}

TEST_F(Fenwick, EndOfInputAtTheLevelPromptTakesTheDefault) {
  // atm is answered Yes, "7" is refused, then end of input takes the default 1, so the prompt
  // appears twice. Four No answers cover the other three agents and the trap agent.
  boxes_.answer(IDYES);
  for (int i = 0; i < 4; ++i) boxes_.answer(IDNO);
  EXPECT_EQ(run("7\n"), 1);
  EXPECT_EQ(tt::dword(key("atmmib"), "loglevel"), 1u);
  EXPECT_EQ(output_, "Enter the Debug Level for the atm Mib[1-4] 1 : Enter the Debug Level for the atm Mib[1-4] 1 : ");
}

TEST_F(Fenwick, WithoutTheTrapAgentTheFourAgentsAreConfiguredFirst) {
  // Deletes the trap key. The agent loop skips it, so the four agents are answered and written
  // before the trap key's failed open shows the registry error box.
  machine_.importText("REGEDIT4\n\n[-HKEY_LOCAL_MACHINE\\" + key("trapmib") + "]\n");
  for (int i = 0; i < 4; ++i) boxes_.answer(IDNO);
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(tt::text(key("ifstackmib"), "startup"), "disable");
  EXPECT_EQ(boxes_.shown().back().text, "Registry Error : Make sure you have Adm,inistrative permissions");
  EXPECT_EQ(boxes_.shown().back().caption, "CORVEN SNMP Configuration");
  EXPECT_EQ(boxes_.shown().back().flags, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

TEST(FenwickChecks, MissingKeysShowTheirBoxBeforeAnyQuestion) {
  constexpr const char* kNoSnmp =
      "SNMP Service is not installed. Install the SNMP Service AND Install Corventine ATM Subagents first";
  struct Case {
    const char* why;
    const char* seed;
    const char* reg;
    const char* box;
    std::size_t questions;
  } cases[] = {
      {"no driver key", "two.reg", "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Kr7140si]\n",
       "Corventine ATM driver is not installed. Install the driver  and run this setup ", 0},
      {"no SNMP service", "nosnmp.reg", "", kNoSnmp, 0},
      {"agents not installed", "two.reg", "", kNoSnmp, 0},
      {"one agent key missing", "two.reg", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\atmmib\\currentversion]\n"
       "\"startup\"=\"enable\"\n", kNoSnmp, 1},
  };
  for (const auto& c : cases) {
    tt::Machine machine;
    machine.import(tt::seed(c.seed));
    machine.importText(std::string("REGEDIT4\n\n") + c.reg);
    win32::ScriptedMessageBoxes boxes;
    boxes.answer(IDNO);
    tt::Console console("");
    EXPECT_EQ(fenwick::run(console.in(), console.out()), -1) << c.why;
    // The error box is the last box shown, after any questions.
    ASSERT_EQ(boxes.shown().size(), c.questions + 1) << c.why;
    EXPECT_EQ(boxes.shown().back().text, c.box) << c.why;
  }
}

}  // namespace
