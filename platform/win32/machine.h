// The machine folder: one folder plays one Windows machine. Windows paths
// ("C:\WINNT\system32", "\winnt\system32\drivers\etc\atm\plconf",
// "%SystemRoot%\system32") map to files under it; look-ups are
// case-insensitive per component and creation keeps the case given.
#pragma once
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include "platform/win32/types.h"

namespace win32 {
// The machine folder: $PELORA_MACHINE, else $XDG_STATE_HOME/pelora/machine,
// else ~/.local/state/pelora/machine. Read once; setMachineRoot overrides it
// (tests).
std::filesystem::path machineRoot();
void setMachineRoot(const std::filesystem::path& root);

// Maps a Windows path to the host path inside the machine folder. Drive-less
// paths are on C:; "\\" runs collapse; %VAR% is expanded first. Existing
// components are matched case-insensitively; missing ones keep the case given.
// Answers nullopt for a path that cannot be inside the machine (another
// drive than C:, a UNC path, ".." climbing above the drive).
std::optional<std::filesystem::path> mapPath(const std::string& windowsPath);

// Joins a bare file name to a folder of the machine, case-insensitively.
std::filesystem::path inFolder(const std::filesystem::path& folder, const std::string& bareName);

// fopen of a Windows path (mode as for fopen); nullptr when it cannot be mapped.
std::FILE* openFile(const std::string& windowsPath, const char* mode);
}  // namespace win32

// Environment: %SystemRoot% is C:\WINNT; other names come from the process
// environment. Answers the size needed including the NUL; when it exceeds
// size the buffer is not written (as the Win32 call answers).
DWORD ExpandEnvironmentStringsA(LPCSTR src, LPSTR dst, DWORD size);
// "C:\WINNT\system32" and "C:\WINNT"; answer the length without the NUL, or
// the size needed with the NUL when the buffer is too small.
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);

BOOL CopyFileA(LPCSTR existing, LPCSTR newFile, BOOL failIfExists);
BOOL DeleteFileA(LPCSTR file);
BOOL CreateDirectoryA(LPCSTR path, void* security);
// INVALID_FILE_ATTRIBUTES when the path does not exist.
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
DWORD GetFileAttributesA(LPCSTR path);
DWORD GetLastError();
void SetLastError(DWORD code);
