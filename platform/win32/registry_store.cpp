// The registry's SQLite storage. Keys form a tree of rows (parent, name);
// values hang off their key. Files run in WAL mode with a busy timeout so
// the machine's processes share one database; every change is one
// transaction (nested changes are savepoints of the outer one).
#include "platform/win32/registry_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace win32::registry::detail {
namespace {

// How long a process waits for another's write to finish before giving up.
int busyTimeoutMs = 15000;

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER,
  name TEXT NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS keys_by_name ON keys(parent, name COLLATE NOCASE);
CREATE TABLE IF NOT EXISTS vals(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  key INTEGER NOT NULL,
  name TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS vals_by_name ON vals(key, name COLLATE NOCASE);
INSERT OR IGNORE INTO keys(id, parent, name) VALUES(1, NULL, '');
)sql";

}  // namespace

void setBusyTimeout(int ms) { busyTimeoutMs = ms; }

std::string noMachineText(const std::filesystem::path& folder, const std::string& why) {
  const char* named = std::getenv("PELORA_MACHINE");
  const std::string which = named && *named ? "the folder PELORA_MACHINE names"
                                            : "the default folder, as PELORA_MACHINE is not set";
  return "no machine at " + folder.string() + " (" + which + "): " + why + ". Make one with: " +
         "machine/make-machine machine/demo.reg " + folder.string() + ", or set PELORA_MACHINE to a machine folder";
}

// One prepared statement, finalised when it goes out of scope.
class Store::Statement {
 public:
  Statement(Store& store, sqlite3_stmt* stmt) : store_(store), stmt_(stmt) {}
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int i, std::int64_t v) {
    check(sqlite3_bind_int64(stmt_, i, v));
    return *this;
  }
  Statement& bind(int i, std::string_view text) {
    check(sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& bindBlob(int i, const BYTE* data, DWORD size) {
    // A null pointer would bind NULL; an empty value is an empty blob.
    static const BYTE empty = 0;
    check(sqlite3_bind_blob(stmt_, i, size ? data : &empty, static_cast<int>(size), SQLITE_TRANSIENT));
    return *this;
  }
  // True while a row is there.
  bool step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    store_.fail(sqlite3_extended_errcode(sqlite3_db_handle(stmt_)));
  }
  std::int64_t integer(int col) { return sqlite3_column_int64(stmt_, col); }
  std::string text(int col) {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
  }
  std::vector<BYTE> blob(int col) {
    auto p = static_cast<const BYTE*>(sqlite3_column_blob(stmt_, col));
    auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col));
    return p ? std::vector<BYTE>(p, p + n) : std::vector<BYTE>();
  }

 private:
  void check(int rc) {
    if (rc != SQLITE_OK) store_.fail(rc);
  }
  Store& store_;
  sqlite3_stmt* stmt_;
};

namespace {
bool accessAllowsWriting(const std::filesystem::path& file) { return ::access(file.c_str(), W_OK) == 0; }
WriteCheck mayWrite = accessAllowsWriting;
}  // namespace

void setWriteCheck(WriteCheck check) { mayWrite = check ? check : accessAllowsWriting; }

namespace {
// A database file of a machine that does not hold one yet: created here,
// owner-only, so SQLite's WAL and shared-memory files (which take the
// database's mode) are owner-only too, whatever the umask.
bool createOwnerOnly(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST;  // another process made it meanwhile
  ::close(fd);
  return true;
}
}  // namespace

Store::Store(const std::filesystem::path& file, Create create) : path_(file) {
  const bool inMemory = file.empty();
  std::error_code ec;
  if (!inMemory && !std::filesystem::exists(file, ec)) {
    if (create == Create::never) throw StoreError(noMachineText(file.parent_path()));
    if (!createOwnerOnly(file)) throw StoreError("cannot create " + file.string() + ": " + std::strerror(errno));
  }
  // An empty file is what a make-machine that did not finish leaves: no
  // machine, and not to be made into an empty registry by a reader.
  if (!inMemory && create == Create::never && std::filesystem::file_size(file, ec) == 0 && !ec)
    throw StoreError(noMachineText(file.parent_path(), kEmptyFile));
  // A registry the user may only read is opened for reading: queries work,
  // changes answer that it is read-only.
  if (!inMemory && ::access(file.c_str(), R_OK) != 0)
    throw StoreError("cannot open " + file.string() + ": " + std::strerror(errno));
  bool writable = inMemory || mayWrite(file);
  userMayOnlyRead_ = !writable;
  const int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_FULLMUTEX;
  int rc = sqlite3_open_v2(inMemory ? ":memory:" : file.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreError("cannot open " + file.string() + ": " + why);
  }
  sqlite3_busy_timeout(db_, busyTimeoutMs);
  if (!inMemory && writable) {
    // Switching to WAL takes a lock that the busy handler does not always
    // wait for, so another process creating the database at the same moment
    // is waited out here.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs);
    for (;;) {
      rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
      if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
      if (std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    bool asItStands = false;
    if (rc != SQLITE_OK) {
      const int why = sqlite3_extended_errcode(db_);
      const int primary = why & 0xFF;
      // No room for the WAL's shared-memory file (a full disk, a folder
      // that takes no new file): the registry is still read as it stands,
      // and a change says why it cannot be made.
      // A folder this user may not write (the file itself writable) answers
      // read-only: the registry reads as it stands there too.
      asItStands = primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN ||
                   primary == SQLITE_READONLY;
      if (!asItStands) {
        std::string text = describe(why);
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot use " + file.string() + ": " + text);
      }
      cannotChange_ = primary == SQLITE_READONLY
                          ? "it can be read but not changed: this user may not write its folder " +
                                file.parent_path().string()
                          : "it can be read but not changed now: " + describe(why) +
                                (primary == SQLITE_CANTOPEN ? "" : " (is its disk full?)");
      openAsItStands(file);
    } else {
      exec("PRAGMA synchronous=NORMAL");
    }
    writable = !asItStands;
  }
  try {
    // A reader that may write neither the file nor its folder cannot make
    // the WAL's shared-memory file; it reads the file as it stands instead
    // (changes another process makes meanwhile show at its next start).
    if (!inMemory && !writable && !readable()) openAsItStands(file);
    // The tables are made only in a database that has none yet; an existing
    // one is never written just to be opened.
    if (!hasSchema()) {
      if (create == Create::never) throw StoreError(noMachineText(file.parent_path(), kEmptyFile));
      if (!writable) throw StoreError(file.string() + " is not a registry database");
      transaction([&] {
        exec(kSchema);
        return ERROR_SUCCESS;
      });
    } else if (!inMemory) {
      checkIntact();
    }
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

void Store::openAsItStands(const std::filesystem::path& file) {
  sqlite3_close(db_);
  db_ = nullptr;
  // immutable: no lock, no WAL and no shared-memory file is looked for or made.
  std::string uri = "file:";
  for (char c : file.string()) {
    if (c == '%' || c == '?' || c == '#') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  uri += "?immutable=1";
  const int rc =
      sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string why = describe(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreError("cannot open " + file.string() + ": " + why);
  }
}

int Store::stepOnce(const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  return rc;
}

void Store::checkIntact() {
  // A damaged page can read as no rows at all rather than as an error, so
  // every key and value it held would seem never to have been there. The
  // registry is a few pages: checking them all at open costs little.
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  std::string verdict = rc == SQLITE_ROW && sqlite3_column_text(stmt, 0) != nullptr
                            ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                            : describe(rc);
  sqlite3_finalize(stmt);
  if (verdict != "ok") throw StoreError(path_.string() + " is damaged: " + verdict);
}

bool Store::readable() { return stepOnce("SELECT count(*) FROM sqlite_master") == SQLITE_ROW; }

bool Store::hasSchema() {
  // Both tables, or nothing at all (a new file). Anything else is a registry
  // that lost a table: making it afresh would answer every question with
  // "not there" and write over what is left.
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_,
                              "SELECT count(*), total(type = 'table' AND name = 'keys'), "
                              "total(type = 'table' AND name = 'vals') FROM sqlite_master",
                              -1, &stmt, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  const bool row = rc == SQLITE_ROW;
  const int objects = row ? sqlite3_column_int(stmt, 0) : 0;
  const bool keys = row && sqlite3_column_int(stmt, 1) > 0, vals = row && sqlite3_column_int(stmt, 2) > 0;
  sqlite3_finalize(stmt);
  if (rc == SQLITE_NOTADB) throw StoreError(path_.string() + " is not a registry database");
  if (!row) throw StoreError("cannot read " + path_.string() + ": " + describe(rc));
  if (keys && vals) return true;
  if (objects == 0) return false;
  throw StoreError(path_.string() + " is damaged: its table of " +
                   (keys ? "values" : vals ? "keys" : "keys and values") + " is missing");
}

std::string Store::describe(int rc) const {
  const int primary = rc & 0xFF;
  if (primary == SQLITE_READONLY) return cannotChange_.empty() ? "it is read-only for this user" : cannotChange_;
  if (primary == SQLITE_CANTOPEN) return "its folder or its -wal and -shm files cannot be opened";
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return "another program kept it locked too long";
  return db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
}

Store::~Store() { sqlite3_close(db_); }

void Store::fail(int rc) { failWith(describe(rc)); }

void Store::failWith(const std::string& why) {
  // The statement is ours, not the user's: the text says only what failed
  // on which file and why.
  throw StoreError((path_.empty() ? std::string("the in-memory registry") : path_.string()) + ": " + why);
}

void Store::exec(const char* sql) {
  if (int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK) fail(sqlite3_extended_errcode(db_));
}

Store::Statement Store::prepare(const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) fail(sqlite3_extended_errcode(db_));
  return Statement(*this, stmt);
}

Store::Scope::Scope(Store& store) : store_(store), outer_(store.depth_ == 0) {
  store_.exec(outer_ ? "BEGIN IMMEDIATE" : "SAVEPOINT nested");
  ++store_.depth_;
}

void Store::Scope::finish(bool commit) {
  done_ = true;
  --store_.depth_;
  // SQLite ends the transaction itself after some failures (a full disk):
  // there is then nothing left to roll back, and trying would only replace
  // the real cause by "no transaction is active".
  const bool open = sqlite3_get_autocommit(store_.db_) == 0;
  if (outer_) {
    if (!commit) {
      if (open) store_.exec("ROLLBACK");
      return;
    }
    if (sqlite3_exec(store_.db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      const std::string why = store_.describe(sqlite3_extended_errcode(store_.db_));
      if (sqlite3_get_autocommit(store_.db_) == 0) sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
      store_.failWith(why);
    }
  } else if (open) {
    store_.exec(commit ? "RELEASE nested" : "ROLLBACK TO nested; RELEASE nested");
  } else if (commit) {
    store_.failWith("the change was lost with the transaction it belonged to");
  }
}

Store::Scope::~Scope() {
  if (done_) return;
  // Unwinding from an exception: undo this level, never throw again.
  --store_.depth_;
  if (sqlite3_get_autocommit(store_.db_) == 0) sqlite3_exec(store_.db_, outer_ ? "ROLLBACK" : "ROLLBACK TO nested; RELEASE nested", nullptr, nullptr,
               nullptr);
}

bool Store::keyExists(KeyId key) {
  std::lock_guard lock(mutex_);
  auto s = prepare("SELECT 1 FROM keys WHERE id = ?");
  s.bind(1, key);
  return s.step();
}

std::optional<KeyId> Store::child(KeyId parent, std::string_view name) {
  std::lock_guard lock(mutex_);
  auto s = prepare("SELECT id FROM keys WHERE parent = ? AND name = ? COLLATE NOCASE");
  s.bind(1, parent).bind(2, name);
  if (!s.step()) return std::nullopt;
  // The root is no key's subkey: a row that says so is a damaged file, and
  // every walk down from there would come round to it again.
  if (s.integer(0) == kRoot)
    throw StoreError((path_.empty() ? std::string("the in-memory registry") : path_.string()) +
                     " is damaged: its root key is listed as a subkey of a key");
  return s.integer(0);
}

KeyId Store::createChild(KeyId parent, std::string_view name) {
  std::lock_guard lock(mutex_);
  auto s = prepare("INSERT INTO keys(parent, name) VALUES(?, ?)");
  s.bind(1, parent).bind(2, name);
  s.step();
  return sqlite3_last_insert_rowid(db_);
}

std::optional<std::string> Store::childAt(KeyId parent, DWORD index) {
  std::lock_guard lock(mutex_);
  auto s = prepare("SELECT name FROM keys WHERE parent = ? ORDER BY name COLLATE NOCASE LIMIT 1 OFFSET ?");
  s.bind(1, parent).bind(2, static_cast<std::int64_t>(index));
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

bool Store::hasChildren(KeyId key) {
  std::lock_guard lock(mutex_);
  auto s = prepare("SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
  s.bind(1, key);
  return s.step();
}

std::string Store::keyName(KeyId key) {
  std::lock_guard lock(mutex_);
  auto s = prepare("SELECT name FROM keys WHERE id = ?");
  s.bind(1, key);
  return s.step() ? s.text(0) : std::string();
}

void Store::deleteKey(KeyId key) {
  transaction([&] {
    prepare("DELETE FROM vals WHERE key = ?").bind(1, key).step();
    prepare("DELETE FROM keys WHERE id = ?").bind(1, key).step();
    return ERROR_SUCCESS;
  });
}

std::optional<Value> Store::value(KeyId key, std::string_view name) {
  std::lock_guard lock(mutex_);
  auto s = prepare("SELECT name, type, data FROM vals WHERE key = ? AND name = ? COLLATE NOCASE");
  s.bind(1, key).bind(2, name);
  if (!s.step()) return std::nullopt;
  return Value{s.text(0), static_cast<DWORD>(s.integer(1)), s.blob(2)};
}

std::optional<Value> Store::valueAt(KeyId key, DWORD index) {
  std::lock_guard lock(mutex_);
  auto s = prepare("SELECT name, type, data FROM vals WHERE key = ? ORDER BY id LIMIT 1 OFFSET ?");
  s.bind(1, key).bind(2, static_cast<std::int64_t>(index));
  if (!s.step()) return std::nullopt;
  return Value{s.text(0), static_cast<DWORD>(s.integer(1)), s.blob(2)};
}

void Store::setValue(KeyId key, std::string_view name, DWORD type, const BYTE* data, DWORD size) {
  transaction([&] {
    // An existing value keeps its place in the enumeration and its name's case.
    auto s = prepare(
        "INSERT INTO vals(key, name, type, data) VALUES(?, ?, ?, ?) "
        "ON CONFLICT(key, name COLLATE NOCASE) DO UPDATE SET type = excluded.type, data = excluded.data");
    s.bind(1, key).bind(2, name).bind(3, static_cast<std::int64_t>(type)).bindBlob(4, data, size);
    s.step();
    return ERROR_SUCCESS;
  });
}

bool Store::deleteValue(KeyId key, std::string_view name) {
  bool deleted = false;
  transaction([&] {
    prepare("DELETE FROM vals WHERE key = ? AND name = ? COLLATE NOCASE").bind(1, key).bind(2, name).step();
    deleted = sqlite3_changes(db_) > 0;
    return ERROR_SUCCESS;
  });
  return deleted;
}

}  // namespace win32::registry::detail
