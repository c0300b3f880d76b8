// REGEDIT4 text: every value form, malformed lines with their numbers,
// all-or-nothing import, deletions, and export that reads back to the same
// bytes.
#include "platform/win32/reg/regfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/win32/registry.h"

namespace {

using namespace win32::regfile;

// Callers pass a string_view with an explicit length so embedded and closing NULs are kept.
std::vector<BYTE> b(std::string_view s) { return {s.begin(), s.end()}; }

// Uses EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
// value. The default "" exports the whole root.
std::string exported(const std::string& key = "") {
  std::ostringstream out;
  EXPECT_EQ(exportKey(key, out), ERROR_SUCCESS);
  return out.str();
}

class RegFile : public ::testing::Test {
 protected:
  // Each test starts with a call to useInMemory. ExportReadsBackToTheSameBytes calls it again
  // mid-test and then expects the root to hold only the reimported keys.
  void SetUp() override { win32::registry::useInMemory(); }
  // An ASSERT failure here returns only from this helper, not from the calling test.
  void importText(const std::string& text) {
    Parsed p = parse(text);
    ASSERT_EQ(p.errorLine, 0) << p.error;
    ASSERT_EQ(applyChanges(p.changes), ERROR_SUCCESS);
  }
};

TEST_F(RegFile, ParsesEveryValueForm) {
  struct Case {
    const char* line;
    DWORD type;
    std::vector<BYTE> data;
  };
  // Every line follows the same header and section, so changes[0] is the OpenKey for K and
  // changes[1] is the value. The cases cover escapes, an empty text keeping its NUL, digit case,
  // an empty hex list, hex(2), hex(7) and hex(0), '@', and spaces around '='.
  const Case cases[] = {
      {R"("s"="enable")", REG_SZ, b(std::string_view("enable\0", 7))},
      {R"("p"="C:\\WINNT \"x\"")", REG_SZ, b(std::string_view("C:\\WINNT \"x\"\0", 13))},
      {R"("e"="")", REG_SZ, {0}},
      {R"("d"=dword:0000a0ff)", REG_DWORD, {0xff, 0xa0, 0, 0}},
      {R"("d"=dword:FFFFFFFF)", REG_DWORD, {0xff, 0xff, 0xff, 0xff}},
      {R"("h"=hex:01,ab,FF)", REG_BINARY, {1, 0xab, 0xff}},
      {R"("h"=hex:)", REG_BINARY, {}},
      {R"("x"=hex(2):25,00)", REG_EXPAND_SZ, {0x25, 0}},
      {R"("m"=hex(7):61,00,00)", REG_MULTI_SZ, {'a', 0, 0}},
      {R"("n"=hex(0):)", REG_NONE, {}},
      {R"(@="default")", REG_SZ, b(std::string_view("default\0", 8))},
      {R"("spaced" = dword:1)", REG_DWORD, {1, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Parsed p = parse(std::string("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\K]\n") + c.line + "\n");
    ASSERT_EQ(p.errorLine, 0) << p.error;
    ASSERT_EQ(p.changes.size(), 2u);
    EXPECT_EQ(p.changes[1].kind, Change::SetValue);
    EXPECT_EQ(p.changes[1].type, c.type);
    EXPECT_EQ(p.changes[1].data, c.data);
    EXPECT_EQ(p.changes[1].key, "K");
  }
  // A hex list continued over lines, with CR LF ends and a comment between keys.
  Parsed p = parse("REGEDIT4\r\n; seed\r\n[HKLM\\A\\B]\r\n\"m\"=hex(7):61,00,\\\r\n  62,00,\\\r\n  00\r\n");
  ASSERT_EQ(p.errorLine, 0) << p.error;
  ASSERT_EQ(p.changes.size(), 2u);
  EXPECT_EQ(p.changes[0].key, "A\\B");
  EXPECT_EQ(p.changes[1].data, (std::vector<BYTE>{'a', 0, 'b', 0, 0}));
}

TEST_F(RegFile, MalformedLinesNameTheirLine) {
  struct Case {
    const char* text;
    int line;
    const char* why;
  };
  // Each case gives the expected error line and a fragment of the message. "hex:1,zz" accepts the
  // single digit, so only zz is named. A continuation on the last line reports the value's own
  // line, 3.
  const Case cases[] = {
      {"", 1, "REGEDIT4"},
      {"Windows Registry Editor Version 5.00\n", 1, "REGEDIT4"},
      {"REGEDIT4\n\"v\"=\"x\"\n", 2, "before any [KEY]"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\X]\n", 2, "HKEY_LOCAL_MACHINE"},
      {"REGEDIT4\n[HKLM\\X\n", 2, "']'"},
      {"REGEDIT4\n[HKLM\\X]\n\"v\"=\"x\n", 3, "closing"},
      {"REGEDIT4\n[HKLM\\X]\n\"v\"=\"a\\nb\"\n", 3, "escape"},
      {"REGEDIT4\n[HKLM\\X]\n\"v\"=dword:123456789\n", 3, "dword"},
      {"REGEDIT4\n[HKLM\\X]\n\"v\"=dword:xyz\n", 3, "dword"},
      {"REGEDIT4\n[HKLM\\X]\n\"v\"=hex:1,zz\n", 3, "zz"},
      {"REGEDIT4\n[HKLM\\X]\n\"v\"=hex:01,,02\n", 3, "byte"},
      {"REGEDIT4\n[HKLM\\X]\n\"v\"=hex(q):00\n", 3, "hex(N)"},
      {"REGEDIT4\n[HKLM\\X]\n\"v\"=hex:01,\\\n", 3, "end of the file"},
      {"REGEDIT4\n[HKLM\\X]\n\"v\" \"x\"\n", 3, "'='"},
      {"REGEDIT4\n[HKLM\\X]\n\"v\"=word:1\n", 3, "after '='"},
      {"REGEDIT4\n[HKLM\\X]\n\"v\"=\"x\" trailing\n", 3, "after the closing"},
      {"REGEDIT4\n[HKLM\\X]\nv=1\n", 3, "expected"},
      {"REGEDIT4\n[-HKLM\\X]\n\"v\"=\"x\"\n", 3, "deletes"},
      {"REGEDIT4\n[-HKEY_LOCAL_MACHINE]\n", 2, "cannot be deleted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Parsed p = parse(c.text);
    EXPECT_EQ(p.errorLine, c.line);
    EXPECT_NE(p.error.find(c.why), std::string::npos) << p.error;
    // A failed parse leaves no changes.
    EXPECT_TRUE(p.changes.empty());
  }
}

TEST_F(RegFile, MalformedFileAppliesNothing) {
  auto file = std::filesystem::temp_directory_path() / ("regfile_test." + std::to_string(getpid()) + ".reg");
  std::ofstream(file) << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Good]\n\"a\"=dword:1\n\n[HKLM\\Bad]\n\"b\"=hex:0g\n";
  std::string error;
  EXPECT_FALSE(importFile(file, &error));
  EXPECT_EQ(error, file.string() + ":7: '0g' is not a byte of two hexadecimal digits");
  HKEY k;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Good", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  std::filesystem::remove(file);
}

TEST_F(RegFile, DeletionsRemoveTreesAndValues) {
  importText(
      "REGEDIT4\n[HKLM\\T\\Gone\\Deep\\Er]\n\"x\"=dword:1\n[HKLM\\T\\Kept]\n\"keep\"=\"1\"\n\"drop\"=\"2\"\n");
  // Deletes by a path in a different case, deletes an absent key and an absent value without
  // error, and removes "drop" using the name "DROP".
  importText("REGEDIT4\n[-HKLM\\t\\gone]\n[-HKLM\\T\\NeverWas]\n[HKLM\\T\\Kept]\n\"DROP\"=-\n\"absent\"=-\n");
  // T stays, now empty. Gone goes with everything below it, and Kept keeps only "keep".
  EXPECT_EQ(exported("T"), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\T]\n\n[HKEY_LOCAL_MACHINE\\T\\Kept]\n\"keep\"=\"1\"\n\n");
}

TEST_F(RegFile, ExportReadsBackToTheSameBytes) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Ex\\Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  struct Value {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
  };
  std::vector<BYTE> longList;
  for (int i = 0; i < 100; ++i) longList.push_back(static_cast<BYTE>(i));
  // The values cover each branch of formatData: a quoted REG_SZ, three REG_SZ values that fail
  // plainText and so go out as hex(1), a two-byte dword written as hex(4), the default value, a
  // list long enough to wrap, and a type with no name.
  const Value values[] = {
      {"sz", REG_SZ, b(std::string_view("a \"q\" \\ b\0", 10))},
      {"sz without NUL", REG_SZ, b("abc")},
      {"sz with line end", REG_SZ, b(std::string_view("a\nb\0", 4))},
      {"sz two NULs", REG_SZ, b(std::string_view("a\0\0", 3))},
      {"short dword", REG_DWORD, {1, 2}},
      {"dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
      {"", REG_EXPAND_SZ, b(std::string_view("%SystemRoot%\0", 13))},
      {"long", REG_BINARY, longList},
      {"odd type", 0x2A, {9}},
  };
  for (const auto& v : values)
    ASSERT_EQ(RegSetValueExA(k, v.name, 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size())), ERROR_SUCCESS);
  RegCloseKey(k);

  // Asking for "EX" checks that the header uses the stored spelling "Ex".
  const std::string text = exported("EX");
  // Every line must stay under 80 columns, including the wrapped hex lines.
  for (std::istringstream lines(text); !lines.eof();) {
    std::string line;
    std::getline(lines, line);
    EXPECT_LT(line.size(), 80u) << line;
  }
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Ex\\Sub]\n\"sz\"=\"a \\\"q\\\" \\\\ b\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"dword\"=dword:12345678\n"), std::string::npos);
  EXPECT_NE(text.find("@=hex(2):25,"), std::string::npos);

  win32::registry::useInMemory();
  importText(text);
  // After reimporting, the export of the whole root is an empty root section followed by the same
  // text.
  EXPECT_EQ(exported(), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE]\n\n" + text.substr(std::string("REGEDIT4\n\n").size()));
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Ex\\Sub", 0, KEY_READ, &k), ERROR_SUCCESS);
  for (const auto& v : values) {
    SCOPED_TRACE(v.name);
    // The 200-byte buffer holds the longest value, the 100-byte list.
    DWORD type = 0, size = 200;
    BYTE buf[200];
    ASSERT_EQ(RegQueryValueExA(k, v.name, nullptr, &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, v.type);
    EXPECT_EQ(std::vector<BYTE>(buf, buf + size), v.data);
  }
  RegCloseKey(k);
}

TEST(RegFileText, KeyArgumentsAndDisplay) {
  // "HKLM" in any case counts as the root, a bare path is taken as below it, and another root
  // gives none.
  EXPECT_EQ(keyBelowRoot("HKEY_LOCAL_MACHINE\\SOFTWARE\\X"), "SOFTWARE\\X");
  EXPECT_EQ(keyBelowRoot("hklm\\SOFTWARE"), "SOFTWARE");
  EXPECT_EQ(keyBelowRoot("HKEY_LOCAL_MACHINE"), "");
  EXPECT_EQ(keyBelowRoot("SOFTWARE\\X"), "SOFTWARE\\X");
  EXPECT_EQ(keyBelowRoot("HKEY_CURRENT_USER\\X"), std::nullopt);
  // The joined list shows "\0" between strings and drops the final empty string.
  EXPECT_EQ(displayData(REG_MULTI_SZ, b(std::string_view("\\Device\\A\0B\0\0", 13))), "\\Device\\A\\0B");
  EXPECT_EQ(displayData(REG_DWORD, {0xff, 0, 0, 0}), "0xff");
  EXPECT_EQ(displayData(REG_BINARY, {0x0a, 0xbc}), "0ABC");
  EXPECT_EQ(typeFromName("reg_multi_sz"), REG_MULTI_SZ);
}

}  // namespace
