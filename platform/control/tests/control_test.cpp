// The Control Panel end to end: the sample applet opens through `control`
// on the offscreen platform, its strings are shown and its dialog from the
// .rc file is on screen (a screenshot that is not blank); --console calls
// RunPelora.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdlib.h>

#include "platform/win32/machine.h"
#include "platform/win32/registry.h"

namespace {

// The machine the Control Panel runs on: a folder with an empty registry.
struct Machine {
  std::filesystem::path root = std::filesystem::temp_directory_path() / ("control_machine." + std::to_string(getpid()));
  Machine() {
    std::filesystem::create_directories(root);
    win32::setMachineRoot(root);
    win32::registry::useMachineFolder();
    win32::registry::transaction([] { return ERROR_SUCCESS; });  // makes registry.db
    win32::registry::useInMemory();
  }
  ~Machine() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};
const std::filesystem::path& machine() {
  static const Machine m;
  return m.root;
}

struct Outcome {
  int status;
  std::string out;
};
// The offscreen platform unless the test gives the environment itself.
constexpr const char* kOffscreen = "QT_QPA_PLATFORM=offscreen";
Outcome run(const std::string& args, const std::filesystem::path& folder = machine(),
            const std::string& environment = kOffscreen, const char* streams = "2>&1") {
  std::string cmd = "env " + environment + " PELORA_MACHINE='" + folder.string() + "' " +
                    std::string(CONTROL_PATH) + " " + args + " " + streams;
  FILE* p = popen(cmd.c_str(), "r");
  Outcome r{-1, {}};
  if (!p) return r;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) r.out += buf;
  r.status = pclose(p);
  return r;
}

TEST(Control, OpensTheAppletAndShowsItsDialog) {
  // A folder of this run's own: test runs of other builds share /tmp.
  char dir[] = "/tmp/control_test.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  auto png = std::filesystem::path(dir) / "sample.png";
  Outcome r = run("--screenshot " + png.string() + " " + SAMPLE_CPL);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("applet 0: icon 100, name \"Sample\", info \"Sample Control Panel Applet\""), std::string::npos)
      << r.out;
  // The line names the window it took, so a caller can tell it is the one meant.
  EXPECT_NE(r.out.find("screenshot: " + png.string() + " (" ), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(") of the window \"Sample Applet\"\n"), std::string::npos) << r.out;
  QImage img(QString::fromStdString(png.string()));
  ASSERT_FALSE(img.isNull()) << r.out;
  EXPECT_GT(img.width(), 300);
  // The grid's green row shows, so the dialog really came from the resource.
  bool green = false;
  for (int y = 0; y < img.height() && !green; ++y)
    for (int x = 0; x < img.width() && !green; ++x) green = img.pixelColor(x, y) == QColor(0, 255, 0);
  EXPECT_TRUE(green);
  std::filesystem::remove_all(dir);
}

TEST(Control, ConsoleModeCallsRunPelora) {
  Outcome r = run(std::string("--console ") + SAMPLE_CPL);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("sample: console mode"), std::string::npos) << r.out;
}

TEST(Control, BadArgumentsAndMissingLibrariesFail) {
  EXPECT_NE(run("").status, 0);
  Outcome r = run("/nonexistent/None.cpl");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("cannot load"), std::string::npos) << r.out;
  // A folder that is no machine is refused before the applet is loaded.
  const auto empty = machine().parent_path() / (machine().filename().string() + ".empty");
  r = run(std::string("--console ") + SAMPLE_CPL, empty);
  EXPECT_EQ(WEXITSTATUS(r.status), 1) << r.out;
  EXPECT_EQ(r.out.find("sample: console mode"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("control: no machine at " + empty.string()), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(empty));
}
}  // namespace

namespace {
// With no display and no platform named, Qt would abort with its own advice.
// A screenshot is offscreen use, so control chooses offscreen itself; a
// window it cannot show is refused with how to run it offscreen; a
// screenshot it cannot save is never announced as taken.
TEST(Control, WithoutADisplay) {
  const std::string noDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";
  char dir[] = "/tmp/control_test.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const auto png = std::filesystem::path(dir) / "shot.png";

  Outcome r = run("--screenshot " + png.string() + " " + SAMPLE_CPL, machine(), noDisplay);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(QImage(QString::fromStdString(png.string())).isNull()) << r.out;

  for (const std::string mode : {"", "--console "}) {
    r = run(mode + SAMPLE_CPL, machine(), noDisplay);
    EXPECT_EQ(WEXITSTATUS(r.status), 1) << mode << r.out;
    EXPECT_NE(r.out.find("control: no display was found"), std::string::npos) << mode << r.out;
    EXPECT_NE(r.out.find("QT_QPA_PLATFORM=offscreen control"), std::string::npos) << mode << r.out;
    EXPECT_EQ(r.out.find("Reinstalling"), std::string::npos) << mode << r.out;
    EXPECT_EQ(r.out.find("sample: console mode"), std::string::npos) << mode << r.out;
  }

  // Standard output alone: no line claims a screenshot that was not saved.
  r = run("--screenshot /nonexistent/x.png " + std::string(SAMPLE_CPL), machine(), noDisplay, "2>/dev/null");
  EXPECT_EQ(WEXITSTATUS(r.status), 1) << r.out;
  EXPECT_EQ(r.out.find("screenshot:"), std::string::npos) << r.out;
  r = run("--screenshot /nonexistent/x.png " + std::string(SAMPLE_CPL), machine(), noDisplay, "2>&1 >/dev/null");
  EXPECT_NE(r.out.find("control: cannot save the screenshot as /nonexistent/x.png"), std::string::npos) << r.out;
  std::filesystem::remove_all(dir);
}
}  // namespace
