// `Garrow` on the two-adapter machine: the files it copies, the values it
// writes (texts with their NUL), the source folder asked again until it
// holds every library, and the error box of each missing piece.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/win32/msgbox.h"
#include "platform/win32/registry.h"
#include "tools/common/tool_machine.h"
#include "tools/install/garrow.h"

namespace {

namespace tt = tools::testing;
namespace fs = std::filesystem;

// The SNMP service's ExtensionAgents key; after an install the test expects exactly one value per
// agent under it.
constexpr const char* kAgents = "SYSTEM\\CurrentControlSet\\Services\\SNMP\\Parameters\\ExtensionAgents";
// This order, followed by kSupport, is the order the "lacks" message lists missing files in: a
// folder holding only Dunmore.dll is told it lacks the other seven in exactly this sequence.
constexpr const char* kLibraries[] = {"Dunmore.dll", "Brevik.dll", "Halvern.dll", "Calder.dll", "Tarrant.dll"};
// These go into C:\WINNT rather than system32, and the help-file test relies on them being copied
// in this order: Fenwick.exe exists and Iskel.exe does not.
constexpr const char* kSupport[] = {"Fenwick.exe", "crv_snmp.hlp", "Iskel.exe"};

// A source folder on the machine's C: drive holding the given files.
void makeSource(const tt::Machine& m, const std::string& folder, bool withHelp = true) {
  // Each file's content names it, so a copy can be told apart from a file written into the folder
  // later.
  for (const char* f : kLibraries) m.writeFile(folder + "\\" + f, std::string("library ") + f);
  for (const char* f : kSupport)
    if (withHelp || std::string(f) != "crv_snmp.hlp") m.writeFile(folder + "\\" + f, std::string("file ") + f);
}

// Registry string data as the tests compare it keeps its terminating NUL, so "enable" becomes 7
// bytes: 6 characters plus 0.
std::vector<BYTE> withNul(const std::string& s) {
  std::vector<BYTE> v(s.begin(), s.end());
  v.push_back(0);
  return v;
}

TEST(GarrowProgram, InstallsFromAFolderTypedWithATrailingBackslash) {
  tt::Machine machine;
  machine.import(tt::seed("two.reg"));
  makeSource(machine, "C:\\agents");
  // "y" answers the Yes/No question, then the folder is given with a trailing backslash, which
  // must still be accepted.
  auto run = machine.runProgram(GARROW_EXE, "y\nC:\\agents\\\n");
  // The final OK box answers IDOK, which is 1, so a successful run and a declined one share this
  // exit code.
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find("Enter the Path from where the subagents should be installed : "), std::string::npos);
  EXPECT_NE(run.output.find("CORVEN SNMP Installation successful"), std::string::npos) << run.output;

  for (const char* f : kLibraries) EXPECT_TRUE(fs::exists(machine.host(std::string("C:\\WINNT\\system32\\") + f))) << f;
  for (const char* f : kSupport) EXPECT_TRUE(fs::exists(machine.host(std::string("C:\\WINNT\\") + f))) << f;

  // Exactly these five names, in this order, with no other values.
  EXPECT_EQ(tt::valueNames(kAgents),
            (std::vector<std::string>{"atmmib", "sonetmib", "lecmib", "trapmib", "ifstackmib"}));
  // The value points at "Currentversion" while the keys read below are "currentversion"; Windows
  // registry key names are not case-sensitive.
  EXPECT_EQ(tt::raw(kAgents, "lecmib")->data, withNul("SOFTWARE\\Microsoft\\lecmib\\Currentversion"));
  struct Agent {
    const char* key;
    const char* file;
  } agents[] = {{"atmmib", "Dunmore"}, {"sonetmib", "Brevik"}, {"lecmib", "Calder"},
                {"trapmib", "Tarrant"}, {"ifstackmib", "Halvern"}};
  for (const auto& a : agents) {
    const std::string key = std::string("SOFTWARE\\Microsoft\\") + a.key + "\\currentversion";
    auto path = tt::raw(key, "PathName");
    ASSERT_TRUE(path) << key;
    EXPECT_EQ(path->type, REG_EXPAND_SZ);
    // The path is stored unexpanded as REG_EXPAND_SZ, so %SystemRoot% is resolved only when the
    // value is read.
    EXPECT_EQ(path->data, withNul(std::string("%SystemRoot%\\system32\\") + a.file + ".dll"));
    EXPECT_EQ(tt::raw(key, "startup")->data, withNul("enable"));
    EXPECT_EQ(tt::dword(key, "loglevel"), 1u);
  }
  const std::string trap = "SOFTWARE\\Microsoft\\trapmib\\currentversion";
  // trapmib holds the three values every agent gets, then five trap switches in this order.
  EXPECT_EQ(tt::valueNames(trap),
            (std::vector<std::string>{"PathName", "startup", "loglevel", "lec-connectsuccesstrap",
                                      "lec-connectfailuretrap", "errorthresholdtrap", "atmlinkuptrap",
                                      "atmlinkdowntrap"}));
  EXPECT_EQ(tt::raw(trap, "atmlinkdowntrap")->data, withNul("disable"));
  // Any other agent, such as atmmib, holds only PathName, startup and loglevel.
  EXPECT_EQ(tt::valueNames("SOFTWARE\\Microsoft\\atmmib\\currentversion").size(), 3u);
}

// Runs garrow::run in-process on a scripted console and message boxes, instead of starting the
// program.
class Garrow : public ::testing::Test {
 protected:
  void SetUp() override { machine_.import(tt::seed("two.reg")); }
  int run(const std::string& input) {
    tt::Console console(input);
    const int code = garrow::run(console.in(), console.out());
    // Output is read only after run returns, so it holds every prompt and refusal of the whole
    // run.
    output_ = console.output();
    return code;
  }
  std::vector<std::string> shownTexts() const {
    std::vector<std::string> texts;
    for (const auto& b : boxes_.shown()) texts.push_back(b.text);
    return texts;
  }
  tt::Machine machine_;
  win32::ScriptedMessageBoxes boxes_;
  std::string output_;
};

TEST_F(Garrow, AsksAgainUntilTheFolderHoldsEveryLibrary) {
  makeSource(machine_, "C:\\agents");
  machine_.writeFile("C:\\partial\\Dunmore.dll", "x");
  machine_.writeFile("C:\\file", "x");
  boxes_.answer(IDYES);
  // Five refused folders, then a good one: a folder that does not exist, one holding only
  // Dunmore.dll, a host path, a path on drive D:, and a plain file; finally C:\agents.
  EXPECT_EQ(run("C:\\nowhere\nC:\\partial\n" + machine_.root().string() + "/c/agents\nD:\\agents\nC:\\file\nC:\\agents\n"),
            IDOK);
  // Each refused answer is followed by why, then the prompt again.
  const std::string prompt = "Enter the Path from where the subagents should be installed : ";
  // The host folder that stands for the machine's C: drive, quoted in the "not a folder" messages.
  const std::string drive = (machine_.root() / "c").string();
  // The output ends with a bare prompt because the accepted folder gets no message.
  EXPECT_EQ(output_,
            prompt + "\"C:\\nowhere\" is not a folder of this machine (its C: drive is " + drive + ")\n" +
            prompt + "\"C:\\partial\" lacks Brevik.dll, Halvern.dll, Calder.dll, Tarrant.dll, Fenwick.exe, "
                     "crv_snmp.hlp, Iskel.exe\n" +
            prompt + "\"" + machine_.root().string() + "/c/agents\" is not a folder of this machine (its C: drive is " +
            drive + ")\n" +
            prompt + "\"D:\\agents\" is not a path of this machine: give a folder of its C: drive, such as C:\\agents\n" +
            prompt + "\"C:\\file\" is not a folder of this machine (its C: drive is " + drive + ")\n" + prompt);
  EXPECT_EQ(boxes_.shown().back().flags, MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

TEST_F(Garrow, AFolderWithoutTheHelpFileStopsAfterFenwick) {
  makeSource(machine_, "C:\\agents", /*withHelp=*/false);
  boxes_.answer(IDYES);
  // Copying stops at the first missing file and the run exits with -1; the libraries and
  // Fenwick.exe are already copied, but nothing is registered, so copying comes before any
  // registry write.
  EXPECT_EQ(run("C:\\agents\n"), -1);
  EXPECT_EQ(shownTexts().back(), "Cannot Copy files ");
  EXPECT_EQ(boxes_.shown().back().caption, "CORVEN SNMP INSTALLATION");
  EXPECT_EQ(boxes_.shown().back().flags, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  for (const char* f : kLibraries) EXPECT_TRUE(fs::exists(machine_.host(std::string("C:\\WINNT\\system32\\") + f)));
  EXPECT_TRUE(fs::exists(machine_.host("C:\\WINNT\\Fenwick.exe")));
  EXPECT_FALSE(fs::exists(machine_.host("C:\\WINNT\\Iskel.exe")));
  EXPECT_TRUE(tt::valueNames(kAgents).empty());
  EXPECT_FALSE(tt::keyExists("SOFTWARE\\Microsoft\\atmmib"));
}

TEST_F(Garrow, RunningTwiceOverwritesFilesAndValues) {
  makeSource(machine_, "C:\\agents");
  boxes_.answer(IDYES);
  ASSERT_EQ(run("C:\\agents\n"), IDOK);
  machine_.writeFile("C:\\agents\\Brevik.dll", "newer");
  boxes_.answer(IDYES);
  // The second install over the first must neither fail nor add duplicates: there are still five
  // agent values.
  ASSERT_EQ(run("C:\\agents\n"), IDOK);
  EXPECT_EQ(tt::valueNames(kAgents).size(), 5u);
  std::ifstream copied(machine_.host("C:\\WINNT\\system32\\Brevik.dll"));
  std::string content;
  // Only the first line is read, which is all the file "newer" holds.
  std::getline(copied, content);
  EXPECT_EQ(content, "newer");
}

TEST_F(Garrow, EndOfInputBeforeAFolderStopsWithoutCopying) {
  boxes_.answer(IDYES);
  // After one refused folder the input ends, so there is no folder to use; the run gives -1 before
  // copying anything.
  EXPECT_EQ(run("C:\\nowhere\n"), -1);
  EXPECT_FALSE(fs::exists(machine_.host("C:\\WINNT\\system32\\Dunmore.dll")));
  EXPECT_TRUE(tt::valueNames(kAgents).empty());
}

TEST(GarrowChecks, EachMissingPieceShowsItsBoxAndChangesNothing) {
  struct Case {
    const char* why;
    const char* seed;
    const char* reg;
    int answer;
    int code;
    const char* lastBox;
  } cases[] = {
      {"declined", "two.reg", "", IDNO, 1, " CORVEN SNMP support for the ATM cards not installed"},
      {"no driver key", "two.reg", "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Kr7140si]\n", IDYES, -1,
       "Corventine ATM driver is not installed. Install the driver  and run this setup "},
      {"no SNMP service", "nosnmp.reg", "", IDYES, -1,
       "SNMP Service is not installed. Install the SNMP Service and run this setup "},
  };
  for (const auto& c : cases) {
    tt::Machine machine;
    machine.import(tt::seed(c.seed));
    // The "REGEDIT4" header makes an empty case text a no-op import, while "[-...]" deletes the
    // driver key.
    machine.importText(std::string("REGEDIT4\n\n") + c.reg);
    makeSource(machine, "C:\\agents");
    win32::ScriptedMessageBoxes boxes;
    boxes.answer(c.answer);
    tt::Console console("C:\\agents\n");
    EXPECT_EQ(garrow::run(console.in(), console.out()), c.code) << c.why;
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown().back().text, c.lastBox) << c.why;
    // Every one of these stops comes before the folder prompt, so nothing is written to the
    // console.
    EXPECT_EQ(console.output(), "") << c.why;  // never asked for the folder
    EXPECT_FALSE(fs::exists(machine.host("C:\\WINNT\\system32\\Dunmore.dll"))) << c.why;
  }
}

}  // namespace
