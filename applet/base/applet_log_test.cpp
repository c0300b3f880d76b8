// The applet's log stream: dropped while unattached, written to a file
// descriptor or a buffer once attached.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <string>

#include "applet/base/applet_log.h"

namespace {

TEST(AppletLog, DropsTextUntilAttachedThenWritesIt) {
  appletLog.detach();
  EXPECT_FALSE(appletLog.attached());
  appletLog << "nowhere " << 42 << std::endl;
  EXPECT_TRUE(appletLog.good());  // dropping is not a failure

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  appletLog.attachFd(fds[1]);
  appletLog << "Beginning Log" << std::endl;
  appletLog.detach();
  close(fds[1]);
  char buf[64] = {};
  const ssize_t n = read(fds[0], buf, sizeof buf - 1);
  close(fds[0]);
  EXPECT_EQ(std::string(buf, n > 0 ? n : 0), "Beginning Log\n");

  std::ostringstream captured;
  appletLog.attach(captured.rdbuf());
  appletLog << "Prim:" << 129 << std::endl;
  appletLog.detach();
  appletLog << "dropped again" << std::endl;
  EXPECT_EQ(captured.str(), "Prim:129\n");
}

}  // namespace
