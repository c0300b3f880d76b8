// The address cross-reference: bisection against a reference search,
// sorted insertion, rows per grid, growth to its limit with the log line,
// and the capacity that reset and shrink leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "applet/base/applet_log.h"
#include "applet/stats/mpoa_addr_list.h"

namespace {

// Forty lowercase hex digits with leading zeros, so text order matches numeric order and each key
// fills the 40 compared characters.
std::string key(unsigned n) {
  char k[48];
  std::snprintf(k, sizeof k, "%040x", n);
  return k;
}

// Reads each address as a C string, which relies on insert leaving a terminator after the digits.
std::vector<std::string> texts(const AtmAddrList& l) {
  std::vector<std::string> v;
  for (std::uint32_t i = 0; i < l.count(); ++i) v.emplace_back(l.entry(i).addr);
  return v;
}

// Inserts only the even keys 2, 4, ..., 2n, leaving every odd key free to probe or to insert
// between them. A failing ASSERT here returns from fill only.
void fill(AtmAddrList& l, unsigned n) {
  for (unsigned i = 0; i < n; ++i) ASSERT_GE(l.insert(key(2 * i + 2).c_str(), 1, MpoaMps), 0) << i;
}

TEST(AtmAddrList, FindAgreesWithAReferenceSearchAtEverySize) {
  for (unsigned size : {0u, 1u, 2u, 3u, 4u, 7u, 8u, 9u, 31u, 64u, 127u, 128u, 129u, 300u}) {
    AtmAddrList l;
    // Descending insertion: every key goes in at the front.
    for (unsigned i = size; i > 0; --i) l.insert(key(2 * i).c_str(), static_cast<int>(i), MpoaIngress);
    const std::vector<std::string> all = texts(l);
    ASSERT_EQ(all.size(), size);
    ASSERT_TRUE(std::is_sorted(all.begin(), all.end())) << size;
    // Probes every key from 0 to 2·size+1. The even keys from 2 up are present; 0, the odd keys
    // and the key past the last are absent. This checks both outcomes and every insertion point,
    // front to end, against lower_bound.
    for (unsigned k = 0; k <= 2 * size + 1; ++k) {
      const std::string probe = key(k);
      const auto ref = std::lower_bound(all.begin(), all.end(), probe);
      // 99999 shows whether find wrote pos at all, including for the empty list.
      std::uint32_t pos = 99999;
      const bool found = l.find(probe.c_str(), pos);
      EXPECT_EQ(found, ref != all.end() && *ref == probe) << size << " " << k;
      EXPECT_EQ(pos, static_cast<std::uint32_t>(ref - all.begin())) << size << " " << k;
    }
  }
}

TEST(AtmAddrList, AKnownAddressKeepsItsPlaceAndOtherRows) {
  AtmAddrList l;
  const std::string a = key(5), b = key(3);
  EXPECT_EQ(l.insert(a.c_str(), 4, MpoaMps), 0);
  EXPECT_EQ(l.insert(b.c_str(), 1, MpoaEgress), 0);  // before a
  // b sorted before a, so a now sits at position 1.
  EXPECT_EQ(l.insert(a.c_str(), 2, MpoaIngress), 1);
  EXPECT_EQ(l.insert(a.c_str(), 3, MpoaIngress), 1);  // the later row wins
  EXPECT_EQ(l.insert(a.c_str(), 9, 3), 1);            // no such grid: nothing set
  ASSERT_EQ(l.count(), 2u);
  const AtmAddrList::Entry& e = l.entry(1);
  EXPECT_EQ(std::string(e.addr), a);
  EXPECT_EQ(e.mpsRow, 4);
  EXPECT_EQ(e.ingressRow, 3);
  EXPECT_EQ(e.egressRow, 0);
  EXPECT_EQ(e.vccRow, 0);

  EXPECT_EQ(l.findByRow(3, MpoaIngress), 1);
  EXPECT_EQ(l.findByRow(1, MpoaEgress), 0);
  // Row 2 of the ingress grid was overwritten by 3.
  EXPECT_EQ(l.findByRow(2, MpoaIngress), -1);
  EXPECT_EQ(l.findByRow(0, MpoaVcc), -1);  // every entry has row 0 there
  EXPECT_EQ(l.findByRow(-1, MpoaMps), -1);
  EXPECT_EQ(l.findByRow(4, 3), -1);
}

TEST(AtmAddrList, GrowsInStepsToItsLimitThenRefusesNewAddresses) {
  std::ostringstream log;
  appletLog.attach(log.rdbuf());
  AtmAddrList l;
  std::vector<std::uint32_t> capacities{l.capacity()};
  // Ascending keys are each appended at the end. 4224 of them take the capacity through every
  // growth step up to 4224, which is above the limit of 4097.
  for (unsigned i = 0; i < 4224; ++i) {
    ASSERT_GE(l.insert(key(i).c_str(), 1, MpoaVcc), 0) << i;
    if (l.capacity() != capacities.back()) capacities.push_back(l.capacity());
  }
  EXPECT_EQ(capacities, (std::vector<std::uint32_t>{128, 256, 384, 512, 640, 768, 896, 1024, 1280, 1536, 1792,
                                                    2048, 2432, 2816, 3200, 3712, 4224}));
  EXPECT_EQ(log.str(), "");
  EXPECT_EQ(l.insert(key(99999).c_str(), 1, MpoaVcc), -1);
  EXPECT_EQ(l.count(), 4224u);
  EXPECT_EQ(log.str(), "*** Array maximum reached ***\n");
  // Keys 0..4223 are all present and sorted, so key 17 is at position 17.
  EXPECT_EQ(l.insert(key(17).c_str(), 6, MpoaMps), 17);  // a known one is still updated
  EXPECT_EQ(l.entry(17).mpsRow, 6);
  appletLog.detach();
}

TEST(AtmAddrList, ResetAndShrinkFitTheCapacity) {
  struct Case {
    const char* name;
    unsigned fillTo;      // capacity reached by filling first (0: none)
    unsigned entries;     // entries before shrink
    std::uint32_t after;  // capacity after shrink
  };
  const Case cases[] = {
      {"1 100 of 512", 512, 100, 256},
      {"2 none", 512, 0, 128},
      {"3 64 of 128", 0, 64, 128},
      {"4 full 256", 256, 256, 256},
  };
  // Each case resets to 128, resets to fillTo, fills, then shrinks to min(capacity, 2·entries)
  // rounded up. 100 in 512 gives 200 and then 256; none gives 128; 64 in 128 gives 128; 256 in 256
  // gives 256.
  for (const Case& c : cases) {
    AtmAddrList l;
    fill(l, c.fillTo);
    l.reset(0);
    ASSERT_EQ(l.count(), 0u) << c.name;
    l.reset(c.fillTo);
    fill(l, c.entries);
    l.shrink();
    EXPECT_EQ(l.capacity(), c.after) << c.name;
    EXPECT_EQ(l.count(), 0u) << c.name;
    std::uint32_t pos;
    // Key 2 is the first key fill inserts, so its absence shows shrink emptied the list.
    EXPECT_FALSE(l.find(key(2).c_str(), pos)) << c.name;
  }
  AtmAddrList l;
  l.reset(129);
  EXPECT_EQ(l.capacity(), 256u);
  l.reset(1);
  EXPECT_EQ(l.capacity(), 128u);
  // A list reset to 4096 can still grow once, to 4736, and no further.
  l.reset(4096);
  fill(l, 4096);
  // Key 1 sorts before every even key, so it goes to position 0. The full list of 4096 is not
  // above 4097, so it grows by 512 + 128 to 4736.
  ASSERT_EQ(l.insert(key(1).c_str(), 1, MpoaMps), 0);
  EXPECT_EQ(l.capacity(), 4736u);
  // 639 odd keys past 8192 fill the remaining slots up to 4736.
  for (unsigned i = 4097; i < 4736; ++i) ASSERT_GE(l.insert(key(2 * i + 1).c_str(), 1, MpoaMps), 0);
  EXPECT_EQ(l.insert(key(3).c_str(), 1, MpoaMps), -1);
  EXPECT_EQ(l.capacity(), 4736u);
}

}  // namespace
