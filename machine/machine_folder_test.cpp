// The machine folder as the programs meet it: a folder without a registry is
// refused by every program (only `reg import --new` makes one), the registry
// is owner-only whatever the umask, a machine made and served under umask 000
// is the owner's alone, and a registry the user may only read is read
// without a word of SQL in what the user sees.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "machine/machine_testing.h"

namespace {

namespace fs = std::filesystem;

using machine_testing::Outcome;
using machine_testing::shell;
using machine_testing::slurp;

using machine_testing::quoted;

class MachineFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("machine_folder_test." + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_ / "m", fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  Outcome make(const fs::path& machine, const std::string& umask = "022", const std::string& seed = "two.reg") {
    return machine_testing::makeMachine(seed, machine, umask);
  }
  fs::path dir_;
};

TEST_F(MachineFolder, EveryProgramRefusesAFolderWithoutARegistry) {
  const std::string programs[] = {
      std::string(REG_TOOL) + " query 'HKLM\\SOFTWARE'",
      std::string(REG_TOOL) + " set 'HKLM\\SOFTWARE' x REG_SZ y",
      std::string(REG_TOOL) + " import " + quoted(fs::path(SEED_DIR) / "two.reg"),
      std::string(UPDATE_EXE) + " </dev/null",
      std::string(GARROW_EXE) + " </dev/null",
      std::string(ISKEL_EXE) + " </dev/null",
      std::string(FENWICK_EXE) + " </dev/null",
      std::string(ADAPTER_SIM) + " --stepped-clock",
      std::string(SNMP_SERVICE),
  };
  fs::create_directories(dir_ / "empty");
  for (const fs::path& folder : {dir_ / "empty", dir_ / "missing"}) {
    for (const auto& program : programs) {
      Outcome r = shell("PELORA_MACHINE=" + quoted(folder) + " " + program);
      EXPECT_NE(r.rc, 0) << program << ":\n" << r.output;
      EXPECT_NE(r.output.find("no machine at " + folder.string() + " (the folder PELORA_MACHINE names): it holds "
                              "no registry.db. Make one with: machine/make-machine machine/demo.reg " +
                              folder.string()),
                std::string::npos)
          << program << ":\n" << r.output;
      EXPECT_FALSE(fs::exists(folder / "registry.db")) << program;
      EXPECT_FALSE(fs::exists(folder / "dev")) << program;
    }
    EXPECT_EQ(fs::exists(folder), folder == dir_ / "empty");
  }
  // Unset, the default folder is named as such.
  Outcome r = shell("env -u PELORA_MACHINE -u XDG_STATE_HOME HOME=" + quoted(dir_) + " " + REG_TOOL + " query HKLM");
  EXPECT_EQ(r.rc, 1) << r.output;
  EXPECT_NE(r.output.find("no machine at " + (dir_ / ".local/state/pelora/machine").string() +
                          " (the default folder, as PELORA_MACHINE is not set)"),
            std::string::npos)
      << r.output;
}

TEST_F(MachineFolder, ImportNewMakesTheRegistryOwnerOnlyWhateverTheUmask) {
  Outcome r = make(dir_ / "m", "000");
  ASSERT_EQ(r.rc, 0) << r.output;
  // A change leaves the WAL files behind while it runs; check them too.
  r = shell("umask 000; PELORA_MACHINE=" + quoted(dir_ / "m") + " " + REG_TOOL + " set 'HKLM\\SOFTWARE' x REG_SZ y");
  ASSERT_EQ(r.rc, 0) << r.output;
  for (const char* name : {"registry.db", "registry.db-wal", "registry.db-shm"}) {
    struct stat st{};
    if (::stat((dir_ / "m" / name).c_str(), &st) != 0) continue;  // the WAL files go with the last user
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
  // import --new of a folder that already has one is an ordinary import.
  r = shell("PELORA_MACHINE=" + quoted(dir_ / "m") + " " + REG_TOOL + " import --new " +
            quoted(fs::path(SEED_DIR) / "two.reg"));
  EXPECT_EQ(r.rc, 0) << r.output;
  EXPECT_EQ(shell("PELORA_MACHINE=" + quoted(dir_ / "m") + " " + REG_TOOL + " query 'HKLM\\SOFTWARE' x").rc, 0);
}

// A machine folder the user may not look into holds a registry for all the
// user can tell: saying it holds none, and how to make one there, would
// send the user to overwrite another's machine.
TEST_F(MachineFolder, AFolderTheUserCannotLookIntoIsSaidSo) {
  if (geteuid() != 0) GTEST_SKIP() << "becoming another user needs root";
  const fs::path m = dir_ / "m";
  ASSERT_EQ(make(m).rc, 0);
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
  fs::permissions(m, fs::perms::owner_all);
  Outcome r = shell("PELORA_MACHINE=" + quoted(m) + " setpriv --reuid=65534 --regid=65534 --clear-groups " + REG_TOOL +
                    " query HKLM");
  EXPECT_EQ(r.rc, 1) << r.output;
  EXPECT_NE(r.output.find("reg: cannot look into the machine folder " + m.string() + ": Permission denied"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("Make one"), std::string::npos) << r.output;
}

// Runs action in a child process as the user nobody: whether it succeeded.
bool succeedsForAnotherUser(const std::function<bool()>& action) {
  const pid_t child = fork();
  if (child == 0) {
    const bool dropped = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
    _exit(!dropped ? 2 : action() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "could not become nobody";
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool connects(const fs::path& socketFile) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, socketFile.c_str(), sizeof addr.sun_path - 1);
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

bool opensToWrite(const fs::path& file, int flags) {
  const int fd = open(file.c_str(), O_WRONLY | flags, 0666);
  if (fd >= 0) close(fd);
  return fd >= 0;
}

// Everything the owner's programs made there, folders included, is the
// owner's alone; and, when the suite runs as root, the user nobody can
// neither answer in the driver's place nor write a thing.
TEST_F(MachineFolder, AMachineMadeAndServedUnderUmask000IsTheOwnersAlone) {
  const fs::path m = dir_ / "m";
  ASSERT_EQ(make(m, "000", "demo.reg").rc, 0);  // with the demo's configuration files
  fs::permissions(dir_, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  fs::remove(m / "dev");  // the device server makes its own folder too
  const pid_t sim = fork();
  if (sim == 0) {
    umask(0);
    setenv("PELORA_MACHINE", m.c_str(), 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(ADAPTER_SIM, ADAPTER_SIM, "--stepped-clock", static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string ctl = "PELORA_MACHINE=" + quoted(m) + " " + ADAPTER_SIM + " ctl ";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (shell(ctl + "status").rc != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(shell(ctl + "status").rc, 0);

  const auto mode = [](const fs::path& p) {
    struct stat st{};
    lstat(p.c_str(), &st);
    char text[8];
    std::snprintf(text, sizeof text, "%03o", st.st_mode & 0777);
    return std::string(text);
  };
  std::vector<fs::path> folders{m};
  EXPECT_EQ(mode(m), "700");
  for (const auto& entry : fs::recursive_directory_iterator(m)) {
    const bool folder = entry.is_directory();
    EXPECT_EQ(mode(entry.path()), folder ? "700" : "600") << entry.path();
    if (folder) folders.push_back(entry.path());
  }
  ASSERT_TRUE(fs::exists(m / "c" / "WINNT" / "system32" / "drivers" / "etc" / "atm" / "plconf"));

  if (geteuid() == 0) {
    const fs::path dev = m / "dev";
    EXPECT_FALSE(succeedsForAnotherUser([&] { return connects(dev / "kr7140"); }));
    EXPECT_FALSE(succeedsForAnotherUser([&] { return connects(dev / "kr7140.ctl"); }));
    EXPECT_FALSE(succeedsForAnotherUser([&] { return rename((dev / "kr7140.ctl").c_str(), (dev / "x").c_str()) == 0; }));
    for (const fs::path& folder : folders)
      EXPECT_FALSE(succeedsForAnotherUser([&] { return opensToWrite(folder / "planted", O_CREAT | O_EXCL); }))
          << folder;
    for (const fs::path& file : {m / "registry.db", m / "c" / "WINNT" / "system32" / "drivers" / "etc" / "atm" / "plconf"})
      EXPECT_FALSE(succeedsForAnotherUser([&] { return opensToWrite(file, O_APPEND); })) << file;
  }
  EXPECT_EQ(shell(ctl + "status").rc, 0);  // still the owner's server
  kill(sim, SIGTERM);
  waitpid(sim, nullptr, 0);
}

// A registry that cannot be read is reported as a registry error by the
// tools that look for keys first, never as the driver or the SNMP service
// not being installed.
TEST_F(MachineFolder, ToolsReportAnUnreadableRegistryAsSuch) {
  const fs::path m = dir_ / "m";
  ASSERT_EQ(make(m, "022", "demo.reg").rc, 0);
  std::ofstream(m / "registry.db", std::ios::trunc) << std::string(8192, 'x');
  const struct {
    const char* tool;
    const char* registryError;
  } cases[] = {
      {FENWICK_EXE, "Registry Error : Make sure you have Adm,inistrative permissions"},
      {GARROW_EXE, "Registry Setup Failed. Make sure you have Administrator permissions"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    Outcome r = shell("printf 'y\\n' | PELORA_MACHINE=" + quoted(m) + " " + c.tool);
    EXPECT_EQ(r.rc, 255) << r.output;
    EXPECT_NE(r.output.find(c.registryError), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("registry: cannot use " + (m / "registry.db").string() + ": file is not a database"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("not installed"), std::string::npos) << r.output;
  }
  // The SNMP service says so too, rather than that no agent is registered;
  // what it says up to its wait for snmpd, which never comes here.
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t service = fork();
  if (service == 0) {
    setenv("PELORA_MACHINE", m.c_str(), 1);
    dup2(out[1], 1);
    dup2(out[1], 2);
    execl(SNMP_SERVICE, SNMP_SERVICE, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string said;
  char buf[4096];
  for (ssize_t n; said.find("AgentX master") == std::string::npos && (n = read(out[0], buf, sizeof buf)) > 0;)
    said.append(buf, static_cast<std::size_t>(n));
  kill(service, SIGTERM);
  waitpid(service, nullptr, 0);
  close(out[0]);
  EXPECT_NE(said.find("snmp-service: not started: every agent: the registry cannot be read\n"), std::string::npos)
      << said;
  EXPECT_EQ(said.find("no agent is registered"), std::string::npos) << said;
}

// On a full disk no program may hold the registry open, so reading it must
// not need a new file (the WAL's shared memory); changes say why they fail.
// Needs a file system of its own: a small tmpfs in a mount namespace of the
// test's own, where the test may make one (the registry tests cover the same
// path with a disk that fails every write).
TEST_F(MachineFolder, ARegistryOnAFullDiskIsStillRead) {
  const fs::path disk = dir_ / "disk";
  fs::create_directories(disk);
  if (shell("unshare -m true").rc != 0) GTEST_SKIP() << "no mount namespace for a small file system here";
  const fs::path m = disk / "m";
  const std::string env = "PELORA_MACHINE=" + quoted(m) + " ";
  const std::string script =
      "set -e; mount -t tmpfs -o size=512k tmpfs " + quoted(disk) + "; " +
      "PELORA_REG=" + quoted(REG_TOOL) + " " + quoted(fs::path(SEED_DIR) / "make-machine") + " " +
      quoted(fs::path(SEED_DIR) / "demo.reg") + " " + quoted(m) + " >/dev/null; " +
      "dd if=/dev/zero of=" + quoted(disk / "fill") + " bs=4k 2>/dev/null || true; set +e; " +
      "echo; echo '-- query'; " + env + REG_TOOL +
      " query 'HKLM\\SYSTEM\\CurrentControlSet\\Services\\Kr7140si\\Parameters' NumberOfAdapter; echo \"rc $?\"; " +
      "echo '-- set'; " + env + REG_TOOL + " set 'HKLM\\SOFTWARE' x REG_SZ y; echo \"rc $?\"; " +
      "echo '-- fenwick'; printf 'y\\n' | " + env + FENWICK_EXE + "; echo \"rc $?\"";
  std::ofstream(dir_ / "full-disk.sh") << script << "\n";
  Outcome r = shell("unshare -m sh " + quoted(dir_ / "full-disk.sh"));
  if (r.output.find("-- query") == std::string::npos) GTEST_SKIP() << "no small file system here:\n" << r.output;
  const std::string query = r.output.substr(r.output.find("-- query"));
  EXPECT_NE(query.find("    NumberOfAdapter    REG_DWORD    0x3\nrc 0\n"), std::string::npos) << r.output;
  const std::string set = r.output.substr(r.output.find("-- set"));
  EXPECT_NE(set.find("it can be read but not changed now"), std::string::npos) << r.output;
  EXPECT_NE(set.find("(is its disk full?)"), std::string::npos) << r.output;
  EXPECT_NE(set.find("rc 1\n"), std::string::npos) << r.output;
  // Fenwick reads the driver's key (the demo seed has no agent keys, so it
  // stops at those, as it should).
  const std::string fenwick = r.output.substr(r.output.find("-- fenwick"));
  EXPECT_EQ(fenwick.find("driver is not installed"), std::string::npos) << r.output;
  EXPECT_NE(fenwick.find("SNMP Service is not installed"), std::string::npos) << r.output;
}

// The file and its folder are the owner's; another user may read but not
// write (as root, the check runs as nobody, who may not write either).
TEST_F(MachineFolder, ARegistryTheUserMayOnlyReadIsRead) {
  const fs::path m = dir_ / "m";
  ASSERT_EQ(make(m).rc, 0);
  fs::permissions(dir_, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(m / "registry.db", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(m, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec);
  const std::string before = slurp(m / "registry.db");
  const std::string user = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const std::string reg = "PELORA_MACHINE=" + quoted(m) + " " + user + REG_TOOL;

  Outcome r = shell(reg + " query 'HKLM\\SYSTEM\\CurrentControlSet\\Services\\Kr7140si\\Parameters' NumberOfAdapter");
  EXPECT_EQ(r.rc, 0) << r.output;
  EXPECT_EQ(r.output, "    NumberOfAdapter    REG_DWORD    0x2\n");

  r = shell(reg + " set 'HKLM\\SOFTWARE' x REG_SZ y");
  EXPECT_EQ(r.rc, 1) << r.output;
  EXPECT_NE(r.output.find("registry: " + (m / "registry.db").string() + ": it is read-only for this user"),
            std::string::npos)
      << r.output;
  for (const char* noise : {"CREATE", "INSERT", ".cpp", "sqlite"})
    EXPECT_EQ(r.output.find(noise), std::string::npos) << noise << " in:\n" << r.output;
  EXPECT_EQ(slurp(m / "registry.db"), before);
  EXPECT_FALSE(fs::exists(m / "registry.db-wal"));
}

// A folder this user may not write, the file in it writable: the registry
// is read as it stands, and a change says why it cannot be made, not that
// the registry is damaged.
TEST_F(MachineFolder, AFolderTheUserMayNotWriteIsNoDamage) {
  if (geteuid() != 0) GTEST_SKIP() << "becoming another user needs root";
  const fs::path m = dir_ / "m";
  ASSERT_EQ(make(m).rc, 0);
  fs::permissions(dir_, fs::perms::others_exec, fs::perm_options::add);
  ASSERT_EQ(shell("chown -R 65534:65534 " + quoted(m)).rc, 0);
  fs::permissions(m, fs::perms::owner_read | fs::perms::owner_exec);
  const std::string reg = "PELORA_MACHINE=" + quoted(m) + " setpriv --reuid=65534 --regid=65534 --clear-groups " +
                          REG_TOOL;
  Outcome r = shell(reg + " query 'HKLM\\SYSTEM\\CurrentControlSet\\Services\\Kr7140si\\Parameters' NumberOfAdapter");
  EXPECT_EQ(r.rc, 0) << r.output;
  EXPECT_EQ(r.output, "    NumberOfAdapter    REG_DWORD    0x2\n");
  r = shell(reg + " set 'HKLM\\SOFTWARE' x REG_SZ y");
  EXPECT_EQ(r.rc, 1) << r.output;
  EXPECT_NE(r.output.find("this user may not write its folder " + m.string()), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("damaged"), std::string::npos) << r.output;
}

// make-machine stopped while its registry is being made leaves no
// registry.db a program would take for a machine, and one left empty by an
// older make-machine is no machine to it either: the next run makes it.
TEST_F(MachineFolder, AStoppedMakeMachineLeavesNoRegistryBehind) {
  // A reg tool that has made its file and is killed with its caller.
  const fs::path killer = dir_ / "killed-reg";
  std::ofstream(killer) << "#!/bin/sh\n: > \"$PELORA_MACHINE/registry.db\"\nkill -9 $PPID\nexit 1\n";
  fs::permissions(killer, fs::perms::owner_all);
  const struct {
    const char* name;
    bool killed;
    std::function<void(const fs::path&)> before;
  } cases[] = {
      {"killed while the registry is made", true,
       [&](const fs::path& m) {
         shell("PELORA_REG=" + quoted(killer) + " " + quoted(fs::path(SEED_DIR) / "make-machine") + " " +
               quoted(fs::path(SEED_DIR) / "two.reg") + " " + quoted(m));
       }},
      {"an empty registry.db left by an older one", false,
       [](const fs::path& m) {
         fs::create_directories(m);
         std::ofstream(m / "registry.db");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path m = dir_ / "m";
    fs::remove_all(m);
    c.before(m);
    if (c.killed) {
      EXPECT_FALSE(fs::exists(m / "registry.db"));
    }
    Outcome r = shell("PELORA_MACHINE=" + quoted(m) + " " + REG_TOOL + " query HKLM");
    EXPECT_EQ(r.rc, 1) << r.output;
    EXPECT_NE(r.output.find("no machine at " + m.string()), std::string::npos) << r.output;
    r = make(m);
    EXPECT_EQ(r.rc, 0) << r.output;
    EXPECT_EQ(shell("PELORA_MACHINE=" + quoted(m) + " " + REG_TOOL +
                    " query 'HKLM\\SYSTEM\\CurrentControlSet\\Services\\Kr7140si\\Parameters' NumberOfAdapter")
                  .rc,
              0);
  }
}

}  // namespace
