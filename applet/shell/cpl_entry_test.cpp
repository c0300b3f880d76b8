// The Control Panel's message table of CPlApplet, and the applet's own
// strings and pictures.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <string>
#include <vector>

#include "applet/resources/pelora_ids.h"
#include "platform/control/cpl.h"
#include "platform/kit/app.h"
#include "platform/kit/harness.h"
#include "platform/kit/resources.h"
#include "platform/win32/msgbox.h"

extern "C" LONG CPlApplet(HWND_CPL, UINT message, LPARAM, LPARAM lParam2);

namespace {

TEST(CplApplet, MessageTable) {
  kit::test::Harness::instance();
  EXPECT_EQ(CPlApplet(nullptr, CPL_EXIT, 0, 0), 0);  // nothing to destroy
  EXPECT_EQ(CPlApplet(nullptr, CPL_INIT, 0, 0), 1);
  ASSERT_NE(zApp::instance(), nullptr);
  EXPECT_EQ(zApp::instance()->showCommand(), 5);
  EXPECT_EQ(CPlApplet(nullptr, CPL_GETCOUNT, 0, 0), 1);
  CPLINFO info{-1, -1, -1, -1};
  EXPECT_EQ(CPlApplet(nullptr, CPL_INQUIRE, 0, reinterpret_cast<LPARAM>(&info)), 1);
  EXPECT_EQ(info.idIcon, 100);
  EXPECT_EQ(info.idName, 800);
  EXPECT_EQ(info.idInfo, 801);
  EXPECT_EQ(info.lData, 0);
  EXPECT_EQ(kit::loadString(info.idName), "Pelora");
  EXPECT_EQ(kit::loadString(info.idInfo), "Pelora ATM Configuration Applet");
  EXPECT_FALSE(kit::loadIcon(info.idIcon).isNull());
  for (UINT m : {0u, 4u, 6u, 8u, 9u, 1000u}) EXPECT_EQ(CPlApplet(nullptr, m, 0, 0), 0) << m;
  EXPECT_NE(zApp::instance(), nullptr);  // unknown messages change nothing
  EXPECT_EQ(CPlApplet(nullptr, CPL_EXIT, 0, 0), 0);
  EXPECT_EQ(zApp::instance(), nullptr);
}

TEST(Resources, StringsAndGridTitles) {
  kit::test::Harness::instance();  // pixmaps need the application
  EXPECT_EQ(kit::loadString(IDS_SETUP), "Setup");
  EXPECT_EQ(kit::loadString(IDS_STATISTICS), "Statistics");
  EXPECT_EQ(kit::loadString(IDS_GLOBAL_SETTINGS), "Global Settings");
  EXPECT_EQ(kit::loadStringList(IDR_MAIN_GRID_TITLES),
            (std::vector<std::string>{"Adapter", "Type", "Data Link", "Mac Address", "Status", "Switch Config"}));
  for (int id = IDB_SETUP; id <= IDB_BANNER; ++id) EXPECT_FALSE(kit::loadBitmap(id).isNull()) << id;
}

}  // namespace

namespace {
// Qt ends the process with exit(1) from inside its event loop when the
// display goes away; with a message box up, the exit handlers must not tear
// the application down under the loops that still run on the stack.
TEST(CplAppletDeathTest, EndsAsQtDoesWhenTheDisplayGoesWhileABoxIsUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no application yet
  EXPECT_EXIT(
      {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        CPlApplet(nullptr, CPL_INIT, 0, 0);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { std::exit(1); }, Qt::QueuedConnection);
        MessageBoxA(nullptr, "ATM parameters changed!", "Configuration Change", MB_OK);
      },
      ::testing::ExitedWithCode(1), "");
}
}  // namespace
