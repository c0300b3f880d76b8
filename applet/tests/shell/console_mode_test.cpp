// RunPelora, console mode, in the process: the log reaches the console's
// output in order ("Beginning Log", the banner, every request's trace, then
// "Waiting 1 minute ..." and the minute's wait), and both flags are set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "applet/base/applet_log.h"
#include "applet/base/globals.h"
#include "applet/shell/main_dlg.h"
#include "platform/win32/console.h"
#include "applet/tests/shell/applet_fixture.h"

extern "C" LONG RunPelora(DWORD, DWORD, DWORD);

namespace {

// The process's standard output goes to a file while the body runs.
std::string captureStdout(const std::function<void()>& body) {
  std::fflush(stdout);
  char path[] = "/tmp/applet-console-XXXXXX";
  const int file = mkstemp(path);
  const int saved = dup(1);
  dup2(file, 1);
  body();
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  close(file);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  unlink(path);
  return text.str();
}

// Closes the main dialog once the message loop runs.
void closeMainDialogWhenShown() {
  QMetaObject::invokeMethod(
      qApp,
      [] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* d = dynamic_cast<DMainDlg*>(zWindow::of(w)); d && w->isVisible()) d->command(110);
      },
      Qt::QueuedConnection);
}

TEST_F(AppletMachine, ConsoleModeTracesTheWholeRunThenWaitsAMinute) {
  startDriver();
  std::vector<DWORD> sleeps;
  win32::setSleepFunction([&](DWORD ms) { sleeps.push_back(ms); });
  LONG answer = 0;
  const std::string out = captureStdout([&] {
    closeMainDialogWhenShown();
    answer = RunPelora(0, 0, 0);
  });
  win32::setSleepFunction({});
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(consoleLogFlag, 1);
  EXPECT_EQ(advancedSettingsFlag, 1);
  EXPECT_EQ(consoleActive, 1);
  EXPECT_EQ(traceDaiCalls, 1);
  EXPECT_EQ(sleeps, std::vector<DWORD>{60000});
  const char* order[] = {"Beginning Log\n",
                         "Corventine Pelora; NT 3.51/4.0; Vers:3.04, Mon 10/25/99 12:39 (CDT).\n",
                         " r> ReadPdf() from plconf\n",
                         "GET_PACKAGE_REV",
                         "GET_BRDS_STATE\n-> Prim:129 Type:1",
                         "GET_BRDS_MACADDR",
                         "GET_RLS_STATUS",
                         "Starting main timer.\n",
                         "Stopping main timer.\n",
                         "Waiting 1 minute ...\n"};
  size_t at = 0;
  for (const char* line : order) {
    const size_t found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing in order: " << line << "\n" << out.substr(0, 2000);
    at = found;
  }
  EXPECT_EQ(out.rfind("Waiting 1 minute ...\n"), out.size() - std::string("Waiting 1 minute ...\n").size());
  EXPECT_EQ(out.find("@(#)"), std::string::npos);  // the what-string marker stays out of the log
}

}  // namespace
