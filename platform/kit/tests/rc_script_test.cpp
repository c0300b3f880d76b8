// The resource-script reader: every item form with its class and style, the
// string and RCDATA tables, defines from headers, and errors that name the
// file and line; plus kitrc failing on a bad script.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/kit/rc/rc_script.h"

namespace {

// The script covers plain and parenthesised defines, doubled quotes in a caption, NOT in a style,
// CONTROL with quoted and bare class names, string entries with and without a comma, and RCDATA
// mixing strings and numbers.
const char* kScript = R"(#define IDD_X 42
#define IDC_NAME (10)
IDD_X DIALOG DISCARDABLE 1, 2, 200, 100
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION
CAPTION "Title ""quoted"""
FONT 8, "Helv"
BEGIN
  LTEXT "Name:", -1, 5, 5, 40, 8
  EDITTEXT IDC_NAME, 50, 5, 60, 12, ES_READONLY | NOT WS_TABSTOP
  CONTROL "", 11, "zTable", WS_TABSTOP, 5, 20, 190, 50
  CONTROL "Go", 12, BUTTON, BS_AUTOCHECKBOX, 5, 75, 40, 10
  PUSHBUTTON "OK", IDOK, 150, 80, 40, 14
  COMBOBOX 13, 50, 75, 50, 40, CBS_DROPDOWNLIST | WS_VSCROLL
  RADIOBUTTON "R", 14, 100, 75, 20, 10
  GROUPBOX "Box", 15, 0, 0, 200, 100
END
STRINGTABLE
BEGIN
  800 "Name\tTab"
  801, "Info"
END
557 RCDATA
BEGIN
  "Adapter\0", "Type\0"
  "Data Link\0"
  0x4241, 7L
END
)";

TEST(RcScript, ReadsEveryItemFormWithItsClassAndStyle) {
  // The path given is the one error messages name.
  kitrc::Script s = kitrc::parseText(kScript, "/tmp/t.rc");
  ASSERT_EQ(s.dialogs.size(), 1u);
  const kitrc::Dialog& d = s.dialogs[0];
  EXPECT_EQ(d.id, 42);
  EXPECT_EQ(d.caption, "Title \"quoted\"");
  EXPECT_EQ(d.face, "Helv");
  EXPECT_EQ(d.points, 8);
  EXPECT_EQ(d.style, 0x80C00080u);
  EXPECT_EQ(d.cx, 200);
  struct Want {
    int id;
    const char* cls;
    std::uint32_t style;
  };
  // Entries are in script order. PUSHBUTTON's IDOK comes out as id 1, and RADIOBUTTON and GROUPBOX
  // both map to the Button class.
  const Want want[] = {
      {-1, "Static", 0x50020000u},              // SS_LEFT | WS_GROUP, child and visible
      {10, "Edit", 0x50800800u},                // default tab stop taken away by NOT
      {11, "zTable", 0x50010000u},
      {12, "Button", 0x50000003u},
      {1, "Button", 0x50010000u},
      {13, "ComboBox", 0x50210003u},
      {14, "Button", 0x50000004u},
      {15, "Button", 0x50000007u},
  };
  ASSERT_EQ(d.items.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.items[i].id, want[i].id);
    EXPECT_EQ(d.items[i].cls, want[i].cls);
    EXPECT_EQ(d.items[i].style, want[i].style);
  }
  EXPECT_EQ(d.items[1].x, 50);
  EXPECT_EQ(d.items[1].cy, 12);
  EXPECT_EQ(s.strings.at(800), "Name\tTab");
  EXPECT_EQ(s.strings.at(801), "Info");
  // RCDATA strings are concatenated with their explicit \0 kept (8 + 5 + 10 = 23 bytes). The bare
  // number 0x4241 adds two bytes, low byte first ("AB"), and 7L adds four (07 00 00 00), for 29
  // bytes in all.
  EXPECT_EQ(s.rcdata.at(557), std::string("Adapter\0Type\0Data Link\0AB\x07\0\0\0", 29));
}

// The cases cover a missing comma after the text, an unknown style name, an unterminated string,
// an unknown resource type, an unknown item keyword, a missing END (reported at the last line), an
// unclosed #ifdef and a missing bitmap file. Each error must contain the file's name followed by
// the line number.
TEST(RcScript, ErrorsNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* where;
  };
  const Case cases[] = {
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\" 5, 0, 0, 1, 1\nEND\n", "bad.rc:3:"},
      {"1 DIALOG 0, 0, 10, 10\nSTYLE WS_NOSUCH\nBEGIN\nEND\n", "bad.rc:2:"},
      {"STRINGTABLE\nBEGIN\n  5 \"open\n", "bad.rc:3:"},
      {"\n\n1 WIDGET 0\n", "bad.rc:3:"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  FROB \"x\", 1, 0, 0, 1, 1\nEND\n", "bad.rc:3:"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n", "bad.rc:2:"},
      {"#ifdef X\n", "bad.rc:1:"},
      {"1 BITMAP \"missing.bmp\"\n", "bad.rc:1:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A case that parses without throwing falls through to ADD_FAILURE.
    try {
      kitrc::parseText(c.text, "/tmp/bad.rc");
      ADD_FAILURE() << "no error";
    } catch (const kitrc::RcError& e) {
      EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
    }
  }
}

// The header is found next to the given script path, which is never written to disk. Its defines,
// including a hex value, take effect, and its C declaration is skipped. Because the guard IDS_H is
// defined, the #else branch with "garbage" is never parsed.
TEST(RcScript, HeadersGiveDefinesAndGuardsWork) {
  // create_directories does not fail when the directory is left over from an earlier run.
  auto dir = std::filesystem::temp_directory_path() / "kitrc_hdr";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "ids.h") << "#ifndef IDS_H\n#define IDS_H\n#define IDD_MAIN 590\n#define IDC_A 0x65\n"
                                  "int notParsed(void);\n#endif\n";
  kitrc::Script s = kitrc::parseText(
      "#include \"ids.h\"\n#ifdef IDS_H\nIDD_MAIN DIALOG 0,0,10,10\nBEGIN\n LTEXT \"x\",IDC_A,0,0,1,1\nEND\n#else\n"
      "garbage\n#endif\n",
      (dir / "main.rc").string());
  ASSERT_EQ(s.dialogs.size(), 1u);
  EXPECT_EQ(s.dialogs[0].id, 590);
  EXPECT_EQ(s.dialogs[0].items[0].id, 0x65);
}

TEST(Kitrc, BadScriptFailsWithFileAndLine) {
  auto dir = std::filesystem::temp_directory_path() / "kitrc_bad";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "broken.rc") << "1 DIALOG 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON \"OK\", 1, 0, 0\nEND\n";
  std::string cmd = std::string(KITRC_PATH) + " " + (dir / "broken.rc").string() + " " +
                    (dir / "out.cpp").string() + " m 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  // pclose returns the shell's exit status, and a failed conversion must make it nonzero.
  int rc = pclose(p);
  EXPECT_NE(rc, 0);
  EXPECT_NE(out.find("broken.rc:3: error:"), std::string::npos) << out;
}

}  // namespace
