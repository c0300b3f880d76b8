// The section-file library on small CR LF files in a temporary machine
// folder: reading every value type, replacing and inserting keys, creating
// sections at the right place and depth, refusals, and commits that leave
// the file whole (and no temporary file) whatever write fails.
#include "applet/config/apps_sect.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/machine.h"

namespace fs = std::filesystem;

namespace {
// Puts a CR before every LF and copies every other byte as it is, so a CR already in the text
// stays: "a\r\n" becomes "a\r\r\n".
std::string crlf(const std::string& lf) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Each test starts from an empty machine folder named after the process id. SetUp clears any
// leftover of that name before creating it, and TearDown removes it again, so tests never see each
// other's files.
class SectFile : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("apps_sect_test_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    // Windows paths map below root_ from here on, and the current folder becomes the configuration
    // folder. That lets the relative names the tests pass to OpenSection, such as "plconf", find
    // the files put writes into dir_.
    win32::setMachineRoot(root_);
    ASSERT_TRUE(win32::createFolders("C:\\WINNT\\system32\\drivers\\etc\\atm"));
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\WINNT\\system32\\drivers\\etc\\atm"));
    // Dereferenced unchecked because createFolders has just made this path.
    dir_ = *win32::mapPath("C:\\WINNT\\system32\\drivers\\etc\\atm");
  }
  void TearDown() override {
    win32::setMachineRoot({});
    fs::remove_all(root_);
  }
  // A binary stream, so the CR LF that crlf makes reaches the file unchanged.
  void put(const std::string& lfText, const char* name = "plconf") {
    std::ofstream(dir_ / name, std::ios::binary) << crlf(lfText);
  }
  // Writes the bytes as given: used for LF-only files and for files named like temporary files.
  void putRaw(const std::string& bytes, const char* name = "plconf") {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  // The exact bytes, for byte-for-byte comparisons against crlf(...) or an earlier raw().
  std::string raw(const char* name = "plconf") {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Anything but the file itself and the side files the test made.
  bool onlyFiles(std::initializer_list<const char*> names) {
    // Every entry must match one of the names and the count must equal the list's size. An empty
    // list is true only for an empty folder, and a leftover temporary file makes it false.
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir_)) {
      ++n;
      bool known = false;
      for (const char* name : names) known = known || e.path().filename() == name;
      if (!known) return false;
    }
    return n == names.size();
  }

  fs::path root_, dir_;
};

// One top-level section before Adapter0. Adapter0 holds a value for each read rule: a trailing
// comment, '#' with no blank before it, an empty value, a comment-only value, trailing blanks,
// mixed-case hex and a negative number. It also holds the child LEC0 followed by a key of Adapter0
// itself.
const char* const kPlconf =
    "# configuration\n"
    "[Pelora0\n"
    "\tVersion\t\t\t= 3.04\n"
    "]\n"
    "[Adapter0\n"
    "\tFraming\t\t\t= 1\t# SDH\n"
    "\tVPI\t\t\t= 0\n"
    "\tTwoWords\t\t= 12 34\n"
    "\tNoDigits\t\t= abc\n"
    "\tCommented\t\t= 7 # seven\n"
    "\tTight\t\t\t= 5# five\n"
    "\tEmpty\t\t\t=\n"
    "\tEmptyNote\t\t= # nothing\n"
    "\tName\t\t\t= my elan  \n"
    "\tHex\t\t\t= 00A03e0001\n"
    "\tIp\t\t\t= 192.168.1.20\n"
    "\tNeg\t\t\t= -300\n"
    "\t[LEC0\n"
    "\t\tEnabled\t\t\t= 1\n"
    "\t]\n"
    "\tAfterChild\t\t= 9\n"
    "]\n";

TEST_F(SectFile, ReadsEveryTypeAsTheFileHoldsIt) {
  put(kPlconf);
  sect_buf_s* h = OpenSection("plconf", "/Adapter0", SECT_READ);
  ASSERT_NE(h, nullptr);
  std::int32_t i = -1;
  EXPECT_EQ(ReadKey(h, "Framing", &i, T_INT, 4), 0);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(ReadKey(h, "TwoWords", &i, T_LONG, 4), 0);
  // Integer types take only the leading number: "12 34" gives 12.
  EXPECT_EQ(i, 12);  // only the first word counts
  EXPECT_EQ(ReadKey(h, "NoDigits", &i, T_INT, 4), 0);
  // Text without digits reads as 0 and still returns 0, not a failure.
  EXPECT_EQ(i, 0);
  EXPECT_EQ(ReadKey(h, "Commented", &i, T_INT, 4), 0);
  EXPECT_EQ(i, 7);
  std::int8_t c = 0;
  EXPECT_EQ(ReadKey(h, "Neg", &c, T_CHAR, 1), 0);
  // -300 is 0xFED4 in 16 bits. T_CHAR keeps the low byte 0xD4, which as a signed byte is -44.
  EXPECT_EQ(c, static_cast<std::int8_t>(-300));
  std::int16_t s = 0;
  EXPECT_EQ(ReadKey(h, "Neg", &s, T_SHORT, 2), 0);
  EXPECT_EQ(s, -300);

  char text[32];
  EXPECT_EQ(ReadKey(h, "TwoWords", text, T_STRING, sizeof text), 0);
  EXPECT_STREQ(text, "12 34");
  EXPECT_EQ(ReadKey(h, "Name", text, T_STRING, sizeof text), 0);
  EXPECT_STREQ(text, "my elan");  // trailing blanks removed

  std::uint8_t hex[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  // The file holds five bytes (ten hex digits) and len asks for six, so the sixth byte keeps its
  // 0xEE.
  EXPECT_EQ(ReadKey(h, "Hex", hex, T_HEX, 6), 0);
  const std::uint8_t wantHex[6] = {0x00, 0xA0, 0x3E, 0x00, 0x01, 0xEE};  // the rest left as it was
  EXPECT_EQ(std::memcmp(hex, wantHex, 6), 0);

  std::uint8_t ip[4] = {};
  EXPECT_EQ(ReadKey(h, "Ip", ip, T_IPADDR, 4), 0);
  const std::uint8_t wantIp[4] = {192, 168, 1, 20};
  EXPECT_EQ(std::memcmp(ip, wantIp, 4), 0);

  std::strcpy(text, "old");
  // An empty value returns 1, and a T_STRING target is cleared to "".
  EXPECT_EQ(ReadKey(h, "Empty", text, T_STRING, sizeof text), 1);
  EXPECT_STREQ(text, "");
  i = 42;
  // A value holding only a comment counts as empty too; a numeric target is left untouched.
  EXPECT_EQ(ReadKey(h, "EmptyNote", &i, T_INT, 4), 1);
  EXPECT_EQ(i, 42);

  EXPECT_EQ(ReadKey(h, "Missing", &i, T_INT, 4), -1);
  // Type 8 is none of T_CHAR .. T_IPADDR.
  EXPECT_EQ(ReadKey(h, "Framing", &i, 8, 4), -1);
  // AfterChild stands after LEC0's closing bracket, and the lookup does not find it in Adapter0.
  EXPECT_EQ(ReadKey(h, "AfterChild", &i, T_INT, 4), -1);  // behind the child: not the section's
  EXPECT_EQ(ReadKey(h, "1", &i, T_INT, 4), -1);           // a value is not a key
  CloseSection(h);
  EXPECT_EQ(ReadKey(h, "Framing", &i, T_INT, 4), -1);  // closed handles are ignored
  CloseSection(h);
}

// The same text with LF line ends only; the section path names a child below its parent.
TEST_F(SectFile, OpensNestedSectionsAndAcceptsLfAlone) {
  std::string lf = kPlconf;
  putRaw(lf);  // LF line ends only
  sect_buf_s* h = OpenSection("plconf", "/Adapter0/LEC0", SECT_READ);
  ASSERT_NE(h, nullptr);
  std::int32_t i = 0;
  EXPECT_EQ(ReadKey(h, "Enabled", &i, T_INT, 4), 0);
  EXPECT_EQ(i, 1);
  CloseSection(h);
  EXPECT_EQ(OpenSection("plconf", "/Adapter0/LEC1", SECT_READ), nullptr);
  // LEC0 exists only nested, so a top-level path does not find it.
  EXPECT_EQ(OpenSection("plconf", "/LEC0", SECT_READ), nullptr);
}

// The value is far longer than a line the reader takes. ReadKey still returns 0 and fills the
// field up to its size less one, 31 characters and the terminator.
TEST_F(SectFile, LongStringValueIsCutToTheField) {
  put("[A\n\tLong = " + std::string(300, 'x') + "\n]\n");
  sect_buf_s* h = OpenSection("plconf", "/A", SECT_READ);
  ASSERT_NE(h, nullptr);
  char text[32];
  EXPECT_EQ(ReadKey(h, "Long", text, T_STRING, sizeof text), 0);
  EXPECT_EQ(std::string(text), std::string(31, 'x'));
  CloseSection(h);
}

TEST_F(SectFile, ReplacingKeepsTheCommentAndLayout) {
  put(kPlconf);
  sect_buf_s* h = OpenSection("plconf", "/Adapter0", SECT_UPDATE);
  ASSERT_NE(h, nullptr);
  std::int32_t v = 0;
  EXPECT_EQ(WriteKey(h, "Framing", &v, T_INT, 4), 0);
  v = 13;
  EXPECT_EQ(WriteKey(h, "Tight", &v, T_INT, 4), 0);
  EXPECT_EQ(WriteKey(h, "Empty", &v, T_INT, 4), 0);
  EXPECT_EQ(WriteKey(h, "Name", "other", T_STRING, 32), 0);
  CloseSection(h);
  std::string want = kPlconf;
  auto swap = [&want](const std::string& from, const std::string& to) {
    const auto at = want.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    want.replace(at, from.size(), to);
  };
  swap("Framing\t\t\t= 1\t# SDH", "Framing\t\t\t= 0\t# SDH");
  // When a value is followed directly by '#', a blank is put before the comment: "5# five" becomes
  // "13 # five".
  swap("Tight\t\t\t= 5# five", "Tight\t\t\t= 13 # five");
  // An empty value gains its blank: "=" becomes "= 13".
  swap("Empty\t\t\t=\n", "Empty\t\t\t= 13\n");
  // The trailing blanks of the old value stay after the new one.
  swap("Name\t\t\t= my elan  ", "Name\t\t\t= other  ");
  EXPECT_EQ(raw(), crlf(want));
  EXPECT_TRUE(onlyFiles({"plconf"}));
}

// The expected text shows the layout of a new key line. Indentation has one tab per depth. Tabs
// then pad to the '=' column 32 (8-wide tabs), with at least one tab. For example, 8 + 15
// characters of InterruptNumber reach 23, and two tabs go to 24 and 32. The 24-character key
// reaches 32 and gets a single tab.
TEST_F(SectFile, NewKeysGoBeforeTheFirstChildAtTheSectionsDepth) {
  put(kPlconf);
  sect_buf_s* h = OpenSection("plconf", "/Adapter0", SECT_UPDATE);
  ASSERT_NE(h, nullptr);
  std::int32_t v = 32;
  EXPECT_EQ(WriteKey(h, "InterruptNumber", &v, T_INT, 4), 0);
  EXPECT_EQ(WriteKey(h, "PvcConfFile", "pvcconf0.32", T_STRING, 256), 0);
  const std::uint8_t units[4] = {1, 2, 3, 0};
  // T_HEX writes len bytes as lower-case pairs: {1,2,3,0} becomes "01020300".
  EXPECT_EQ(WriteKey(h, "Rate_Units", units, T_HEX, 4), 0);
  const std::uint8_t ip[4] = {10, 0, 0, 1};
  EXPECT_EQ(WriteKey(h, "IPAddress0", ip, T_IPADDR, 4), 0);
  std::int8_t c = -5;
  EXPECT_EQ(WriteKey(h, "A_Key_Of_24_Characters__", &c, T_CHAR, 1), 0);
  CloseSection(h);
  std::string want = kPlconf;
  want.insert(want.find("\t[LEC0"),
              "\tInterruptNumber\t\t= 32\n"
              "\tPvcConfFile\t\t= pvcconf0.32\n"
              "\tRate_Units\t\t= 01020300\n"
              "\tIPAddress0\t\t= 10.0.0.1\n"
              "\tA_Key_Of_24_Characters__\t= -5\n");
  EXPECT_EQ(raw(), crlf(want));
}

// Adapter0 is the first top-level section, so the new Pelora0 lands between it and Adapter1.
TEST_F(SectFile, UpdatingAMissingTopLevelSectionPutsItAfterTheFirstOne) {
  put("[Adapter0\n\tVPI\t\t\t= 0\n]\n[Adapter1\n]\n");
  sect_buf_s* h = OpenSection("plconf", "/Pelora0", SECT_UPDATE);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(WriteKey(h, "Version", "3.04", T_STRING, 8), 0);
  CloseSection(h);
  EXPECT_EQ(raw(), crlf("[Adapter0\n\tVPI\t\t\t= 0\n]\n[Pelora0\n\tVersion\t\t\t= 3.04\n]\n[Adapter1\n]\n"));
  EXPECT_TRUE(onlyFiles({"plconf"}));
}

TEST_F(SectFile, NestedCreateGoesAfterTheParentsChildrenAtItsDepth) {
  put(kPlconf);
  // Both flags must give the same result. The new child goes just before Adapter0's closing
  // bracket (the last "]\n" of kPlconf), after the parent's keys and its child LEC0.
  for (int flags : {SECT_UPDATE, SECT_CREATE}) {
    put(kPlconf);
    sect_buf_s* h = OpenSection("plconf", "/Adapter0/LES0", flags);
    ASSERT_NE(h, nullptr) << flags;
    std::int32_t v = 1;
    EXPECT_EQ(WriteKey(h, "Enabled", &v, T_INT, 4), 0);
    EXPECT_EQ(WriteKey(h, "ElanName", "elan", T_STRING, 32), 0);
    CloseSection(h);
    std::string want = kPlconf;
    want.insert(want.rfind("]\n"), "\t[LES0\n\t\tEnabled\t\t= 1\n\t\tElanName\t= elan\n\t]\n");
    EXPECT_EQ(raw(), crlf(want)) << flags;
  }
  // Two levels down, below a parent that was itself created.
  put("[Adapter0\n]\n");
  sect_buf_s* h = OpenSection("plconf", "/Adapter0/Signalling0", SECT_UPDATE);
  ASSERT_NE(h, nullptr);
  std::int32_t v = 2;
  EXPECT_EQ(WriteKey(h, "UniRev", &v, T_INT, 4), 0);
  CloseSection(h);
  h = OpenSection("plconf", "/Adapter0/Signalling0/IlmiSection0", SECT_UPDATE);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(WriteKey(h, "IlmiRev", &v, T_INT, 4), 0);
  CloseSection(h);
  EXPECT_EQ(raw(), crlf("[Adapter0\n"
                        "\t[Signalling0\n"
                        "\t\tUniRev\t\t= 2\n"
                        "\t\t[IlmiSection0\n"
                        "\t\t\tIlmiRev\t= 2\n"
                        "\t\t]\n"
                        "\t]\n"
                        "]\n"));
}

TEST_F(SectFile, OpenFailsWithoutTheFileOrWhereNothingCanBeCreated) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: no file
    const char* section;
    int flags;
  };
  // Each case must fail, leave the file's bytes as they were and leave no temporary file. Cases 04
  // and 05 show that an update has no top-level section to place a new one after. Case 06 shows
  // that a missing parent is not created.
  const Case cases[] = {
      {"01 missing file, read", nullptr, "/Adapter0", SECT_READ},
      {"02 missing file, update", nullptr, "/Adapter0", SECT_UPDATE},
      {"03 missing file, create", nullptr, "/Adapter0", SECT_CREATE},
      {"04 empty file, update", "", "/Pelora0", SECT_UPDATE},
      {"05 no top-level section", "# only a comment\n", "/Pelora0", SECT_UPDATE},
      {"06 missing parent", "[Adapter0\n]\n", "/Adapter1/LEC0", SECT_UPDATE},
      {"07 missing section, read", "[Adapter0\n]\n", "/Adapter1", SECT_READ},
      {"08 section never closed", "[Adapter0\n\tVPI = 1\n", "/Adapter0", SECT_READ},
      {"09 name without slash", "[Adapter0\n]\n", "Adapter0", SECT_CREATE},
      {"10 name breaking the header", "[Adapter0\n]\n", "/Bad Name", SECT_CREATE},
  };
  for (const Case& c : cases) {
    // Cleared before each case, so a case without content really has no file.
    fs::remove(dir_ / "plconf");
    if (c.content) put(c.content);
    EXPECT_EQ(OpenSection("plconf", c.section, c.flags), nullptr) << c.name;
    if (c.content) {
      EXPECT_EQ(raw(), crlf(c.content)) << c.name;
    }
    // For a missing file the folder must stay empty: a failed open creates nothing.
    EXPECT_TRUE(onlyFiles(c.content ? std::initializer_list<const char*>{"plconf"}
                                    : std::initializer_list<const char*>{}))
        << c.name;
  }
}

// An administrator's comments make a section as long as they like: it is
// read and updated whole, its lines kept.
TEST_F(SectFile, ASectionOfAnyLengthIsReadAndWrittenWhole) {
  // The section grows past 12000 bytes, many times SECT_LINE_SIZE, and is still read and rewritten
  // whole.
  std::string big = "[A\n\tName = short\n";
  while (big.size() < 12000) big += "\t# a note kept by hand, one of many in this section\n";
  put(big + "\tLast = 7\n]\n[B\n\tKey = 1\n]\n");
  sect_buf_s* h = OpenSection("plconf", "/A", SECT_UPDATE);
  ASSERT_NE(h, nullptr);
  std::int32_t last = 0;
  // The key after all the comment lines is still found.
  EXPECT_EQ(ReadKey(h, "Last", &last, T_INT, 4), 0);
  EXPECT_EQ(last, 7);
  char name[64] = "a longer name than before";
  EXPECT_EQ(WriteKey(h, "Name", name, T_STRING, sizeof name), 0);
  EXPECT_EQ(CloseSection(h), 0);
  std::string expected = big;
  expected.replace(expected.find("short"), 5, name);
  EXPECT_EQ(raw(), crlf(expected + "\tLast = 7\n]\n[B\n\tKey = 1\n]\n"));
}

TEST_F(SectFile, RefusedWritesLeaveTheFileByteForByte) {
  put(kPlconf);
  const std::string before = raw();
  sect_buf_s* h = OpenSection("plconf", "/Adapter0", SECT_UPDATE);
  ASSERT_NE(h, nullptr);
  // Texts the file cannot hold, or that the reader would give back otherwise.
  for (const char* bad : {"a[b", "a]b", "a#b", "a\rb", "a\nb", "a\tb", " ab", "ab ", "  sales  x  "})
    EXPECT_EQ(WriteKey(h, "Name", bad, T_STRING, 32), -1) << bad;
  std::int32_t v = 1;
  // A key with a blank, an empty key and the unknown type 9 are refused like bad texts.
  EXPECT_EQ(WriteKey(h, "bad key", &v, T_INT, 4), -1);
  EXPECT_EQ(WriteKey(h, "", &v, T_INT, 4), -1);
  EXPECT_EQ(WriteKey(h, "Unknown", &v, 9, 4), -1);
  // A line longer than the reader takes would read back split.
  const std::string huge(SECT_LINE_SIZE, 'x');
  EXPECT_EQ(WriteKey(h, "Huge", huge.c_str(), T_STRING, static_cast<int>(huge.size()) + 1), -1);
  CloseSection(h);
  EXPECT_EQ(raw(), before);
  EXPECT_TRUE(onlyFiles({"plconf"}));

  // Nothing written: the same bytes, and the temporary file is gone.
  h = OpenSection("plconf", "/Adapter0/LEC0", SECT_UPDATE);
  ASSERT_NE(h, nullptr);
  CloseSection(h);
  h = OpenSection("plconf", "/Adapter0/Missing0", SECT_UPDATE);
  ASSERT_NE(h, nullptr);
  CloseSection(h);
  EXPECT_EQ(raw(), before);
  EXPECT_TRUE(onlyFiles({"plconf"}));

  // A read handle writes nothing.
  h = OpenSection("plconf", "/Adapter0", SECT_READ);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(WriteKey(h, "VPI", &v, T_INT, 4), -1);
  CloseSection(h);
  EXPECT_EQ(raw(), before);
}

// Fails the Nth write call of the library; counts calls when n is 0.
int writeCountdown = 0;
int writeCalls = 0;
std::size_t failingWrite(const void* d, std::size_t size, std::size_t count, std::FILE* f) {
  ++writeCalls;
  // The decrement happens only while the countdown is nonzero, so a zero countdown just counts.
  if (writeCountdown && --writeCountdown == 0) return 0;
  return std::fwrite(d, size, count, f);
}

TEST_F(SectFile, AFailedWriteAnywhereLeavesTheFileWhole) {
  // True when the change was committed; a failed commit must say so.
  auto update = [this]() {
    sect_buf_s* h = OpenSection("plconf", "/Adapter0/LES0", SECT_UPDATE);
    if (!h) return false;
    std::int32_t v = 1;
    const bool ok = WriteKey(h, "Enabled", &v, T_INT, 4) == 0;
    return CloseSection(h) == 0 && ok;
  };
  put(kPlconf);
  const std::string before = raw();
  const auto previous = sect_io::setWrite(failingWrite);
  writeCountdown = 0;
  writeCalls = 0;
  // A dry run with no failure counts the write calls that one whole update makes.
  ASSERT_TRUE(update());
  const std::string after = raw();
  const int calls = writeCalls;
  ASSERT_GT(calls, 5);
  // Each write call in turn is made to fail, from the first to the last. Every one must make the
  // update report failure, keep the file's old bytes and leave no temporary file.
  for (int n = 1; n <= calls; ++n) {
    put(kPlconf);
    writeCountdown = n;
    EXPECT_FALSE(update()) << "write " << n;
    EXPECT_EQ(raw(), before) << "write " << n;
    EXPECT_TRUE(onlyFiles({"plconf"})) << "write " << n;
  }
  sect_io::setWrite(previous);
  // Shows that the dry run did change the file, so the comparisons above were not trivially equal.
  EXPECT_NE(after, before);
}

TEST_F(SectFile, ASecondUpdateHandleCannotTakeTheTemporaryFile) {
  put(kPlconf);
  sect_buf_s* first = OpenSection("plconf", "/Adapter0", SECT_UPDATE);
  ASSERT_NE(first, nullptr);
  // The first handle still holds the lock and the temporary name "PL", pid, "#", so a second
  // update handle in the same process is refused.
  EXPECT_EQ(OpenSection("plconf", "/Pelora0", SECT_UPDATE), nullptr);
  std::int32_t v = 4;
  EXPECT_EQ(WriteKey(first, "VPI", &v, T_INT, 4), 0);
  CloseSection(first);
  std::string want = kPlconf;
  want.replace(want.find("VPI\t\t\t= 0"), 9, "VPI\t\t\t= 4");
  EXPECT_EQ(raw(), crlf(want));
  EXPECT_TRUE(onlyFiles({"plconf"}));

  // A leftover of an earlier process with this id is replaced, not written through.
  putRaw("stale", sect_io::temporaryName().c_str());
  sect_buf_s* h = OpenSection("plconf", "/Adapter0", SECT_UPDATE);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(WriteKey(h, "VPI", &v, T_INT, 4), 0);
  CloseSection(h);
  EXPECT_EQ(raw(), crlf(want));
  EXPECT_TRUE(onlyFiles({"plconf"}));
}

TEST_F(SectFile, KilledCommitsLeaveNoTemporaryFileBehindTheNextUpdate) {
  put(kPlconf);
  // A writer killed in the middle of its commit.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sect_buf_s* h = OpenSection("plconf", "/Adapter0", SECT_UPDATE);
    ::kill(::getpid(), h ? SIGKILL : SIGTERM);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // The temporary file of the killed child must be there before the sweep.
  const std::string dead = "PL" + std::to_string(child) + "#";
  ASSERT_TRUE(fs::exists(dir_ / dead));
  // Files of a live process and files that only look alike stay, among them
  // one named as a temporary file was once named, which plconf may name,
  // and the dead writer's digits with another last character than "#".
  const std::string live = "PL" + std::to_string(::getppid()) + "#";
  // Only the exact form "PL", digits of a dead process and "#" (and that name with "S") is
  // removed. A missing '#' or another last character keeps the file.
  const std::string named = "PL" + std::to_string(child);
  const std::string lettered = named + "a", dotted = named + ".";
  putRaw("live", live.c_str());
  putRaw("notes", "PLnotes");
  putRaw("pvcs", named.c_str());
  putRaw("lettered", lettered.c_str());
  putRaw("dotted", dotted.c_str());
  // A staged copy of gathered commits: the dead writer's goes, a live one's stays.
  putRaw("staged", (dead + "S").c_str());
  putRaw("staged", (live + "S").c_str());

  // Reading does not sweep; the next update does.
  CloseSection(OpenSection("plconf", "/Adapter0", SECT_READ));
  EXPECT_TRUE(fs::exists(dir_ / dead));
  // This update, which writes nothing, removes the dead writer's temporary and staged files and
  // leaves every other file.
  sect_buf_s* h = OpenSection("plconf", "/Adapter0", SECT_UPDATE);
  ASSERT_NE(h, nullptr);
  CloseSection(h);
  EXPECT_TRUE(onlyFiles({"plconf", live.c_str(), (live + "S").c_str(), "PLnotes", named.c_str(), lettered.c_str(),
                         dotted.c_str()}));
  EXPECT_EQ(raw(), crlf(kPlconf));
}

// Writers in several processes at once, each counting up its own key: a
// commit that read the file before another's rename would lose that count.
TEST_F(SectFile, WritersAtOnceLoseNoUpdate) {
  constexpr int kWriters = 6, kRounds = 15;
  std::string text = "[Pelora0\n]\n";
  for (int w = 0; w < kWriters; ++w) text += "[W" + std::to_string(w) + "\n\tCount = 0\n]\n";
  put(text);
  // Every child blocks reading the pipe. When the parent closes its write end, each read returns
  // at end of file at once, so the writers start together.
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(gate[1]);
      char c;
      (void)!::read(gate[0], &c, 1);  // all start together
      const std::string section = "/W" + std::to_string(w);
      int failures = 0;
      for (int r = 0; r < kRounds; ++r) {
        sect_buf_s* h = OpenSection("plconf", section.c_str(), SECT_UPDATE);
        std::int32_t v = 0;
        // CloseSection is called even when the open failed, because an invalid handle is ignored.
        if (!h || ReadKey(h, "Count", &v, T_INT, 4) != 0) {
          ++failures;
          CloseSection(h);
          continue;
        }
        ++v;
        if (WriteKey(h, "Count", &v, T_INT, 4) != 0) ++failures;
        if (CloseSection(h) != 0) ++failures;
      }
      ::_exit(failures);
    }
    children.push_back(child);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer reported a failure";
  }
  for (int w = 0; w < kWriters; ++w) {
    SCOPED_TRACE(w);
    sect_buf_s* h = OpenSection("plconf", ("/W" + std::to_string(w)).c_str(), SECT_READ);
    ASSERT_NE(h, nullptr);
    std::int32_t v = -1;
    EXPECT_EQ(ReadKey(h, "Count", &v, T_INT, 4), 0);
    // Every round must have committed: a lost update leaves a count below 15.
    EXPECT_EQ(v, kRounds);
    CloseSection(h);
  }
  EXPECT_TRUE(onlyFiles({"plconf"}));
}

// Whatever the umask, the file a commit leaves is the owner's alone.
TEST_F(SectFile, ACommittedFileIsTheOwnersAlone) {
  put(kPlconf);
  ::chmod((dir_ / "plconf").c_str(), 0666);
  const mode_t old = ::umask(0);
  sect_buf_s* h = OpenSection("plconf", "/Adapter0", SECT_UPDATE);
  std::int32_t v = 3;
  const bool written = h && WriteKey(h, "VPI", &v, T_INT, 4) == 0;
  const int committed = CloseSection(h);
  ::umask(old);
  ASSERT_TRUE(written);
  EXPECT_EQ(committed, 0);
  EXPECT_EQ(fs::status(dir_ / "plconf").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SectFile, RepeatedSectionsAreVisitedInOrder) {
  put("[PVC\n\tVC = 32\n]\n[Other\n]\n[PVC\n\tVC = 33\n]\n[PVC\n\tVC = 34\n]\n", "pvcconf0.0");
  sect_buf_s* h = OpenSection("pvcconf0.0", "/PVC", SECT_READ);
  ASSERT_NE(h, nullptr);
  std::string seen;
  std::int32_t vc = 0;
  // OpenNextSection moves the same handle to the next section with that path and gives null after
  // the last one. It passes over [Other], and the handle is closed once at the end.
  for (sect_buf_s* s = h; s; s = OpenNextSection(s)) {
    ASSERT_EQ(ReadKey(s, "VC", &vc, T_INT, 4), 0);
    seen += std::to_string(vc) + " ";
  }
  CloseSection(h);
  EXPECT_EQ(seen, "32 33 34 ");
}

TEST_F(SectFile, DeleteSectionRemovesItWithItsChildren) {
  put(kPlconf);
  sect_buf_s* h = OpenSection("plconf", "/Adapter0", SECT_UPDATE);
  ASSERT_NE(h, nullptr);
  // DeleteSection releases the handle itself, so it is not closed afterwards. The expected text
  // shows Adapter0 and its LEC0 gone, leaving an empty line after Pelora0.
  EXPECT_EQ(DeleteSection(h), 0);
  EXPECT_EQ(raw(), crlf("# configuration\n[Pelora0\n\tVersion\t\t\t= 3.04\n]\n\n"));
  EXPECT_TRUE(onlyFiles({"plconf"}));
}

TEST_F(SectFile, HeaderWithEqualsJoinsTheNextWord) {
  // "[Adapter = 0" is found as /Adapter0: the header's words around '=' are joined.
  put("[Adapter = 0\n\tVPI = 5\n]\n[Bad Name\n]\n");
  sect_buf_s* h = OpenSection("plconf", "/Adapter0", SECT_READ);
  ASSERT_NE(h, nullptr);
  std::int32_t v = 0;
  EXPECT_EQ(ReadKey(h, "VPI", &v, T_INT, 4), 0);
  EXPECT_EQ(v, 5);
  CloseSection(h);
}
}  // namespace
