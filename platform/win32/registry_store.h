// The registry's storage: a tree of keys with typed values in one SQLite
// database (a file shared by the machine's processes, or in memory for unit
// tests). Knows nothing of handles or Win32 buffers; registry.cpp does.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>
#include "platform/win32/types.h"

struct sqlite3;

namespace win32::registry::detail {

using KeyId = std::int64_t;

struct Value {
  std::string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

// Raised for a failure of the database itself (I/O, corruption, a lock that
// never came free); the Win32 calls turn it into a result code.
struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What a program prints for a machine folder without a registry: the
// folder, why, and how to make one.
std::string noMachineText(const std::filesystem::path& folder, const std::string& why = "it holds no registry.db");
// Why a machine folder whose registry.db is empty is none.
inline constexpr const char* kEmptyFile = "its registry.db is empty (a machine not finished making)";

// Whether this user may write a database file (access(2) by default); a
// test running as root stands in for a user who may only read with it.
using WriteCheck = bool (*)(const std::filesystem::path& file);
void setWriteCheck(WriteCheck check);  // nullptr: the default

// How long a store opened from now on waits for another process's lock
// (15 s); tests shorten it.
void setBusyTimeout(int ms);

class Store {
 public:
  // Whether a missing database file is made (owner-only) or refused with
  // noMachineText.
  enum class Create { ifMissing, never };
  // An empty path opens a fresh private in-memory database. A file the user
  // may not write is opened read-only; the tables are made only in a new one.
  explicit Store(const std::filesystem::path& file, Create create = Create::ifMissing);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  static constexpr KeyId kRoot = 1;

  // Names compare case-insensitively; a created key keeps the case given.
  bool keyExists(KeyId key);
  std::optional<KeyId> child(KeyId parent, std::string_view name);
  KeyId createChild(KeyId parent, std::string_view name);
  // Subkeys in case-insensitive name order.
  std::optional<std::string> childAt(KeyId parent, DWORD index);
  bool hasChildren(KeyId key);
  std::string keyName(KeyId key);
  void deleteKey(KeyId key);  // the caller checks that it has no subkeys

  std::optional<Value> value(KeyId key, std::string_view name);
  // Values in the order they were first set, as the Windows registry keeps them.
  std::optional<Value> valueAt(KeyId key, DWORD index);
  void setValue(KeyId key, std::string_view name, DWORD type, const BYTE* data, DWORD size);
  bool deleteValue(KeyId key, std::string_view name);

  // Runs body as one write transaction (nested calls join the outer one);
  // body's exception or a result other than ERROR_SUCCESS rolls it back.
  template <typename Body>
  LONG transaction(Body&& body) {
    std::lock_guard lock(mutex_);
    Scope scope(*this);
    LONG rc = body();
    scope.finish(rc == ERROR_SUCCESS);
    return rc;
  }

  // Whether the user may only read the file: the Win32 calls then refuse a
  // key opened for changing, as the platform does for such a user.
  bool userMayOnlyRead() const { return userMayOnlyRead_; }
  // What a refused change tells the user, naming the file.
  std::string readOnlyText() const { return path_.string() + ": it is read-only for this user"; }

  // Serialises readers of this connection with its writers.
  std::recursive_mutex& mutex() { return mutex_; }

 private:
  class Scope {
   public:
    explicit Scope(Store& store);
    ~Scope();
    void finish(bool commit);

   private:
    Store& store_;
    bool outer_;
    bool done_ = false;
  };

  class Statement;
  Statement prepare(const char* sql);
  void exec(const char* sql);
  // Reopens the file read-only, read as it stands: for a reader that can
  // make no file beside it.
  void openAsItStands(const std::filesystem::path& file);
  bool hasSchema();
  void checkIntact();  // throws StoreError when a page of the file is damaged
  bool readable();
  // Prepares and steps sql once: the step's result, or the failed prepare's.
  int stepOnce(const char* sql);
  // A result code as a reason the user can act on.
  std::string describe(int rc) const;
  [[noreturn]] void fail(int rc);
  [[noreturn]] void failWith(const std::string& why);

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  std::string cannotChange_;  // why a change is refused, when not for the user's rights
  bool userMayOnlyRead_ = false;
  std::recursive_mutex mutex_;
  int depth_ = 0;
};

}  // namespace win32::registry::detail
