// Console and process: on Linux the console is the process's terminal, so
// AllocConsole and FreeConsole only record the state; Sleep goes through a
// replaceable function so tests need not wait.
#pragma once
#include <functional>
#include "platform/win32/types.h"

constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);

BOOL AllocConsole();
BOOL FreeConsole();
// The standard handles are the file descriptors 0, 1 and 2 as HANDLEs.
HANDLE GetStdHandle(DWORD which);
LPSTR GetCommandLineA();
DWORD GetCurrentProcessId();
void Sleep(DWORD milliseconds);

namespace win32 {
// Sets the command line GetCommandLineA answers (programs set it from argv).
void setCommandLine(int argc, char** argv);
// Replaces what Sleep does (tests); an empty function restores real sleeping.
void setSleepFunction(std::function<void(DWORD)> sleeper);
bool consoleAllocated();
}  // namespace win32
