// Windows paths in a temporary machine folder: the mapping table (drives,
// drive-less, doubled backslashes, %VAR%, case), the buffer-size answers of
// the environment and folder calls, and the file calls the tools make.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win32/machine.h"

namespace fs = std::filesystem;

namespace {
class Machine : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the template must be a writable array
    // rather than a string literal.
    char tmpl[] = "/tmp/machine_test.XXXXXX";
    root_ = mkdtemp(tmpl);
    win32::setMachineRoot(root_);
    // Mixed-case folders on C, so that lookups made without regard to case have real folders to
    // match; TearDown removes the whole tree.
    fs::create_directories(root_ / "c" / "WINNT" / "System32" / "drivers" / "etc" / "atm");
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path c() const { return root_ / "c"; }
  static std::string read(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  fs::path root_;
};

TEST_F(Machine, PathMappingTable) {
  // Read by the %PELORA_TEST_DIR% case, which must expand to agents.
  setenv("PELORA_TEST_DIR", "agents", 1);
  struct Case {
    const char* windows;
    const char* host;  // under c/; nullptr: cannot be mapped
  };
  const Case cases[] = {
      {"C:\\WINNT\\system32", "WINNT/System32"},  // existing component matched without case
      {"c:\\winnt\\SYSTEM32\\drivers\\etc\\atm\\plconf", "WINNT/System32/drivers/etc/atm/plconf"},
      {"\\winnt\\system32\\drivers\\etc\\atm\\plconf", "WINNT/System32/drivers/etc/atm/plconf"},
      {"C:\\\\WINNT\\\\system32\\\\Brevik.dll", "WINNT/System32/Brevik.dll"},
      {"%SystemRoot%\\system32\\Calder.dll", "WINNT/System32/Calder.dll"},
      {"%systemroot%\\System32", "WINNT/System32"},
      {"C:/WINNT/system32/snmpdbg.log", "WINNT/System32/snmpdbg.log"},
      {"C:\\%PELORA_TEST_DIR%\\NewFolder\\File.TXT", "%PELORA_TEST_DIR%"},  // checked below
      {"C:\\WINNT\\.\\system32\\..\\Fenwick.exe", "WINNT/Fenwick.exe"},
      {"C:\\", ""},
      {"D:\\WINNT", nullptr},
      {"\\\\server\\share\\file", nullptr},
      {"C:\\..\\etc\\passwd", nullptr},
      {"\\..\\..\\x", nullptr},
  };
  for (const auto& tc : cases) {
    auto mapped = win32::mapPath(tc.windows);
    if (!tc.host) {
      EXPECT_FALSE(mapped) << tc.windows;
      continue;
    }
    ASSERT_TRUE(mapped) << tc.windows;
    // This sentinel host selects a separate check: the variable was expanded, and the parts under
    // it, which do not exist, keep the case they were given.
    if (std::string(tc.host) == "%PELORA_TEST_DIR%")
      EXPECT_EQ(*mapped, c() / "agents" / "NewFolder" / "File.TXT");  // missing parts keep their case
    else
      EXPECT_EQ(*mapped, *tc.host ? c() / tc.host : c()) << tc.windows;
  }
  unsetenv("PELORA_TEST_DIR");
}

TEST_F(Machine, RelativePathsFollowTheCurrentDirectory) {
  // Before any SetCurrentDirectoryA in this test, a bare name lands at the drive root.
  EXPECT_EQ(*win32::mapPath("plconf"), c() / "plconf");
  ASSERT_TRUE(SetCurrentDirectoryA("c:\\winnt\\system32\\drivers\\etc\\atm\\"));
  // The current directory keeps the case it was set with, with only the drive letter upper-cased,
  // and drops the trailing backslash.
  EXPECT_EQ(win32::currentDirectory(), "C:\\winnt\\system32\\drivers\\etc\\atm");
  EXPECT_EQ(*win32::mapPath("pvc0.cfg"), c() / "WINNT/System32/drivers/etc/atm/pvc0.cfg");
  EXPECT_EQ(*win32::mapPath("./PL42"), c() / "WINNT/System32/drivers/etc/atm/PL42");
  // A folder that does not exist is refused, and the previous current directory stays.
  EXPECT_FALSE(SetCurrentDirectoryA("C:\\nowhere"));
  EXPECT_EQ(win32::currentDirectory(), "C:\\winnt\\system32\\drivers\\etc\\atm");
}

TEST_F(Machine, CreationKeepsCaseAndFindsExistingWithout) {
  // WINNT and System32 already exist, so only New and Deeper are made, under the existing spelling
  // and in the case given.
  ASSERT_TRUE(win32::createFolders("C:\\winnt\\system32\\New\\Deeper"));
  EXPECT_TRUE(fs::is_directory(c() / "WINNT/System32/New/Deeper"));
  EXPECT_FALSE(fs::exists(c() / "winnt"));
  // inFolder answers an existing entry in its stored spelling and an absent one as named.
  EXPECT_EQ(win32::inFolder(c() / "WINNT", "SYSTEM32"), c() / "WINNT/System32");
  EXPECT_EQ(win32::inFolder(c() / "WINNT", "Absent.Txt"), c() / "WINNT/Absent.Txt");
}

TEST_F(Machine, ExpandAndFolderCallsAnswerSizes) {
  char buf[64];
  std::memset(buf, 'x', sizeof buf);
  const char* text = "%SystemRoot%\\system32\\Brevik.dll";
  // With no buffer, the call answers the size needed, terminating null included: 28 characters
  // plus one.
  const DWORD need = ExpandEnvironmentStringsA(text, nullptr, 0);
  EXPECT_EQ(need, std::strlen("C:\\WINNT\\system32\\Brevik.dll") + 1);
  // A buffer one byte short still gets the full size as the answer, so a caller can retry with
  // exactly that size.
  EXPECT_EQ(ExpandEnvironmentStringsA(text, buf, need - 1), need);
  EXPECT_EQ(buf[0], 'x');  // too small: untouched
  EXPECT_EQ(ExpandEnvironmentStringsA(text, buf, need), need);
  EXPECT_STREQ(buf, "C:\\WINNT\\system32\\Brevik.dll");

  struct Expand {
    const char* in;
    const char* out;
  };
  // A doubled percent does not escape: the inner %SystemRoot% expands and the outer signs stay. An
  // unknown name and a lone percent are left as written, and names match without regard to case.
  const Expand expansions[] = {
      {"%%SystemRoot%%", "%C:\\WINNT%"},
      {"%NO_SUCH_VAR_X%\\a", "%NO_SUCH_VAR_X%\\a"},
      {"100%", "100%"},
      {"%windir%", "C:\\WINNT"},
  };
  for (const auto& e : expansions) EXPECT_EQ(win32::expandEnvironment(e.in), e.out) << e.in;

  EXPECT_EQ(GetSystemDirectoryA(buf, sizeof buf), std::strlen("C:\\WINNT\\system32"));
  EXPECT_STREQ(buf, "C:\\WINNT\\system32");
  // Four bytes are too few for C:\WINNT, so the answer is its length plus the null, and buf still
  // holds the system folder from the call before.
  EXPECT_EQ(GetWindowsDirectoryA(buf, 4), std::strlen("C:\\WINNT") + 1);
  EXPECT_STREQ(buf, "C:\\WINNT\\system32");
}

TEST_F(Machine, CopyDeleteAndAttributes) {
  const fs::path sys = c() / "WINNT/System32";
  write(sys / "a.dll", "one");
  // The source is found without regard to case (A.DLL is a.dll); fail-if-exists TRUE succeeds
  // because b.dll is new.
  EXPECT_TRUE(CopyFileA("C:\\winnt\\system32\\A.DLL", "C:\\WINNT\\b.dll", TRUE));
  EXPECT_EQ(read(c() / "WINNT/b.dll"), "one");
  write(sys / "a.dll", "two");
  // B.dll names the existing b.dll without regard to case, so fail-if-exists TRUE refuses and
  // leaves its content.
  EXPECT_FALSE(CopyFileA("C:\\WINNT\\system32\\a.dll", "C:\\WINNT\\B.dll", TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(read(c() / "WINNT/b.dll"), "one");
  EXPECT_TRUE(CopyFileA("C:\\WINNT\\system32\\a.dll", "C:\\WINNT\\B.dll", FALSE));
  EXPECT_EQ(read(c() / "WINNT/b.dll"), "two");  // replaced under its existing name
  EXPECT_FALSE(fs::exists(c() / "WINNT/B.dll"));

  // A missing source and a missing destination folder give different errors.
  EXPECT_FALSE(CopyFileA("C:\\missing.dll", "C:\\WINNT\\c.dll", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(CopyFileA("C:\\WINNT\\b.dll", "C:\\NoFolder\\c.dll", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  EXPECT_EQ(GetFileAttributesA("c:\\winnt\\b.DLL"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesA("\\WINNT"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(DeleteFileA("C:\\WINNT\\B.DLL"));
  EXPECT_EQ(GetFileAttributesA("C:\\WINNT\\b.dll"), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(DeleteFileA("C:\\WINNT\\b.dll"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(DeleteFileA("C:\\WINNT"));  // a folder is not a file

  // CreateDirectoryA makes one level only: a folder that exists under another case is refused, and
  // so is a path with a missing parent.
  EXPECT_TRUE(CreateDirectoryA("C:\\WINNT\\Help", nullptr));
  EXPECT_FALSE(CreateDirectoryA("C:\\winnt\\help", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(CreateDirectoryA("C:\\A\\B", nullptr));
}

// Only images are "in use": a data file this process has mapped, as a
// database maps its shared-memory file, can still be deleted.
TEST_F(Machine, AMappedDataFileCanBeDeleted) {
  // w+b creates the file through the mapping; the flush puts the 16 bytes in the file so the
  // 16-byte mapping covers written data.
  std::FILE* f = win32::openFile("C:\\WINNT\\data.shm", "w+b");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite("0123456789abcdef", 1, 16, f), 16u);
  std::fflush(f);
  void* map = ::mmap(nullptr, 16, PROT_READ | PROT_WRITE, MAP_SHARED, ::fileno(f), 0);
  ASSERT_NE(map, MAP_FAILED);
  EXPECT_TRUE(DeleteFileA("C:\\WINNT\\data.shm")) << GetLastError();
  ::munmap(map, 16);
  std::fclose(f);
}

TEST_F(Machine, OpenFileWritesThroughTheMapping) {
  std::FILE* f = win32::openFile("\\winnt\\system32\\snmpdbg.log", "a");
  ASSERT_NE(f, nullptr);
  std::fputs("line\n", f);
  std::fclose(f);
  EXPECT_EQ(read(c() / "WINNT/System32/snmpdbg.log"), "line\n");
  // A drive other than C has no mapping, so no file is opened.
  EXPECT_EQ(win32::openFile("E:\\x", "r"), nullptr);
}

// A plain test without the fixture's folder: an empty root passed to setMachineRoot makes
// machineRoot read PELORA_MACHINE.
TEST(MachineRoot, EmptyOverrideFallsBackToTheEnvironment) {
  setenv("PELORA_MACHINE", "/tmp/some-machine", 1);
  win32::setMachineRoot({});
  EXPECT_EQ(win32::machineRoot(), fs::path("/tmp/some-machine"));
  unsetenv("PELORA_MACHINE");
}
}  // namespace
