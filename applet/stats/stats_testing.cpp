// The statistics notebook's test fixture.
#include "applet/stats/stats_testing.h"

#include <QTabBar>

#include "dai/dai_api.h"
#include "applet/model/atm_devices.h"
#include "applet/base/applet_log.h"
#include "applet/base/globals.h"
#include "applet/shell/shell_globals.h"
#include "applet/stats/stats_globals.h"
#include "platform/kit/timer.h"
#include "platform/win32/device.h"
#include "sim/scenario.h"

void StatsMachine::SetUp() {
  static const auto fresh = std::make_unique<AtmDevices>();
  atmDevices = *fresh;
  atmDevices.adapterCount = 3;
  advancedSettingsFlag = 0;
  statRefreshPeriod = 1000;
  deviceOpen = 0;
  hDevice = INVALID_HANDLE_VALUE;
  for (auto& b : boardPresent) b = 0;
  adapterTitle = "Adapter 1 - 00:a0:3e:10:00:01";
  appletLog.attach(log_.rdbuf());
  app_ = std::make_unique<zApp>(nullptr, nullptr, "control", 5);
  zApp::setInstance(app_.get());
}

void StatsMachine::TearDown() {
  if (notebookAlive()) delete notebook_;
  h.processEvents();
  EXPECT_EQ(kit::liveTimerCount(), 0);
  if (deviceOpen) dai_close(0, hDevice);
  deviceOpen = 0;
  hDevice = INVALID_HANDLE_VALUE;
  for (auto& b : boardPresent) b = 0;
  win32::registerDevice("kr7140", {});
  driver_.reset();
  app_.reset();
  appletLog.detach();
}

void StatsMachine::startDriver(const std::string& scenario) {
  driver_ = std::make_unique<sim::Driver>(clock_, scenario.empty() ? sim::demoScenario() : scenario,
                                          [] { return std::vector<std::string>{}; });
  win32::registerDevice("kr7140", [this](DWORD code, const std::vector<std::uint8_t>& in, DWORD outSize,
                                         std::vector<std::uint8_t>& out) {
    return driver_->request(code, in, outSize, out);
  });
  openDevice();
  driver_->withModel([](sim::Model& m) {
    for (int i = 0; i < MAX_ADAPTERS; ++i) boardPresent[i] = m.adapters[i].present ? 1 : 0;
    return 0;
  });
}

void StatsMachine::openDevice() {
  deviceOpen = dai_open(0, 0, &hDevice) == 0 ? 1 : 0;
  ASSERT_TRUE(deviceOpen);
}

DStatsDlg* StatsMachine::openNotebook(int adapter) {
  notebook_ = new DStatsDlg(nullptr, adapter);
  alive_ = notebook_->aliveToken();
  h.processEvents();
  return notebook_;
}

void StatsMachine::showPage(StatsPage which) {
  const auto& pages = notebook_->pages();
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (pages[i] == notebook_->page(which)) notebook_->tabBar()->setCurrentIndex(static_cast<int>(i));
  ASSERT_EQ(notebook_->currentPage(), notebook_->page(which));
}

DStatsDlgAAL5PG* StatsMachine::openAal5(int adapter) {
  openNotebook(adapter);
  showPage(StatsAAL5);
  return static_cast<DStatsDlgAAL5PG*>(notebook_->page(StatsAAL5));
}

int StatsMachine::answered(std::uint16_t prim, std::uint16_t type) const {
  int n = 0;
  for (const sim::JournalEntry& e : driver_->journal())
    if (e.in.size() >= 4 && (e.in[0] | e.in[1] << 8) == prim && (e.in[2] | e.in[3] << 8) == type) ++n;
  return n;
}

std::string StatsMachine::text(zForm* page, int id) {
  zControl* c = page ? page->control(id) : nullptr;
  return c ? c->text() : "<none>";
}
