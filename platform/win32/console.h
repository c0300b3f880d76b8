// Console and process: on Linux the console is the process's terminal, so
// AllocConsole and FreeConsole only record the state; Sleep goes through a
// replaceable function so tests need not wait.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include "platform/win32/types.h"

constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);

BOOL AllocConsole();
BOOL FreeConsole();
// The standard handles stand for the file descriptors 0, 1 and 2 (never
// null, never a device handle).
HANDLE GetStdHandle(DWORD which);
// A C runtime descriptor for a standard handle: a duplicate of its file
// descriptor, so closing it leaves the terminal open; -1 for other handles.
constexpr int _O_TEXT = 0x4000;
int _open_osfhandle(std::intptr_t handle, int flags);
LPSTR GetCommandLineA();
DWORD GetCurrentProcessId();
void Sleep(DWORD milliseconds);

namespace win32 {
// Sets the command line GetCommandLineA answers (programs set it from argv).
void setCommandLine(int argc, char** argv);
// Replaces what Sleep does (tests); an empty function restores real sleeping.
void setSleepFunction(std::function<void(DWORD)> sleeper);
bool consoleAllocated();
// Waits for one key, as a console's "press any key" does: on a terminal one
// keystroke is enough (no Enter, not echoed); otherwise the next character.
// Answers it, or EOF at the end of the input.
int waitForKey(std::FILE* in);
// The standard handle of a file descriptor 0..2 and back (-1 for others).
constexpr std::intptr_t kStdHandleBase = 0x10;
HANDLE fdHandle(int fd);
int handleFd(HANDLE handle);
}  // namespace win32
