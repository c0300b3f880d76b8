// control: the Control Panel. Loads an applet library and talks to it as
// the Control Panel does (CPL_INIT, CPL_GETCOUNT, CPL_INQUIRE for each
// applet, CPL_DBLCLK on the first, CPL_STOP, CPL_EXIT), printing the name
// and information strings the applet answers; --console calls the
// library's RunPelora instead. --screenshot FILE saves the applet's first
// window as a PNG once it shows and then ends the applet's message loop.
#include <dlfcn.h>

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/control/cpl.h"
#include "platform/win32/registry.h"
#include "platform/kit/resources.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: control [--screenshot FILE] LIBRARY.cpl\n       control --console LIBRARY.cpl\n");
  return 2;
}

struct Library {
  void* handle = nullptr;
  explicit Library(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    if (handle) dlclose(handle);
  }
};

// Polls for the applet's first visible window, grabs it once it has been
// painted, and ends every event loop.
void watchForScreenshot(const std::string& path, int* saved) {
  auto* timer = new QTimer(QCoreApplication::instance());
  auto seenTicks = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, path, saved, seenTicks] {
    QWidget* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->width() > 0 && w->height() > 0) shown = w;
    if (!shown) return;
    if (++*seenTicks < 3) return;  // let it lay out and paint
    QImage img = shown->grab().toImage();
    *saved = img.save(QString::fromStdString(path), "PNG") ? 1 : -1;
    std::printf("screenshot: %s (%dx%d)\n", path.c_str(), img.width(), img.height());
    std::fflush(stdout);
    timer->stop();
    QCoreApplication::exit(0);
  });
  timer->start(100);
}

int runConsole(const char* path) {
  Library lib(path);
  if (!lib.handle) {
    std::fprintf(stderr, "control: cannot load %s: %s\n", path, dlerror());
    return 1;
  }
  auto run = reinterpret_cast<RUNPELORA_PROC>(dlsym(lib.handle, "RunPelora"));
  if (!run) {
    std::fprintf(stderr, "control: %s has no RunPelora\n", path);
    return 1;
  }
  LONG answer = run(0, 0, 0);
  return answer == 1 ? 0 : 1;
}

int runPanel(const char* path, const std::string& screenshot) {
  Library lib(path);
  if (!lib.handle) {
    std::fprintf(stderr, "control: cannot load %s: %s\n", path, dlerror());
    return 1;
  }
  auto applet = reinterpret_cast<APPLET_PROC>(dlsym(lib.handle, "CPlApplet"));
  if (!applet) {
    std::fprintf(stderr, "control: %s has no CPlApplet\n", path);
    return 1;
  }
  if (applet(nullptr, CPL_INIT, 0, 0) == 0) {
    std::fprintf(stderr, "control: %s refused CPL_INIT\n", path);
    return 1;
  }
  LONG count = applet(nullptr, CPL_GETCOUNT, 0, 0);
  std::vector<CPLINFO> infos;
  for (LONG i = 0; i < count; ++i) {
    CPLINFO info{};
    applet(nullptr, CPL_INQUIRE, i, reinterpret_cast<LPARAM>(&info));
    std::printf("applet %ld: icon %d, name \"%s\", info \"%s\"\n", static_cast<long>(i), info.idIcon,
                kit::loadString(info.idName).c_str(), kit::loadString(info.idInfo).c_str());
    infos.push_back(info);
  }
  std::fflush(stdout);
  int saved = 0;
  if (count > 0) {
    // The applet's CPL_INIT made the application; a library that made none
    // gets one here so its windows can show.
    std::unique_ptr<QApplication> own;
    static int argc = 1;
    static char arg0[] = "control";
    static char* argv[] = {arg0, nullptr};
    if (!QCoreApplication::instance()) own = std::make_unique<QApplication>(argc, argv);
    if (!screenshot.empty()) watchForScreenshot(screenshot, &saved);
    applet(nullptr, CPL_DBLCLK, 0, infos[0].lData);
    applet(nullptr, CPL_STOP, 0, infos[0].lData);
    applet(nullptr, CPL_EXIT, 0, 0);
    own.reset();
  } else {
    applet(nullptr, CPL_EXIT, 0, 0);
  }
  if (!screenshot.empty() && saved != 1) {
    std::fprintf(stderr, "control: no screenshot was taken\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string screenshot;
  bool console = false;
  const char* library = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--console") == 0) console = true;
    else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) screenshot = argv[++i];
    else if (argv[i][0] == '-') return usage();
    else if (!library) library = argv[i];
    else return usage();
  }
  if (!library) return usage();
  if (auto why = win32::registry::requireMachine()) {
    std::fprintf(stderr, "control: %s\n", why->c_str());
    return 1;
  }
  return console ? runConsole(library) : runPanel(library, screenshot);
}
