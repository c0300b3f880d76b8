// control: the Control Panel. Loads an applet library and talks to it as
// the Control Panel does (CPL_INIT, CPL_GETCOUNT, CPL_INQUIRE for each
// applet, CPL_DBLCLK on the first, CPL_STOP, CPL_EXIT), printing the name
// and information strings the applet answers; --console calls the
// library's RunPelora instead. --screenshot FILE saves the applet's first
// window as a PNG once it shows and then ends the applet's message loop;
// without a display it runs offscreen.
#include <dlfcn.h>

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/control/cpl.h"
#include "platform/win32/program.h"
#include "platform/win32/registry.h"
#include "platform/kit/resources.h"

namespace {

constexpr win32::Program kControl{
    "control",
    "usage: control [--screenshot FILE] LIBRARY.cpl\n"
    "       control --console LIBRARY.cpl\n"
    "       control --help | --version\n",
    "The Control Panel of the machine folder ($PELORA_MACHINE): loads the applet library and\n"
    "opens it as the Control Panel does, printing the name and description it answers.\n"
    "  --console          runs the library's RunPelora: console mode, the request trace on stdout\n"
    "  --screenshot FILE  saves the applet's first window as a PNG once it shows, names it by its\n"
    "                     caption, then closes it;\n"
    "                     without a display it runs offscreen (QT_QPA_PLATFORM=offscreen)\n"
    "Exit code: 0 done; 1 the library or the screenshot failed; 2 usage.\n",
    true};

int usage(const std::string& why) { return win32::usageError(kControl, why); }

// Qt aborts without a display unless told a platform. A screenshot is the
// offscreen use, so it picks that itself; a window needs the user's word.
bool haveDisplay(bool screenshot) {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  if (set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return true;
  if (screenshot) return setenv("QT_QPA_PLATFORM", "offscreen", 1) == 0;
  std::fprintf(stderr,
               "control: no display was found (DISPLAY and WAYLAND_DISPLAY are not set). Run it offscreen with\n"
               "  QT_QPA_PLATFORM=offscreen control ...\n"
               "or save its window as a picture with control --screenshot FILE.png ...\n");
  return false;
}

struct Library {
  void* handle = nullptr;
  explicit Library(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    if (handle) dlclose(handle);
  }
};

// Polls for the applet's first visible window, grabs it once it has been
// painted, says which window it took (by its caption), and ends every
// event loop.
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
    if (*saved == 1) {
      std::printf("screenshot: %s (%dx%d) of the window \"%s\"\n", path.c_str(), img.width(), img.height(),
                  shown->windowTitle().toLocal8Bit().constData());
      std::fflush(stdout);
    } else {
      std::fprintf(stderr, "control: cannot save the screenshot as %s\n", path.c_str());
    }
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
  if (!screenshot.empty() && saved == 0) {
    std::fprintf(stderr, "control: no screenshot was taken: the applet showed no window\n");
    return 1;
  }
  if (saved < 0) return 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto code = win32::standardOption(kControl, argc, argv)) return *code;
  std::string screenshot;
  bool console = false;
  const char* library = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--console") == 0) console = true;
    else if (win32::optionValue(argc, argv, i, "--screenshot", screenshot)) continue;
    else if (argv[i][0] == '-') return usage(std::string("unknown option: ") + argv[i]);
    else if (!library) library = argv[i];
    else return usage(std::string("unexpected argument: ") + argv[i]);
  }
  if (!library) return usage("no .cpl file named");
  if (auto why = win32::registry::requireMachine()) {
    std::fprintf(stderr, "control: %s\n", why->c_str());
    return 1;
  }
  if (!haveDisplay(!screenshot.empty())) return 1;
  return console ? runConsole(library) : runPanel(library, screenshot);
}
