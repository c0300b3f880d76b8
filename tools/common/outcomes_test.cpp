// Each setup tool run as a program on a machine folder in several starting
// states: what it says (its last box or lines and its exit code) must agree
// with the machine read back afterwards (the registry as `reg export` prints
// it, every file of the C: drive). A tool that says it did its job must have
// done all of it; one that says it failed must have left it undone; one that
// says nothing changed must have changed nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/msgbox.h"
#include "platform/win32/reg/regfile.h"
#include "platform/win32/registry.h"
#include "tools/common/tool_machine.h"
#include "tools/install/garrow.h"

namespace {

namespace tt = tools::testing;
namespace fs = std::filesystem;

// The five agent keys under SOFTWARE\Microsoft and the names of their ExtensionAgents values. Each
// is checked on its own, so their order does not matter; row 7 also deletes each of these keys.
constexpr const char* kAgentKeys[] = {"atmmib", "sonetmib", "ifstackmib", "trapmib", "lecmib"};
// The agent libraries. source() writes each one into C:\agents, and garrowUndone expects a copy of
// each in C:\WINNT\system32 with the same content.
constexpr const char* kLibraries[] = {"Dunmore.dll", "Brevik.dll", "Halvern.dll", "Calder.dll", "Tarrant.dll"};
// Support files that go to C:\WINNT itself, not to system32, as iskelLeft and garrowUndone look
// for them there.
constexpr const char* kSupport[] = {"Fenwick.exe", "crv_snmp.hlp", "Iskel.exe"};
// The path is relative to HKEY_LOCAL_MACHINE. Its case is immaterial, because every ReadBack
// lookup lowers the key it is given.
constexpr const char* kExtensionAgents = "system\\currentcontrolset\\services\\snmp\\parameters\\extensionagents";

// Lowers byte by byte. The unsigned char cast keeps bytes above 127 from reaching std::tolower as
// negative values. Every key, value name and path goes through this function, so lookups ignore
// case the way the registry does.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// ---- the machine read back ---------------------------------------------------

struct Value {
  // The registry type code as the export parsed it, such as REG_DWORD or REG_EXPAND_SZ.
  DWORD type;
  std::vector<BYTE> data;
  // Compares both the type and the raw bytes, so a DWORD 1 equals {REG_DWORD, {1, 0, 0, 0}}
  // (little-endian) and does not equal the same bytes under another type.
  bool operator==(const Value&) const = default;
};
// Keys by lower-case path, values by lower-case name; files by lower-case
// path below c/, with their content.
struct ReadBack {
  // A key with no values still gets an entry here, because readBack creates the entry for every
  // change it parses. That is what makes hasKey true for empty keys.
  std::map<std::string, std::map<std::string, Value>> keys;
  std::map<std::string, std::string> files;
  // Whole-machine equality: every key, every value and every file's content. Says::unchanged rows
  // use it to compare the machine before and after.
  bool operator==(const ReadBack&) const = default;

  bool hasKey(const std::string& key) const { return keys.count(lower(key)) != 0; }
  // Answers a pointer into this ReadBack, valid only as long as the ReadBack is. It is nullptr
  // when either the key or the value name is absent.
  const Value* value(const std::string& key, const std::string& name) const {
    auto k = keys.find(lower(key));
    if (k == keys.end()) return nullptr;
    auto v = k->second.find(lower(name));
    return v == k->second.end() ? nullptr : &v->second;
  }
  // The bytes must be the text followed by exactly one NUL: "enable" needs 7 bytes. The value's
  // type is not checked, which is why garrowUndone tests PathName's type separately.
  bool hasText(const std::string& key, const std::string& name, const std::string& text) const {
    const Value* v = value(key, name);
    std::vector<BYTE> expected(text.begin(), text.end());
    expected.push_back(0);
    return v && v->data == expected;
  }
  // The strings of a REG_MULTI_SZ value hold the text.
  bool listHolds(const std::string& key, const std::string& name, const std::string& text) const {
    // A string counts only once a NUL ends it. For "a\0b\0\0" the items are "a", "b" and then an
    // empty one.
    const Value* v = value(key, name);
    if (!v) return false;
    std::string s(v->data.begin(), v->data.end()), item;
    for (char c : s) {
      if (c != '\0') {
        item += c;
        continue;
      }
      if (item == text) return true;
      item.clear();
    }
    return false;
  }
  // The path is relative to C:, in lower case with forward slashes, as readBack stores it: for
  // example "winnt/system32/dunmore.dll".
  bool hasFile(const std::string& path) const { return files.count(lower(path)) != 0; }
};

// Reads the machine the way a tool would leave it. The whole registry comes from running the
// machine's reg export to standard output and parsing it as a .reg file; the files come from
// walking the host folder that stands for C:.
ReadBack readBack(const tt::Machine& m) {
  win32::registry::useMachineFolder();  // this process's connection closed: the file holds everything
  // Runs with no standard input and no command prefix. The last argument holds the command's
  // words.
  auto exported = m.runProgram(REG_EXE, "", "", "export -");
  // An EXPECT rather than an ASSERT: a failed export is reported, and the row goes on to be judged
  // against an empty read-back.
  EXPECT_EQ(exported.code, 0) << exported.output;
  auto parsed = win32::regfile::parse(exported.output);
  EXPECT_EQ(parsed.errorLine, 0) << parsed.error;
  ReadBack r;
  for (const auto& c : parsed.changes) {
    // Every change, a deletion included, creates the key's entry.
    auto& key = r.keys[lower(c.key)];  // below HKEY_LOCAL_MACHINE
    // Only value settings are stored. When a value is set twice, the later setting replaces the
    // earlier one.
    if (c.kind == win32::regfile::Change::SetValue) key[lower(c.name)] = {c.type, c.data};
  }
  // The walk includes C:\agents, so garrowUndone can compare each copy with its source.
  for (const auto& e : fs::recursive_directory_iterator(m.root() / "c")) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // The key is the path relative to c/ in lower case, with the host's '/' separators.
    r.files[lower(fs::relative(e.path(), m.root() / "c").string())] = content.str();
  }
  return r;
}

// ---- starting states -----------------------------------------------------------

// The agent files in C:\agents, each holding its own name.
void source(tt::Machine& m) {
  // Each file's content is its own name; C:\agents\Brevik.dll holds "Brevik.dll". A copy therefore
  // matches only its own source.
  for (const char* f : kLibraries) m.writeFile(std::string("C:\\agents\\") + f, f);
  for (const char* f : kSupport) m.writeFile(std::string("C:\\agents\\") + f, f);
}

// The starting state for a fresh run: the seed registry two.reg plus the agent sources.
// updateUndone expects links 0 and 1 on this machine.
void seed(tt::Machine& m) {
  m.import(tt::seed("two.reg"));
  source(m);
}

// Installs in-process through garrow::run, answering Yes to its box and giving C:\agents as the
// source folder. A failing ASSERT returns only from this helper, which is why the row loop checks
// HasFatalFailure afterwards.
void installed(tt::Machine& m) {
  seed(m);
  win32::ScriptedMessageBoxes boxes;
  boxes.answer(IDYES);
  tt::Console console("C:\\agents\n");
  ASSERT_EQ(garrow::run(console.in(), console.out()), IDOK);
}

// Imports the text as a REGEDIT4 file. In that format "[-KEY]" deletes a key and its subkeys, and
// "\"name\"=-" deletes one value.
void reg(tt::Machine& m, const std::string& text) { m.importText("REGEDIT4\n\n" + text); }

// Runs SQL on the machine's registry file: the test's way to make a key or
// value the registry will not change, as a damaged or locked store would.
void sql(const tt::Machine& m, const std::string& text) {
  // As in readBack, this process's connection is released first, so the SQL acts on the registry
  // file alone.
  win32::registry::useMachineFolder();
  sqlite3* h = nullptr;
  // The machine's registry is the SQLite file registry.db in its root. A failed open returns from
  // sql with a fatal failure.
  ASSERT_EQ(sqlite3_open((m.root() / "registry.db").c_str(), &h), SQLITE_OK);
  // sqlite3_exec runs every statement in the text, so unwritableKey's three CREATE TRIGGERs go
  // through one call.
  EXPECT_EQ(sqlite3_exec(h, text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << text << ": " << sqlite3_errmsg(h);
  sqlite3_close(h);
}

// No value of the key named (below a parent named) can be set or deleted.
void unwritableKey(const tt::Machine& m, const std::string& parent, const std::string& name) {
  // Ids of every key named name whose parent is named parent, compared case-insensitively and
  // matched anywhere in the tree. The names are spliced into the SQL as they are, so they must not
  // contain an apostrophe.
  const std::string which = "(SELECT id FROM keys WHERE name = '" + name + "' COLLATE NOCASE AND parent IN "
                            "(SELECT id FROM keys WHERE name = '" + parent + "' COLLATE NOCASE))";
  std::string text;
  for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
    // An INSERT trigger sees the incoming row as new; UPDATE and DELETE triggers see the existing
    // row as old.
    const std::string row = std::string(event) == "INSERT" ? "new" : "old";
    // Creates keep_INSERT, keep_UPDATE and keep_DELETE on vals. RAISE(ABORT) makes the statement
    // fail, which the registry reports to the tool as an error. The trigger names are fixed, so a
    // second call on the same machine fails.
    text += std::string("CREATE TRIGGER keep_") + event + " BEFORE " + event + " ON vals WHEN " + row +
            ".key IN " + which + " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;\n";
  }
  sql(m, text);
}

// The ExtensionAgents value named cannot be deleted.
void undeletableAgentValue(const tt::Machine& m, const std::string& name) {
  // Matches the value by name alone, in whichever key holds it. Only deletion is refused; setting
  // the value still works.
  sql(m, "CREATE TRIGGER keep_value BEFORE DELETE ON vals WHEN old.name = '" + name +
             "' COLLATE NOCASE BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;");
}

// ---- what each tool's job is, read back --------------------------------------------
// Each answers what of the job the machine does not show done.

using Job = std::function<std::vector<std::string>(const ReadBack&)>;

// Iskel: nothing of the installation is left.
std::vector<std::string> iskelLeft(const ReadBack& r) {
  // The labels must read exactly as Iskel lists what it left, because the failed rows compare this
  // list with the tool's own list.
  std::vector<std::string> left;
  for (const char* key : kAgentKeys) {
    if (r.hasKey(std::string("SOFTWARE\\Microsoft\\") + key)) left.push_back(std::string("SOFTWARE\\Microsoft\\") + key);
  }
  // Labelled "ExtensionAgents value atmmib", and likewise for each name.
  for (const char* key : kAgentKeys)
    if (r.value(kExtensionAgents, key)) left.push_back(std::string("ExtensionAgents value ") + key);
  // Checked under winnt/system32, but labelled with a Windows path such as
  // C:\WINNT\system32\Dunmore.dll.
  for (const char* f : kLibraries)
    if (r.hasFile(std::string("WINNT/system32/") + f)) left.push_back(std::string("C:\\WINNT\\system32\\") + f);
  for (const char* f : kSupport)
    if (r.hasFile(std::string("WINNT/") + f)) left.push_back(std::string("C:\\WINNT\\") + f);
  return left;
}

// Garrow: every file copied from C:\agents and every value written.
std::vector<std::string> garrowUndone(const ReadBack& r) {
  // Builds a label for each part of the installation that the read-back does not show done.
  std::vector<std::string> undone;
  auto file = [&](const std::string& to, const char* name) {
    auto f = r.files.find(lower(to + name));
    // The copy must exist and be byte-identical to the current source. at() expects the source to
    // still be in C:\agents, which seed provides.
    if (f == r.files.end() || f->second != r.files.at(lower(std::string("agents/") + name))) undone.push_back(to + name);
  };
  for (const char* f : kLibraries) file("WINNT/system32/", f);
  for (const char* f : kSupport) file("WINNT/", f);
  // Pairs each agent key with the base name of its library, the same pairs as tools::kAgents.
  const std::pair<const char*, const char*> agents[] = {
      {"atmmib", "Dunmore"}, {"sonetmib", "Brevik"}, {"lecmib", "Calder"}, {"trapmib", "Tarrant"},
      {"ifstackmib", "Halvern"}};
  for (const auto& [key, file] : agents) {
    // The data is compared byte for byte, so "Currentversion" must be spelled with exactly this
    // case; only the key and name lookups ignore case.
    if (!r.hasText(kExtensionAgents, key, std::string("SOFTWARE\\Microsoft\\") + key + "\\Currentversion"))
      undone.push_back(std::string("ExtensionAgents value ") + key);
    const std::string current = std::string("SOFTWARE\\Microsoft\\") + key + "\\currentversion";
    const Value* path = r.value(current, "PathName");
    const std::string pathName = std::string("%SystemRoot%\\system32\\") + file + ".dll";
    // PathName must be REG_EXPAND_SZ so that %SystemRoot% gets expanded, and hasText alone would
    // accept an REG_SZ.
    if (!path || path->type != REG_EXPAND_SZ || !r.hasText(current, "PathName", pathName))
      undone.push_back(current + " PathName");
    if (!r.hasText(current, "startup", "enable")) undone.push_back(current + " startup");
    const Value* level = r.value(current, "loglevel");
    // Row 15 first sets the trap agent's loglevel to 4, so a reinstall has to write 1 again.
    if (!level || *level != Value{REG_DWORD, {1, 0, 0, 0}}) undone.push_back(current + " loglevel");
  }
  // Every trap switch must read "disable" after a Garrow run, including atmlinkuptrap, which row
  // 15 first sets to "enable".
  for (const char* trap : {"lec-connectsuccesstrap", "lec-connectfailuretrap", "errorthresholdtrap", "atmlinkuptrap",
                           "atmlinkdowntrap"})
    if (!r.hasText("SOFTWARE\\Microsoft\\trapmib\\currentversion", trap, "disable")) undone.push_back(trap);
  return undone;
}

// Fenwick, given kFenwickAnswers: atm on at level 3, sonet off, lec on at
// the default level, ifstack on at 2, the trap agent on with its switches
// Yes, No, (default No), Yes, No.
constexpr const char* kFenwickAnswers = "y\n3\nn\ny\n\ny\n2\ny\ny\nn\n\ny\nn\n";
// kFenwickAnswers, prompt by prompt: "y", "3" for atm; "n" for sonet; "y" and an empty line (the
// default level) for lec; "y", "2" for ifstack; "y" for trap; then the five switches "y", "n", "",
// "y", "n" in kTrapSwitches order.
std::vector<std::string> fenwickUndone(const ReadBack& r) {
  std::vector<std::string> undone;
  struct Expect {
    const char* key;
    const char* name;
    const char* text;  // none: the DWORD below
    // Becomes the DWORD's low byte, so only levels below 256 can be expressed here.
    BYTE level;
  } expected[] = {
      {"atmmib", "startup", "enable", 0},    {"atmmib", "loglevel", nullptr, 3},
      {"sonetmib", "startup", "disable", 0}, {"lecmib", "startup", "enable", 0},
      {"lecmib", "loglevel", nullptr, 1},    {"ifstackmib", "startup", "enable", 0},
      {"ifstackmib", "loglevel", nullptr, 2}, {"trapmib", "startup", "enable", 0},
      {"trapmib", "lec-connectsuccesstrap", "enable", 0}, {"trapmib", "lec-connectfailuretrap", "disable", 0},
      {"trapmib", "errorthresholdtrap", "disable", 0},    {"trapmib", "atmlinkuptrap", "enable", 0},
      {"trapmib", "atmlinkdowntrap", "disable", 0},
  };
  for (const auto& e : expected) {
    const std::string key = std::string("SOFTWARE\\Microsoft\\") + e.key + "\\currentversion";
    const Value* v = r.value(key, e.name);
    // A row with text needs that string; any other row needs a REG_DWORD whose bytes are the
    // level: atm's 3 is {3, 0, 0, 0}.
    const bool right = e.text ? r.hasText(key, e.name, e.text) : v && *v == Value{REG_DWORD, {e.level, 0, 0, 0}};
    if (!right) undone.push_back(std::string(e.key) + " " + e.name);
  }
  return undone;
}

// update on the two-link machine: each link's three pseudo-adapters with
// their keys, in the driver's and TCP/IP's Linkage, with a NetworkCards entry.
std::vector<std::string> updateUndone(const ReadBack& r) {
  // Labels each missing piece as "<adapter>: <what>".
  std::vector<std::string> undone;
  constexpr const char* kDriver = "SYSTEM\\CurrentControlSet\\Services\\Kr7140si\\Linkage";
  constexpr const char* kTcpip = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Linkage";
  std::vector<std::string> cards;
  // Collects the raw ServiceName data of every NetworkCards subkey. The data keeps its terminating
  // NUL, which is why the count below appends '\0'.
  for (const auto& [key, values] : r.keys)
    if (key.starts_with("software\\microsoft\\windows nt\\currentversion\\networkcards\\"))
      if (auto s = values.find("servicename"); s != values.end())
        cards.push_back(std::string(s->second.data.begin(), s->second.data.end()));
  // Two links by three layers gives six adapters, from Kr7140sisonetline0 to Kr7140siatm1.
  for (int n : {0, 1})
    for (const char* layer : {"Kr7140sisonetline", "Kr7140sisonetpath", "Kr7140siatm"}) {
      const std::string name = layer + std::to_string(n), device = "\\Device\\" + name;
      auto need = [&](bool ok, const std::string& what) {
        if (!ok) undone.push_back(name + ": " + what);
      };
      // The adapter's own service key must exist down to its Parameters\Tcpip subkey.
      need(r.hasKey("SYSTEM\\CurrentControlSet\\Services\\" + name + "\\Parameters\\Tcpip"), "service keys");
      need(r.listHolds(kDriver, "Bind", device), "driver Bind");
      need(r.listHolds(kDriver, "Export", device), "driver Export");
      // A Route string holds quoted names, such as "Kr7140si" "Kr7140siatm1".
      need(r.listHolds(kDriver, "Route", "\"Kr7140si\" \"" + name + "\""), "driver Route");
      need(r.listHolds(kTcpip, "Export", "\\Device\\Tcpip\\" + name), "TCP/IP Export");
      need(r.listHolds(kTcpip, "Route", "\"" + name + "\""), "TCP/IP Route");
      need(std::count(cards.begin(), cards.end(), name + std::string(1, '\0')) > 0, "NetworkCards entry");
    }
  return undone;
}

// ---- the table -----------------------------------------------------------------

// What a run says: its job done, not done, or nothing changed.
enum class Says { done, failed, unchanged };

struct Row {
  const char* name;
  const char* program;
  // Reads the machine after the run and answers which parts of the tool's job it does not show
  // done.
  Job job;
  // Builds the starting machine. An ASSERT failing inside it ends the whole test.
  std::function<void(tt::Machine&)> state;
  // The tool's standard input, one answer per line.
  const char* input;
  // The exit code the tool must end with.
  int code;
  const char* words;  // in what the tool shows last
  Says says;
  const char* readOnly = nullptr;  // a C: folder the tool's user may not change
};

TEST(ToolOutcomes, WhatEachToolSaysIsWhatTheMachineShows) {
  // The tools' messages, copied as they print them. Each must occur in the output character for
  // character, because rfind looks for the exact text.
  constexpr const char* kRemoved = "CORVEN SNMP SUPPORT successfully uninstalled";
  constexpr const char* kAlready = "Software Already uninstalled or Not Present\n";
  constexpr const char* kLeft = "CORVEN SNMP SUPPORT not completely uninstalled. Still present:";
  constexpr const char* kInstalled = "CORVEN SNMP Installation successful";
  constexpr const char* kRegistryFailed = "Registry Setup Failed. Make sure you have Administrator permissions";
  constexpr const char* kFenwickRegistry = "Registry Error : Make sure you have Adm,inistrative permissions";
  // A .reg header that recreates the ExtensionAgents key. Placed after a deletion of that key, it
  // leaves the key empty (row 5); with a "=-" line after it, it deletes one value.
  const std::string agents = "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\SNMP\\Parameters\\ExtensionAgents]\n";
  // Installs, then uninstalls with Iskel answering "y"; exit code 1 is what rows 1 to 6 expect
  // from a run that succeeds.
  auto removed = [](tt::Machine& m) {
    installed(m);
    ASSERT_EQ(m.runProgram(ISKEL_EXE, "y\n").code, 1);
  };
  const Row rows[] = {
      // Iskel
      {"1 Iskel, installed", ISKEL_EXE, iskelLeft, installed, "y\n", 1, kRemoved, Says::done},
      {"2 Iskel, declined", ISKEL_EXE, iskelLeft, installed, "n\n", 1, " not removed", Says::unchanged},
      {"3 Iskel, already removed", ISKEL_EXE, iskelLeft, removed, "y\n", 1, kAlready, Says::unchanged},
      {"4 Iskel, never installed", ISKEL_EXE, iskelLeft, seed, "y\n", 1, kAlready, Says::unchanged},
      {"5 Iskel, the ExtensionAgents values gone, files and keys there", ISKEL_EXE, iskelLeft,
       [&](tt::Machine& m) {
         installed(m);
         // The key is deleted with its values and then recreated empty, so the agent keys and
         // files remain while ExtensionAgents has no values.
         reg(m, "[-HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\SNMP\\Parameters\\ExtensionAgents]\n" +
                    agents);
       },
       "y\n", 1, kRemoved, Says::done},
      {"6 Iskel, only the last ExtensionAgents value gone", ISKEL_EXE, iskelLeft,
       [&](tt::Machine& m) {
         installed(m);
         // Only lecmib's value is deleted; the other four ExtensionAgents values stay.
         reg(m, agents + "\"lecmib\"=-\n");
       },
       "y\n", 1, kRemoved, Says::done},
      {"7 Iskel, files copied but nothing registered", ISKEL_EXE, iskelLeft,
       [](tt::Machine& m) {
         installed(m);
         // Removes every registration, then recreates ExtensionAgents empty. Only the copied files
         // remain, and Iskel must fail and list them.
         reg(m, "[-HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\SNMP\\Parameters\\ExtensionAgents]\n");
         for (const char* key : kAgentKeys) reg(m, std::string("[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\") + key + "]\n");
         reg(m, "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\SNMP\\Parameters\\ExtensionAgents]\n");
       },
       "y\n", 255, kLeft, Says::failed},
      {"8 Iskel, the system directory read-only", ISKEL_EXE, iskelLeft, installed, "y\n", 255, kLeft, Says::failed,
       "WINNT/system32"},
      {"9 Iskel, the Windows folder read-only", ISKEL_EXE, iskelLeft, installed, "y\n", 255, kLeft, Says::failed,
       "WINNT"},
      {"10 Iskel, an agent key with a subkey of its own", ISKEL_EXE, iskelLeft,
       [](tt::Machine& m) {
         installed(m);
         // A subkey with a value under sonetmib\currentversion, where the installation itself made
         // none.
         reg(m, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\sonetmib\\currentversion\\Other]\n\"x\"=\"y\"\n");
       },
       "y\n", 255, kLeft, Says::failed},
      {"11 Iskel, an ExtensionAgents value that cannot be deleted", ISKEL_EXE, iskelLeft,
       [](tt::Machine& m) {
         installed(m);
         // Deleting the atmmib value aborts, so Iskel must report that value as left.
         undeletableAgentValue(m, "atmmib");
       },
       "y\n", 255, kLeft, Says::failed},
      {"12 Iskel, the last ExtensionAgents value cannot be deleted", ISKEL_EXE, iskelLeft,
       [](tt::Machine& m) {
         installed(m);
         // The same refusal for lecmib's value.
         undeletableAgentValue(m, "lecmib");
       },
       "y\n", 255, kLeft, Says::failed},
      // Garrow
      {"13 Garrow, fresh", GARROW_EXE, garrowUndone, seed, "y\nC:\\agents\n", 1, kInstalled, Says::done},
      {"14 Garrow, declined", GARROW_EXE, garrowUndone, seed, "n\n", 1, " not installed", Says::unchanged},
      {"15 Garrow, installed before from older files", GARROW_EXE, garrowUndone,
       [](tt::Machine& m) {
         installed(m);
         // A newer source Brevik.dll: a reinstall counts as done only once system32 holds "newer".
         m.writeFile("C:\\agents\\Brevik.dll", "newer");
         // Changes a trap switch and the loglevel, so a reinstall must rewrite both.
         reg(m, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\trapmib\\currentversion]\n\"atmlinkuptrap\"=\"enable\"\n"
                "\"loglevel\"=dword:00000004\n");
       },
       "y\nC:\\agents\n", 1, kInstalled, Says::done},
      {"16 Garrow, half removed before", GARROW_EXE, garrowUndone,
       [&](tt::Machine& m) {
         installed(m);
         // Deletes the lecmib value and the whole sonetmib key.
         reg(m, agents + "\"lecmib\"=-\n\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\sonetmib]\n");
         // m.host turns a Windows path into its file on the host.
         fs::remove(m.host("C:\\WINNT\\system32\\Calder.dll"));
       },
       "y\nC:\\agents\n", 1, kInstalled, Says::done},
      {"17 Garrow, the system directory read-only", GARROW_EXE, garrowUndone, seed, "y\nC:\\agents\n", 255,
       "Cannot Copy files : Make sure you have permissions", Says::failed, "WINNT/system32"},
      {"18 Garrow, the Windows folder read-only", GARROW_EXE, garrowUndone, seed, "y\nC:\\agents\n", 255,
       "Cannot Copy files ", Says::failed, "WINNT"},
      {"19 Garrow, the trap agent's key cannot be written", GARROW_EXE, garrowUndone,
       [](tt::Machine& m) {
         seed(m);
         // Creates the trap agent's currentversion key first, then makes its values impossible to
         // write.
         reg(m, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\trapmib\\currentversion]\n");
         unwritableKey(m, "trapmib", "currentversion");
       },
       "y\nC:\\agents\n", 255, kRegistryFailed, Says::failed},
      // Fenwick
      {"20 Fenwick, installed", FENWICK_EXE, fenwickUndone, installed, kFenwickAnswers, 0, "atmlinkdowntrap",
       Says::done},
      {"21 Fenwick, the trap agent's key gone", FENWICK_EXE, fenwickUndone,
       [](tt::Machine& m) {
         installed(m);
         // Removes the trap agent's whole key, so Fenwick has no key to write the trap settings
         // into.
         reg(m, "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\trapmib]\n");
       },
       kFenwickAnswers, 255, kFenwickRegistry, Says::failed},
      {"22 Fenwick, removed", FENWICK_EXE, fenwickUndone, removed, kFenwickAnswers, 255,
       "SNMP Service is not installed.", Says::unchanged},
      {"23 Fenwick, the lec agent's key cannot be written", FENWICK_EXE, fenwickUndone,
       [](tt::Machine& m) {
         installed(m);
         // Fenwick's writes under lecmib\currentversion all abort.
         unwritableKey(m, "lecmib", "currentversion");
       },
       kFenwickAnswers, 255, kFenwickRegistry, Says::failed},
      // update
      {"24 update, fresh", UPDATE_EXE, updateUndone, seed, "y\n", 2, "maxlink =2", Says::done},
      {"25 update, registered before", UPDATE_EXE, updateUndone,
       [](tt::Machine& m) {
         seed(m);
         // A first update run with its success code 2. The second run must still report done and
         // leave every piece in place.
         ASSERT_EQ(m.runProgram(UPDATE_EXE, "y\n").code, 2);
       },
       "y\n", 2, "maxlink =2", Says::done},
      {"26 update, SNMP support already enabled", UPDATE_EXE, updateUndone,
       [](tt::Machine& m) {
         seed(m);
         // With SNMPEnabled already 1, update must exit 1 and change nothing.
         reg(m, "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Kr7140si\\Parameters]\n"
                "\"SNMPEnabled\"=dword:00000001\n");
       },
       "y\n", 1, "maxlink =2", Says::unchanged},
      {"27 update, the driver's Bind value missing", UPDATE_EXE, updateUndone,
       [](tt::Machine& m) {
         seed(m);
         // Deletes only the Bind value of the driver's Linkage key.
         reg(m, "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Kr7140si\\Linkage]\n\"Bind\"=-\n");
       },
       "y\n", 255, "query value failed", Says::failed},
      {"28 update, the driver's Linkage cannot be written", UPDATE_EXE, updateUndone,
       [](tt::Machine& m) {
         seed(m);
         // No value of Kr7140si\Linkage can be set or deleted.
         unwritableKey(m, "Kr7140si", "Linkage");
       },
       "y\n", 255, "driver not installed properly", Says::failed},
      {"29 update, no NetworkCards key", UPDATE_EXE, updateUndone,
       [](tt::Machine& m) {
         seed(m);
         // Deletes the NetworkCards key with all of its subkeys.
         reg(m, "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards]\n");
       },
       "y\n", 255, "driver not installed properly", Says::failed},
  };
  // Root may change any folder, so a read-only folder's row runs as nobody.
  const bool root = geteuid() == 0;
  for (const auto& row : rows) {
    // Every failure message from here on names the row it came from.
    SCOPED_TRACE(row.name);
    // Each row gets a fresh machine.
    tt::Machine machine;
    row.state(machine);
    // Stops the whole test rather than judging a machine that was only half built.
    if (::testing::Test::HasFatalFailure()) return;
    // The state before the run, which unchanged rows compare against.
    const ReadBack before = readBack(machine);
    std::string prefix;
    if (row.readOnly) {
      // Releases this process's registry connection before the folder changes owner.
      win32::registry::useMachineFolder();
      if (root) {
        // Root ignores permission bits, so the machine is handed to uid and gid 65534, and the
        // prefix runs the tool as that user with no supplementary groups.
        ASSERT_EQ(std::system(("chown -R 65534:65534 '" + machine.root().string() + "'").c_str()), 0);
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
      }
      // Removes the write bits from that one folder only, not from what is below it; for example
      // "WINNT/system32".
      fs::permissions(machine.root() / "c" / row.readOnly, fs::perms::owner_write | fs::perms::group_write |
                                                               fs::perms::others_write, fs::perm_options::remove);
    }
    const auto run = machine.runProgram(row.program, row.input, prefix);
    // Gives the owner back full rights on the folder before the machine is read back.
    if (row.readOnly) fs::permissions(machine.root() / "c" / row.readOnly, fs::perms::owner_all, fs::perm_options::add);
    const ReadBack after = readBack(machine);

    EXPECT_EQ(run.code, row.code) << run.output;
    // rfind finds the last occurrence, matching "what the tool shows last". The position is used
    // again below to find the list of things left.
    const std::size_t at = run.output.rfind(row.words);
    EXPECT_NE(at, std::string::npos) << run.output;
    const std::vector<std::string> undone = row.job(after);
    switch (row.says) {
      case Says::done:
        // A run that says it is done must have left nothing of the job undone.
        EXPECT_EQ(undone, std::vector<std::string>{}) << run.output;
        break;
      case Says::unchanged:
        // A run that says nothing changed must leave the registry and every file exactly as they
        // were.
        EXPECT_TRUE(after == before) << run.output;
        break;
      case Says::failed:
        // A run that says it failed must have left some part of the job undone.
        EXPECT_NE(undone, std::vector<std::string>{}) << run.output;
        // Where the tool names what it left, it names exactly that.
        if (std::string(row.words) == kLeft && at != std::string::npos) {
          // The text that follows the kLeft heading.
          std::istringstream rest(run.output.substr(at + std::string(kLeft).size()));
          std::vector<std::string> named;
          std::string line;
          std::getline(rest, line);  // the end of the heading line
          while (std::getline(rest, line) && !line.starts_with("[")) named.push_back(line);
          // Both lists are sorted, so order does not matter, but a label that appears twice has to
          // appear twice in both.
          std::vector<std::string> left = undone;
          std::sort(named.begin(), named.end());
          std::sort(left.begin(), left.end());
          EXPECT_EQ(named, left) << run.output;
        }
        break;
    }
  }
}

}  // namespace
