// Console state, the command line programs set, and the replaceable Sleep.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "platform/win32/console.h"

namespace {
TEST(Console, AllocOnceFreeAndStdHandles) {
  ASSERT_TRUE(AllocConsole());
  EXPECT_FALSE(AllocConsole());
  EXPECT_TRUE(win32::consoleAllocated());
  EXPECT_TRUE(FreeConsole());
  EXPECT_FALSE(win32::consoleAllocated());

  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  EXPECT_NE(out, nullptr);
  EXPECT_NE(out, INVALID_HANDLE_VALUE);
  EXPECT_NE(GetStdHandle(STD_INPUT_HANDLE), nullptr);
  int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(out), _O_TEXT);
  ASSERT_GE(fd, 3);  // a duplicate: closing it keeps stdout open
  ::close(fd);
  EXPECT_EQ(_open_osfhandle(12345, 0), -1);
}

TEST(Console, CommandLineQuotesArguments) {
  EXPECT_NE(std::string(GetCommandLineA()).find("win32_test"), std::string::npos);
  char a0[] = "control", a1[] = "--console", a2[] = "C:\\Program Files\\Pelora.cpl";
  char* argv[] = {a0, a1, a2};
  win32::setCommandLine(3, argv);
  EXPECT_STREQ(GetCommandLineA(), "control --console \"C:\\Program Files\\Pelora.cpl\"");
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(::getpid()));
}

TEST(Console, SleepGoesThroughTheReplacement) {
  DWORD slept = 0;
  win32::setSleepFunction([&](DWORD ms) { slept += ms; });
  Sleep(60000);
  EXPECT_EQ(slept, 60000u);
  win32::setSleepFunction({});
  Sleep(1);  // real again, and short
  EXPECT_EQ(slept, 60000u);
}
}  // namespace
