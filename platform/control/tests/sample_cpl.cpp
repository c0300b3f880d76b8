// A sample applet library for the Control Panel's test: answers the CPL
// messages, and on CPL_DBLCLK shows one dialog from its resources (a grid,
// a bitmap button, Close) until it is closed. RunPelora reports console mode.
#include <cstdio>
#include <memory>

#include "platform/control/cpl.h"
#include "platform/kit/app.h"
#include "platform/kit/bitmapbutton.h"
#include "platform/kit/resources.h"
#include "platform/kit/table.h"

namespace {
std::unique_ptr<zApp> application;

class SampleDlg : public zFormDialog {
 public:
  SampleDlg() : zFormDialog(nullptr, 590), model_(2, 3), grid_(this, 101, &model_), lamp_(this, 105, 500) {
    auto titles = kit::loadStringList(557);
    for (size_t i = 0; i < titles.size(); ++i) model_.setColTitle(static_cast<int>(i) + 1, titles[i]);
    const char* states[] = {"Active", "Inactive", "Down"};
    const zColor colours[] = {{0, 255, 0}, {255, 255, 0}, {255, 0, 0}};
    for (int r = 1; r <= 3; ++r) {
      model_.setText({1, r}, std::to_string(r));
      model_.setText({2, r}, states[r - 1]);
      model_.add(std::make_unique<zTableBackColorAttr>(zTableRange{1, r, 2, r}, colours[r - 1]));
    }
    setCommandHandler(110, [this] {
      endDlg(0);
      return 0;
    });
    centre();
    show();
  }

 private:
  zTableSmallModel model_;
  zTable grid_;
  zBitmapButton lamp_;
};
}  // namespace

extern "C" LONG CPlApplet(HWND_CPL, UINT message, LPARAM, LPARAM lParam2) {
  switch (message) {
    case CPL_INIT:
      application = std::make_unique<zApp>(nullptr, nullptr, "control", 5);
      zApp::setInstance(application.get());
      return 1;
    case CPL_GETCOUNT:
      return 1;
    case CPL_INQUIRE: {
      auto* info = reinterpret_cast<CPLINFO*>(lParam2);
      *info = CPLINFO{100, 800, 801, 0};
      return 1;
    }
    case CPL_DBLCLK: {
      SampleDlg dlg;
      application->go();
      return 0;
    }
    case CPL_EXIT:
      application.reset();
      return 0;
    default:
      return 0;
  }
}

extern "C" LONG RunPelora(DWORD, DWORD, DWORD) {
  std::printf("sample: console mode\n");
  std::fflush(stdout);
  return 1;
}
