// The main routine: console mode attaches appletLog to the console's output
// and switches the request trace on; every run writes the banner, shows the
// main dialog and runs the message loop; console mode then waits a minute
// before freeing the console.
#include "applet/shell/applet_main.h"

#include <cstdio>
#include <memory>
#include <ostream>

#include "applet/base/applet_log.h"
#include "applet/base/globals.h"
#include "applet/shell/main_dlg.h"
#include "platform/kit/app.h"
#include "platform/win32/console.h"

const char kVersionBanner[] = "@(#)Corventine Pelora; NT 3.51/4.0; Vers:3.04, Mon 10/25/99 12:39 (CDT).";

namespace {
constexpr int kWhatMarker = 4;  // "@(#)", left out of the log line
constexpr DWORD kConsoleLinger = 60000;

// The console's output as appletLog writes it, opened once a run and left
// open for the life of the process as the console stream was.
void attachConsoleLog() {
  AllocConsole();
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(out), _O_TEXT);
  if (fd < 0) return;
  appletLog.attachFd(fd);
  appletLog << "Beginning Log" << std::endl;
}
}  // namespace

void appletMain(zApp* application) {
  application->registerControlClasses();
  if (consoleLogFlag) {
    consoleActive = 1;
    traceDaiCalls = 1;
    attachConsoleLog();
  }
  appletLog << (kVersionBanner + kWhatMarker) << std::endl;
  {
    auto dialog = std::make_unique<DMainDlg>(nullptr);
    application->go();
  }
  if (consoleLogFlag) {
    appletLog << "Waiting 1 minute ..." << std::endl;
    Sleep(kConsoleLinger);
    FreeConsole();
  }
}
