// Test-only fixture of the LAN Emulation server pages: the kit offscreen, a
// fresh machine folder, a Primary adapter with advanced settings on, the
// simulated driver plugged in on demand, and helpers over the page items.
#pragma once
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "applet/model/atm_devices.h"
#include "applet/model/xfer_buffers.h"
#include "applet/setup/config_dlg.h"
#include "applet/setup/setup_testing.h"
#include "applet/base/applet_log.h"
#include "applet/base/globals.h"
#include "applet/base/shell_globals.h"
#include "platform/kit/app.h"
#include "platform/kit/harness.h"
#include "platform/win32/device.h"
#include "platform/win32/machine.h"
#include "sim/clock.h"
#include "sim/driver.h"
#include "sim/scenario.h"

// The page as the notebook builds it; the notebook's window tree owns it.
template <class Page>
Page* addPage(DConfigDlg& nb, int resourceId) {
  return new Page(&nb, resourceId);
}

class LanServersTest : public SetupPageTest {
 protected:
  LanServersTest() : SetupPageTest("pelora_lan_servers_") {}

  void SetUp() override {
    SetupPageTest::SetUp();
    // A Backup adapter's notebook has the Physical page alone, so these
    // tests meet no sister page; each test adds the page it looks at.
    currentAdapter = 0;
    atmDevices.phy[0].boardType = 0;
    xferBuffers.phy.boardType = 0;
    advancedSettingsFlag = 1;
    adapterTitle = "Adapter 1";
  }
  void TearDown() override {
    advancedSettingsFlag = 0;
    SetupPageTest::TearDown();
  }
};
