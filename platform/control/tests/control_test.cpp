// The Control Panel end to end: the sample applet opens through `control`
// on the offscreen platform, its strings are shown and its dialog from the
// .rc file is on screen (a screenshot that is not blank); --console calls
// RunPelora.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <stdlib.h>

namespace {

struct Outcome {
  int status;
  std::string out;
};
Outcome run(const std::string& args) {
  std::string cmd = "QT_QPA_PLATFORM=offscreen " + std::string(CONTROL_PATH) + " " + args + " 2>&1";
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
}
}  // namespace
