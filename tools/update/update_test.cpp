// `update` on the two-adapter machine: the keys it writes have the demo
// machine's shape for links 0 and 1, lists grow by one string each, the
// NetworkCards entries number on, and each failure prints its lines and
// ends with its code.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <tuple>
#include <sstream>

#include "platform/win32/console.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/reg/regfile.h"
#include "tools/common/tool_machine.h"
#include "tools/update/multi_sz.h"
#include "tools/update/update.h"

namespace {

namespace tt = tools::testing;

constexpr const char* kDriverLinkage = "SYSTEM\\CurrentControlSet\\Services\\Kr7140si\\Linkage";
constexpr const char* kTcpipLinkage = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Linkage";
// update.cpp opens this key as currentversion and creates entries under Currentversion; modelOf
// lower-cases every path, so the demo comparison matches keys whatever their capitals, while the
// stored spelling is compared on its own.
constexpr const char* kCards = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards";

// Keeps every byte of s, embedded NULs included, so the s-suffixed literals below become exact
// registry data with their inner and closing NULs.
std::vector<BYTE> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Traced for "no closing NUL": from "a\0" the trailing NUL is stripped, leaving one string byte,
// so the text goes at offset 2; the copy keeps "a", adds its NUL, then "new" and two NULs. A list
// with no string bytes at all gets the text at offset 0.
TEST(AppendToList, KeepsTheStringsAndEndsTheListWithTwoNuls) {
  using namespace std::string_literals;
  struct Case {
    const char* why;
    std::string list;
    std::string expected;
  } cases[] = {
      {"one name", "\\Device\\A\0\0"s, "\\Device\\A\0new\0\0"s},
      {"two names", "a\0b\0\0"s, "a\0b\0new\0\0"s},
      {"empty value", ""s, "new\0\0"s},
      {"only the closing NUL", "\0"s, "new\0\0"s},
      {"a list of no strings", "\0\0"s, "new\0\0"s},
      {"no closing NUL", "a\0"s, "a\0new\0\0"s},
      {"no NUL at all", "a"s, "a\0new\0\0"s},
  };
  for (const auto& c : cases) EXPECT_EQ(update::appendToList(bytes(c.list), "new"), bytes(c.expected)) << c.why;
  // A well-formed list grows by the string's length plus 1.
  const auto list = bytes("\\Device\\Kr7140si1\0\0"s);
  // Here the list is 19 bytes (17 characters and two NULs) and the text is 26, so the result is
  // 46: the 18 bytes through the first NUL, the text, its NUL and the closing NUL.
  EXPECT_EQ(update::appendToList(list, "\\Device\\Kr7140sisonetline0").size(),
            list.size() + std::strlen("\\Device\\Kr7140sisonetline0") + 1);
}

// A .reg text as keys (by lower-case path) with their stored path and values.
struct KeyModel {
  std::string path;
  // Values are kept in the order the file sets them, so the equality below also checks the order
  // in which update writes them.
  std::vector<std::tuple<std::string, DWORD, std::vector<BYTE>>> values;
};
// Each change lands in the entry of its lower-cased key, so several sections of one key merge. A
// change other than SetValue still creates the entry, and path keeps the spelling of the last
// change seen.
std::map<std::string, KeyModel> modelOf(const std::string& text) {
  auto parsed = win32::regfile::parse(text);
  EXPECT_EQ(parsed.errorLine, 0) << parsed.error;
  std::map<std::string, KeyModel> m;
  for (const auto& c : parsed.changes) {
    std::string low = c.key;
    for (char& ch : low) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    auto& k = m[low];
    k.path = c.key;
    if (c.kind == win32::regfile::Change::SetValue) k.values.emplace_back(c.name, c.type, c.data);
  }
  return m;
}

std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The exit code 2 shows the seed asks for two links. The registry after the run is compared with
// the demo export key by key, but only inside the keys that update writes.
TEST(UpdateProgram, TwoLinksGiveTheDemoMachinesKeysForLinksZeroAndOne) {
  tt::Machine machine;
  machine.import(tt::seed("two.reg"));
  const auto bindBefore = *tt::list(kDriverLinkage, "Bind");
  const auto tcpExportBefore = *tt::list(kTcpipLinkage, "Export");

  // The y on the console answers the question box Yes in the spawned program.
  auto run = machine.runProgram(UPDATE_EXE, "y\n");
  EXPECT_EQ(run.code, 2) << run.output;
  EXPECT_NE(run.output.find("maxlink =2\n"), std::string::npos) << run.output;

  std::ostringstream exported;
  ASSERT_EQ(win32::regfile::exportKey("", exported), ERROR_SUCCESS);
  auto after = modelOf(exported.str());
  auto demo = modelOf(slurp(tt::seed("demo.reg")));

  // Every pseudo-adapter key of links 0 and 1 and NetworkCards 2..7, with
  // the same names, types and bytes in the same order.
  std::vector<std::string> prefixes;
  for (const char* layer : {"kr7140sisonetline", "kr7140sisonetpath", "kr7140siatm"})
    for (int n : {0, 1}) prefixes.push_back("system\\currentcontrolset\\services\\" +
                                            std::string(layer) + std::to_string(n));
  // The seed holds only card 1, so link 0 gets 2 to 4 (count 1, highest 1) and link 1 gets 5 to 7
  // (count 4, highest 4).
  for (int k = 2; k <= 7; ++k)
    prefixes.push_back("software\\microsoft\\windows nt\\currentversion\\networkcards\\" +
                       std::to_string(k));
  int compared = 0;
  for (const auto& [low, key] : demo) {
    bool wanted = false;
    for (const auto& p : prefixes) wanted = wanted || low == p || low.starts_with(p + "\\");
    if (!wanted) continue;
    ++compared;
    ASSERT_TRUE(after.count(low)) << "missing " << key.path;
    EXPECT_EQ(after[low].path, key.path);
    EXPECT_EQ(after[low].values, key.values) << key.path;
  }
  // Each service key brings itself, Linkage, Parameters and Parameters\Tcpip, and each card brings
  // itself and NetRules: 24 plus 12 keys, so no demo key was passed over.
  EXPECT_EQ(compared, 6 * 4 + 6 * 2);
  // The reverse pass catches keys that update wrote under these prefixes but the demo lacks.
  for (const auto& [low, key] : after) {
    bool wanted = false;
    for (const auto& p : prefixes) wanted = wanted || low == p || low.starts_with(p + "\\");
    if (wanted) {
      EXPECT_TRUE(demo.count(low)) << "extra " << key.path;
    }
  }

  // The lists keep what they held and gain the demo's entries of links 0, 1.
  const auto bind = *tt::list(kDriverLinkage, "Bind");
  // The seed's Bind holds two strings. Each link adds its three layers in table order, so 2 to 4
  // are link 0 and 5 to 7 are link 1, with the ATM device last.
  ASSERT_EQ(bind.size(), bindBefore.size() + 6);
  EXPECT_EQ(std::vector(bind.begin(), bind.begin() + 2), bindBefore);
  EXPECT_EQ(bind[2], "\\Device\\Kr7140sisonetline0");
  EXPECT_EQ(bind[7], "\\Device\\Kr7140siatm1");
  // With two old Route strings, index 4 is link 0's third layer: the driver route with its closing
  // quote.
  EXPECT_EQ(tt::list(kDriverLinkage, "Route")->at(4), "\"Kr7140si\" \"Kr7140siatm0\"");
  // TCP/IP's Export starts with one string, so index 1 is the first one added. Its Route gets each
  // link's three layers after that link's Exports, so it ends with link 1's ATM entry.
  const auto tcpExport = *tt::list(kTcpipLinkage, "Export");
  ASSERT_EQ(tcpExport.size(), tcpExportBefore.size() + 6);
  EXPECT_EQ(tcpExport[1], "\\Device\\Tcpip\\Kr7140sisonetline0");
  EXPECT_EQ(tt::list(kTcpipLinkage, "Route")->back(), "\"Kr7140siatm1\"");
  // Only Export and Route of TCP/IP's Linkage grow; its Bind keeps the seed's single string.
  EXPECT_EQ(tt::list(kTcpipLinkage, "Bind"), std::vector<std::string>{"\\Device\\Kr7140si2"});
}

// In-process runs: scripted boxes, no waiting, the console on text streams.
class Update : public ::testing::Test {
 protected:
  // The stub makes the one-second Sleep at the start of update's run return at once.
  void SetUp() override {
    win32::setSleepFunction([](DWORD) {});
    machine_.import(tt::seed("two.reg"));
  }
  void TearDown() override { win32::setSleepFunction({}); }
  // The input feeds only the any-key wait of setup failures; the box answers come from boxes_ or
  // from a case's own scripted boxes.
  int run(const std::string& input = "") {
    tt::Console console(input);
    const int code = update::run(console.in(), console.out());
    output_ = console.output();
    return code;
  }
  tt::Machine machine_;
  win32::ScriptedMessageBoxes boxes_;
  std::string output_;
};

// No box is shown when SNMPEnabled is non-zero, because run returns 1 before the question. A
// missing switch shows its error box and gives -1. In every case no service key is made and Bind
// keeps its two seed strings.
TEST_F(Update, DeclinedDisabledOrMissingSwitchWritesNothing) {
  struct Case {
    const char* why;
    const char* reg;  // change made to the seed first
    int answer;
    int code;
    std::vector<std::string> boxes;
  } cases[] = {
      {"the user answers No", "", IDNO, 1,
       {"Do you want to install CORVEN SNMP support for the ATM cards",
        " CORVEN SNMP support for the ATM cards not installed"}},
      {"SNMPEnabled non-zero", "\"SNMPEnabled\"=dword:00000001\n", IDYES, 1, {}},
      {"SNMPEnabled missing", "\"SNMPEnabled\"=-\n", IDYES, -1,
       {" CORVEN SNMP support for the ATM cards not installed Registry Error."}},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh machine and its own scripted boxes, so one case's answer and changes
    // do not reach the next.
    tt::Machine machine;
    machine.import(tt::seed("two.reg"));
    // The section line alone leaves the key as it was for the No case; "=-" in .reg text deletes
    // the value.
    machine.importText(std::string("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Kr7140si\\"
                                   "Parameters]\n") + c.reg);
    win32::ScriptedMessageBoxes boxes;
    boxes.answer(c.answer);
    EXPECT_EQ(run(), c.code) << c.why;
    std::vector<std::string> shown;
    for (const auto& b : boxes.shown()) shown.push_back(b.text);
    EXPECT_EQ(shown, c.boxes) << c.why;
    EXPECT_FALSE(tt::keyExists("SYSTEM\\CurrentControlSet\\Services\\Kr7140sisonetline0")) << c.why;
    EXPECT_EQ(tt::list(kDriverLinkage, "Bind")->size(), 2u) << c.why;
  }
}

// Zero links still ask the question. The loop never runs, so the exit code, being a count, is 0,
// and only the maxlink line is printed.
TEST_F(Update, QuestionBoxAndNoLinks) {
  machine_.importText(
      "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Kr7140si\\Parameters]\n"
      "\"NumberOfAdapter\"=dword:00000000\n");
  boxes_.answer(IDYES);
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].caption, " CORVEN SNMP INSTALLATION ");
  EXPECT_EQ(boxes_.shown()[0].flags, MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND);
  EXPECT_EQ(output_, "maxlink =0\n");
  EXPECT_EQ(tt::subkeys(kCards), std::vector<std::string>{"1"});
  EXPECT_EQ(tt::list(kTcpipLinkage, "Export")->size(), 1u);
}

// The second run counts 7 cards with 7 the highest, so link 0 gets 8 to 10 and link 1 gets 11 to
// 13; every Linkage list gains six more strings.
TEST_F(Update, RunningTwiceRegistersTheLayersTwice) {
  boxes_.answer(IDYES);
  boxes_.answer(IDYES);
  ASSERT_EQ(run(), 2);
  ASSERT_EQ(run(), 2);
  EXPECT_EQ(tt::subkeys(kCards).size(), 13u);  // 1, then 2..7, then 8..13
  EXPECT_EQ(tt::text(std::string(kCards) + "\\13", "ServiceName"), "Kr7140siatm1");
  EXPECT_EQ(tt::list(kDriverLinkage, "Export")->size(), 2u + 12u);
  EXPECT_EQ(tt::list(kTcpipLinkage, "Route")->size(), 1u + 12u);
  // The service keys are overwritten, not doubled.
  EXPECT_EQ(tt::list("SYSTEM\\CurrentControlSet\\Services\\Kr7140siatm1\\Linkage", "Bind"),
            std::vector<std::string>{"\\Device\\Kr7140siatm1"});
  EXPECT_EQ(tt::valueNames("SYSTEM\\CurrentControlSet\\Services\\Kr7140siatm1\\Parameters\\Tcpip").size(), 11u);
}

TEST_F(Update, NetworkCardsNumberOnPastTheHighestEntry) {
  // Entries 1 and 5: the count (2) alone would make 3, 4, 5 and overwrite 5.
  machine_.importText(std::string("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\") + kCards +
                      "\\5]\n\"ServiceName\"=\"Other\"\n\"Title\"=\"Other card\"\n");
  machine_.importText(
      "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Kr7140si\\Parameters]\n"
      "\"NumberOfAdapter\"=dword:00000001\n");
  boxes_.answer(IDYES);
  ASSERT_EQ(run(), 1);
  EXPECT_NE(output_.find("\n2\n"), std::string::npos) << output_;  // the count printed
  EXPECT_EQ(tt::text(std::string(kCards) + "\\5", "ServiceName"), "Other");
  // The base is 5, the highest entry, so link 0's layers take 6, 7 and 8.
  EXPECT_EQ(tt::text(std::string(kCards) + "\\6", "ServiceName"), "Kr7140sisonetline0");
  EXPECT_EQ(tt::text(std::string(kCards) + "\\8", "Title"), "Atm interface0");
}

// Each case fails at link 0 and ends on a thrown exit code; the x in the input answers the key
// wait. servicesWritten tells whether the three service keys were made before the failing step:
// the Parameters reads come before them, while the Linkage, NetworkCards and TCP/IP steps come
// after.
TEST_F(Update, FailuresPrintTheirLinesAndEndWithTheirCode) {
  struct Case {
    const char* why;
    const char* reg;
    int code;
    const char* lines;
    bool servicesWritten;
  } cases[] = {
      {"no driver Parameters key", "[-HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Kr7140si\\Parameters]\n",
       -1, "Registry Open Setup Failed\ndriver not updated properly\nPress any key to continue..\n", false},
      {"no NumberOfAdapter",
       "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Kr7140si\\Parameters]\n\"NumberOfAdapter\"=-\n", -1,
       "Registry Query Setup Failed\ndriver not updated properly\nPress any key to continue..\n", false},
      {"no driver Linkage key", "[-HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Kr7140si\\Linkage]\n", -1,
       "Registry Setup Failed\ndriver not installed properly\n", true},
      {"no NetworkCards key",
       "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards]\n", -1,
       "Registry Setup Failed\ndriver not installed properly\n", true},
      {"no TCP/IP Linkage key", "[-HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Linkage]\n", -1,
       "Tcp Open failed\n", true},
      {"no TCP/IP Export value",
       "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Linkage]\n\"Export\"=-\n", -1,
       "query value failed\n", true},
  };
  for (const auto& c : cases) {
    tt::Machine machine;
    machine.import(tt::seed("two.reg"));
    machine.importText(std::string("REGEDIT4\n\n") + c.reg);
    win32::ScriptedMessageBoxes boxes;
    boxes.answer(IDYES);
    EXPECT_EQ(run("x"), c.code) << c.why;
    EXPECT_TRUE(output_.ends_with(c.lines)) << c.why << ":\n" << output_;
    EXPECT_EQ(tt::keyExists("SYSTEM\\CurrentControlSet\\Services\\Kr7140siatm0\\Parameters\\Tcpip"),
              c.servicesWritten)
        << c.why;
    // Link 0 failed, so link 1 was never reached.
    EXPECT_FALSE(tt::keyExists("SYSTEM\\CurrentControlSet\\Services\\Kr7140sisonetline1")) << c.why;
  }
}

// The value is read into four bytes. A shorter or non-DWORD value passes the read but fails the
// type or size check, a longer one fails the read itself, and 9 fails the range; 8 is the largest
// count accepted.
TEST_F(Update, NumberOfAdapterMustBeADwordFromZeroToEight) {
  constexpr const char* kNotADword = "NumberOfAdapter must be a REG_DWORD from 0 to 8\n";
  struct Case {
    const char* value;
    int code;
    const char* firstLine;
  } cases[] = {
      {"\"2\"", -1, kNotADword},  // a text, whose bytes would read as 50
      {"hex:02", -1, kNotADword},  // one byte
      {"hex:02,00,00,00,00,00,00,00", -1, "Registry Query Setup Failed\n"},  // too long to read
      {"dword:00000009", -1, kNotADword},
      {"dword:00000100", -1, kNotADword},  // 256 links would exit 0
      {"dword:00000008", 8, ""},
  };
  for (const auto& c : cases) {
    tt::Machine machine;
    machine.import(tt::seed("two.reg"));
    machine.importText(std::string("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Kr7140si\\"
                                   "Parameters]\n\"NumberOfAdapter\"=") + c.value + "\n");
    win32::ScriptedMessageBoxes boxes;
    boxes.answer(IDYES);
    EXPECT_EQ(run("x"), c.code) << c.value;
    // These checks come before maxlink is printed and before the box, so the output is exactly the
    // three failure lines.
    if (c.code == -1) {
      EXPECT_EQ(output_, std::string(c.firstLine) + "driver not updated properly\nPress any key to continue..\n")
          << c.value;
      EXPECT_TRUE(boxes.shown().empty()) << c.value;
      EXPECT_FALSE(tt::keyExists("SYSTEM\\CurrentControlSet\\Services\\Kr7140sisonetline0")) << c.value;
    } else {
      // Eight links make links 0 to 7; the ATM key of link 7 is the last service key written.
      EXPECT_TRUE(tt::keyExists("SYSTEM\\CurrentControlSet\\Services\\Kr7140siatm7")) << c.value;
    }
  }
}

// Bind is read three times per link, and each time the run prints query value failed and marks
// itself incomplete. The driver's Export and Route and TCP/IP's lists still grow by six.
TEST_F(Update, AnUnreadableDriverLinkageValueIsPassedOver) {
  machine_.importText("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Kr7140si\\Linkage]\n"
                      "\"Bind\"=-\n");
  boxes_.answer(IDYES);
  EXPECT_EQ(run(), -1);  // the others grew, but no link is wholly registered
  EXPECT_NE(output_.find("Bind1 i=0\nquery value failed\n"), std::string::npos) << output_;
  EXPECT_FALSE(tt::list(kDriverLinkage, "Bind"));
  EXPECT_EQ(tt::list(kDriverLinkage, "Export")->size(), 2u + 6u);
  EXPECT_EQ(tt::list(kTcpipLinkage, "Export")->size(), 1u + 6u);
}

}  // namespace
