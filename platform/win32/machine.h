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
// (tests), an empty path going back to the environment.
std::filesystem::path machineRoot();
void setMachineRoot(const std::filesystem::path& root);

// Maps a Windows path to the host path inside the machine folder. Drive-less
// paths are on C:; "\\" runs collapse; %VAR% is expanded first. Existing
// components are matched case-insensitively; missing ones keep the case given.
// Answers nullopt for a path that cannot be inside the machine (another
// drive than C:, a UNC path, ".." climbing above the drive).
std::optional<std::filesystem::path> mapPath(const std::string& windowsPath);

// True when two names of one folder name the same file: the folder matches
// names without regard to (ASCII) case.
bool sameFileName(const std::string& a, const std::string& b);

// Joins a bare file name to a folder of the machine, case-insensitively.
std::filesystem::path inFolder(const std::filesystem::path& folder, const std::string& bareName);

// fopen of a Windows path (mode as for fopen); nullptr when it cannot be mapped.
std::FILE* openFile(const std::string& windowsPath, const char* mode);

// True when a file of the host (links and ".." resolved first) lies directly
// in the machine's system directory, C:\WINNT\system32.
bool inSystemDirectory(const std::filesystem::path& host);

// Creates the folder of a Windows path with its missing parents, keeping the
// case given for the new ones; true when it exists afterwards.
bool createFolders(const std::string& windowsPath);

// Creates a host folder with its missing parents, each new one owner-only
// whatever the umask (another user must not plant or replace anything in a
// machine); folders that exist keep their mode. True when it exists afterwards.
bool makeOwnerOnlyFolders(const std::filesystem::path& folder);

// %NAME% expansion as ExpandEnvironmentStringsA does it, without the buffer.
std::string expandEnvironment(const std::string& text);

// The process's current directory, a Windows path ("C:\" at start); relative
// paths map against it.
std::string currentDirectory();
}  // namespace win32

// Environment: %SystemRoot% is C:\WINNT; other names come from the process
// environment. Answers the size needed including the NUL; when it exceeds
// size the buffer is not written (as the Win32 call answers).
DWORD ExpandEnvironmentStringsA(LPCSTR src, LPSTR dst, DWORD size);
// "C:\WINNT\system32" and "C:\WINNT"; answer the length without the NUL, or
// the size needed with the NUL when the buffer is too small.
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);

// The current directory must be an existing folder of the machine.
BOOL SetCurrentDirectoryA(LPCSTR path);
// As GetSystemDirectoryA answers sizes.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);

// Replacing an existing file goes through a temporary beside it and a rename,
// so a process that has the old file loaded keeps its copy intact.
BOOL CopyFileA(LPCSTR existing, LPCSTR newFile, BOOL failIfExists);
// A file in use by this process (its program, a library it loaded) stays:
// ERROR_SHARING_VIOLATION, as Windows refuses to delete a running image.
BOOL DeleteFileA(LPCSTR file);
BOOL CreateDirectoryA(LPCSTR path, void* security);
// INVALID_FILE_ATTRIBUTES when the path does not exist.
constexpr LONG ERROR_ALREADY_EXISTS = 183;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
DWORD GetFileAttributesA(LPCSTR path);
// The last error of the calling thread, set by the calls of this header and
// by CreateFileA and DeviceIoControl.
DWORD GetLastError();
void SetLastError(DWORD code);
