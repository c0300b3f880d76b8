// The whole of subsystem 1's configuration on the demo machine: the model
// loads from the demo registry and a hand-written plconf with side files,
// an adapter written back and read again writes the same files, and the
// configuration requests built from the loaded model reach the simulated
// driver over the device socket as the bodies the model gives.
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
#include "applet/driver/enabler.h"
#include "applet/model/xfer_buffers.h"
#include "applet/base/applet_log.h"
#include "applet/tests/machine_testing.h"
#include "platform/win32/device.h"
#include "platform/win32/machine.h"
#include "platform/win32/reg/regfile.h"
#include "sim/clock.h"
#include "sim/driver.h"
#include "sim/scenario.h"

namespace {
namespace fs = std::filesystem;
const fs::path kSource = PELORA_SOURCE_DIR_PATH;

class DemoMachine : public ::testing::Test {
 protected:
  DemoMachine() : driver_{clock_, sim::demoScenario(), [] { return std::vector<std::string>{}; }} {}

  void SetUp() override {
    machine_.emplace("pelora-demo-config");
    ASSERT_NO_FATAL_FAILURE(machine_test::importDemoRegistry());
    dir_ = machine_test::atmFolder();
    // The hand-written files, with the CR LF line ends they have on disk.
    machine_test::copyWithCrLf(kSource / "applet" / "tests" / "config" / "data", dir_);
    server_ = std::make_unique<win32::DeviceServer>(
        "kr7140", [this](DWORD code, const std::vector<std::uint8_t>& in, DWORD outSize,
                         std::vector<std::uint8_t>& out) { return driver_.request(code, in, outSize, out); });
    ASSERT_EQ(dai_open(0, 2, &device_), 0);
    appletLog.attach(&log_);
  }
  void TearDown() override {
    appletLog.detach();
    dai_close(0, device_);
    server_.reset();
    machine_.reset();
  }

  // Loads a model as the main dialog does: the file first, then the registry.
  std::unique_ptr<AtmDevices> load() { return machine_test::loadModel(); }
  // Saves adapters 0 and 2 as after an accepted Setup that changed nothing:
  // each record goes through its transfer copy first, as the apply step
  // stores it (which also makes an older file's UNI value current).
  void save(AtmDevices& m) {
    for (int n : {0, 2}) {
      auto x = std::make_unique<XferBuffers>();
      m.phy[n].toXfer(x->phy);
      m.phy[n].fromXfer(x->phy);
      m.sig[n].toXfer(x->sig);
      m.sig[n].fromXfer(x->sig);
      for (int i = 0; i < MAX_CLIENTS; ++i) {
        m.lec[n][i].toXfer(x->lec[i]);
        m.lec[n][i].fromXfer(x->lec[i]);
        m.les[n][i].toXfer(x->les[i]);
        m.les[n][i].fromXfer(x->les[i]);
      }
      m.lecs[n].toXfer(x->lecs);
      m.lecs[n].fromXfer(x->lecs);
      m.ip1577[n].toXfer(x->ip1577);
      m.ip1577[n].fromXfer(x->ip1577);
    }
    DriverPdfEdit pdf(nullptr, false, m);
    pdf.clock = [] { return std::time_t{946684800}; };
    pdf.driverRevision = "4.2";
    pdf.WriteLink(0);
    pdf.WriteLink(2);
  }
  std::map<std::string, std::string> folder() { return machine_test::readFolder(dir_); }

  std::optional<machine_test::TempMachine> machine_;
  fs::path dir_;
  sim::SteppedClock clock_;
  sim::Driver driver_;
  std::unique_ptr<win32::DeviceServer> server_;
  HANDLE device_ = INVALID_HANDLE_VALUE;
  std::stringbuf log_;
  win32::ScriptedMessageBoxes boxes_;
};

TEST_F(DemoMachine, LoadsWritesBackAndReadsTheSame) {
  auto m = load();
  EXPECT_EQ(m->adapterCount, 3);
  EXPECT_EQ(m->sigGlobal.PtToPt, 2048u);
  EXPECT_EQ(m->phy[0].backupAdapter, 1);
  EXPECT_EQ(m->phy[2].framing, 1);
  EXPECT_EQ(m->sig[0].uniRevIndex, 31);
  EXPECT_EQ(m->sig[0].portCfg.q2931.uniRev, 3);
  EXPECT_EQ(m->sig[0].portCfg.ilmi.staticAddr.nmbStr[12], 0x0b);
  const AtmLEC& eng = m->lec[0][0];
  EXPECT_STREQ(eng.elanName, "engineering");
  EXPECT_STREQ(eng.serverAddr, "47000500000000000000000a0b0060a1b2c3d401");
  EXPECT_EQ(eng.svcTraffic.PCR, 352768u);
  EXPECT_STREQ(eng.clientRegKey, "SYSTEM\\CurrentControlSet\\Services\\Kr7140si1\\Parameters");
  ASSERT_EQ(eng.pvcs.entries(), 2u);
  EXPECT_EQ(eng.defaultPvc, 0);
  EXPECT_EQ(eng.pvcs.at(1).traffic.PCR, 352768u);
  EXPECT_EQ(eng.pvcs.at(1).traffic.ICR, 2000u);
  EXPECT_EQ(m->les[0][0].clients.entries(), 2u);
  EXPECT_EQ(m->lecs[0].trMtuCode, 3);
  const AtmIP1577& ip = m->ip1577[2];
  EXPECT_STREQ(ip.clientAddr[0], "10.3.0.2");  // the registry overrides the file
  EXPECT_STREQ(ip.clientMask[0], "255.255.0.0");
  EXPECT_STREQ(ip.serverAtmAddr[0], "390000000000000000000000000020481a2b3c00");
  ASSERT_EQ(ip.pvcs.entries(), 1u);
  EXPECT_EQ(ip.pvcs.at(0).Addr.octets[3], 9);
  EXPECT_TRUE(boxes_.shown().empty());

  save(*m);
  const auto first = folder();
  EXPECT_NE(first.at("plconf").find("\tSonetMibIntervals\t= 96\r\n"), std::string::npos);
  EXPECT_NE(first.at("plconf").find("\t\tNoMibSync\t= 0\r\n"), std::string::npos);
  EXPECT_NE(first.at("plconf").find("\t\tUniRev\t\t= 1\t# an older file's UNI 3.1\r\n"),
            std::string::npos);
  EXPECT_EQ(first.count("pvcconf0.1"), 0u);  // LEC1 has no PVCs

  auto again = load();
  save(*again);
  const auto second = folder();
  EXPECT_EQ(first, second);
  EXPECT_TRUE(eng.pvcs.at(1) == again->lec[0][0].pvcs.at(1));
}

// A body as the builder gives it over a zeroed buffer (a new request
// object's record is zeroed, so the bytes the body leaves unset are 0).
template <class Body, class Record>
std::vector<std::uint8_t> built(const Record& r, void (Record::*builder)(Body&) const) {
  Body body{};
  (r.*builder)(body);
  const auto* p = reinterpret_cast<const std::uint8_t*>(&body);
  return std::vector<std::uint8_t>(p, p + sizeof body);
}

TEST_F(DemoMachine, ConfigurationRequestsReachTheDriverAsBuilt) {
  auto m = load();
  driver_.clearJournal();
  const AtmLEC& eng = m->lec[0][0];
  lecRequest lec(device_, 0, 0);
  ASSERT_EQ(lec.enableLec(eng), 0);
  ASSERT_EQ(lec.addPvc(eng.pvcs.at(1)), 0);
  lesRequest les(device_, 0, 0);
  ASSERT_EQ(les.enableLes(m->les[0][0]), 0);
  lecsRequest lecs(device_, 0);
  lecs_req lecsBody{};
  m->lecs[0].toLecsConfig(lecsBody);
  ASSERT_EQ(lecs.enableLecs(lecsBody), 0);
  ASSERT_EQ(lecs.setAddr(m->les[0][0].clients.at(0), 0), 0);
  ip1577Request ipReq(device_, 2);
  ASSERT_EQ(ipReq.enableIp(m->ip1577[2]), 0);
  sigRequest sig(device_, 0);
  ASSERT_EQ(sig.setPortCfg(m->sig[0].portCfg), 0);

  brdg_pvc_req pvc{};
  eng.pvcs.at(1).toPvcEntry(pvc);
  sigPortCfg_s port = m->sig[0].portCfg;
  port.type = 1;
  port.port = 0;
  struct Want {
    std::uint16_t prim, type, size;
    std::vector<std::uint8_t> body;  // empty: none checked
  } want[] = {
      {0x11, 1, 228, built(eng, &AtmLEC::toLecReq)},
      {0x11, 3, 76, std::vector<std::uint8_t>(reinterpret_cast<std::uint8_t*>(&pvc),
                                              reinterpret_cast<std::uint8_t*>(&pvc) + sizeof pvc)},
      {0x12, 1, 68, built(m->les[0][0], &AtmLES::toLesEnable)},
      {0x13, 2, 16, {}},
      {0x13, 1, 60, built(m->lecs[0], &AtmLECS::toLecsConfig)},
      {0x13, 5, 16, {}},
      {0x13, 3, 60, {}},
      {0x41, 1, 452, built(m->ip1577[2], &AtmIP1577::toIpAtmInit)},
      {0x22, 2, 320, std::vector<std::uint8_t>(reinterpret_cast<std::uint8_t*>(&port),
                                               reinterpret_cast<std::uint8_t*>(&port) + sizeof port)},
  };
  const auto journal = driver_.journal();
  ASSERT_EQ(journal.size(), std::size(want));
  for (std::size_t k = 0; k < journal.size(); ++k) {
    SCOPED_TRACE(k);
    const auto& in = journal[k].in;
    ASSERT_GE(in.size(), 16u);
    req_param_t h;
    std::memcpy(&h, in.data(), sizeof h);
    EXPECT_EQ(h.primitive, want[k].prim);
    EXPECT_EQ(h.type, want[k].type);
    EXPECT_EQ(h.size, want[k].size);
    EXPECT_EQ(h.sizeInOut, want[k].size);
    EXPECT_EQ(in.size(), want[k].size);
    EXPECT_TRUE(journal[k].ok);
    const std::size_t at = want[k].prim == 0x22 ? 24 : 16;
    if (!want[k].body.empty()) {
      EXPECT_EQ(std::vector<std::uint8_t>(in.begin() + at, in.begin() + at + want[k].body.size()),
                want[k].body);
    }
  }
  // The hand-written values, as the driver sees them.
  const auto& init = journal[0].in;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(init.data() + 16 + 28)), "engineering");
  EXPECT_EQ(init[16 + 24], 2);  // Mfs
  EXPECT_EQ(init[16 + 80], 2);  // V2_Capable
  const auto& map = journal[6].in;
  EXPECT_EQ(map[16 + 32 + 6], 2);  // the first mapped client's selector
}
}  // namespace
