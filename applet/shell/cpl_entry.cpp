// The library's exports: CPlApplet, the Control Panel's entry (a table of
// the CPL messages), RunPelora, the same applet in console mode with the
// advanced settings on, and the entry routine that keeps the module handle.
#include <dlfcn.h>

#include <memory>

#include "applet/resources/pelora_ids.h"
#include "applet/shell/applet_main.h"
#include "applet/base/globals.h"
#include "applet/base/shell_globals.h"
#include "platform/control/cpl.h"
#include "platform/kit/app.h"
#include "platform/win32/console.h"

namespace {

constexpr int kShowNormal = 5;

// The application object the kit's pointer names; owned here, and freed by
// CPL_EXIT. What is left at the process's end stays: Qt ends the process
// with exit() from inside its event loop when the display goes, and
// destroying the application there would tear the windows down under the
// loops (a message box's, the main dialog's) still running on the stack.
struct Application {
  std::unique_ptr<zApp> object;
  ~Application() { leftAtExit = object.release(); }
  static inline zApp* leftAtExit = nullptr;  // reachable: not a leak
} application;

std::unique_ptr<zApp> makeApplication() {
  return std::make_unique<zApp>(moduleInstance, nullptr, GetCommandLineA(), kShowNormal);
}

LONG onInit(LPARAM) {
  application.object = makeApplication();
  zApp::setInstance(application.object.get());
  return application.object ? 1 : 0;
}
LONG onGetCount(LPARAM) { return 1; }
LONG onInquire(LPARAM info) {
  auto* out = reinterpret_cast<CPLINFO*>(info);
  if (out) *out = CPLINFO{IDI_PELORA, IDS_APPLET_NAME, IDS_APPLET_INFO, 0};
  return 1;
}
LONG onDoubleClick(LPARAM) {
  if (application.object) appletMain(application.object.get());
  return 0;
}
LONG onExit(LPARAM) {
  if (application.object) {
    if (zApp::instance() == application.object.get()) zApp::setInstance(nullptr);
    application.object.reset();
  }
  return 0;
}
LONG nothing(LPARAM) { return 0; }

struct CplMessage {
  UINT message;
  LONG (*handle)(LPARAM second);
};
constexpr CplMessage kMessages[] = {
    {CPL_INIT, onInit},        {CPL_GETCOUNT, onGetCount}, {CPL_INQUIRE, onInquire},
    {CPL_SELECT, nothing},     {CPL_DBLCLK, onDoubleClick}, {CPL_STOP, nothing},
    {CPL_EXIT, onExit},        {CPL_NEWINQUIRE, nothing},
};

// The module handle, as the entry routine kept it on Windows: here the
// library's own base, kept when it is loaded.
__attribute__((constructor)) void dllEntry() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&dllEntry), &info)) moduleInstance = info.dli_fbase;
}

}  // namespace

extern "C" LONG CPlApplet(HWND_CPL, UINT message, LPARAM, LPARAM lParam2) {
  for (const CplMessage& m : kMessages)
    if (m.message == message) return m.handle(lParam2);
  return 0;
}

extern "C" LONG RunPelora(DWORD, DWORD, DWORD) {
  consoleLogFlag = 1;
  advancedSettingsFlag = 1;
  application.object = makeApplication();
  zApp::setInstance(application.object.get());
  if (!application.object) return 1;
  appletMain(application.object.get());
  zApp::setInstance(nullptr);
  application.object.reset();
  return 1;
}
