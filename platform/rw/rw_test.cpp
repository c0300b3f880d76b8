// The container and string semantics the model lists and statistics
// baselines depend on: value copies, first-equal removal, self-assignment,
// insert-on-index of the dictionary, and locale number texts.
#include <gtest/gtest.h>
#include <array>
#include "platform/rw/cstring.h"
#include "platform/rw/locale.h"
#include "platform/rw/rwtime.h"
#include "platform/rw/tpslist.h"
#include "platform/rw/tvdlist.h"
#include "platform/rw/tvhdict.h"

namespace {
// Equality looks only at key, so tag shows which of several equal records a call touched.
struct Rec {
  int key;
  int tag;  // not compared, so equal records can still be told apart
  bool operator==(const Rec& o) const { return key == o.key; }
};

TEST(RWTValDlist, AppendCopiesAndAtEditsInPlace) {
  RWTValDlist<Rec> list;
  Rec r{1, 0};
  list.append(r);
  // The list holds its own copy, so changing r afterwards leaves the list's element as it was.
  r.key = 2;
  EXPECT_EQ(list.at(0).key, 1);
  // at() answers a reference, so the edit lands in the stored element.
  list.at(0).tag = 9;
  EXPECT_EQ(list.at(0).tag, 9);
}

TEST(RWTValDlist, RemoveTakesFirstEqualFromHead) {
  RWTValDlist<Rec> list;
  list.append({5, 1});
  list.append({7, 2});
  list.append({5, 3});
  // Removes {5, 1} and leaves {7, 2}, {5, 3}.
  EXPECT_TRUE(list.remove({5, 0}));
  ASSERT_EQ(list.entries(), 2u);
  EXPECT_EQ(list.at(1).tag, 3);  // the later equal one stays
  EXPECT_TRUE(list.remove({5, 0}));
  EXPECT_FALSE(list.remove({5, 0}));
  EXPECT_TRUE(list.contains({7, 0}));
  EXPECT_FALSE(list.contains({5, 0}));
}

TEST(RWTValDlist, RemoveAtKeepsOrderAndEmptiesSingle) {
  RWTValDlist<Rec> list;
  for (int i = 0; i < 4; ++i) list.append({i, i});
  // Keys 0 to 3 become 0, 2, 3 after taking index 1.
  EXPECT_EQ(list.removeAt(1).key, 1);
  EXPECT_EQ(list.at(0).key, 0);
  EXPECT_EQ(list.at(1).key, 2);
  EXPECT_EQ(list.at(2).key, 3);
  RWTValDlist<Rec> one;
  one.append({4, 4});
  EXPECT_EQ(one.removeAt(0).key, 4);
  EXPECT_TRUE(one.isEmpty());
}

TEST(RWTValDlist, AssignmentDeepCopiesAndIsSafeOnItself) {
  RWTValDlist<Rec> a, b, empty;
  a.append({1, 1});
  a.append({2, 2});
  auto& self = a;
  // Assignment through an alias of itself must keep both elements.
  a = self;
  ASSERT_EQ(a.entries(), 2u);
  EXPECT_EQ(a.at(1).key, 2);
  b.append({9, 9});
  b = a;
  // Changing a after the copy must not reach b, which proves b got its own elements.
  a.at(0).key = 100;
  ASSERT_EQ(b.entries(), 2u);
  EXPECT_EQ(b.at(0).key, 1);
  b = empty;
  EXPECT_EQ(b.entries(), 0u);
}

TEST(RWTPtrSlist, ComparesPointeesAndDoesNotOwn) {
  std::array<Rec, 3> recs{{{1, 0}, {2, 0}, {1, 5}}};
  RWTPtrSlist<Rec> list;
  for (auto& r : recs) list.append(&r);
  Rec probe{1, 0};
  // The probe equals recs[0] and recs[2] by value; remove takes the head one, so find then reaches
  // recs[2] and get() pops recs[1].
  EXPECT_EQ(list.remove(&probe), &recs[0]);
  EXPECT_EQ(list.find(&probe), &recs[2]);
  EXPECT_EQ(list.get(), &recs[1]);
  EXPECT_EQ(list.entries(), 1u);
}

struct Mac {
  std::array<unsigned char, 6> b{};
  bool operator==(const Mac& o) const { return b == o.b; }
};
unsigned hashMac(const Mac& m) {
  // Only bytes 2 to 5 enter the hash, so a and b below, which differ only in bytes 0 and 1, share
  // a bucket; byte 5 is widened to unsigned so shifting it by 24 cannot overflow int.
  return m.b[2] + (m.b[3] << 8) + (m.b[4] << 16) + (static_cast<unsigned>(m.b[5]) << 24);
}

TEST(RWTValHashDictionary, IndexInsertsZeroAndKeysShareBucketsButStayDistinct) {
  RWTValHashDictionary<Mac, long> table(hashMac, 64);
  Mac a{{1, 2, 3, 4, 5, 6}}, b{{9, 9, 3, 4, 5, 6}}, c{{1, 2, 67, 0, 0, 0}};
  EXPECT_FALSE(table.contains(a));
  EXPECT_EQ(table[a], 0);  // reading through [] inserts
  EXPECT_TRUE(table.contains(a));
  table[a] = 42;
  EXPECT_FALSE(table.contains(b));
  table[b] = 7;
  EXPECT_EQ(table.bucketIndex(a), table.bucketIndex(b));
  EXPECT_EQ(table.bucketIndex(c), 3u);  // 67 mod 64: the low six bits of byte 2
  // Both keys sit in one chain yet keep their own values.
  EXPECT_EQ(table.bucketEntries(table.bucketIndex(a)), 2u);
  EXPECT_EQ(table[a], 42);
  EXPECT_EQ(table[b], 7);
  EXPECT_EQ(table.entries(), 2u);
}

TEST(RWTValHashDictionary, NegativeHashTakesUnsignedModulo) {
  RWTValHashDictionary<short, long> table(
      [](const short& k) { return static_cast<unsigned>(k); }, 64);
  table[-1] = 5;
  // -1 becomes 0xFFFFFFFF as unsigned, and 0xFFFFFFFF mod 64 is 63.
  EXPECT_EQ(table.bucketIndex(-1), 0xFFFFFFFFu % 64);
  EXPECT_TRUE(table.contains(-1));
}

TEST(RWLocale, NumberTexts) {
  struct Case { const char* text; bool ok; double value; };
  // "12,34" and "1,2345" break the groups of three, ",123" has a separator before any digit, and
  // "1e400" fails on the letter since normalise accepts only digits, separators and one decimal
  // point.
  const Case cases[] = {
      {"352768", true, 352768}, {" 1,234.5 ", true, 1234.5}, {"-0.25", true, -0.25},
      {"12,34", false, 0},      {"1,2345", false, 0},        {"", false, 0},
      {"abc", false, 0},        {"12x", false, 0},           {",123", false, 0},
      {"1e400", false, 0},
  };
  const RWLocale loc;
  for (const auto& c : cases) {
    // The -99 start shows that a failed parse leaves the value untouched.
    double v = -99;
    EXPECT_EQ(loc.stringToNum(c.text, &v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : -99) << c.text;
  }
  long n = 0;
  // The long form rejects any decimal point.
  EXPECT_FALSE(loc.stringToNum("1.5", &n));
  EXPECT_TRUE(loc.stringToNum("-1,000", &n));
  EXPECT_EQ(n, -1000);
  const RWLocale german(',', '.');
  double d = 0;
  // With ',' as decimal point and '.' as separator this becomes "1000.5" before strtod reads it.
  EXPECT_TRUE(german.stringToNum("1.000,5", &d));
  EXPECT_EQ(d, 1000.5);
}

TEST(RWCString, SubstringsAndCase) {
  RWCString s("Adapter 0");
  EXPECT_EQ(s(0, 7), "Adapter");
  EXPECT_EQ(s(20, 3), "");
  EXPECT_TRUE(s.contains("ADAPTER", RWCString::ignoreCase));
  EXPECT_EQ(RWCString("  x  ").strip(RWCString::both), "x");
  EXPECT_EQ(s + '!', "Adapter 0!");
  EXPECT_TRUE("Adapter 0" == s);
  // Year 1970 or 1969 in local time, four characters either way.
  EXPECT_EQ(RWTime(0).asString("%Y").length(), 4u);
}
}  // namespace
