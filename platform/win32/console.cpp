// Console and process: the console is the process's terminal, so allocating
// one only records it; the command line, the process id and a Sleep that
// tests can replace.
#include "platform/win32/console.h"

#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

namespace {
std::mutex consoleMutex;
bool allocated = false;
bool commandLineSet = false;
std::string commandLine;
std::function<void(DWORD)> sleeper;

// Windows quoting: an argument with blanks, tabs or quotes is quoted.
std::string quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string q = "\"";
  for (char c : arg) {
    if (c == '"') q += '\\';
    q += c;
  }
  return q + "\"";
}

std::string joined(const std::vector<std::string>& args) {
  std::string line;
  for (const auto& a : args) line += (line.empty() ? "" : " ") + quoted(a);
  return line;
}

// Until a program sets it, the command line is what started the process.
std::string ownCommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string raw{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::string> args;
  for (std::size_t i = 0; i < raw.size();) {
    std::size_t end = raw.find('\0', i);
    if (end == std::string::npos) end = raw.size();
    args.push_back(raw.substr(i, end - i));
    i = end + 1;
  }
  return joined(args);
}
}  // namespace

BOOL AllocConsole() {
  std::lock_guard lock(consoleMutex);
  if (allocated) return FALSE;  // as on Windows: one console per process
  allocated = true;
  return TRUE;
}

BOOL FreeConsole() {
  std::lock_guard lock(consoleMutex);
  allocated = false;
  return TRUE;
}

HANDLE GetStdHandle(DWORD which) {
  switch (which) {
    case STD_INPUT_HANDLE: return win32::fdHandle(0);
    case STD_OUTPUT_HANDLE: return win32::fdHandle(1);
    case STD_ERROR_HANDLE: return win32::fdHandle(2);
    default: return INVALID_HANDLE_VALUE;
  }
}

int _open_osfhandle(std::intptr_t handle, int) {
  const int fd = win32::handleFd(reinterpret_cast<HANDLE>(handle));
  return fd < 0 ? -1 : ::dup(fd);
}

LPSTR GetCommandLineA() {
  std::lock_guard lock(consoleMutex);
  if (!commandLineSet) {
    commandLine = ownCommandLine();
    commandLineSet = true;
  }
  return commandLine.data();
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

void Sleep(DWORD milliseconds) {
  std::function<void(DWORD)> s;
  {
    std::lock_guard lock(consoleMutex);
    s = sleeper;
  }
  if (s)
    s(milliseconds);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace win32 {
void setCommandLine(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  std::lock_guard lock(consoleMutex);
  commandLine = joined(args);
  commandLineSet = true;
}

void setSleepFunction(std::function<void(DWORD)> s) {
  std::lock_guard lock(consoleMutex);
  sleeper = std::move(s);
}

bool consoleAllocated() {
  std::lock_guard lock(consoleMutex);
  return allocated;
}

int waitForKey(std::FILE* in) {
  const int fd = ::fileno(in);
  termios saved{};
  if (fd < 0 || !::isatty(fd) || ::tcgetattr(fd, &saved) != 0) return std::fgetc(in);
  // The terminal hands over each key at once while this waits.
  termios oneKey = saved;
  oneKey.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  oneKey.c_cc[VMIN] = 1;
  oneKey.c_cc[VTIME] = 0;
  ::tcsetattr(fd, TCSANOW, &oneKey);
  const int key = std::fgetc(in);
  ::tcsetattr(fd, TCSANOW, &saved);
  return key;
}

HANDLE fdHandle(int fd) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(kStdHandleBase + fd)); }

int handleFd(HANDLE h) {
  const auto v = reinterpret_cast<std::intptr_t>(h);
  return v >= kStdHandleBase && v <= kStdHandleBase + 2 ? static_cast<int>(v - kStdHandleBase) : -1;
}
}  // namespace win32
