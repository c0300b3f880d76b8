// Pelora.cpl end to end: a machine folder made from the demo seed, the
// adapter-sim program serving it, and `control` opening the applet
// offscreen with a screenshot of the main window over the demo adapters.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include "tests/sim_answers.h"

namespace fs = std::filesystem;

namespace {

// Binaries come from the build tree's bin folder; scripts and registry files from the source tree.
const fs::path kBin = fs::path(PELORA_BINARY_DIR_PATH) / "bin";
const fs::path kSource = PELORA_SOURCE_DIR_PATH;

struct Shell {
  int status;
  std::string out;
};
// Runs cmd through the shell with standard error merged into the output; status is pclose's wait
// status, or -1 when popen fails.
Shell run(const std::string& cmd) {
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  Shell r{-1, {}};
  if (!p) return r;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) r.out += buf;
  r.status = pclose(p);
  return r;
}

// Exact colour match; stops at the first matching pixel.
bool hasColour(const QImage& img, QColor c) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixelColor(x, y) == c) return true;
  return false;
}

class ControlDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/applet-control-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    root_ = tmpl;
    machine_ = root_ / "m";
    // make-machine builds the machine folder from demo.reg, using the reg tool named in
    // PELORA_REG.
    Shell made = run("PELORA_REG=" + (kBin / "reg").string() + " " + (kSource / "machine/make-machine").string() + " " +
                   (kSource / "machine/demo.reg").string() + " " + machine_.string());
    ASSERT_EQ(made.status, 0) << made.out;
    sim_ = fork();
    ASSERT_GE(sim_, 0);
    // In the child, adapter-sim replaces the process; if exec fails, _exit(127) keeps the child
    // from running the test's code.
    if (sim_ == 0) {
      setenv("PELORA_MACHINE", machine_.c_str(), 1);
      const std::string program = (kBin / "adapter-sim").string();
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // waitpid with WNOHANG answers 0 while the child still runs, so a simulator that dies ends the
    // wait instead of letting it run on.
    ASSERT_TRUE(sim_test::waitForDriver(machine_, [this] { return ::waitpid(sim_, nullptr, WNOHANG) == 0; }));
  }
  void TearDown() override {
    // A negative sim_ means no child was forked, so there is nothing to stop.
    if (sim_ > 0) {
      kill(sim_, SIGTERM);
      int st = 0;
      waitpid(sim_, &st, 0);
    }
    // remove_all reports through ec instead of throwing, so a failed cleanup cannot fail TearDown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  fs::path root_, machine_;
  pid_t sim_ = -1;
};

TEST_F(ControlDemo, TheAppletOpensOverTheDemoAdapters) {
  const fs::path png = root_ / "pelora.png";
  // The offscreen platform lets control run without a display and write the main window to the
  // screenshot file.
  Shell r = run("QT_QPA_PLATFORM=offscreen PELORA_MACHINE=" + machine_.string() + " " + (kBin / "control").string() +
              " --screenshot " + png.string() + " " + (kBin / "Pelora.cpl").string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("applet 0: icon 100, name \"Pelora\", info \"Pelora ATM Configuration Applet\""),
            std::string::npos)
      << r.out;
  QImage img(QString::fromStdString(png.string()));
  ASSERT_FALSE(img.isNull()) << r.out;
  EXPECT_GT(img.width(), 400);
  // Active rows are green; without a plconf every board runs as a primary.
  EXPECT_TRUE(hasColour(img, QColor(0, 255, 0)));
}

}  // namespace
