// The shared scanning rules on their own: lines, header names, key look-up
// and the registry of open handles.
#include "sectfile/sect_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(SectFrame, LinesAsTextModeReadsThem) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  // The bytes are a CR LF pair, a NUL, a lone CR and a last line with no newline. The eight-byte
  // buffer allows seven characters per read.
  const char bytes[] = "a=1\r\nb\0c\rd\n0123456789";
  std::fwrite(bytes, 1, sizeof bytes - 1, f);
  std::rewind(f);
  char buf[8];
  // "b\0c\rd\n" loses its NUL but keeps the lone CR, giving "bc\rd\n" of length 5. "0123456789" is
  // split at seven characters into "0123456" and "789".
  const char* want[] = {"a=1\n", "bc\rd\n", "0123456", "789"};
  for (const char* w : want) {
    EXPECT_EQ(sect_frame::readLine(f, buf, sizeof buf), std::strlen(w));
    EXPECT_STREQ(buf, w);
  }
  EXPECT_EQ(sect_frame::readLine(f, buf, sizeof buf), 0u);
  std::fclose(f);
}

TEST(SectFrame, HeaderNames) {
  const struct {
    const char* line;
    bool ok;
    const char* name;
  } cases[] = {
      {"[atm]", true, "atm]"},  // the word runs to a blank or a comment
      {"[lec 0]", false, "lec"},
      {"[lec = 0]", true, "lec0]"},
      {"[atm # note", true, "atm"},
      {"[atm   ", true, "atm"},
  };
  for (const auto& c : cases) {
    std::string comp;
    EXPECT_EQ(sect_frame::headerName(c.line, 1, comp), c.ok) << c.line;
    EXPECT_EQ(comp, c.name) << c.line;
  }
}

TEST(SectFrame, KeysAreFirstWordsOfTheirLines) {
  // The first line is a comment, so "k" appears only inside a comment and is never a key. "bare"
  // has no '='.
  char data[] = "  # k = no\nkey = value\n longkey=2\nbare\nx y = 3\n";
  const struct {
    const char* key;
    std::size_t maxKey;
    const char* value;  // null: not found
  } cases[] = {
      {"key", 64, "value\n"}, {"longkey", 64, "2\n"}, {"longkey", 6, nullptr},
      {"k", 64, nullptr},     {"bare", 64, nullptr},  {"x", 64, "3\n"},
  };
  for (const auto& c : cases) {
    const char* v = sect_frame::findKey(data, c.key, c.maxKey);
    if (!c.value)
      EXPECT_EQ(v, nullptr) << c.key;
    else
      EXPECT_STREQ(v ? std::string(v, std::strcspn(v, "\n") + 1).c_str() : "", c.value) << c.key;
  }
}

TEST(SectFrame, OnlyRegisteredHandlesAreValid) {
  struct H {
    std::int32_t cookie = 0;
  } a, b;
  sect_frame::Handles<H, 7, 9> handles;
  handles.add(&a);
  EXPECT_EQ(handles.valid(&a), &a);
  EXPECT_EQ(handles.valid(&b), nullptr);
  EXPECT_EQ(handles.valid(nullptr), nullptr);
  EXPECT_TRUE(handles.any([&](const H& h) { return &h == &a; }));
  // valid needs the handle to be registered and its cookie to still equal Valid.
  a.cookie = 3;  // a handle whose cookie was overwritten is not trusted
  EXPECT_EQ(handles.valid(&a), nullptr);
  handles.remove(&a);
  // remove writes the Closed cookie, 9 here.
  EXPECT_EQ(a.cookie, 9);
  EXPECT_FALSE(handles.any([](const H&) { return true; }));
}

}  // namespace
