// Brevik against an in-process driver and interface table on a stepped
// clock: start-up, current counters and statuses, the interval ring over
// many ticks, DS3 exclusion, failed reads and closes, the elapsed time, and
// queries racing the timer.
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include "agents/common/test_support.h"
#include "agents/sonet/sonetvars.h"

// The agent's exports, called directly: start() runs the initialisation and query() sends one
// single-binding request at a time.
extern "C" BOOL SnmpExtensionInit(DWORD, HANDLE*, AsnObjectIdentifier*);
extern "C" BOOL SnmpExtensionQuery(BYTE, RFC1157VarBindList*, AsnInteger*, AsnInteger*);

namespace {
using Oid = std::vector<UINT>;
// start() expects initialisation to report this view, and walk() starts its GETNEXT chain from it.
const Oid kView = {1, 3, 6, 1, 2, 1, 10, 39};
// The first name past the whole view; walk() stops when a GETNEXT answers with it.
const Oid kEndOfView = {1, 3, 6, 1, 2, 1, 10, 40};
// The column OID 1.3.6.1.2.1.10.39.g.t.k.1.c followed by an index.
Oid col(UINT g, UINT t, UINT k, UINT c, const Oid& index = {}) {
  // Thirteen ids name the column, which is where walk() splits column from index; for example
  // sectionCurrent(5, {2}) gives 1.3.6.1.2.1.10.39.1.2.1.1.5.2.
  Oid o = {1, 3, 6, 1, 2, 1, 10, 39, g, t, k, 1, c};
  o.insert(o.end(), index.begin(), index.end());
  return o;
}
// Each helper fixes g, t and k for one table; the index is appended as given, so it must be the
// ifIndex and, for interval tables, the interval number after it.
Oid medium(UINT c, const Oid& i = {}) { return col(1, 1, 1, c, i); }
Oid sectionCurrent(UINT c, const Oid& i = {}) { return col(1, 2, 1, c, i); }
Oid sectionInterval(UINT c, const Oid& i = {}) { return col(1, 2, 2, c, i); }
Oid lineCurrent(UINT c, const Oid& i = {}) { return col(1, 3, 1, c, i); }
Oid pathCurrent(UINT c, const Oid& i = {}) { return col(2, 1, 1, c, i); }
Oid farEndPathInterval(UINT c, const Oid& i = {}) { return col(2, 2, 2, c, i); }

// An in-process kr7140: per link a framer block and a physical kind; links
// or kinds listed as failing fail the call.
class Driver {
 public:
  // Serialises the device callback with grow(), which the race test calls from a second thread.
  std::mutex lock;
  // A link with no entry here fails its statistics read, so tests create entries before start() to
  // let the first snapshot succeed.
  std::map<int, suni_stats> suni;
  // Physical kind per link for the card-properties answer; a link not listed reports 2.
  std::map<int, std::int32_t> phys;
  std::set<int> failingLinks;  // GET_SUNI_STATS of these fail
  // Counts every statistics request per link, failed ones included, because the count rises before
  // the failure checks.
  std::map<int, int> suniReads;

  Driver() {
    // The reply starts as a copy of the request so its size matches; returning false makes the
    // device call itself fail.
    win32::registerDevice("kr7140", [this](DWORD, const std::vector<std::uint8_t>& in, DWORD,
                                           std::vector<std::uint8_t>& out) {
      std::lock_guard guard(lock);
      out = in;
      req_param_t h;
      std::memcpy(&h, out.data(), sizeof h);
      h.resp_status = DAI_SUCCESS;
      // Only two requests are served: the statistics read, which failingLinks and suniReads key
      // on, and the card-properties read; any other request fails.
      if (h.primitive == 0x81 && h.type == 4) {
        ++suniReads[h.link];
        if (failingLinks.count(h.link) || !suni.count(h.link)) return false;
        std::memcpy(out.data() + 16, &suni[h.link], sizeof(suni_stats));
      } else if (h.primitive == 0x81 && h.type == 10) {
        cardproperties c{};
        c.phys_type = phys.count(h.link) ? phys[h.link] : 2;
        std::memcpy(out.data() + 16, &c, sizeof c);
      } else {
        return false;
      }
      // The header goes back with the success status set, so the module sees a completed request.
      std::memcpy(out.data(), &h, sizeof h);
      return true;
    });
  }
  // An empty handler unregisters the callback, which captures this, so no later device call
  // reaches a destroyed Driver.
  ~Driver() { win32::registerDevice("kr7140", {}); }
  // Adds n to every interval counter of a link.
  void grow(int link, std::uint32_t n) {
    std::lock_guard guard(lock);
    // operator[] creates the link's block if absent, so growing an unknown link also makes its
    // later reads succeed.
    suni_stats& s = suni[link];
    for (std::uint32_t* w : {&s.sectionESs, &s.sectionSESs, &s.sectionSEFSs, &s.sectionCVs,
                             &s.lineESs, &s.lineSESs, &s.lineCVs, &s.lineUASs, &s.flESs,
                             &s.flSESs, &s.flCVs, &s.flUASs, &s.pathESs, &s.pathSESs, &s.pathCVs,
                             &s.pathUASs, &s.fpESs, &s.fpSESs, &s.fpCVs, &s.fpUASs})
      *w += n;
  }
};

struct Answer {
  LONG status = -1;
  Oid name;
  BYTE type = 0;
  std::int32_t number = 0;
  std::string bytes;
};

class Brevik : public ::testing::Test {
 protected:
  agent_test::Machine machine;
  // Time moves only when a test advances it; advancing by a whole interval fires the periodic
  // timer, which is how tick() closes an interval.
  mmtimer::ManualClock clock{1000000};
  Driver driver;

  // The destructor body runs before the members are destroyed, so the timers are gone before the
  // driver unregisters and none fires into the next test.
  ~Brevik() override { mmtimer::killAll(); }

  // Link 0: line 2, path 3; link 1: line 4, path 5.
  std::vector<agent_test::Interface> twoLinks() {
    // ifIndex and description pairs; atm0 and lo match neither SONET description and must not
    // appear in any table.
    return {{2, "Sonetline0"}, {3, "Sonetpath0"}, {4, "Sonetline1"},
            {5, "Sonetpath1"}, {6, "atm0"},       {1, "lo"}};
  }
  // Serves the interface table and enables the agent, then initialises with stdout captured and
  // discarded; on success the reported view must equal kView.
  BOOL start(std::vector<agent_test::Interface> table) {
    agent_test::serveTcp(std::move(table));
    agent_test::enableAgent("sonetmib", 4);
    AsnObjectIdentifier view{};
    testing::internal::CaptureStdout();
    BOOL ok = SnmpExtensionInit(0, nullptr, &view);
    testing::internal::GetCapturedStdout();
    if (ok) {
      EXPECT_EQ(Oid(view.ids, view.ids + view.idLength), kView);
    }
    return ok;
  }
  void startTwoLinks() {
    // Zeroed blocks for links 0 and 1 let the start-up snapshot of both succeed.
    driver.suni[0];
    driver.suni[1];
    ASSERT_TRUE(start(twoLinks()));
  }
  // The file is read during start-up, so tests call this before start(); binary mode keeps the
  // CRLF line ends exactly as written.
  void putPlconf(const std::string& text) {
    auto dir = machine.root() / "c" / "WINNT" / "system32" / "drivers" / "etc" / "atm";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "plconf", std::ios::binary) << text;
  }
  void tick() { clock.advance(SONET_INTERVAL_MS); }

  // On return the binding's name is the instance answered, which for a GETNEXT is the next one;
  // octet strings are copied to bytes, anything else is read as a number.
  Answer query(BYTE kind, const Oid& name) {
    agent_test::Request r(name);
    RFC1157VarBindList list{&r.vb, 1};
    Answer a;
    AsnInteger index = 0;
    SnmpExtensionQuery(kind, &list, &a.status, &index);
    a.name = r.name();
    a.type = r.vb.value.asnType;
    if (a.type == ASN_OCTETSTRING) {
      a.bytes.assign(reinterpret_cast<const char*>(r.vb.value.asnValue.string.stream),
                     r.vb.value.asnValue.string.length);
    } else {
      a.number = r.vb.value.asnValue.number;
    }
    return a;
  }
  Answer get(const Oid& name) { return query(ASN_RFC1157_GETREQUEST, name); }
  Answer next(const Oid& name) { return query(ASN_RFC1157_GETNEXTREQUEST, name); }
  std::int32_t value(const Oid& name) {
    Answer a = get(name);
    EXPECT_EQ(a.status, 0) << oid_text(name.data(), name.size());
    return a.number;
  }
  // Every instance of the view, by column.
  std::map<Oid, std::vector<Oid>> walk() {
    std::map<Oid, std::vector<Oid>> columns;
    Oid name = kView;
    for (int guard = 0; guard < 2000; ++guard) {
      Answer a = next(name);
      EXPECT_EQ(a.status, 0);
      EXPECT_TRUE(std::lexicographical_compare(name.begin(), name.end(), a.name.begin(),
                                               a.name.end()));
      if (a.status != 0 || a.name == kEndOfView) return columns;
      columns[Oid(a.name.begin(), a.name.begin() + 13)].push_back(
          Oid(a.name.begin() + 13, a.name.end()));
      name = a.name;
    }
    ADD_FAILURE() << "walk did not end";
    return columns;
  }
};

TEST(BrevikTable, SortedWithoutDuplicates) {
  for (const variable& v : Sonet_variables) {
    // Each row must end in the index placeholder, with a zero right after namelen.
    EXPECT_EQ(v.name[v.namelen - 1], INDEX_PLACEHOLDER) << v.magic;
    EXPECT_EQ(v.name[v.namelen], 0u) << v.magic;
  }
  agent_test::expectSortedTable(Sonet_variables);
}

TEST_F(Brevik, StartupFailures) {
  const struct {
    const char* name;
    std::vector<agent_test::Interface> table;
    const char* line;
  } cases[] = {
      {"no SONET interfaces", {{2, "atm0"}, {1, "lo"}},
       "Sonet Dll: sonetline and sonetpath failed"},
      {"walk fails", {{2, "Sonetline0"}}, "Sonet Dll: SONETLINE failed"},
      {"no first snapshot", {{2, "Sonetline0"}, {1, "lo"}},
       "Sonet Dll:cannot initialise sonet interval stats"},
  };
  // The "no first snapshot" case fails because the driver has no block for link 0, so the start-up
  // read fails.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(start(c.table));
    EXPECT_NE(machine.log().find(c.line), std::string::npos) << machine.log();
  }
  EXPECT_NE(machine.log().find("Sonet Dll:Initialisation failed for SONET MIB.SONET MIB queries "
                               "will not be supported"),
            std::string::npos);
  EXPECT_EQ(mmtimer::activeTimers(), 0u);

  // Giving link 0 a block lets the same table start.
  driver.suni[0];
  ASSERT_TRUE(start({{2, "Sonetline0"}, {1, "lo"}}));
  std::string log = machine.log();
  const char* progress[] = {"Sonet Dll: Before Calling init_sonet.",
                            "Sonet Dll:before get_sonet_intervals",
                            "Sonet Dll:After get_sonet_intervals",
                            "Sonet Dll: Sonet initialise successfull",
                            "Sonet Dll:Initialisation successful for SONET MIB."};
  // The earlier failed starts logged the first line too, so the search begins at its last
  // occurrence and each later line must follow the one before, which checks the order.
  std::size_t at = log.rfind(progress[0]);
  for (const char* line : progress) {
    std::size_t found = log.find(line, at);
    EXPECT_NE(found, std::string::npos) << line;
    at = found;
  }
  EXPECT_EQ(mmtimer::activeTimers(), 1u);
}

TEST_F(Brevik, MediumRowsRightAfterStartup) {
  startTwoLinks();
  // On link 1's line, ifIndex 4: type 1, no time elapsed on the unmoved clock, no completed
  // intervals, and coding and line type both 4.
  const std::pair<UINT, std::int32_t> cases[] = {{1, 1}, {2, 0}, {3, 0}, {4, 4}, {5, 4}};
  for (auto [c, v] : cases) EXPECT_EQ(value(medium(c, {4})), v) << c;
  EXPECT_EQ(get(medium(6, {2})).bytes, " ");
  // Only line ifIndexes index the medium table.
  EXPECT_EQ(get(medium(1, {3})).status, SNMP_ERRORSTATUS_NOSUCHNAME);  // a path interface
  // No completed interval: the interval table has no instances.
  EXPECT_EQ(next(sectionInterval(2)).name, lineCurrent(1, {2}));
}

TEST_F(Brevik, CurrentCountersAreGrowthSinceTheIntervalStarted) {
  // Start values are snapshotted at start(), so only the growth after it is reported.
  driver.suni[0].sectionCVs = 1000;
  driver.suni[0].pathUASs = 0xFFFFFFF0u;  // wraps during the interval
  driver.suni[1];
  ASSERT_TRUE(start(twoLinks()));
  // 0x20 on every counter: sectionCVs goes 1000 to 1032 and reads 32; pathUASs goes 0xFFFFFFF0 to
  // 0x10, and 0x10 - 0xFFFFFFF0 modulo 2^32 is again 0x20.
  driver.grow(0, 0x20);
  EXPECT_EQ(value(sectionCurrent(5, {2})), 0x20);
  EXPECT_EQ(value(pathCurrent(6, {3})), 0x20);
  EXPECT_EQ(value(pathCurrent(1, {3})), 2);  // width: STS-3c
  EXPECT_EQ(value(lineCurrent(2, {4})), 0);  // link 1 did not grow
  EXPECT_EQ(get(sectionCurrent(2, {2})).type, ASN_RFC1155_GAUGE);

  // A failing read makes the current tables answer a general error and log it.
  driver.failingLinks.insert(0);
  EXPECT_EQ(get(sectionCurrent(2, {2})).status, SNMP_ERRORSTATUS_GENERR);
  EXPECT_NE(machine.log().find("Sonet Dll:cannot get sonet stats"), std::string::npos);
}

TEST_F(Brevik, StatusColumns) {
  startTwoLinks();
  const struct {
    // Member pointers to each table's two defect flags, set on link 0 before each read.
    std::uint32_t suni_stats::*a;
    std::uint32_t suni_stats::*b;
    Oid column;
  } tables[] = {
      {&suni_stats::rsop_lose_state, &suni_stats::rsop_lofe_state, sectionCurrent(1, {2})},
      {&suni_stats::rlop_lais_state, &suni_stats::rlop_ferf_state, lineCurrent(1, {2})},
      {&suni_stats::rpop_lop_state, &suni_stats::rpop_pais_state, pathCurrent(2, {3})},
  };
  // Neither: 1; the first defect: 2; the second: 4; both: 6.
  const std::pair<std::pair<int, int>, std::int32_t> cases[] = {
      {{0, 0}, 1}, {{1, 0}, 2}, {{0, 1}, 4}, {{1, 1}, 6}};
  for (const auto& t : tables) {
    for (auto [states, expected] : cases) {
      driver.suni[0].*t.a = states.first;
      driver.suni[0].*t.b = states.second;
      EXPECT_EQ(value(t.column), expected) << oid_text(t.column.data(), t.column.size());
    }
    // Both flags are cleared so the block ends as it began.
    driver.suni[0].*t.a = 0;
    driver.suni[0].*t.b = 0;
  }
}

TEST_F(Brevik, RingKeepsTheLastIntervals) {
  startTwoLinks();
  ASSERT_EQ(valid_intervals, 32);  // no configuration file
  // Before tick t every counter of link 0 grows by t, so the interval closed by tick t holds t; 33
  // ticks overrun the 32-slot ring by one.
  for (std::uint32_t t = 1; t <= 33; ++t) {
    driver.grow(0, t);
    tick();
  }
  EXPECT_EQ(value(medium(3, {2})), 32);
  EXPECT_EQ(value(sectionInterval(2, {2, 1})), 33);   // the last tick's interval
  EXPECT_EQ(value(sectionInterval(2, {2, 32})), 2);   // completed 31 ticks earlier
  // k = 16 is the interval closed 15 ticks before the last, at tick 18.
  EXPECT_EQ(value(farEndPathInterval(5, {3, 16})), 18);
  // Only 32 intervals are kept, so k = 33 has no instance.
  EXPECT_EQ(get(sectionInterval(2, {2, 33})).status, SNMP_ERRORSTATUS_NOSUCHNAME);
  EXPECT_EQ(value(sectionInterval(2, {4, 1})), 0);  // link 1 never grew
  // Interval numbers are index columns: a GETNEXT moves on to the counters.
  EXPECT_EQ(next(farEndPathInterval(1)).name, farEndPathInterval(2, {3, 1}));
}

TEST_F(Brevik, ConfiguredRingSizeFromTheFirstAdapter) {
  putPlconf("[Adapter0\r\n\tSonetMibIntervals = 4\r\n]\r\n[Adapter1\r\n\tSonetMibIntervals = "
            "96\r\n]\r\n");
  startTwoLinks();
  EXPECT_EQ(valid_intervals, 4);
  // Tick t grows link 1 by 10t, so interval k, closed at tick 7 - k, holds (7 - k) * 10: 60, 50,
  // 40 and 30; ticks 1 and 2 were overwritten.
  for (std::uint32_t t = 1; t <= 6; ++t) {
    driver.grow(1, t * 10);
    tick();
  }
  EXPECT_EQ(value(medium(3, {4})), 4);
  for (UINT k = 1; k <= 4; ++k)
    EXPECT_EQ(value(sectionInterval(3, {4, k})), static_cast<std::int32_t>((7 - k) * 10)) << k;
}

TEST_F(Brevik, TimeElapsedRestartsAtEachTick) {
  startTwoLinks();
  // 61.5 s elapsed reads 61, whole seconds truncated.
  clock.advance(61500);
  EXPECT_EQ(value(medium(2, {2})), 61);
  clock.advance(SONET_INTERVAL_MS - 61500);  // the tick
  EXPECT_EQ(value(medium(2, {2})), 0);
  // One millisecond short of the next tick reads 899 whole seconds, with one interval complete.
  clock.advance(SONET_INTERVAL_MS - 1);
  EXPECT_EQ(value(medium(2, {2})), 899);
  EXPECT_EQ(value(medium(3, {2})), 1);
}

TEST_F(Brevik, Ds3LinkHasNoInstancesButIsStillRead) {
  // Link 0's card reports DS3, so its ifIndexes 2 and 3 must leave every table.
  driver.phys[0] = SONET_PHYS_DS3;
  startTwoLinks();
  auto columns = walk();
  // The six non-interval tables with their column counts, medium through far-end path current;
  // each column holds only link 1's instance, 4 or 5.
  EXPECT_EQ(columns.size(), 6u + 5u + 5u + 4u + 6u + 4u);  // no intervals yet
  for (auto& [column, instances] : columns)
    EXPECT_TRUE(instances == std::vector<Oid>{{4}} || instances == std::vector<Oid>{{5}})
        << oid_text(column.data(), column.size());
  // The excluded link 0 is still read once at each close.
  int before = driver.suniReads[0];
  tick();
  EXPECT_EQ(driver.suniReads[0], before + 1);
  EXPECT_EQ(get(sectionCurrent(2, {2})).status, SNMP_ERRORSTATUS_NOSUCHNAME);
}

TEST_F(Brevik, FailedCloseStillCountsTheInterval) {
  startTwoLinks();
  driver.grow(0, 5);
  driver.grow(1, 7);
  // Link 0's read fails at the tick, so the close fails yet the interval still counts.
  driver.failingLinks.insert(0);
  tick();
  EXPECT_NE(machine.log().find("Sonet Dll:cannot update interval stats"), std::string::npos);
  EXPECT_EQ(value(medium(3, {2})), 1);
  // Link 0 failed first, so neither link's entry was written.
  EXPECT_EQ(value(sectionInterval(2, {2, 1})), 0);
  EXPECT_EQ(value(sectionInterval(2, {4, 1})), 0);
  driver.failingLinks.clear();
  // Link 0 reports 5 + 1 = 6; link 1's snapshot was kept too, so it reports its 7.
  driver.grow(0, 1);
  tick();
  // The kept snapshot makes the next interval carry both intervals' growth.
  EXPECT_EQ(value(sectionInterval(2, {2, 1})), 6);
  EXPECT_EQ(value(sectionInterval(2, {4, 1})), 7);
}

TEST_F(Brevik, WholeWalkWithIntervals) {
  startTwoLinks();
  // Two closes give every interval table two instances per link.
  tick();
  tick();
  auto columns = walk();
  // 11 tables; the interval tables answer their counter columns only.
  EXPECT_EQ(columns.size(), 6u + 5u + 4u + 5u + 4u + 4u + 4u + 6u + 4u + 4u + 4u);
  // Instances sort by ifIndex, then by interval number.
  EXPECT_EQ(columns[sectionInterval(2)], (std::vector<Oid>{{2, 1}, {2, 2}, {4, 1}, {4, 2}}));
  EXPECT_EQ(columns[pathCurrent(1)], (std::vector<Oid>{{3}, {5}}));
}

TEST_F(Brevik, QueriesNeverSeeAHalfClosedInterval) {
  putPlconf("[Adapter0\r\n\tSonetMibIntervals = 4\r\n]\r\n");
  startTwoLinks();
  // Every counter grows alike, so within one interval entry all twenty
  // agree; once the ring is full each close overwrites the oldest entry.
  std::atomic<bool> done{false};
  // Calls Timefunc directly, without the clock, 2000 times while the main thread reads every kept
  // entry; an entry read mid-close would mix two intervals' counters.
  std::thread timer([&] {
    for (int i = 0; i < 2000; ++i) {
      driver.grow(0, static_cast<std::uint32_t>(i + 1));
      Timefunc(0, 0, 0, 0, 0);
    }
    done = true;
  });
  int torn = 0;
  while (!done) {
    for (int k = 1; k <= 4; ++k) {
      interval_stats s;
      if (!sonet_interval(0, k, &s)) continue;
      const std::uint32_t* w = &s.sectionESs;
      // Reads the entry as twenty consecutive words from sectionESs; any word differing from the
      // first counts as torn.
      if (!std::all_of(w, w + 20, [&](std::uint32_t v) { return v == w[0]; })) ++torn;
    }
  }
  timer.join();
  EXPECT_EQ(torn, 0);
  // After 2000 closes the count is capped at the ring size.
  EXPECT_EQ(value(medium(3, {2})), 4);
}
}  // namespace
