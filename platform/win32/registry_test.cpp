// Registry semantics: names, sizes and "more data", access checks,
// enumeration order, deletion rules, transactions, and the shared database
// file written by two processes at once.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/registry.h"

namespace {

namespace fs = std::filesystem;

// Checks the Win32 registry calls against the registry store. The Registry fixture runs each test
// on an in-memory store and collects every handle it makes in open_, so TearDown closes them even
// after a failed ASSERT ends a test early. RegistryFile points the registry at a registry.db in a
// per-process temporary folder. Its tests reopen that file, read it through a replaced SQLite file
// layer, or fork children that open it themselves and report back through exit codes or a pipe to
// stderr. bytes() only reinterprets a literal as the BYTE pointer the calls take.
const BYTE* bytes(const char* s) { return reinterpret_cast<const BYTE*>(s); }

class Registry : public ::testing::Test {
 protected:
  void SetUp() override { win32::registry::useInMemory(); }
  void TearDown() override {
    for (HKEY k : open_) RegCloseKey(k);
  }

  // A failed create is a non-fatal expectation, so the test goes on and the handle returned may be
  // null; the create is named in the failure message.
  HKEY create(const char* path, REGSAM access = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                              &k, disposition),
              ERROR_SUCCESS)
        << path;
    open_.push_back(k);
    return k;
  }
  LONG open(const char* path, REGSAM access, HKEY* k) {
    // Only a successful open yields a handle to record; on failure the open clears *k rather than
    // leaving a handle, as CreateMakesParents checks.
    LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, access, k);
    if (rc == ERROR_SUCCESS) open_.push_back(*k);
    return rc;
  }
  std::vector<std::string> subkeys(HKEY k) {
    std::vector<std::string> names;
    // n is in/out: it is reset to the buffer size each round and comes back as the name's length
    // without its NUL, which is checked against strlen; the index stops at ERROR_NO_MORE_ITEMS.
    for (DWORD i = 0;; ++i) {
      char name[256];
      DWORD n = sizeof name;
      LONG rc = RegEnumKeyExA(k, i, name, &n, nullptr, nullptr, nullptr, nullptr);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      EXPECT_EQ(rc, ERROR_SUCCESS);
      EXPECT_EQ(n, std::strlen(name));
      names.push_back(name);
    }
    return names;
  }
  std::vector<std::string> valueNames(HKEY k) {
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
      char name[256];
      DWORD n = sizeof name;
      // The same loop for value names, without the length check.
      LONG rc = RegEnumValueA(k, i, name, &n, nullptr, nullptr, nullptr, nullptr);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      EXPECT_EQ(rc, ERROR_SUCCESS);
      names.push_back(name);
    }
    return names;
  }

  std::vector<HKEY> open_;
};

TEST_F(Registry, CreateMakesParentsAndNamesIgnoreCaseButKeepIt) {
  DWORD disp = 0;
  // One call makes all four levels at once; the second path differs only in case, so it finds the
  // same key and reports REG_OPENED_EXISTING_KEY.
  create("SYSTEM\\CurrentControlSet\\Services\\Kr", KEY_ALL_ACCESS, &disp);
  EXPECT_EQ(disp, REG_CREATED_NEW_KEY);
  create("system\\currentcontrolset\\SERVICES\\kr", KEY_ALL_ACCESS, &disp);
  EXPECT_EQ(disp, REG_OPENED_EXISTING_KEY);

  HKEY k;
  ASSERT_EQ(open("SYSTEM\\CURRENTCONTROLSET", KEY_READ, &k), ERROR_SUCCESS);
  // Enumeration gives back the case given when the key was made, "Services", not the later
  // "SERVICES".
  EXPECT_EQ(subkeys(k), std::vector<std::string>{"Services"});
  // missing starts non-null so the check that a failed open writes nullptr into the out handle
  // means something.
  HKEY missing = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\Nowhere", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing, nullptr);
}

TEST_F(Registry, QueryAnswersTypeBytesAndSizes) {
  HKEY k = create("Values");
  const DWORD number = 0x12345678;
  const char multi[] = "a\0bc\0";  // two strings and the closing NUL: 6 bytes
  // "enable" is stored with its NUL (7 bytes) and "abc" without one (3 bytes); queries must give
  // back exactly the stored size and add no terminator.
  ASSERT_EQ(RegSetValueExA(k, "startup", 0, REG_SZ, bytes("enable"), 7), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, "loglevel", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, "Bind", 0, REG_MULTI_SZ, bytes(multi), 6), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, "NoNul", 0, REG_SZ, bytes("abc"), 3), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, "Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);

  struct Case {
    const char* name;
    DWORD type;
    std::string data;
  };
  // Lookups use other cases than the sets ("STARTUP", "bind") to show value names ignore case.
  const Case cases[] = {
      {"STARTUP", REG_SZ, std::string("enable", 7)},
      {"loglevel", REG_DWORD, std::string(reinterpret_cast<const char*>(&number), 4)},
      {"bind", REG_MULTI_SZ, std::string(multi, 6)},
      {"NoNul", REG_SZ, "abc"},
      {"Empty", REG_BINARY, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // type starts at 99 so the check shows the query wrote it; a null data pointer asks only for
    // the size.
    DWORD type = 99, size = 0;
    ASSERT_EQ(RegQueryValueExA(k, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, c.data.size());

    std::array<BYTE, 16> buf;
    buf.fill(0xAA);
    // The 16-byte buffer holds every case, so the query succeeds and size is cut to the stored
    // length.
    size = static_cast<DWORD>(buf.size());
    ASSERT_EQ(RegQueryValueExA(k, c.name, nullptr, &type, buf.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf.data()), size), c.data);

    // For "enable" the buffer is claimed as 6 bytes: the answer is ERROR_MORE_DATA, size becomes 7
    // and the buffer is left alone. The empty value is skipped, since size minus one would wrap
    // round to a huge DWORD.
    if (!c.data.empty()) {
      buf.fill(0xAA);
      size = static_cast<DWORD>(c.data.size() - 1);
      EXPECT_EQ(RegQueryValueExA(k, c.name, nullptr, &type, buf.data(), &size), ERROR_MORE_DATA);
      EXPECT_EQ(size, c.data.size());
      EXPECT_EQ(buf[0], 0xAA) << "a short buffer stays untouched";
    }
  }
  DWORD size = 4;
  BYTE buf[4];
  EXPECT_EQ(RegQueryValueExA(k, "absent", nullptr, nullptr, buf, &size), ERROR_FILE_NOT_FOUND);
  // A data buffer with no size pointer is refused outright.
  EXPECT_EQ(RegQueryValueExA(k, "startup", nullptr, nullptr, buf, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(Registry, OpenedAccessIsChecked) {
  // Making Acc\Child also makes Acc; full is then reassigned to a handle on Acc, and both handles
  // stay in open_.
  HKEY full = create("Acc\\Child");
  full = create("Acc");
  ASSERT_EQ(RegSetValueExA(full, "v", 0, REG_SZ, bytes("x"), 2), ERROR_SUCCESS);
  struct Case {
    REGSAM access;
    LONG query, set, enumKeys, createSub;
  };
  // Each row gives an access mask and the codes expected from query, set, subkey enumeration and
  // making a new subkey; KEY_QUERY_VALUE alone cannot enumerate subkeys.
  const Case cases[] = {
      {KEY_READ, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_ACCESS_DENIED},
      {KEY_WRITE, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_SUCCESS},
      {KEY_QUERY_VALUE, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
      {KEY_ALL_ACCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.access);
    HKEY k;
    ASSERT_EQ(open("Acc", c.access, &k), ERROR_SUCCESS);
    DWORD size = 0;
    // Set runs before query; the value "v" made through full is there either way, and a query with
    // null data only needs it to exist.
    EXPECT_EQ(RegSetValueExA(k, "v", 0, REG_SZ, bytes("x"), 2), c.set);
    EXPECT_EQ(RegQueryValueExA(k, "v", nullptr, nullptr, nullptr, &size), c.query);
    char name[32];
    DWORD nameSize = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(k, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), c.enumKeys);
    HKEY sub = nullptr;
    // A fresh name each round makes the create a real creation that needs the create right, unlike
    // the reopening of Child below.
    std::string fresh = "New" + std::to_string(n++);
    EXPECT_EQ(RegCreateKeyExA(k, fresh.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), c.createSub);
    if (sub) RegCloseKey(sub);
    // Opening an existing subkey needs no create right.
    EXPECT_EQ(RegCreateKeyExA(k, "Child", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_SUCCESS);
    RegCloseKey(sub);
  }
}

TEST_F(Registry, EnumerationOrderAndShortNames) {
  HKEY k = create("Order");
  // Made in mixed order, the subkeys enumerate sorted without regard to case: Alpha, beta, Delta,
  // gamma.
  for (const char* name : {"beta", "Alpha", "gamma", "Delta"}) create((std::string("Order\\") + name).c_str());
  EXPECT_EQ(subkeys(k), (std::vector<std::string>{"Alpha", "beta", "Delta", "gamma"}));

  // Values keep first-set order. "ZETA" replaces the data of "zeta" (names ignore case), yet the
  // name stays "zeta" and keeps the first place.
  for (const char* name : {"zeta", "Alpha", "mid"}) RegSetValueExA(k, name, 0, REG_SZ, bytes("1"), 2);
  RegSetValueExA(k, "ZETA", 0, REG_SZ, bytes("22"), 3);  // a new value in place, same name and case
  EXPECT_EQ(valueNames(k), (std::vector<std::string>{"zeta", "Alpha", "mid"}));

  char name[8];
  // Filling name with 'x' lets the check show that a short name buffer is not written.
  std::memset(name, 'x', sizeof name);
  DWORD n = 4;  // "zeta" needs 5 with its NUL
  EXPECT_EQ(RegEnumValueA(k, 0, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(name[0], 'x');
  n = 5;
  BYTE data[2];
  DWORD dataSize = sizeof data;
  // Now the name fits, but the data "22" with its NUL needs 3 bytes against a 2-byte buffer, so
  // ERROR_MORE_DATA reports dataSize 3.
  EXPECT_EQ(RegEnumValueA(k, 0, name, &n, nullptr, nullptr, data, &dataSize), ERROR_MORE_DATA);
  EXPECT_EQ(dataSize, 3u);
  n = 5;  // "Alpha" needs 6
  // Subkey index 0 is "Alpha" by sorted order. The size counts the NUL, so 5 is too small and 6
  // succeeds, with n returned as 5 without the NUL.
  EXPECT_EQ(RegEnumKeyExA(k, 0, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  n = 6;
  EXPECT_EQ(RegEnumKeyExA(k, 0, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(n, 5u);
}

TEST_F(Registry, DeletionRules) {
  // The handle on Child stays open after its key is deleted below.
  HKEY child = create("Del\\Parent\\Child");
  RegSetValueExA(child, "v", 0, REG_DWORD, bytes("\1\0\0\0"), 4);
  // Value deletion ignores case, so "V" removes "v" and a second delete finds nothing.
  EXPECT_EQ(RegDeleteValueA(child, "V"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(child, "v"), ERROR_FILE_NOT_FOUND);

  // Parent still holds Child, so it is refused; the empty path names the root itself, which can
  // never be deleted.
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Del\\Parent"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Del\\Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "del\\parent\\CHILD"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Del\\Parent"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, ""), ERROR_ACCESS_DENIED);

  // A handle on a deleted key says so, and a new key of that name is another.
  DWORD size = 0;
  // The old handle answers ERROR_KEY_DELETED even after a key of the same path is made again,
  // because it refers to the deleted key and not to the path.
  EXPECT_EQ(RegQueryValueExA(child, "v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(RegSetValueExA(child, "v", 0, REG_SZ, bytes(""), 1), ERROR_KEY_DELETED);
  HKEY again = create("Del\\Parent\\Child");
  EXPECT_EQ(RegSetValueExA(again, "w", 0, REG_SZ, bytes(""), 1), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(child, "v", 0, REG_SZ, bytes(""), 1), ERROR_KEY_DELETED);
}

TEST_F(Registry, HandlesAndRoot) {
  HKEY k = create("H");
  // Taken out of open_ because the test closes it itself; a second close is refused, while closing
  // the predefined root succeeds.
  open_.pop_back();
  EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  DWORD size;
  EXPECT_EQ(RegQueryValueExA(k, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  // A null or empty subkey opens the same key again.
  HKEY same;
  ASSERT_EQ(open("H", KEY_ALL_ACCESS, &same), ERROR_SUCCESS);
  HKEY again;
  // A null subkey gives a second handle on H, so a value set through same is seen through again.
  ASSERT_EQ(RegOpenKeyExA(same, nullptr, 0, KEY_READ, &again), ERROR_SUCCESS);
  open_.push_back(again);
  RegSetValueExA(same, "v", 0, REG_SZ, bytes("1"), 2);
  EXPECT_EQ(RegQueryValueExA(again, "v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
}

TEST_F(Registry, TransactionLandsWholeOrNotAtAll) {
  HKEY k = create("Tx");
  // The body's result becomes the transaction's; ERROR_INVALID_PARAMETER rolls back both the value
  // and Sub, so k shows neither.
  LONG rc = win32::registry::transaction([&] {
    RegSetValueExA(k, "a", 0, REG_SZ, bytes("1"), 2);
    HKEY sub;
    RegCreateKeyExA(k, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
    RegCloseKey(sub);
    return ERROR_INVALID_PARAMETER;
  });
  EXPECT_EQ(rc, ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(valueNames(k).empty());
  EXPECT_TRUE(subkeys(k).empty());

  // A call that fails inside a transaction undoes only its own part.
  rc = win32::registry::transaction([&] {
    RegSetValueExA(k, "a", 0, REG_SZ, bytes("1"), 2);
    // This delete fails on its own, but the body returns success, so the value set before it is
    // committed.
    EXPECT_EQ(RegDeleteKeyA(k, "Missing"), ERROR_FILE_NOT_FOUND);
    return ERROR_SUCCESS;
  });
  EXPECT_EQ(rc, ERROR_SUCCESS);
  EXPECT_EQ(valueNames(k), std::vector<std::string>{"a"});
}

// Threads of one process (an agent's query and timer threads) share the
// store; each call is whole.
TEST_F(Registry, ThreadsShareTheStore) {
  // 4 threads times 50 gives 200 subkeys and 200 values; names t_i differ across threads, so any
  // lost write shows in the counts.
  constexpr int kThreads = 4, kValues = 50;
  HKEY k = create("Threads");
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, k] {
      for (int i = 0; i < kValues; ++i) {
        std::string name = std::to_string(t) + "_" + std::to_string(i);
        HKEY sub;
        RegCreateKeyExA(k, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
        RegSetValueExA(k, name.c_str(), 0, REG_SZ, bytes("v"), 2);
        RegCloseKey(sub);
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(subkeys(k).size(), static_cast<std::size_t>(kThreads * kValues));
  EXPECT_EQ(valueNames(k).size(), static_cast<std::size_t>(kThreads * kValues));
}

class RegistryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder named by the process id keeps test processes running side by side off each other's
    // file.
    dir_ = fs::temp_directory_path() / ("registry_test." + std::to_string(getpid()));
    fs::create_directories(dir_);
    db_ = dir_ / "registry.db";
    win32::registry::useInMemory();  // nothing of an earlier file stays open
  }
  void TearDown() override {
    // The registry leaves the file before its folder is removed.
    win32::registry::useInMemory();
    fs::remove_all(dir_);
  }
  // The file with key P holding v = "kept".
  void writeKept() {
    ASSERT_TRUE(win32::registry::useDatabase(db_));
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "P", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    // "kept" is written with its NUL (5 bytes), so later reads can compare it as a C string.
    ASSERT_EQ(RegSetValueExA(k, "v", 0, REG_SZ, bytes("kept"), 5), ERROR_SUCCESS);
    RegCloseKey(k);
  }
  fs::path dir_, db_;
};

TEST_F(RegistryFile, ValuesPersistInTheFile) {
  writeKept();
  HKEY k;
  ASSERT_TRUE(win32::registry::useDatabase(db_));  // a new connection
  // Opening "p" and querying "V" in other cases shows the names kept in the file still match
  // without regard to case.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "p", 0, KEY_READ, &k), ERROR_SUCCESS);
  char buf[8];
  DWORD size = sizeof buf;
  EXPECT_EQ(RegQueryValueExA(k, "V", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "kept");
  RegCloseKey(k);
}

TEST_F(RegistryFile, UnopenableDatabaseAnswersBadDb) {
  // The folders on this path do not exist, so the open fails, and later calls answer ERROR_BADDB.
  EXPECT_FALSE(win32::registry::useDatabase(dir_ / "no" / "such" / "registry.db"));
  HKEY k;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "P", 0, KEY_READ, &k), ERROR_BADDB);
}

// A disk with no room left, below SQLite: no file can be made, so opening
// the WAL beside the database fails as on a full file system. Installed as
// the default while it lives.
class FullDisk {
 public:
  // The default file layer is copied and renamed, and the real one is kept in pAppData, because
  // the xOpen lambda captures nothing and must reach it through the vfs argument.
  FullDisk() : real_(sqlite3_vfs_find(nullptr)) {
    vfs_ = *real_;
    vfs_.zName = "full-disk";
    vfs_.pAppData = real_;
    vfs_.xOpen = [](sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
      auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
      // Only the WAL and main journal fail to open, with SQLITE_FULL; the database file itself
      // opens through the real layer.
      if (flags & (SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)) return SQLITE_FULL;
      return real->xOpen(real, name, file, flags, outFlags);
    };
    // Registered as the default, so connections opened from now on use it; the destructor
    // unregisters it and makes the real layer the default again.
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FullDisk() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
  }

 private:
  sqlite3_vfs* real_;
  sqlite3_vfs vfs_;
};

// A registry that no program holds open, on a full disk: opening it would
// make the WAL's files beside it, which fails; it is read as it stands and
// a change says why it cannot be made.
TEST_F(RegistryFile, OnAFullDiskTheRegistryIsStillRead) {
  writeKept();
  win32::registry::useInMemory();  // the last user closes it
  HKEY k;

  FullDisk full;
  // Stderr is captured across the open, the read and the refused write, so the message can be
  // checked.
  testing::internal::CaptureStderr();
  const bool opened = win32::registry::useDatabase(db_);
  LONG readRc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "p", 0, KEY_READ, &k);
  char buf[8] = {};
  DWORD size = sizeof buf;
  // The query runs only after a good open; otherwise the open's code is carried into queryRc, so
  // one check reports either failure.
  LONG queryRc = readRc == ERROR_SUCCESS
                     ? RegQueryValueExA(k, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size)
                     : readRc;
  if (readRc == ERROR_SUCCESS) RegCloseKey(k);
  HKEY made = nullptr;
  const LONG writeRc =
      RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Q", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(opened) << said;
  EXPECT_EQ(queryRc, ERROR_SUCCESS) << said;
  EXPECT_STREQ(buf, "kept");
  EXPECT_NE(writeRc, ERROR_SUCCESS);
  EXPECT_NE(said.find("registry: " + db_.string() + ": it can be read but not changed now: "), std::string::npos)
      << said;
  EXPECT_NE(said.find("(is its disk full?)"), std::string::npos) << said;
}

// A registry the user may only read (as root, the calls run as nobody)
// refuses a key opened for changing at the open, as the platform does, and
// says why once; reading works as before.
TEST_F(RegistryFile, AReadOnlyRegistryRefusesAnOpenForChanging) {
  // P with v = "kept" and P\Child are written, the file is closed, and its mode is then set to
  // read-only for everyone.
  writeKept();
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "P\\Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(k);
  win32::registry::useInMemory();
  fs::permissions(db_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  using Call = LONG (*)();
  struct Case {
    const char* what;
    Call call;
    LONG expected;
  };
  // The helpers are static so the captureless lambdas in cases can call them and still convert to
  // the Call function pointer.
  static const auto openAs = [](const char* path, REGSAM access) {
    HKEY key = nullptr;
    const LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, access, &key);
    if (rc == ERROR_SUCCESS) RegCloseKey(key);
    return rc;
  };
  // Succeeds only when the key opens and its "v" reads back "kept"; otherwise it returns the
  // failing code.
  static const auto createAs = [](const char* path, REGSAM access) {
    HKEY key = nullptr;
    const LONG rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, access, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    char buf[8] = {};
    DWORD size = sizeof buf;
    const LONG read = RegQueryValueExA(key, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    return read == ERROR_SUCCESS && std::strcmp(buf, "kept") == 0 ? ERROR_SUCCESS : read;
  };
  // Only masks that merely read open P. Any mask with a set, create or delete right is refused at
  // the open, while creating an existing key with KEY_READ just opens it.
  const Case cases[] = {
      {"open KEY_READ", [] { return openAs("P", KEY_READ); }, ERROR_SUCCESS},
      {"open KEY_QUERY_VALUE", [] { return openAs("P", KEY_QUERY_VALUE); }, ERROR_SUCCESS},
      {"open KEY_ENUMERATE_SUB_KEYS", [] { return openAs("P", KEY_ENUMERATE_SUB_KEYS); }, ERROR_SUCCESS},
      {"open KEY_SET_VALUE", [] { return openAs("P", KEY_SET_VALUE); }, ERROR_ACCESS_DENIED},
      {"open KEY_CREATE_SUB_KEY", [] { return openAs("P", KEY_CREATE_SUB_KEY); }, ERROR_ACCESS_DENIED},
      {"open DELETE", [] { return openAs("P", DELETE); }, ERROR_ACCESS_DENIED},
      {"open KEY_WRITE", [] { return openAs("P", KEY_WRITE); }, ERROR_ACCESS_DENIED},
      {"open KEY_ALL_ACCESS", [] { return openAs("P", KEY_ALL_ACCESS); }, ERROR_ACCESS_DENIED},
      {"open a missing key", [] { return openAs("Missing", KEY_ALL_ACCESS); }, ERROR_FILE_NOT_FOUND},
      {"create an existing key KEY_READ", [] { return createAs("p", KEY_READ); }, ERROR_SUCCESS},
      {"create an existing key KEY_ALL_ACCESS", [] { return createAs("P", KEY_ALL_ACCESS); }, ERROR_ACCESS_DENIED},
      {"create a new key KEY_READ", [] { return createAs("P\\New", KEY_READ); }, ERROR_ACCESS_DENIED},
      {"delete a key", [] { return RegDeleteKeyA(HKEY_LOCAL_MACHINE, "P\\Child"); }, ERROR_ACCESS_DENIED},
  };

  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child sends stderr into the pipe. Run as root, it clears its groups and sets gid before
  // uid, since after setuid it could no longer change its gid. Exit 2 means the drop to 65534
  // failed, exit 3 that the file would not open. Each case's result is printed as "= code".
  if (child == 0) {
    close(out[0]);
    dup2(out[1], 2);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    if (!win32::registry::useDatabase(db_)) _exit(3);
    for (const auto& c : cases) std::fprintf(stderr, "= %ld\n", static_cast<long>(c.call()));
    _exit(0);
  }
  close(out[1]);
  std::string said;
  char buf[512];
  // Reading stops at end of file, which comes once the child exits, because the parent closed its
  // own write end.
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << said;

  std::vector<LONG> got;
  // Results are parsed from each "= " marker in case order. The read-only message must then appear
  // exactly once, though several calls were refused.
  for (std::size_t at = said.find("= "); at != std::string::npos; at = said.find("= ", at + 1))
    got.push_back(std::stol(said.substr(at + 2)));
  ASSERT_EQ(got.size(), std::size(cases)) << said;
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cases[i].expected) << cases[i].what;
  const std::string why = "registry: " + db_.string() + ": it is read-only for this user\n";
  const std::size_t first = said.find(why);
  EXPECT_NE(first, std::string::npos) << said;
  EXPECT_EQ(said.find(why, first + 1), std::string::npos) << "said more than once:\n" << said;
}

// Two processes write interleaved transactions into one file; nothing is
// lost and neither waits forever.
TEST_F(RegistryFile, TwoProcessesWriteAtOnce) {
  // Each round makes Shared\Ww\Ki holding i and sets a value w_i on Shared itself, so Shared must
  // end with 2 × 60 = 120 values if no write is lost.
  constexpr int kWriters = 2, kKeys = 60;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(go[1]);
      char c;
      // read blocks until the parent closes the write end; it then returns 0 to both children at
      // once, and only an error returns below zero.
      if (read(go[0], &c, 1) < 0) _exit(3);  // start together
      // Each child opens its own connection after the fork, so no connection is shared across
      // processes.
      if (!win32::registry::useDatabase(db_)) _exit(2);
      for (int i = 0; i < kKeys; ++i) {
        std::string path = "Shared\\W" + std::to_string(w) + "\\K" + std::to_string(i);
        HKEY k;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                            nullptr) != ERROR_SUCCESS)
          _exit(1);
        DWORD v = static_cast<DWORD>(i);
        if (RegSetValueExA(k, "i", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4) != ERROR_SUCCESS) _exit(1);
        RegCloseKey(k);
        HKEY shared;
        // Both writers reopen Shared every round and set values on it, so they contend for the
        // same key.
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &shared,
                            nullptr) != ERROR_SUCCESS)
          _exit(1);
        std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
        if (RegSetValueExA(shared, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4) != ERROR_SUCCESS)
          _exit(1);
        RegCloseKey(shared);
      }
      // Switching to memory closes the child's connection to the file before it exits.
      win32::registry::useInMemory();
      _exit(0);
    }
    children.push_back(pid);
  }
  close(go[0]);
  close(go[1]);  // end of file releases the children at once
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer exit " << status;
  }

  ASSERT_TRUE(win32::registry::useDatabase(db_));
  HKEY shared;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Shared", 0, KEY_READ, &shared), ERROR_SUCCESS);
  DWORD values = 0;
  char name[64];
  // n is reset to the buffer size before each call because the call overwrites it; counting stops
  // at the first failure.
  for (DWORD n = sizeof name; RegEnumValueA(shared, values, name, &n, nullptr, nullptr, nullptr, nullptr) ==
                              ERROR_SUCCESS;
       n = sizeof name)
    ++values;
  EXPECT_EQ(values, static_cast<DWORD>(kWriters * kKeys));
  for (int w = 0; w < kWriters; ++w) {
    HKEY k;
    // Each writer's last key must exist, showing it finished its rounds.
    std::string path = "Shared\\W" + std::to_string(w) + "\\K" + std::to_string(kKeys - 1);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS) << path;
    RegCloseKey(k);
  }
  RegCloseKey(shared);
}

}  // namespace
