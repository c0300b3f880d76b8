// Every program that reads the registry against registries damaged the ways
// a crash, a bad disk or a hand edit leaves them, each made here from a good
// machine: within a bounded time a clear error or a correct answer, no
// crash, no flood of output, an answer to SIGTERM from the ones that serve,
// and the file as it was unless a tool did its work on what it could read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "machine/machine_testing.h"

namespace {

namespace fs = std::filesystem;
using machine_testing::shell;
using machine_testing::slurp;
using Clock = std::chrono::steady_clock;

using machine_testing::quoted;

// Runs SQL on the database; the page of a table when asked.
int sql(const fs::path& db, const std::string& text, const char* rootOf = nullptr) {
  sqlite3* h = nullptr;
  EXPECT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(h, text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << text << ": " << sqlite3_errmsg(h);
  int page = 0;
  if (rootOf != nullptr) {
    sqlite3_stmt* s = nullptr;
    const std::string q = std::string("SELECT rootpage FROM sqlite_master WHERE name = '") + rootOf + "'";
    sqlite3_prepare_v2(h, q.c_str(), -1, &s, nullptr);
    if (sqlite3_step(s) == SQLITE_ROW) page = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
  }
  sqlite3_close(h);  // the last connection: the WAL goes into the file
  return page;
}

// Every byte of one page of a table inverted, as a bad sector leaves it.
void flipTable(const fs::path& db, const char* table) {
  const int page = sql(db, "SELECT 1", table);
  ASSERT_GT(page, 1);
  std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
  unsigned char header[18];
  f.read(reinterpret_cast<char*>(header), sizeof header);
  const int pageSize = header[16] << 8 | header[17];  // the file's own page size
  ASSERT_GE(pageSize, 512);
  std::vector<char> bytes(static_cast<std::size_t>(pageSize));
  f.seekg(static_cast<std::streamoff>(page - 1) * pageSize);
  f.read(bytes.data(), pageSize);
  ASSERT_TRUE(f) << "page " << page;
  for (char& b : bytes) b = static_cast<char>(~b);
  f.seekp(static_cast<std::streamoff>(page - 1) * pageSize);
  f.write(bytes.data(), pageSize);
}

constexpr const char* kSystem = "(SELECT id FROM keys WHERE parent = 1 AND name = 'SYSTEM')";

struct Damage {
  const char* name;
  // Whether the rest of the registry can still be read: a program may then
  // answer correctly where it does not meet the damage.
  bool restReadable;
  std::function<void(const fs::path& db)> apply;
  // What every program says of it, where they all say the same.
  const char* everyProgramSays = nullptr;
};

const std::vector<Damage>& damages() {
  static const std::vector<Damage> all = {
      {"01 values page flipped", false, [](const fs::path& db) { flipTable(db, "vals"); }},
      {"02 keys page flipped", false, [](const fs::path& db) { flipTable(db, "keys"); }},
      {"03 values table dropped", false, [](const fs::path& db) { sql(db, "DROP TABLE vals"); }},
      {"04 keys table dropped", false, [](const fs::path& db) { sql(db, "DROP TABLE keys"); }},
      {"05 key with an empty name", true,
       [](const fs::path& db) { sql(db, std::string("INSERT INTO keys(parent, name) VALUES(") + kSystem + ", '')"); }},
      // The root listed below SYSTEM: SYSTEM\Loop\SYSTEM\Loop\... for ever.
      {"06 keys in a loop", true,
       [](const fs::path& db) { sql(db, std::string("UPDATE keys SET parent = ") + kSystem + ", name = 'Loop' WHERE id = 1"); }},
      {"07 a folder in place of the file", false,
       [](const fs::path& db) {
         fs::remove(db);
         fs::create_directories(db / "x");
       },
       "registry.db is not a registry database: it is not a file"},
      // What a make-machine stopped before its registry was written used to leave.
      {"08 an empty file", false, [](const fs::path& db) { std::ofstream(db, std::ios::trunc); },
       "its registry.db is empty"},
  };
  return all;
}

struct Program {
  const char* name;
  std::string line;  // the shell command line, run in the machine folder's environment
  // What it says of a registry it cannot read.
  const char* unreadable;
  // A server: runs until SIGTERM once it says this (or stops on its own).
  const char* serving = nullptr;
  // Whether a run that answers success may have changed the registry.
  bool writes = false;
  // A window that opens on what it could read, having said what it could
  // not (the applet's log names each registry failure).
  bool opensAnyway = false;
};

std::vector<Program> programs() {
  const std::string yes = "printf 'y\\nC:\\\\agents\\ny\\ny\\ny\\ny\\ny\\ny\\ny\\n' | ";
  return {
      {"reg export all", std::string(REG_TOOL) + " export -", "reg: cannot read HKEY_LOCAL_MACHINE"},
      {"reg export SYSTEM", std::string(REG_TOOL) + " export - 'HKLM\\SYSTEM'", "reg: "},
      {"reg query", std::string(REG_TOOL) + " query 'HKLM\\SYSTEM\\CurrentControlSet\\Services\\SNMP\\Parameters'",
       "reg: "},
      {"reg delete SYSTEM", std::string(REG_TOOL) + " delete 'HKLM\\SYSTEM'", "reg: cannot delete", nullptr, true},
      {"update", yes + UPDATE_EXE, "", nullptr, true},
      {"Garrow", yes + GARROW_EXE, "Registry Setup Failed", nullptr, true},
      {"Iskel", yes + ISKEL_EXE, "", nullptr, true},
      {"Fenwick", yes + FENWICK_EXE, "Registry Error", nullptr, true},
      {"applet console", std::string(CONTROL) + " --console " + PELORA_CPL, "registry: ", "Starting main timer.",
       false, true},
      {"adapter-sim", std::string(ADAPTER_SIM), "adapter-sim: the registry cannot be read", "adapter-sim: serving"},
      // It serves no agent then, having said why, and keeps its session.
      {"snmp-service", std::string(SNMP_SERVICE), "snmp-service: not started: every agent: the registry cannot be read",
       "AgentX master", false, true},
  };
}

struct Outcome {
  int status = 0;
  std::string output;
  bool overflowed = false;   // said more than any program says
  bool hung = false;         // neither finished nor said it serves in time
  bool ignoredTerm = false;  // a server that went on after SIGTERM
};

constexpr std::size_t kMostOutput = 256 * 1024;
constexpr auto kBound = std::chrono::seconds(90);  // generous for a sanitizer build on a loaded machine

// Runs the line with its output on a pipe, read as it comes: until the
// program ends, says it serves, says too much or the bound passes; a
// program still running then gets SIGTERM and a bound to end.
Outcome runBounded(const fs::path& machine, const std::string& line, const char* serving) {
  Outcome run;
  int out[2];
  EXPECT_EQ(pipe(out), 0);
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    setenv("PELORA_MACHINE", machine.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("DISPLAY");
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(child, child);
  close(out[1]);
  const auto deadline = Clock::now() + kBound;
  bool ended = false;
  for (;;) {
    if (serving != nullptr && run.output.find(serving) != std::string::npos) break;
    if (run.output.size() > kMostOutput) {
      run.overflowed = true;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      run.hung = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) {
      ended = true;
      break;
    }
    run.output.append(buf, static_cast<std::size_t>(n));
  }
  if (!ended) kill(child, SIGTERM);
  close(out[0]);
  const auto termDeadline = Clock::now() + std::chrono::seconds(30);
  while (waitpid(child, &run.status, WNOHANG) == 0) {
    if (Clock::now() > termDeadline) {
      run.ignoredTerm = true;
      kill(-child, SIGKILL);
      waitpid(child, &run.status, 0);
      break;
    }
    usleep(20000);  // polls the child's exit, not a condition of the test
  }
  kill(-child, SIGKILL);  // whatever of its group is left
  return run;
}

class DamagedRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("damaged_registry_test." + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    good_ = dir_ / "good";
    auto made = machine_testing::makeMachine("demo.reg", good_);
    ASSERT_EQ(made.rc, 0) << made.output;
    // What Garrow would install from, so that the tools get as far as the
    // registry.
    fs::create_directories(good_ / "c" / "agents");
    for (const char* f : {"Brevik.dll", "Calder.dll", "Dunmore.dll", "Halvern.dll", "Tarrant.dll", "Fenwick.exe",
                          "Iskel.exe", "crv_snmp.hlp"})
      std::ofstream(good_ / "c" / "agents" / f) << "x";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_, good_;
};

std::string fileState(const fs::path& db) {
  std::error_code ec;
  if (fs::is_directory(db, ec)) return "a folder";
  return slurp(db);
}

TEST_F(DamagedRegistry, EveryProgramAnswersBoundedAndLeavesTheFileAlone) {
  int machineNumber = 0;
  for (const Damage& damage : damages()) {
    for (const Program& program : programs()) {
      SCOPED_TRACE(std::string(damage.name) + " / " + program.name);
      const fs::path m = dir_ / ("m" + std::to_string(++machineNumber));
      fs::copy(good_, m, fs::copy_options::recursive);
      damage.apply(m / "registry.db");
      const std::string before = fileState(m / "registry.db");
      Outcome r = runBounded(m, program.line, program.serving);
      const std::string shown = r.output.substr(0, 4000);
      EXPECT_FALSE(r.hung) << shown;
      EXPECT_FALSE(r.overflowed) << r.output.size() << " bytes:\n" << shown;
      EXPECT_FALSE(r.ignoredTerm) << shown;
      EXPECT_FALSE(WIFSIGNALED(r.status) && WTERMSIG(r.status) != SIGTERM) << "signal " << WTERMSIG(r.status) << "\n"
                                                                           << shown;
      EXPECT_EQ(r.output.find("Sanitizer"), std::string::npos) << shown;
      EXPECT_EQ(r.output.find("runtime error"), std::string::npos) << shown;
      const bool succeeded = WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0 && program.serving == nullptr;
      // A tool may do its work on what it can read.
      if (!(damage.restReadable && program.writes)) {
        EXPECT_TRUE(fileState(m / "registry.db") == before) << "changed\n" << shown;
      }
      if (!damage.restReadable) {
        // Nothing of it can be read: no success, and the program says so.
        EXPECT_FALSE(succeeded) << shown;
        EXPECT_NE(r.output.find(damage.everyProgramSays ? damage.everyProgramSays : program.unreadable),
                  std::string::npos)
            << shown;
        if (program.serving != nullptr && !program.opensAnyway) {
          EXPECT_EQ(r.output.find(program.serving), std::string::npos) << shown;
        }
      }
      std::error_code ec;
      fs::remove_all(m, ec);
    }
  }
}

// The walks of `reg` through the damage itself: each stops there and says
// the registry is damaged, where they would overflow the stack or loop.
TEST_F(DamagedRegistry, RegWalksStopAtAKeyTheyCannotStepInto) {
  for (const Damage& damage : damages()) {
    if (!damage.restReadable) continue;
    SCOPED_TRACE(damage.name);
    const fs::path m = dir_ / "walk";
    fs::remove_all(m);
    fs::copy(good_, m, fs::copy_options::recursive);
    damage.apply(m / "registry.db");
    for (const char* command : {"export -", "export - 'HKLM\\SYSTEM'", "delete 'HKLM\\SYSTEM'"}) {
      SCOPED_TRACE(command);
      Outcome r = runBounded(m, std::string(REG_TOOL) + " " + command, nullptr);
      ASSERT_FALSE(r.hung);
      EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 1) << r.output.substr(0, 4000);
      EXPECT_NE(r.output.find("the registry is damaged"), std::string::npos) << r.output.substr(0, 4000);
    }
    // What is not below the damage still reads.
    Outcome r = runBounded(m, std::string(REG_TOOL) + " export - 'HKLM\\SOFTWARE'", nullptr);
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.output.substr(0, 4000);
  }
}

}  // namespace
