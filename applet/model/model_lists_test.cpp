// The model lists: copy and equality of the elements (scratch texts and an
// address's display text never count), value-list semantics and the MAC
// table's buckets.
#include "applet/model/model_lists.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Equality ignores rateText but does see a difference in a spare traffic word.
TEST(ModelElements, EqualityIgnoresScratchButNotSpares) {
  AtmBridgedPvc a, b;
  std::strcpy(b.rateText, "01010100");
  EXPECT_EQ(a, b);
  b.traffic.spare2 = 1;
  EXPECT_FALSE(a == b);

  AtmBridgedPvc copy(a);
  std::strcpy(a.rateText, "scratch");
  AtmBridgedPvc assigned;
  assigned = a;
  EXPECT_STREQ(assigned.rateText, "");  // scratch is not copied

  AtmRoutedPvc r1, r2;
  const std::uint8_t ip[4] = {10, 0, 0, 1};
  std::memcpy(r1.Addr.octets, ip, 4);
  std::memcpy(r2.Addr.octets, ip, 4);
  // The two addresses get different display text, and one gets an error flag, yet they compare
  // equal because only the octets count.
  r1.Addr.format(0);
  r2.Addr.format(1);
  r2.Addr.error = 1;
  EXPECT_EQ(r1, r2);
  AtmRoutedPvc r3(r2);
  EXPECT_EQ(std::memcmp(r3.Addr.octets, ip, 4), 0);
  // A copy starts with empty text and a clear error flag, since operator= copies only the octets.
  EXPECT_STREQ(r3.Addr.text, "");
  EXPECT_EQ(r3.Addr.error, 0);
  // The fourth rate-unit byte takes part in equality, even though it is 0 by default.
  r3.Rate_Units.u[3] = 1;
  EXPECT_FALSE(r3 == r2);
  EXPECT_EQ(r3.VC, 32);
}

TEST(ModelElements, TrafficDefaults) {
  trafficParams t;
  EXPECT_EQ(t.Srv_Cls, 3);
  EXPECT_EQ(t.PCR, 352768u);
  EXPECT_EQ(t.ICR, 352768u);
  EXPECT_EQ(t.TBE, 16777215u);
  EXPECT_EQ(t.FRTT, 16777215u);
  EXPECT_EQ(t.ADTF_n, 50);
  EXPECT_EQ(t.spare1, 0u);
  EXPECT_EQ(t.spare2, 0u);
  EXPECT_EQ(t.MCR, 0u);
  EXPECT_EQ(t.NRM_n, 4);
  EXPECT_EQ(t.TRM_n, 7);
  EXPECT_EQ(t.CDF_n, 3);
  EXPECT_EQ(t.RIF_n, 15);
  EXPECT_EQ(t.RDF_n, 11);
}

// With x, y, x in the list, remove drops the head x and leaves y, x. The second remove takes the
// other x, and the third finds nothing.
TEST(ModelLists, EsiSelectorRemoveTakesTheFirstEqualEntry) {
  EsiSelectorList list;
  esiSelector x, y;
  x.bytes[6] = 1;
  y.bytes[6] = 2;
  list.append(x);
  list.append(y);
  list.append(x);
  EXPECT_TRUE(list.contains(x));
  EXPECT_TRUE(list.remove(x));
  ASSERT_EQ(list.entries(), 2u);
  EXPECT_EQ(list.at(0), y);  // the head one went
  EXPECT_TRUE(list.remove(x));
  EXPECT_FALSE(list.remove(x));
  EXPECT_FALSE(list.contains(x));
}

TEST(ModelLists, AssignmentAndRemoveAt) {
  BridgedPvcList list;
  AtmBridgedPvc p;
  for (std::uint16_t vc : {40, 41, 42}) {
    p.VC = vc;
    list.append(p);
  }
  list = list;  // self-assignment leaves it alone
  ASSERT_EQ(list.entries(), 3u);
  // at returns a reference, so the change lands in the list itself.
  list.at(1).Default = 1;  // changed in place
  BridgedPvcList copy;
  copy = list;
  EXPECT_EQ(copy.at(1).Default, 1);
  // removeAt returns the removed element and shifts the later ones down.
  EXPECT_EQ(copy.removeAt(1).VC, 41);
  EXPECT_EQ(copy.at(1).VC, 42);
  copy = BridgedPvcList();
  EXPECT_EQ(copy.entries(), 0u);
  // The copy was independent, so clearing it leaves the original three entries.
  EXPECT_EQ(list.entries(), 3u);

  RoutedPvcList one;
  one.append(AtmRoutedPvc());
  EXPECT_EQ(one.removeAt(0).VC, 32);
  EXPECT_EQ(one.entries(), 0u);
}

// The hash reads bytes 2..5 little-endian, which is 0x0302018C here. With 64 buckets only its low
// byte 0x8C counts, giving bucket 12. Keys that differ only in bytes 0 and 1 therefore collide.
TEST(ModelLists, MacTableSharesBucketsOnlyByBytesTwoToFive) {
  MacAddressTable table;
  macAddress a, b;
  const std::uint8_t bytes[6] = {0x00, 0x60, 0x8C, 0x01, 0x02, 0x03};
  std::memcpy(a.bytes, bytes, 6);
  b = a;
  b.bytes[0] = 0xFF;
  b.bytes[1] = 0xEE;
  EXPECT_EQ(hashMacAddress(a), hashMacAddress(b));
  EXPECT_EQ(table.buckets(), 64u);
  EXPECT_EQ(table.bucketIndex(a), 0x8Cu % 64);
  table[a] = 5;
  EXPECT_TRUE(table.contains(a));
  EXPECT_FALSE(table.contains(b));  // same bucket, different key
  table[b] = 7;
  EXPECT_EQ(table[a], 5);
  EXPECT_EQ(table[b], 7);
  // Both keys sit in the one bucket, yet each keeps its own value.
  EXPECT_EQ(table.bucketEntries(table.bucketIndex(a)), 2u);
}
}  // namespace
