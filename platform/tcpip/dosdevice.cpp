// The process's table of DOS device names, guarded for the agents' query and
// timer threads.
#include "platform/tcpip/dosdevice.h"
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include "platform/win32/machine.h"

namespace {
// One mutex guards every lookup and change, since agent query and timer threads may call at once.
std::mutex lock;
std::map<std::string, std::string>& names() {
  static std::map<std::string, std::string> table;
  return table;
}
}  // namespace

// needed counts the text plus two NULs. For "\Device\Tcp" (11 characters) it is 13: memcpy writes
// 12 bytes, target[12] gets the second NUL, and the call returns 13.
DWORD QueryDosDeviceA(LPCSTR name, LPSTR target, DWORD max) {
  std::lock_guard guard(lock);
  auto it = names().find(name);
  if (it == names().end()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  DWORD needed = static_cast<DWORD>(it->second.size() + 2);
  if (max < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(target, it->second.c_str(), it->second.size() + 1);
  target[needed - 1] = '\0';
  return needed;
}

// Defining a name that already exists replaces its target. A removal with
// DDD_EXACT_MATCH_ON_REMOVE fails if target is null or different.
BOOL DefineDosDeviceA(DWORD flags, LPCSTR name, LPCSTR target) {
  std::lock_guard guard(lock);
  if (flags & DDD_REMOVE_DEFINITION) {
    auto it = names().find(name);
    if (it == names().end()) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    }
    if ((flags & DDD_EXACT_MATCH_ON_REMOVE) && (target == nullptr || it->second != target)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    }
    names().erase(it);
    return TRUE;
  }
  if (target == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  names()[name] = target;
  return TRUE;
}
