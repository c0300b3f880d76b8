// Long runs of random keys, pastes and selections on every picture and
// format the dialogs use: the formatters stay within their texts (the
// sanitizers watch), answer only their three answers, and keep a
// placeholder field exactly one character per position.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "applet/widgets/fields/num_formatter.h"
#include "applet/widgets/fields/pict_formatter.h"

namespace {
// A linear congruential generator with a fixed seed, so a failing run can be replayed. next drops
// the low eight bits before reducing, and every call below passes an n of at least 2.
struct Lcg {
  std::uint32_t s;
  std::uint32_t next(std::uint32_t n) {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) % n;
  }
};
// The last character is a backspace. Taking sizeof minus one leaves out only the terminating NUL,
// so backspace can still be drawn.
const char kAlphabet[] = "0123456789abcdefAF.:-_#+ x\b";

void run(zFormatter& f, std::uint32_t seed, int fixedLength) {
  Lcg rnd{seed};
  std::string text;
  int s = 0, e = 0;
  f.format(text, "", 0, s, e);
  for (int step = 0; step < 1500; ++step) {
    int n = static_cast<int>(text.size());
    // Selection ends reach one past the end of the text, and two draws in three collapse the
    // selection to a caret.
    int a = static_cast<int>(rnd.next(n + 2)), b = static_cast<int>(rnd.next(n + 2));
    if (rnd.next(3)) b = a;
    std::string input;
    int len;
    // One step in ten is a paste of 1 to 20 characters. Otherwise one character is sent, and a
    // backspace goes out as delete (length 2) half the time.
    if (rnd.next(10) == 0) {
      for (int k = 0, m = 1 + rnd.next(20); k < m; ++k) input += kAlphabet[rnd.next(sizeof kAlphabet - 1)];
      len = static_cast<int>(input.size());
    } else {
      input = std::string(1, kAlphabet[rnd.next(sizeof kAlphabet - 1)]);
      len = input[0] == '\b' && rnd.next(2) ? 2 : 1;
    }
    int r = f.format(text, input.c_str(), len, a, b);
    ASSERT_TRUE(r == FMT_REFUSED || r == FMT_DEFAULT || r == FMT_DONE);
    ASSERT_LE(a, static_cast<int>(text.size()));
    ASSERT_GE(a, 0);
    if (fixedLength) {
      ASSERT_EQ(static_cast<int>(text.size()), fixedLength) << text;
    }
    s = a;
    e = b;
    int vs = 0, ve = 32767;
    f.validate(text, vs, ve);
    ASSERT_LE(vs, static_cast<int>(text.size()) + 1);
    // Store works on a copy, so the next keystroke still sees the shown text.
    std::string stored = text;
    f.store(stored, f.style);
  }
}
}  // namespace

TEST(FormatterRobustness, Pictures) {
  const char* pictures[] = {
      "[0-9](3)'.'[0-9](3)'.'[0-9](3)'.'[0-9](3)",
      "[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)'-'"
      "[0-9A-Fa-f](2)",
      "[1-9A-Fa-f][0-9A-Fa-f]':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)",
      "99'.'99",
      "X(5)'-'!!",
  };
  std::uint32_t seed = 1;
  for (const char* p : pictures) {
    // The styles are plain, no literals, placeholders, placeholders with all filled, the same
    // without literals, and empty allowed.
    for (std::uint32_t style : {0u, 0x40000u, 0x200000u, 0x280000u, 0x2c0000u, 0x100u}) {
      zPictFormatter f(style, p);
      SCOPED_TRACE(std::string(p) + " style " + std::to_string(style));
      run(f, seed++, (style & FMT_PLACEHOLDERS) ? f.positionCount() : 0);
    }
  }
}

TEST(FormatterRobustness, NumberFormats) {
  std::uint32_t seed = 100;
  for (const char* format : {"##", "###", "####", "#########", "#,###.##", "+0.00", "R1##.##", "R2##.##", "R3##"}) {
    for (std::uint32_t style : {0u, 0x80000u, 0x100u, 0x200000u}) {
      zNumFormatter f(style, format);
      SCOPED_TRACE(std::string(format) + " style " + std::to_string(style));
      run(f, seed++, 0);
    }
  }
}
