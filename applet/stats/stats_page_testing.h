// Test-only: the fixture a statistics page's tests share: the applet's
// window fixture with the refresh period at a second, the main dialog's
// device served in-process by the simulated driver (or a scripted fake
// driver); the page sits alone in a notebook of its own.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "dai/fake_driver_testing.h"
#include "applet/stats/stats_globals.h"
#include "applet/tests/gui_testing.h"
#include "platform/kit/notebook.h"
#include "platform/kit/timer.h"

class StatsPageMachine : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    statRefreshPeriod = 1000;
  }
  void TearDown() override {
    notebook_.reset();
    h.processEvents();
    EXPECT_EQ(kit::liveTimerCount(), 0);
    GuiTest::TearDown();
  }

  // The main dialog's handle on the simulator running scenario; board 0
  // present and, as its poll read it, active.
  void startSim(const std::string& scenario) {
    serveDriver(scenario);
    openDevice();
    boardPresent[0] = 1;
    atmDevices.phy[0].boardStatus = 0;
  }
  // The handle on a scripted driver instead, board 0 present and active.
  void useFake(FakeDriver& fake) {
    hDevice = fake.handle;
    deviceOpen = 1;
    boardPresent[0] = 1;
    atmDevices.phy[0].boardStatus = 0;
  }

  // The page on dialog for adapter, alone in a notebook, after its first
  // showing; the notebook owns it.
  template <class Page>
  Page* openPageOn(int dialog, int adapter) {
    notebook_ = std::make_unique<zNotebookDialog>(nullptr, "Statistics", dialog);
    auto* page = new Page(notebook_.get(), dialog, adapter);
    notebook_->show();
    h.processEvents();
    return page;
  }

  std::unique_ptr<zNotebookDialog> notebook_;
};
