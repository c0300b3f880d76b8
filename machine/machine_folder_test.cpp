// The machine folder as the programs meet it: a folder without a registry is
// refused by every program (only `reg import --new` makes one), the registry
// is owner-only whatever the umask, and a registry the user may only read is
// read without a word of SQL in what the user sees.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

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
  Outcome make(const fs::path& machine, const std::string& umask = "022") {
    return shell("umask " + umask + "; PELORA_REG=" + quoted(REG_TOOL) + " " + quoted(fs::path(SEED_DIR) / "make-machine") +
                 " " + quoted(fs::path(SEED_DIR) / "two.reg") + " " + quoted(machine));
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

}  // namespace
