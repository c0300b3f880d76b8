// The machine folder and Windows paths: where the machine is, how a Windows
// path (drive, drive-less, relative, %VAR%) becomes a host path under c/,
// and the file calls built on that mapping.
//  - machine root and current directory
//  - environment expansion and the system folders
//  - path mapping (case-insensitive look-up per component)
//  - file calls and the thread's last error
#include "platform/win32/machine.h"

#include <strings.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {
thread_local DWORD lastError = 0;

std::mutex stateMutex;
std::optional<fs::path> rootOverride;
std::string currentDir = "C:\\";

constexpr const char* kWindowsDir = "C:\\WINNT";
constexpr const char* kSystemDir = "C:\\WINNT\\system32";

// The names the machine defines itself, whatever the host environment says.
struct FixedVariable {
  const char* name;
  const char* value;
};
constexpr FixedVariable kFixedVariables[] = {
    {"SystemRoot", kWindowsDir},
    {"windir", kWindowsDir},
    {"SystemDrive", "C:"},
};

fs::path defaultRoot() {
  if (const char* m = std::getenv("PELORA_MACHINE"); m && *m) return fs::path(m);
  if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x) return fs::path(x) / "pelora" / "machine";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/tmp") / ".local" / "state" / "pelora" / "machine";
}

// Windows looks environment names up without regard to case.
std::optional<std::string> lookUpVariable(std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (const auto& v : kFixedVariables)
    if (name.size() == std::strlen(v.name) && strncasecmp(name.data(), v.name, name.size()) == 0)
      return std::string(v.value);
  for (char** e = environ; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq && static_cast<std::size_t>(eq - *e) == name.size() &&
        strncasecmp(*e, name.data(), name.size()) == 0)
      return std::string(eq + 1);
  }
  return std::nullopt;
}

// Copies a text with its NUL into a Win32 buffer: the length without the NUL
// when it fits, else the size needed with the NUL and the buffer untouched.
UINT answerText(const std::string& text, LPSTR buffer, UINT size) {
  if (!buffer || text.size() + 1 > size) return static_cast<UINT>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<UINT>(text.size());
}

// The components of a Windows path on C:, relative paths resolved against
// the current directory; nullopt when it names no place of the machine.
std::optional<std::vector<std::string>> components(const std::string& windowsPath) {
  std::string s = win32::expandEnvironment(windowsPath);
  for (char& c : s)
    if (c == '/') c = '\\';
  if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') return std::nullopt;  // UNC or device
  std::string rest;
  if (s.size() >= 2 && s[1] == ':') {
    if (s[0] != 'C' && s[0] != 'c') return std::nullopt;
    rest = s.substr(2);
    if (rest.empty() || rest[0] != '\\') rest = win32::currentDirectory().substr(2) + "\\" + rest;
  } else if (!s.empty() && s[0] == '\\') {
    rest = s;
  } else {
    rest = win32::currentDirectory().substr(2) + "\\" + s;
  }
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= rest.size()) {
    std::size_t j = rest.find('\\', i);
    if (j == std::string::npos) j = rest.size();
    std::string part = rest.substr(i, j - i);
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  return parts;
}

// The entry of folder whose name equals name without regard to case (an
// exact match first), or name itself when there is none.
fs::path matchEntry(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  if (fs::exists(folder / name, ec)) return folder / name;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (win32::sameFileName(entry, name)) return it->path();
  }
  return folder / name;
}

// True when the file is this process's program or one of the libraries it
// has loaded: Windows refuses to delete an image that is in use.
bool inUseByThisProcess(const fs::path& file) {
  struct stat target{};
  if (::stat(file.c_str(), &target) != 0) return false;
  // Each line of maps: address, permissions, offset, device (major:minor in
  // hex), inode, path. Images are the mappings that execute (the program is
  // one); a data file mapped for reading or sharing is not in use this way.
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    std::istringstream fields(line);
    std::string address, perms, offset, device;
    unsigned long inode = 0;
    if (!(fields >> address >> perms >> offset >> device >> inode) || inode != target.st_ino ||
        perms.find('x') == std::string::npos)
      continue;
    unsigned major = 0, minor = 0;
    if (std::sscanf(device.c_str(), "%x:%x", &major, &minor) == 2 && makedev(major, minor) == target.st_dev)
      return true;
  }
  return false;
}

void setError(const std::error_code& ec, DWORD fallback) {
  if (ec == std::errc::no_such_file_or_directory) {
    lastError = ERROR_FILE_NOT_FOUND;
  } else if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted) {
    lastError = ERROR_ACCESS_DENIED;
  } else {
    lastError = fallback;
  }
}
}  // namespace

namespace win32 {
fs::path machineRoot() {
  std::lock_guard lock(stateMutex);
  if (!rootOverride) rootOverride = defaultRoot();
  return *rootOverride;
}

void setMachineRoot(const fs::path& root) {
  std::lock_guard lock(stateMutex);
  if (root.empty())
    rootOverride.reset();
  else
    rootOverride = root;
  currentDir = "C:\\";
}

std::string currentDirectory() {
  std::lock_guard lock(stateMutex);
  return currentDir;
}

std::string expandEnvironment(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '%') {
      out += text[i++];
      continue;
    }
    std::size_t close = text.find('%', i + 1);
    if (close == std::string::npos) {
      out += text.substr(i);
      break;
    }
    if (auto value = lookUpVariable(std::string_view(text).substr(i + 1, close - i - 1))) {
      out += *value;
      i = close + 1;
    } else {
      // An unknown name stays as written; its closing % may open the next one.
      out += text.substr(i, close - i);
      i = close;
    }
  }
  return out;
}

std::optional<fs::path> mapPath(const std::string& windowsPath) {
  auto parts = components(windowsPath);
  if (!parts) return std::nullopt;
  fs::path p = machineRoot() / "c";
  for (const auto& part : *parts) p = matchEntry(p, part);
  return p;
}

bool sameFileName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

fs::path inFolder(const fs::path& folder, const std::string& bareName) {
  return matchEntry(folder, bareName);
}

std::FILE* openFile(const std::string& windowsPath, const char* mode) {
  auto p = mapPath(windowsPath);
  if (!p) {
    lastError = ERROR_PATH_NOT_FOUND;
    return nullptr;
  }
  std::FILE* f = std::fopen(p->c_str(), mode);
  if (!f) setError(std::error_code(errno, std::generic_category()), ERROR_ACCESS_DENIED);
  return f;
}

bool inSystemDirectory(const fs::path& host) {
  const auto system = mapPath(kSystemDir);
  if (!system) return false;
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(host, ec);
  if (ec) return false;
  const fs::path realSystem = fs::weakly_canonical(*system, ec);
  return !ec && real.parent_path() == realSystem;
}

bool createFolders(const std::string& windowsPath) {
  auto p = mapPath(windowsPath);
  return p && makeOwnerOnlyFolders(*p);
}

bool makeOwnerOnlyFolders(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  const fs::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder && !makeOwnerOnlyFolders(parent)) return false;
  // chmod after mkdir: the umask may have taken owner bits away as well.
  if (::mkdir(folder.c_str(), 0700) == 0) ::chmod(folder.c_str(), 0700);
  return fs::is_directory(folder, ec);
}
}  // namespace win32

DWORD ExpandEnvironmentStringsA(LPCSTR src, LPSTR dst, DWORD size) {
  const std::string text = win32::expandEnvironment(src ? src : "");
  if (dst && text.size() + 1 <= size) std::memcpy(dst, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size() + 1);
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) { return answerText(kSystemDir, buffer, size); }
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) { return answerText(kWindowsDir, buffer, size); }

BOOL SetCurrentDirectoryA(LPCSTR path) {
  auto parts = components(path ? path : "");
  auto host = win32::mapPath(path ? path : "");
  std::error_code ec;
  if (!parts || !host || !fs::is_directory(*host, ec)) {
    lastError = ERROR_PATH_NOT_FOUND;
    return FALSE;
  }
  std::string dir = "C:";
  for (const auto& part : *parts) dir += "\\" + part;
  if (parts->empty()) dir += "\\";
  std::lock_guard lock(stateMutex);
  currentDir = dir;
  return TRUE;
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  return answerText(win32::currentDirectory(), buffer, size);
}

BOOL CopyFileA(LPCSTR existing, LPCSTR newFile, BOOL failIfExists) {
  auto from = win32::mapPath(existing ? existing : "");
  auto to = win32::mapPath(newFile ? newFile : "");
  std::error_code ec;
  if (!from || !to || !fs::is_regular_file(*from, ec)) {
    lastError = ERROR_FILE_NOT_FOUND;
    return FALSE;
  }
  if (!fs::is_directory(to->parent_path(), ec)) {
    lastError = ERROR_PATH_NOT_FOUND;
    return FALSE;
  }
  if (fs::exists(*to, ec)) {
    if (failIfExists) {
      lastError = ERROR_FILE_EXISTS;
      return FALSE;
    }
    if (fs::is_directory(*to, ec)) {
      lastError = ERROR_ACCESS_DENIED;
      return FALSE;
    }
  }
  fs::path temp = *to;
  temp += ".copy" + std::to_string(::getpid());
  fs::copy_file(*from, temp, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(temp, *to, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    setError(ec, ERROR_CANTWRITE);
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileA(LPCSTR file) {
  auto p = win32::mapPath(file ? file : "");
  std::error_code ec;
  if (!p || !fs::exists(*p, ec)) {
    lastError = ERROR_FILE_NOT_FOUND;
    return FALSE;
  }
  if (fs::is_directory(*p, ec)) {
    lastError = ERROR_ACCESS_DENIED;
    return FALSE;
  }
  if (inUseByThisProcess(*p)) {
    lastError = ERROR_SHARING_VIOLATION;
    return FALSE;
  }
  if (!fs::remove(*p, ec)) {
    setError(ec, ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, void*) {
  auto p = win32::mapPath(path ? path : "");
  std::error_code ec;
  if (!p || !fs::is_directory(p->parent_path(), ec)) {
    lastError = ERROR_PATH_NOT_FOUND;
    return FALSE;
  }
  if (fs::exists(*p, ec)) {
    lastError = ERROR_ALREADY_EXISTS;
    return FALSE;
  }
  if (::mkdir(p->c_str(), 0700) != 0) {
    setError(std::error_code(errno, std::generic_category()), ERROR_ACCESS_DENIED);
    return FALSE;
  }
  ::chmod(p->c_str(), 0700);  // owner-only whatever the umask
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR path) {
  auto p = win32::mapPath(path ? path : "");
  std::error_code ec;
  if (!p || !fs::exists(*p, ec)) {
    lastError = ERROR_FILE_NOT_FOUND;
    return INVALID_FILE_ATTRIBUTES;
  }
  return fs::is_directory(*p, ec) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) { lastError = code; }
