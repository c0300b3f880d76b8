// The seed machines made by make-machine with the real `reg` tool: export
// gives back the seed's keys and values, a malformed file is refused with
// its line and applies nothing, and the demo seed holds the driver's
// clients and each link's pseudo-adapters as the programs look them up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "machine/machine_testing.h"
#include "platform/win32/reg/regfile.h"
#include "platform/win32/registry.h"

namespace {

namespace fs = std::filesystem;
using win32::regfile::Change;

// The seeds and the tool of this build, fixed when the test is built.
fs::path seedDir() { return SEED_DIR; }
fs::path regTool() { return REG_TOOL; }

using machine_testing::Outcome;
using machine_testing::slurp;

// Runs a command line with the machine folder set, capturing both streams.
Outcome run(const fs::path& machine, const std::string& command) {
  return machine_testing::shell("PELORA_MACHINE='" + machine.string() + "' PELORA_REG='" +
                                regTool().string() + "' " + command);
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// What a .reg text leaves in an empty registry, compared case-insensitively
// by name: every key (parents included) with its values in order.
using Values = std::vector<std::pair<std::string, std::pair<DWORD, std::vector<BYTE>>>>;
using Model = std::map<std::string, Values>;

Model modelOf(const std::string& text) {
  auto parsed = win32::regfile::parse(text);
  EXPECT_EQ(parsed.errorLine, 0) << parsed.error;
  Model m;
  m[""];
  for (const auto& c : parsed.changes) {
    std::string key = lower(c.key);
    switch (c.kind) {
      case Change::OpenKey:
        for (std::size_t cut = 0; (cut = key.find('\\', cut)) != std::string::npos; ++cut) m[key.substr(0, cut)];
        m[key];
        break;
      case Change::DeleteKey:
        std::erase_if(m, [&](const auto& kv) { return kv.first == key || kv.first.starts_with(key + "\\"); });
        break;
      case Change::SetValue:
      case Change::DeleteValue: {
        auto& values = m[key];
        auto it = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == lower(c.name); });
        if (c.kind == Change::DeleteValue) {
          if (it != values.end()) values.erase(it);
        } else if (it != values.end()) {
          it->second = {c.type, c.data};
        } else {
          values.push_back({lower(c.name), {c.type, c.data}});
        }
        break;
      }
    }
  }
  return m;
}

class Seed : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("machine_seed_test." + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path make(const std::string& name, const fs::path& seed) {
    fs::path machine = dir_ / name;
    Outcome r = run(machine, (seedDir() / "make-machine").string() + " '" + seed.string() + "' '" +
                             machine.string() + "'");
    EXPECT_EQ(r.rc, 0) << r.output;
    return machine;
  }
  fs::path dir_;
};

TEST_P(Seed, ImportThenExportGivesBackTheSameKeysAndValues) {
  fs::path seed = seedDir() / GetParam();
  fs::path first = make("first", seed);
  EXPECT_TRUE(fs::is_directory(first / "c" / "WINNT" / "system32" / "drivers" / "etc" / "atm"));
  EXPECT_TRUE(fs::is_directory(first / "dev"));
  Outcome r = run(first, regTool().string() + " export '" + (dir_ / "first.reg").string() + "'");
  ASSERT_EQ(r.rc, 0) << r.output;
  const std::string exported = slurp(dir_ / "first.reg");
  EXPECT_EQ(modelOf(exported), modelOf(slurp(seed)));

  // The export is a seed of its own that reproduces itself exactly.
  fs::path second = make("second", dir_ / "first.reg");
  r = run(second, regTool().string() + " export -");
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.output, exported);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Seed, ::testing::Values("demo.reg", "two.reg", "nosnmp.reg"),
                         [](const auto& info) { return std::string(info.param).substr(0, std::string(info.param).find('.')); });

TEST_F(Seed, MalformedFileIsRefusedWithItsLineAndNothingApplied) {
  fs::path machine = make("m", seedDir() / "two.reg");
  std::ofstream(dir_ / "bad.reg") << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\New]\n\"a\"=dword:1\n\"b\"=dword:\n";
  Outcome r = run(machine, regTool().string() + " import '" + (dir_ / "bad.reg").string() + "'");
  EXPECT_EQ(r.rc, 2);
  EXPECT_NE(r.output.find("bad.reg:5: dword:"), std::string::npos) << r.output;
  r = run(machine, regTool().string() + " query 'HKLM\\SOFTWARE\\New'");
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.output.find("no key HKEY_LOCAL_MACHINE\\SOFTWARE\\New"), std::string::npos) << r.output;
}

// The demo seed read as the applet, the update tool and the simulated driver
// read it.
class DemoSeed : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::registry::useInMemory();
    std::string error;
    ASSERT_TRUE(win32::regfile::importFile(seedDir() / "demo.reg", &error)) << error;
  }
  std::vector<BYTE> value(const std::string& key, const char* name) {
    HKEY k;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS) << key;
    BYTE buf[4352];
    DWORD size = sizeof buf;
    EXPECT_EQ(RegQueryValueExA(k, name, nullptr, nullptr, buf, &size), ERROR_SUCCESS) << key << " " << name;
    RegCloseKey(k);
    return {buf, buf + size};
  }
  DWORD number(const std::string& key, const char* name) {
    auto v = value(key, name);
    DWORD n = 0;
    if (v.size() == 4) std::memcpy(&n, v.data(), 4);
    return n;
  }
  static std::vector<std::string> strings(const std::vector<BYTE>& multi) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < multi.size() && multi[i];) {
      out.emplace_back(reinterpret_cast<const char*>(&multi[i]));
      i += out.back().size() + 1;
    }
    return out;
  }
};

TEST_F(DemoSeed, ClientsAndPseudoAdaptersAreWhereTheProgramsLook) {
  const std::string services = "SYSTEM\\CurrentControlSet\\Services\\";
  const DWORD links = number(services + "Kr7140si\\Parameters", "NumberOfAdapter");
  EXPECT_EQ(links, 3u);
  // Each Bind name that is a client service has its client and link numbers.
  std::map<DWORD, int> lanClients;
  int ipClients = 0;
  for (const auto& device : strings(value(services + "Kr7140si\\Linkage", "Bind"))) {
    std::string service = device.substr(device.find("Kr7140si"));
    HKEY k;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, (services + service + "\\Parameters").c_str(), 0, KEY_READ, &k),
              ERROR_SUCCESS)
        << service;
    DWORD client = 0, size = 4;
    if (RegQueryValueExA(k, "ClientNumber", nullptr, nullptr, reinterpret_cast<BYTE*>(&client), &size) ==
        ERROR_SUCCESS) {
      DWORD link = number(services + service + "\\Parameters", "LinkNumber");
      if (client < 16) {
        ++lanClients[link];
      } else {
        ++ipClients;
        EXPECT_FALSE(strings(value(services + service + "\\Parameters\\Tcpip", "IPAddress")).empty());
      }
    }
    RegCloseKey(k);
  }
  EXPECT_EQ(lanClients, (std::map<DWORD, int>{{0, 2}}));
  EXPECT_EQ(number(services + "Kr7140si\\Parameters", "NumOfClientsOnAdapter0"), 2u);
  EXPECT_EQ(ipClients, 1);

  // Every link's three layers are bound to TCP/IP, with their services.
  auto exports = strings(value(services + "Tcpip\\Linkage", "Export"));
  for (DWORD n = 0; n < links; ++n)
    for (const char* layer : {"Kr7140sisonetline", "Kr7140sisonetpath", "Kr7140siatm"}) {
      std::string name = layer + std::to_string(n);
      EXPECT_NE(std::find(exports.begin(), exports.end(), "\\Device\\Tcpip\\" + name), exports.end()) << name;
      EXPECT_EQ(number(services + name + "\\Parameters", "LinkNumber"), n);
      EXPECT_EQ(value(services + name + "\\Parameters\\Tcpip", "LLInterface"), std::vector<BYTE>{0});
    }
  HKEY k;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Kr7140si", 0, KEY_READ, &k), ERROR_SUCCESS);
  RegCloseKey(k);
}

}  // namespace
