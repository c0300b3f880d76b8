// Console state, the command line programs set, and the replaceable Sleep.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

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

// Sets the command line back to what started the process when it ends, as
// the next test of this process expects to find it.
struct OwnCommandLine {
  ~OwnCommandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string raw{std::istreambuf_iterator<char>(in), {}};
    raw += '\0';
    std::vector<char*> argv;
    for (std::size_t i = 0; i + 1 < raw.size(); i = raw.find('\0', i) + 1) argv.push_back(raw.data() + i);
    win32::setCommandLine(static_cast<int>(argv.size()), argv.data());
  }
};

TEST(Console, CommandLineQuotesArguments) {
  const OwnCommandLine restore;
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
// "Press any key" on a terminal: one keystroke, no Enter, and the terminal
// is left as it was. The bound on the wait only keeps a broken build from
// hanging; the key is there before the wait starts.
TEST(Console, WaitForKeyTakesOneKeyOnATerminal) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::FILE* terminal = std::fopen(ptsname(master), "r");
  ASSERT_NE(terminal, nullptr);
  termios before{};
  ASSERT_EQ(tcgetattr(fileno(terminal), &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);
  auto key = std::async(std::launch::async, [terminal] { return win32::waitForKey(terminal); });
  ASSERT_EQ(write(master, "k", 1), 1);
  const bool answered = key.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  if (!answered) {
    ASSERT_EQ(write(master, "\n", 1), 1);  // lets the waiting read end
  }
  EXPECT_TRUE(answered) << "the key alone did not end the wait";
  EXPECT_EQ(key.get(), 'k');
  termios after{};
  ASSERT_EQ(tcgetattr(fileno(terminal), &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  std::fclose(terminal);
  close(master);
}

// Not a terminal: the next character, EOF at the end.
TEST(Console, WaitForKeyReadsACharacterFromAPipe) {
  std::FILE* in = std::tmpfile();
  std::fputs("ab", in);
  std::rewind(in);
  EXPECT_EQ(win32::waitForKey(in), 'a');
  EXPECT_EQ(win32::waitForKey(in), 'b');
  EXPECT_EQ(win32::waitForKey(in), EOF);
  std::fclose(in);
}

}  // namespace
