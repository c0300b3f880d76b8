// The Win32 registry calls over the store of registry_store.cpp: open key
// handles with the access they were opened for, path walks, and the buffer
// rules of the query and enumeration calls (size questions, "more data",
// "no more items"). Divisions: the store in use, handles, the calls.
#include "platform/win32/registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/win32/machine.h"
#include "platform/win32/registry_store.h"

using win32::registry::detail::KeyId;
using win32::registry::detail::Store;
using win32::registry::detail::StoreError;
using win32::registry::detail::Value;

struct RegKeyObject {
  std::shared_ptr<Store> store;  // none for the predefined root: the store in use
  KeyId id = Store::kRoot;
  REGSAM access = KEY_ALL_ACCESS;
};

namespace {
RegKeyObject localMachine;
}
const HKEY HKEY_LOCAL_MACHINE = &localMachine;

// ---- the store in use ------------------------------------------------------
namespace {

std::mutex storeMutex;
std::shared_ptr<Store> currentStore;
std::optional<std::filesystem::path> chosenFile;  // none: the machine folder's database
// Programs never make a registry on their own (requireMachine); tests and
// `reg import --new` do.
Store::Create machineCreate = Store::Create::ifMissing;

// The store's texts name the file and the reason; where in our code it
// arose helps no user, so it is not printed.
thread_local std::string lastStoreFailure;
void logFailure(const std::string& why) {
  lastStoreFailure = why;
  std::fprintf(stderr, "registry: %s\n", why.c_str());
}

std::filesystem::path machineDatabase() {
  const std::filesystem::path root = win32::machineRoot();
  if (machineCreate == Store::Create::ifMissing) win32::makeOwnerOnlyFolders(root);
  return root / "registry.db";
}

// The store the calls use, opened on first use; throws StoreError.
std::shared_ptr<Store> storeInUse() {
  std::lock_guard lock(storeMutex);
  if (!currentStore)
    currentStore = chosenFile ? std::make_shared<Store>(*chosenFile)
                              : std::make_shared<Store>(machineDatabase(), machineCreate);
  return currentStore;
}

// ---- handles ---------------------------------------------------------------

std::mutex handleMutex;
std::unordered_map<RegKeyObject*, std::unique_ptr<RegKeyObject>> openHandles;

struct Resolved {
  std::shared_ptr<Store> store;
  KeyId id;
  REGSAM access;
};

// Looks a handle up; false for one that is not open.
bool resolve(HKEY key, Resolved& out) {
  if (key == HKEY_LOCAL_MACHINE) {
    out = {storeInUse(), Store::kRoot, KEY_ALL_ACCESS};
    return true;
  }
  std::lock_guard lock(handleMutex);
  auto it = openHandles.find(key);
  if (it == openHandles.end()) return false;
  out = {it->second->store, it->second->id, it->second->access};
  return true;
}

HKEY newHandle(const Resolved& at, KeyId id, REGSAM access) {
  auto object = std::make_unique<RegKeyObject>(RegKeyObject{at.store, id, access});
  HKEY handle = object.get();
  std::lock_guard lock(handleMutex);
  openHandles.emplace(handle, std::move(object));
  return handle;
}

// A key name has at most 255 characters, as on Windows, so that the callers'
// enumeration buffers of 256 always fit.
constexpr std::size_t kMaxKeyName = 255;

// The non-empty components of a backslash path.
std::vector<std::string_view> components(LPCSTR path) {
  std::vector<std::string_view> parts;
  if (!path) return parts;
  std::string_view rest(path);
  while (!rest.empty()) {
    auto cut = rest.find('\\');
    auto part = rest.substr(0, cut);
    if (!part.empty()) parts.push_back(part);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return parts;
}

// Walks a path below a key; none when a component is missing.
std::optional<KeyId> walk(Store& store, KeyId from, LPCSTR path) {
  KeyId id = from;
  for (auto part : components(path)) {
    auto next = store.child(id, part);
    if (!next) return std::nullopt;
    id = *next;
  }
  return id;
}

// Runs one call; a failure of the database is logged and answered with the
// Win32 code for a registry that cannot be read or written.
template <typename Call>
LONG guarded(LONG onFailure, Call&& call) {
  try {
    return call();
  } catch (const StoreError& e) {
    logFailure(e.what());
    return onFailure;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

// Copies a value out under the rules of RegQueryValueEx: no buffer asks the
// size; a short buffer answers "more data" and the size, buffer untouched.
LONG copyOut(const Value& v, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  const auto n = static_cast<DWORD>(v.data.size());
  if (type) *type = v.type;
  if (data) {
    if (*size < n) {
      *size = n;
      return ERROR_MORE_DATA;
    }
    if (n) std::memcpy(data, v.data.data(), n);
  }
  if (size) *size = n;
  return ERROR_SUCCESS;
}

// Copies a name out with its NUL; *size counts characters without the NUL.
LONG copyName(const std::string& name, LPSTR out, LPDWORD size) {
  if (!out || !size) return ERROR_INVALID_PARAMETER;
  if (name.size() + 1 > *size) return ERROR_MORE_DATA;
  std::memcpy(out, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// A registry the user may only read refuses a key opened for changing at
// the open, as the platform does for such a user, so that a program stops
// at its first open instead of failing part way through its writes. Why is
// said once per process.
bool refusedForChange(const Store& store, REGSAM access) {
  if (!store.userMayOnlyRead() || !(access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | DELETE))) return false;
  static std::once_flag told;
  std::call_once(told, [&] { logFailure(store.readOnlyText()); });
  return true;
}

LONG missingValue(Store& store, KeyId id) {
  return store.keyExists(id) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
}

}  // namespace

// ---- the calls -------------------------------------------------------------

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return guarded(ERROR_BADDB, [&]() -> LONG {
    Resolved at;
    if (!resolve(key, at)) return ERROR_INVALID_HANDLE;
    std::lock_guard lock(at.store->mutex());
    if (!at.store->keyExists(at.id)) return ERROR_KEY_DELETED;
    auto id = walk(*at.store, at.id, subKey);
    if (!id) return ERROR_FILE_NOT_FOUND;
    if (refusedForChange(*at.store, access)) return ERROR_ACCESS_DENIED;
    *result = newHandle(at, *id, access);
    return ERROR_SUCCESS;
  });
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, void*, PHKEY result,
                     LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return guarded(ERROR_CANTWRITE, [&]() -> LONG {
    Resolved at;
    if (!resolve(key, at)) return ERROR_INVALID_HANDLE;
    if (refusedForChange(*at.store, access)) return ERROR_ACCESS_DENIED;
    if (at.store->userMayOnlyRead()) {
      // Opening an existing key to read it needs no write; making one would.
      std::lock_guard lock(at.store->mutex());
      if (!at.store->keyExists(at.id)) return ERROR_KEY_DELETED;
      auto id = walk(*at.store, at.id, subKey);
      if (!id) {
        refusedForChange(*at.store, KEY_CREATE_SUB_KEY);
        return ERROR_ACCESS_DENIED;
      }
      if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
      *result = newHandle(at, *id, access);
      return ERROR_SUCCESS;
    }
    KeyId id = at.id;
    bool created = false;
    LONG rc = at.store->transaction([&]() -> LONG {
      if (!at.store->keyExists(at.id)) return ERROR_KEY_DELETED;
      for (auto part : components(subKey)) {
        if (part.size() > kMaxKeyName) return ERROR_INVALID_PARAMETER;
        if (auto next = at.store->child(id, part)) {
          id = *next;
          continue;
        }
        if (!created && !(at.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        id = at.store->createChild(id, part);
        created = true;
      }
      return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = newHandle(at, id, access);
    return ERROR_SUCCESS;
  });
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  return guarded(ERROR_CANTREAD, [&]() -> LONG {
    Resolved at;
    if (!resolve(key, at)) return ERROR_INVALID_HANDLE;
    if (!(at.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    std::lock_guard lock(at.store->mutex());
    auto v = at.store->value(at.id, name ? name : "");
    if (!v) return missingValue(*at.store, at.id);
    return copyOut(*v, type, data, size);
  });
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  return guarded(ERROR_CANTWRITE, [&]() -> LONG {
    Resolved at;
    if (!resolve(key, at)) return ERROR_INVALID_HANDLE;
    if (!(at.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    return at.store->transaction([&]() -> LONG {
      if (!at.store->keyExists(at.id)) return ERROR_KEY_DELETED;
      at.store->setValue(at.id, name ? name : "", type, data, size);
      return ERROR_SUCCESS;
    });
  });
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR cls, LPDWORD clsSize,
                   void*) {
  return guarded(ERROR_CANTREAD, [&]() -> LONG {
    Resolved at;
    if (!resolve(key, at)) return ERROR_INVALID_HANDLE;
    if (!(at.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    std::lock_guard lock(at.store->mutex());
    auto child = at.store->childAt(at.id, index);
    if (!child) return at.store->keyExists(at.id) ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;
    LONG rc = copyName(*child, name, nameSize);
    if (rc == ERROR_SUCCESS && cls && clsSize && *clsSize) cls[0] = '\0';
    if (rc == ERROR_SUCCESS && clsSize) *clsSize = 0;
    return rc;
  });
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD dataSize) {
  return guarded(ERROR_CANTREAD, [&]() -> LONG {
    Resolved at;
    if (!resolve(key, at)) return ERROR_INVALID_HANDLE;
    if (!(at.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(at.store->mutex());
    auto v = at.store->valueAt(at.id, index);
    if (!v) return at.store->keyExists(at.id) ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;
    if (v->name.size() + 1 > *nameSize) return ERROR_MORE_DATA;
    LONG rc = copyOut(*v, type, data, dataSize);
    if (rc != ERROR_SUCCESS) return rc;
    return copyName(v->name, name, nameSize);
  });
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) {
  return guarded(ERROR_CANTWRITE, [&]() -> LONG {
    Resolved at;
    if (!resolve(key, at)) return ERROR_INVALID_HANDLE;
    if (!(at.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    return at.store->transaction([&]() -> LONG {
      if (at.store->deleteValue(at.id, name ? name : "")) return ERROR_SUCCESS;
      return missingValue(*at.store, at.id);
    });
  });
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  return guarded(ERROR_CANTWRITE, [&]() -> LONG {
    Resolved at;
    if (!resolve(key, at)) return ERROR_INVALID_HANDLE;
    if (at.store->userMayOnlyRead()) {
      // Deleting opens the key for DELETE, which such a user is refused.
      std::lock_guard lock(at.store->mutex());
      if (!at.store->keyExists(at.id)) return ERROR_KEY_DELETED;
      if (!walk(*at.store, at.id, subKey)) return ERROR_FILE_NOT_FOUND;
      refusedForChange(*at.store, DELETE);
      return ERROR_ACCESS_DENIED;
    }
    return at.store->transaction([&]() -> LONG {
      if (!at.store->keyExists(at.id)) return ERROR_KEY_DELETED;
      auto id = walk(*at.store, at.id, subKey);
      if (!id) return ERROR_FILE_NOT_FOUND;
      // The root is not deletable, nor is a key that still has subkeys.
      if (*id == Store::kRoot || at.store->hasChildren(*id)) return ERROR_ACCESS_DENIED;
      at.store->deleteKey(*id);
      return ERROR_SUCCESS;
    });
  });
}

LONG RegCloseKey(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  std::unique_ptr<RegKeyObject> closing;  // destroyed outside the lock
  std::lock_guard lock(handleMutex);
  auto it = openHandles.find(key);
  if (it == openHandles.end()) return ERROR_INVALID_HANDLE;
  closing = std::move(it->second);
  openHandles.erase(it);
  return ERROR_SUCCESS;
}

namespace win32::registry {

bool useDatabase(const std::filesystem::path& dbFile) {
  std::lock_guard lock(storeMutex);
  chosenFile = dbFile;
  currentStore.reset();
  try {
    currentStore = std::make_shared<Store>(dbFile);
    return true;
  } catch (const StoreError& e) {
    logFailure(e.what());
    return false;
  }
}

void useInMemory() {
  std::lock_guard lock(storeMutex);
  chosenFile.reset();
  currentStore = std::make_shared<Store>(std::filesystem::path());
}

void useMachineFolder() {
  std::lock_guard lock(storeMutex);
  chosenFile.reset();
  currentStore.reset();
}

std::optional<std::string> requireMachine() {
  std::lock_guard lock(storeMutex);
  machineCreate = Store::Create::never;
  const std::filesystem::path root = win32::machineRoot();
  const std::filesystem::path file = root / "registry.db";
  std::error_code ec;
  const auto found = std::filesystem::status(file, ec);
  if (std::filesystem::is_regular_file(found)) {
    if (std::filesystem::file_size(file, ec) == 0 && !ec)
      return win32::registry::detail::noMachineText(root, win32::registry::detail::kEmptyFile);
    return std::nullopt;
  }
  // Only a folder that plainly holds none is one to make a machine in.
  if (found.type() == std::filesystem::file_type::not_found) return win32::registry::detail::noMachineText(root);
  if (ec) return "cannot look into the machine folder " + root.string() + ": " + ec.message();
  if (std::filesystem::exists(found))
    return file.string() + " is not a registry database: it is not a file (a folder in its place?)";
  return win32::registry::detail::noMachineText(root);
}

void allowNewMachine() {
  std::lock_guard lock(storeMutex);
  machineCreate = Store::Create::ifMissing;
}

std::string lastFailure() { return lastStoreFailure; }

LONG transaction(const std::function<LONG()>& body) {
  return guarded(ERROR_CANTWRITE, [&]() -> LONG {
    auto store = storeInUse();
    return store->transaction(body);
  });
}

}  // namespace win32::registry
