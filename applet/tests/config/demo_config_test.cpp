// The demo configuration (machine/demo-atm, which make-machine installs for
// the demo seed): read with the demo registry it describes exactly what the
// simulator's demo scenario runs, and the applet's writer gives back the
// same files, so an OK in Setup changes only the lines the user changed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "applet/config/driver_pdf_edit.h"
#include "applet/config/reg_edit.h"
#include "applet/base/addr_text.h"
#include "applet/base/applet_log.h"
#include "applet/tests/machine_testing.h"
#include "platform/win32/machine.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/reg/regfile.h"
#include "platform/win32/registry.h"
#include "sim/clock.h"
#include "sim/driver.h"
#include "sim/scenario.h"

namespace {
namespace fs = std::filesystem;
// Root of the source tree, fixed at build time; SetUp copies the demo-atm folder from under it.
const fs::path kSource = PELORA_SOURCE_DIR_PATH;

// Each test starts with a fresh temporary machine that has the demo registry imported and its own
// CR LF copy of the demo-atm folder, so a test that writes files never affects the next one.
class DemoConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    // The machine is made first because the registry import and atmFolder below both work against
    // it.
    machine_.emplace("pelora-demo-atm", machine_test::TempMachine::Registry::inMemory);
    // If the import fails, SetUp stops here instead of letting the tests load from a half-filled
    // registry.
    ASSERT_NO_FATAL_FAILURE(machine_test::importDemoRegistry());
    dir_ = machine_test::atmFolder();
    // As make-machine installs them: CR LF line ends.
    machine_test::copyWithCrLf(kSource / "machine" / "demo-atm", dir_);
    // Applet log output goes into log_ until TearDown detaches it, which it does before anything
    // else is torn down.
    appletLog.attach(&log_);
  }
  void TearDown() override {
    appletLog.detach();
    // Leaves the working directory before the machine is destroyed; if chdir fails, the failure is
    // recorded but teardown still goes on.
    if (chdir("/") != 0) ADD_FAILURE() << "chdir";
    machine_.reset();
  }
  std::unique_ptr<AtmDevices> load() { return machine_test::loadModel(); }
  // Every file of the folder, the time of writing blanked.
  std::map<std::string, std::string> folder() {
    // Keyed by bare file name, because directory_iterator lists only the top level of the folder.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir_)) {
      std::ifstream in(e.path(), std::ios::binary);
      std::string text, line;
      while (std::getline(in, line))
        text += (line.find("PLFileUpdated") != std::string::npos ? std::string("PLFileUpdated") : line) + "\n";
      files[e.path().filename().string()] = text;
    }
    return files;
  }

  std::optional<machine_test::TempMachine> machine_;
  fs::path dir_;
  std::stringbuf log_;
  win32::ScriptedMessageBoxes boxes_;
};

// The buffer has room for ATM_ADDR_DIGITS characters plus the terminator. The result is copied
// into a std::string before the buffer goes out of scope.
std::string hex(const std::uint8_t* bytes, std::size_t n) {
  char text[ATM_ADDR_DIGITS + 1];
  return bytesToHex(bytes, n, text);
}

TEST_F(DemoConfig, DescribesWhatTheSimulatorsDemoRuns) {
  auto m = load();
  sim::SteppedClock clock;
  // Runs the demo scenario on a stepped clock; withModel gives the loaded model to compare against
  // the simulator's state.
  sim::Driver driver(clock, sim::demoScenario(), [] { return std::vector<std::string>{}; });
  driver.withModel([&](sim::Model& sm) {
    for (int n = 0; n < 3; ++n) {
      SCOPED_TRACE("adapter " + std::to_string(n));
      const sim::Adapter& a = sm.adapters[n];
      EXPECT_EQ(m->phy[n].framing, static_cast<int>(a.framing));
      EXPECT_EQ(m->phy[n].vpi, static_cast<int>(a.vpi));
      EXPECT_EQ(m->phy[n].boardType, a.rls.boardType);
      EXPECT_EQ(m->phy[n].backupAdapter, a.rls.backup);
      EXPECT_EQ(m->phy[n].autoSwitchBack, a.rls.autoSwitch);
      EXPECT_EQ(m->sig[n].enabled, a.sig.portEnabled ? 1 : 0);
      EXPECT_EQ(m->sig[n].portCfg.ilmi.enableAddressReg, a.sig.addressReg ? 1 : 0);
      int declared = 0;
      for (int i = 0; i < MAX_CLIENTS; ++i) {
        SCOPED_TRACE("client " + std::to_string(i));
        const sim::Lec& l = a.lec[i];
        const AtmLEC& lec = m->lec[n][i];
        // The count covers every declared client, enabled or not, and is checked against
        // clientCount after the loop.
        if (l.declared) ++declared;
        EXPECT_EQ(lec.enabled, l.enabled ? 1 : 0);
        // For a disabled client, the only check is that it carries no PVCs; its other fields are
        // skipped.
        if (!l.enabled) {
          EXPECT_EQ(lec.pvcs.entries(), 0u);
          continue;
        }
        EXPECT_EQ(lec.elanName, l.elan);
        // The simulator's lanType 2 must show as elanType 1, and any other value as 0.
        EXPECT_EQ(lec.elanType, l.lanType == 2 ? 1 : 0);
        EXPECT_EQ(lec.mtuCode, l.mtu);
        EXPECT_EQ(lec.version, l.version);
        EXPECT_EQ(lec.useLecs, l.useLecs ? 1 : 0);
        EXPECT_EQ(lec.pvcOnly, l.pvcOnly ? 1 : 0);
        // A 20-byte address must equal the model's text form, which is 40 hex digits.
        EXPECT_EQ(std::string(lec.serverAddr), hex(l.lecsAddr.data(), 20));
        // This is an ASSERT so that the index loop below never runs past the end of the model's
        // shorter list.
        ASSERT_EQ(lec.pvcs.entries(), l.pvcs.size());
        for (std::size_t k = 0; k < l.pvcs.size(); ++k) {
          const AtmBridgedPvc& p = lec.pvcs.at(k);
          EXPECT_EQ(std::memcmp(p.Addr.bytes, l.pvcs[k].mac.data(), 6), 0);
          EXPECT_EQ(p.VC, l.pvcs[k].vci);
          EXPECT_EQ(p.Encap, l.pvcs[k].encap);
          EXPECT_EQ(p.Bcast, l.pvcs[k].bcast);
          EXPECT_EQ(p.traffic.Srv_Cls, l.pvcs[k].srvCls);
        }
      }
      EXPECT_EQ(m->clientCount[n], declared);
      for (int j = 0; j < MAX_CLIENTS; ++j) {
        SCOPED_TRACE("server " + std::to_string(j));
        const sim::Les& s = a.les[j];
        const AtmLES& les = m->les[n][j];
        EXPECT_EQ(les.enabled, s.enabled ? 1 : 0);
        if (!s.enabled) continue;
        EXPECT_EQ(les.elanName, s.elan);
        EXPECT_EQ(les.elanType, s.lanType);
        EXPECT_EQ(les.mtuCode, s.mtu);
        EXPECT_EQ(les.strictMtu, s.strictMtu ? 1 : 0);
        EXPECT_EQ(les.strictElanName, s.strictName ? 1 : 0);
      }
      const AtmLECS& lecs = m->lecs[n];
      EXPECT_EQ(lecs.enabled, a.lecs.enabled ? 1 : 0);
      if (a.lecs.enabled) {
        EXPECT_EQ(std::string(lecs.serverAddr), hex(a.lecs.atm.data(), 20));
        EXPECT_EQ(lecs.elanType, a.lecs.elanType);
        EXPECT_EQ(lecs.etherMtuCode, a.lecs.ethMtu);
        EXPECT_EQ(lecs.trMtuCode, a.lecs.trMtu);
        // Every mapping is one of its server's static clients.
        std::size_t mapped = 0;
        // Each mapping names a server by index and gives a 7-byte ESI, which must match a static
        // client of that server.
        for (const sim::LecsMapping& map : a.lecs.mappings) {
          const auto& clients = m->les[n][map.les].clients;
          bool found = false;
          for (std::size_t k = 0; k < clients.entries(); ++k)
            found = found || std::memcmp(clients.at(k).bytes, map.esi.data(), 7) == 0;
          EXPECT_TRUE(found) << hex(map.esi.data(), 7);
          ++mapped;
        }
        std::size_t statics = 0;
        for (int j = 0; j < MAX_CLIENTS; ++j) statics += m->les[n][j].clients.entries();
        // With equal totals, the model cannot hold more static clients than there are mappings.
        EXPECT_EQ(statics, mapped);
      }
      const AtmIP1577& ip = m->ip1577[n];
      EXPECT_EQ(ip.enabled, a.ip.enabled ? 1 : 0);
      EXPECT_EQ(ip.pvcOnly, a.ip.pvcOnly ? 1 : 0);
      ASSERT_EQ(ip.pvcs.entries(), a.ip.pvcs.size());
      for (std::size_t k = 0; k < a.ip.pvcs.size(); ++k) {
        EXPECT_EQ(std::memcmp(ip.pvcs.at(k).Addr.octets, &a.ip.pvcs[k].ip, 4), 0);
        EXPECT_EQ(ip.pvcs.at(k).VC, a.ip.pvcs[k].vci);
        EXPECT_EQ(ip.pvcs.at(k).Encap, a.ip.pvcs[k].encap);
      }
      // The ATMARP check is made only for an enabled client that has at least one ARP entry.
      if (a.ip.enabled && !a.ip.arp.empty()) {
        // The ATMARP server is the first entry the client knows.
        EXPECT_EQ(std::string(ip.serverAtmAddr[0]), hex(a.ip.arp[0].atm.data(), 20));
        char text[16];
        std::snprintf(text, sizeof text, "%d.%d.%d.%d", a.ip.arp[0].ip[0], a.ip.arp[0].ip[1], a.ip.arp[0].ip[2],
                      a.ip.arp[0].ip[3]);
        EXPECT_STREQ(ip.serverIp[0], text);
      }
    }
  });
  // Loading the demo configuration must not raise a single message box.
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(DemoConfig, TheWriterGivesBackTheSameFiles) {
  // This snapshot is taken before loading, so it shows the files exactly as installed.
  const auto before = folder();
  auto m = load();
  DriverPdfEdit pdf(nullptr, false, *m);
  pdf.driverRevision = "Kr7140 ATM driver 3.04.12 (simulated)";  // as the demo's driver answers
  // Writes back adapters 0, 1 and 2, the same three that the other test compares.
  for (int n = 0; n < 3; ++n) pdf.WriteLink(n);
  const auto after = folder();
  for (const auto& [name, text] : after) {
    SCOPED_TRACE(name);
    // This is an ASSERT so that before.at below cannot throw on a file the writer created.
    ASSERT_EQ(before.count(name), 1u) << "a new file";
    std::string plain;
    // The CR-stripped copy is used only to make a failure message readable; the comparison itself
    // keeps the CRs.
    for (char c : text)
      if (c != '\r') plain += c;
    EXPECT_EQ(before.at(name), text) << "as the writer writes it:\n" << plain;
  }
  // The loop catches new files; this size check catches files the writer removed.
  EXPECT_EQ(before.size(), after.size());
}
}  // namespace
