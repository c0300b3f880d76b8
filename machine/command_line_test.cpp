// The programs' command lines as a user meets them: --help and -h, wherever
// they stand before "--", print what the program does on stdout and exit 0,
// --version answers (where taken), a "--" is passed over, and an argument a
// program does not take gets its usage on stderr, naming it, and exit 2.
// None of these asks a question or changes the machine, even with answers
// waiting on the console that the real run would take. The scripts a user
// runs take --help the same way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "machine/machine_testing.h"

namespace {

namespace fs = std::filesystem;
using machine_testing::shell;
using machine_testing::slurp;

using machine_testing::quoted;

struct Program {
  const char* name;
  std::string path;
  bool tool;  // a setup tool: no arguments at all, and no --version
};

const std::vector<Program>& programs() {
  static const std::vector<Program> all = {
      {"update.exe", UPDATE_EXE, true},       {"Garrow.exe", GARROW_EXE, true},
      {"Iskel.exe", ISKEL_EXE, true},         {"Fenwick.exe", FENWICK_EXE, true},
      {"reg", REG_TOOL, false},               {"control", CONTROL, false},
      {"snmp-service", SNMP_SERVICE, false},  {"adapter-sim", ADAPTER_SIM, false},
  };
  return all;
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("command_line_test." + std::to_string(getpid()));
    fs::remove_all(dir_);
    machine_ = dir_ / "m";
    auto made = machine_testing::makeMachine("two.reg", machine_);
    ASSERT_EQ(made.rc, 0) << made.output;
    // What Garrow would install, so that a run that ignored its arguments
    // would change the machine.
    fs::create_directories(machine_ / "c" / "agents");
    for (const char* f : {"Brevik.dll", "Calder.dll", "Dunmore.dll", "Halvern.dll", "Tarrant.dll", "Fenwick.exe",
                          "Iskel.exe", "crv_snmp.hlp"})
      shell("touch " + quoted((machine_ / "c" / "agents" / f).string()));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  struct Run {
    int rc;
    std::string out, err;
  };
  // The program with its arguments, Yes and a source folder on its console.
  Run run(const Program& p, const std::vector<std::string>& args) {
    std::string line = "printf 'y\\nC:\\\\agents\\ny\\ny\\ny\\ny\\ny\\ny\\ny\\n' | env -u DISPLAY -u WAYLAND_DISPLAY "
                       "PELORA_MACHINE=" + quoted(machine_.string()) + " " + quoted(p.path);
    for (const auto& a : args) line += " " + quoted(a);
    line += " >" + quoted((dir_ / "out").string()) + " 2>" + quoted((dir_ / "err").string());
    auto r = shell("(" + line + ")");
    return {r.rc, slurp(dir_ / "out"), slurp(dir_ / "err")};
  }
  // The whole registry, and the files of the machine with their sizes.
  std::string state() {
    auto dump = shell("PELORA_MACHINE=" + quoted(machine_.string()) + " " + quoted(REG_TOOL) + " export -");
    std::string files;
    for (const auto& e : fs::recursive_directory_iterator(machine_ / "c"))
      files += e.path().string() + (e.is_regular_file() ? " " + std::to_string(e.file_size()) : "") + "\n";
    return dump.output + files + (fs::exists(machine_ / "dev" / "kr7140") ? "serving\n" : "");
  }
  fs::path dir_, machine_;
};

TEST_F(CommandLine, HelpIsOnStdoutAndChangesNothing) {
  const std::string before = state();
  for (const auto& p : programs()) {
    // After another option too (and after reg's command: "reg query --help").
    std::vector<std::vector<std::string>> helps = {{"--help"}, {"--bogus", "-h"}};
    if (std::string(p.name) == "reg") helps.push_back({"query", "--help"});
    for (const std::vector<std::string>& help : helps) {
      Run r = run(p, help);
      const std::string shown = std::string(p.name) + " " + help[0] + (help.size() > 1 ? " " + help[1] : "");
      EXPECT_EQ(r.rc, 0) << shown << "\n" << r.err;
      EXPECT_EQ(r.out.rfind(std::string("usage: ") + p.name, 0), 0u) << shown << ":\n" << r.out;
      // More than the usage: what the program does.
      EXPECT_GT(std::count(r.out.begin(), r.out.end(), '\n'), 3) << p.name << ":\n" << r.out;
      EXPECT_EQ(r.err, "") << shown;
      EXPECT_EQ(r.out.find("CORVEN"), std::string::npos) << p.name << " asked a question:\n" << r.out;
    }
    if (!p.tool) {
      Run r = run(p, {"--version"});
      EXPECT_EQ(r.rc, 0) << p.name << "\n" << r.err;
      EXPECT_EQ(r.out, std::string(p.name) + " (Pelora) 3.04\n") << p.name;
    }
    EXPECT_EQ(state(), before) << p.name << " --help changed the machine";
  }
}

TEST_F(CommandLine, AnArgumentNotTakenIsAUsageErrorAndChangesNothing) {
  const std::string before = state();
  for (const auto& p : programs()) {
    // Each names the word refused: after "--" even --help is one.
    std::vector<std::pair<std::vector<std::string>, std::string>> wrong = {
        {{"--bogus"}, "--bogus"}, {{"-x", "--", "--help"}, "-x"}};
    // The tools take no argument at all; --version is not theirs either.
    if (p.tool) wrong.insert(wrong.end(), {{{"yes"}, "yes"}, {{"--version"}, "--version"}, {{"-"}, "-"}});
    for (const auto& [args, named] : wrong) {
      Run r = run(p, args);
      const std::string shown = std::string(p.name) + " " + args[0];
      EXPECT_EQ(r.rc, 2) << shown << "\n" << r.out << r.err;
      EXPECT_NE(r.err.find(std::string("usage: ") + p.name), std::string::npos) << shown << ":\n" << r.err;
      EXPECT_NE(r.err.find(": " + named), std::string::npos) << shown << " does not name " << named << ":\n" << r.err;
      EXPECT_EQ(r.out.find("CORVEN"), std::string::npos) << shown << " asked a question:\n" << r.out;
    }
    EXPECT_EQ(state(), before) << p.name << " with a wrong argument changed the machine";
  }
}

// An option's value comes as the next argument or after "=", as a user may
// type either; ctl's own --help lists the commands without sending one.
TEST_F(CommandLine, OptionValuesEitherWayAndCtlHelp) {
  const Program sim{"adapter-sim", ADAPTER_SIM, false};
  const std::string missing = (dir_ / "no-such.json").string();
  for (const auto& args : std::vector<std::vector<std::string>>{{"--scenario", missing}, {"--scenario=" + missing}}) {
    Run r = run(sim, args);
    EXPECT_EQ(r.rc, 2) << args[0] << "\n" << r.err;
    EXPECT_NE(r.err.find("adapter-sim: scenario: cannot read " + missing), std::string::npos) << args[0] << ": " << r.err;
  }
  Run r = run({"snmp-service", SNMP_SERVICE, false}, {"--agentx="});
  EXPECT_EQ(r.rc, 2) << r.err;
  // "--" before the options is taken out, the rest read as typed.
  r = run(sim, {"--", "--scenario", missing});
  EXPECT_EQ(r.rc, 2) << r.err;
  EXPECT_NE(r.err.find("adapter-sim: scenario: cannot read " + missing), std::string::npos) << r.err;
  r = run(sim, {"ctl", "--help"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out.rfind("usage: adapter-sim ctl COMMAND", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\n  advance SECONDS\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
}

}  // namespace

namespace {

// Every way `reg` can meet an over-long key name says so in words, not as
// a bare error number.
TEST_F(CommandLine, RegSaysANameIsTooLong) {
  const std::string longKey = "HKLM\\SOFTWARE\\" + std::string(300, 'k');
  shell("printf 'REGEDIT4\\n\\n[HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\" + std::string(300, 'k') + "]\\n' >" +
        quoted((dir_ / "long.reg").string()));
  const Program reg{"reg", REG_TOOL, false};
  const std::string before = state();
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"set", longKey, "x", "REG_SZ", "y"}, {"import", (dir_ / "long.reg").string()}}) {
    Run r = run(reg, args);
    EXPECT_EQ(r.rc, 1) << args[0] << ": " << r.err;
    EXPECT_NE(r.err.find("name too long: a key name has at most 255 characters"), std::string::npos)
        << args[0] << ": " << r.err;
  }
  EXPECT_EQ(state(), before);
}

}  // namespace

namespace {

// The scripts a user runs say what they do at --help, and do nothing else:
// none installs, walks, changes directory or makes a machine. An option or
// a session they do not know is refused, naming it, before they do anything.
TEST_F(CommandLine, ScriptsTakeHelpAndRefuseWhatTheyDoNotKnow) {
  const fs::path tree = fs::path(SEED_DIR).parent_path();
  const auto script = [&](const std::string& name, const std::string& args) {
    return shell("cd " + quoted(dir_.string()) + " && " + quoted((tree / name).string()) + " " + args + " </dev/null");
  };
  for (const char* name : {"machine/make-machine", "scripts/install-deps", "scripts/walk-oids",
                           "scripts/check-includes", "scripts/check-readmes", "scripts/test"}) {
    auto r = script(name, "--help");
    EXPECT_EQ(r.rc, 0) << name << ":\n" << r.output;
    EXPECT_EQ(r.output.rfind("usage: ", 0), 0u) << name << ":\n" << r.output;
    EXPECT_NE(r.output.find(fs::path(name).filename().string()), std::string::npos) << name << ":\n" << r.output;
    EXPECT_GT(std::count(r.output.begin(), r.output.end(), '\n'), 2) << name << ":\n" << r.output;
  }
  const struct {
    const char* name;
    const char* args;
    const char* says;
  } refused[] = {
      {"machine/make-machine", "--bogus two.reg made", "unknown option: --bogus"},
      {"scripts/install-deps", "--bogus", "unexpected argument: --bogus"},
      {"scripts/walk-oids", "--bogus", "unknown option: --bogus"},
      {"scripts/check-includes", "--bogus", "unexpected argument: --bogus"},
      {"scripts/check-readmes", "--only snmp,nosuch", "no session \"nosuch\""},
  };
  for (const auto& c : refused) {
    auto r = script(c.name, c.args);
    EXPECT_EQ(r.rc, 2) << c.name << " " << c.args << ":\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << " " << c.args << ":\n" << r.output;
  }
  EXPECT_FALSE(fs::exists(dir_ / "made"));
}

}  // namespace
