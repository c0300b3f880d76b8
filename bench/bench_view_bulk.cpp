// bench_view_bulk: a default bulk walk (GETBULK, 10 repetitions, as
// snmpbulkwalk asks) of a whole view through snmpd and snmp-service, side
// by side with bare-agentx serving a table of the same shape from memory:
// - the ATM view of one adapter with 10, 100 and 1000 VCs against a table
//   of 10 columns by as many rows;
// - the LEC view of the demo machine against a table of 10 columns holding
//   as many values.
// - the LEC view with 1900 LE-ARP entries against a table of as many values;
// - the requests the simulator answers per value of a GETNEXT walk (one
//   request per value, as snmpwalk and every SNMPv1 manager asks) of the
//   ATM view at 1000 VCs.
// Rounds measure both sides in turn; each ratio is of the rounds' medians.
// Every figure is measured twice: on the machine as it is, and with every
// core kept busy by loops of this program's own (which stop when the figure
// is taken or this program ends, and after ten minutes at most).
// snmp-service and bare-agentx share one CPU, so the load of the machine's
// other work falls on both alike; adapter-sim runs on that CPU too, so a
// driver request costs what a call into a driver costs (a switch on the
// same CPU) and not a wake-up of another CPU of a loaded machine. Prints per-value costs and the load
// average, then `ratio NAME VALUE` lines:
//   atm_view_bulk_over_bare_table    bare per value over the ATM view's, the
//                                    worst of the three sizes
//   atm_walk_per_value_1000_over_10  the ATM view's cost per value at 1000
//                                    VCs over at 10
//   lec_view_bulk_over_bare_table    bare per value over the LEC view's
//   ..._busy                         the same two with every core busy
//   lec_view_bulk_1900_learp_over_bare_table
//                                    bare per value over the LEC view's
//                                    with 1900 LE-ARP entries
//   atm_getnext_requests_per_value_1000
//                                    driver requests per value of a
//                                    GETNEXT walk of the ATM view, 1000 VCs
//   ..._busy                         each of these two with every core busy
// `bench_view_bulk learp` measures the LEC view with 1900 LE-ARP entries
// alone (its two ratios), for profiling that walk.
#include <unistd.h>
#include <algorithm>
#include <sstream>
#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <string>
#include <vector>
#include "bench/failure.h"
#include "bench/pin.h"
#include "bench/snmp_stack.h"

namespace {
using bench::Manager;
using bench::Oid;
using bench::Stack;

const Oid kAtmView = bench::parseOid("1.3.6.1.2.1.37.1");
const Oid kLecView = bench::parseOid("1.3.6.1.4.1.353.5.3.1");
Oid bareTable(int t) { return bench::parseOid("1.3.6.1.4.1.42.9." + std::to_string(t)); }
constexpr int kBulk = 10;
constexpr long kColumns = 10;

void check(bool ok, const char* what) {
  if (!ok) {
    bench::fail(what);
  }
}

// Seconds per value of one bulk walk of the whole subtree.
double perValue(Manager& m, const Oid& subtree, long expected) {
  double t0 = bench::now();
  long n = m.walk(subtree, kBulk);
  double t = bench::now() - t0;
  check(n == expected, "a walk answered another number of values than the first");
  return t / static_cast<double>(n);
}

struct Pair {
  double ours = 0;  // median seconds per value
  double bare = 0;
};
Pair measure(Manager& m, const Oid& view, long values, const Oid& table, long tableValues,
             int rounds) {
  std::vector<double> ours, bare;
  for (int round = 0; round < rounds; ++round) {
    // In turn order and reverse order, so drifts cancel.
    if (round % 2 == 1) bare.push_back(perValue(m, table, tableValues));
    ours.push_back(perValue(m, view, values));
    if (round % 2 == 0) bare.push_back(perValue(m, table, tableValues));
  }
  return {bench::median(ours), bench::median(bare)};
}

// The driver requests the simulator has answered so far.
long driverRequests(const Stack& s) {
  std::istringstream status(s.ctl("status"));
  for (std::string word; status >> word;)
    if (word == "requests") {
      long n = -1;
      status >> n;
      return n;
    }
  return -1;
}

// The ATM view's worst ratio over the VC counts, and its costs at 10 and
// 1000 VCs; the tables of bare-agentx from bareTable(firstTable) on.
struct AtmFigures {
  double worst = 1e9, at10 = 0, at1000 = 0;
};
AtmFigures measureAtm(Stack& s, Manager& m, const std::vector<long>& vcCounts, int firstTable,
                      int cpu, const char* how) {
  AtmFigures f;
  for (std::size_t i = 0; i < vcCounts.size(); ++i) {
    const long vcs = vcCounts[i];
    check(s.restartWithVcs(static_cast<int>(vcs)), "the VCL table is not served");
    bench::pinProcess(s.servicePid(), {cpu});
    bench::pinProcess(s.simulatorPid(), {cpu});
    const long values = m.walk(kAtmView, kBulk);
    check(values > vcs, "the ATM view does not have the VCs of the scenario");
    const int rounds = vcs >= 1000 ? 5 : vcs >= 100 ? 10 : 30;
    Pair atm = measure(m, kAtmView, values, bareTable(firstTable + static_cast<int>(i)),
                       vcs * kColumns, rounds);
    const double ratio = atm.bare / atm.ours;
    std::printf("atm view %ld VCs (%s): %ld values; per value %.1f us (bare %.1f us over %ld); "
                "bare over ours %.3f; load %.2f\n",
                vcs, how, values, atm.ours * 1e6, atm.bare * 1e6, vcs * kColumns, ratio,
                bench::loadAverage());
    std::fflush(stdout);
    f.worst = std::min(f.worst, ratio);
    if (vcs == 10) f.at10 = atm.ours;
    if (vcs == 1000) f.at1000 = atm.ours;
  }
  return f;
}
}  // namespace

static int benchMain(int argc, char** argv) {
  const bool leArpOnly = argc > 1 && std::string(argv[1]) == "learp";
  setenv("MIBS", "", 1);
  Stack s;
  check(s.serve({{"atmmib", "Dunmore.dll"}, {"lecmib", "Calder.dll"}}, "1.3.6.1.4.1.353.5.3.1"),
        "the LEC view is not served");
  Manager m(s.port());

  // The LEC view of the demo machine, and with 1900 LE-ARP entries.
  const long lecValues = m.walk(kLecView, kBulk);
  check(lecValues > 0, "the LEC view is empty");
  const long lecRows = (lecValues + kColumns - 1) / kColumns;
  constexpr int kLeArp = 1900;
  check(s.restartWith(bench::leArpScenario(kLeArp), "1.3.6.1.4.1.353.5.3.1"),
        "the LEC view with 1900 LE-ARP entries is not served");
  const long bigValues = m.walk(kLecView, kBulk);
  check(bigValues > 4 * kLeArp, "the LEC view lacks the scenario's LE-ARP entries");
  const long bigRows = (bigValues + kColumns - 1) / kColumns;
  const std::vector<long> vcCounts = {10, 100, 1000};
  std::vector<std::string> tables = {std::to_string(lecRows) + "x" + std::to_string(kColumns),
                                     std::to_string(bigRows) + "x" + std::to_string(kColumns)};
  for (long n : vcCounts) tables.push_back(std::to_string(n) + "x" + std::to_string(kColumns));
  s.startBare(tables);
  check(s.waitForView("1.3.6.1.4.1.42.9.5"), "bare-agentx is not served");
  const int cpu = sched_getcpu();
  bench::pinProcess(s.barePid(), {cpu});
  auto pinStack = [&] {
    bench::pinProcess(s.servicePid(), {cpu});
    bench::pinProcess(s.simulatorPid(), {cpu});
  };
  pinStack();

  // The LEC view with 1900 LE-ARP entries: seconds per value, and driver
  // requests per value over the rounds.
  // Where the time of a value goes: each process's CPU and its time
  // runnable but waiting for the CPU, per value of the rounds (each side is
  // idle while the other is walked).
  auto perValueUs = [](double seconds, long values) {
    return seconds * 1e6 / (3.0 * static_cast<double>(values));
  };
  auto measureBig = [&](const char* how) {
    const long before = driverRequests(s);
    const bench::CpuTime service0 = bench::processCpuTime(s.servicePid()),
                         sim0 = bench::processCpuTime(s.simulatorPid()),
                         bare0 = bench::processCpuTime(s.barePid());
    Pair big = measure(m, kLecView, bigValues, bareTable(2), bigRows * kColumns, 3);
    const long requests = driverRequests(s) - before;
    const bench::CpuTime service1 = bench::processCpuTime(s.servicePid()),
                         sim1 = bench::processCpuTime(s.simulatorPid()),
                         bare1 = bench::processCpuTime(s.barePid());
    std::printf("lec view, %d LE-ARP entries (%s): %ld values; per value %.1f us (bare %.1f us "
                "over %ld); %.2f driver requests per value; load %.2f\n",
                kLeArp, how, bigValues, big.ours * 1e6, big.bare * 1e6, bigRows * kColumns,
                static_cast<double>(requests) / (3.0 * static_cast<double>(bigValues)),
                bench::loadAverage());
    std::printf("  per value: snmp-service %.1f us CPU, %.1f us waiting for it; adapter-sim %.1f "
                "us CPU, %.1f us waiting; bare-agentx %.1f us CPU, %.1f us waiting\n",
                perValueUs(service1.running - service0.running, bigValues),
                perValueUs(service1.waiting - service0.waiting, bigValues),
                perValueUs(sim1.running - sim0.running, bigValues),
                perValueUs(sim1.waiting - sim0.waiting, bigValues),
                perValueUs(bare1.running - bare0.running, bigRows * kColumns),
                perValueUs(bare1.waiting - bare0.waiting, bigRows * kColumns));
    std::fflush(stdout);
    return big;
  };
  const Pair big = measureBig("quiet");
  Pair bigBusy;
  {
    bench::BusyCores busy;
    bigBusy = measureBig("every core busy");
  }
  auto printLeArpRatios = [&] {
    std::printf("ratio lec_view_bulk_1900_learp_over_bare_table %.3f\n", big.bare / big.ours);
    std::printf("ratio lec_view_bulk_1900_learp_over_bare_table_busy %.3f\n",
                bigBusy.bare / bigBusy.ours);
  };
  if (leArpOnly) {
    std::printf("load average %.2f\n", bench::loadAverage());
    printLeArpRatios();
    return 0;
  }

  check(s.restartWith("", "1.3.6.1.4.1.353.5.3.1"), "the LEC view is not served again");
  pinStack();
  Pair lec = measure(m, kLecView, lecValues, bareTable(1), lecRows * kColumns, 30);
  std::printf("lec view: %ld values; per value %.1f us (bare %.1f us over %ld); load %.2f\n",
              lecValues, lec.ours * 1e6, lec.bare * 1e6, lecRows * kColumns, bench::loadAverage());
  std::fflush(stdout);
  Pair lecBusy;
  {
    bench::BusyCores busy;
    lecBusy = measure(m, kLecView, lecValues, bareTable(1), lecRows * kColumns, 30);
    std::printf("lec view, every core busy: per value %.1f us (bare %.1f us); load %.2f\n",
                lecBusy.ours * 1e6, lecBusy.bare * 1e6, bench::loadAverage());
    std::fflush(stdout);
  }

  const AtmFigures atm = measureAtm(s, m, vcCounts, 3, cpu, "quiet");
  AtmFigures atmBusy;
  {
    bench::BusyCores busy;
    atmBusy = measureAtm(s, m, vcCounts, 3, cpu, "every core busy");
  }

  // A GETNEXT walk of the ATM view at 1000 VCs (the last scenario served),
  // counted by the simulator: the memo's answers last a second, so a slower
  // walk may ask more.
  auto getNextRequests = [&](const char* how) {
    const long before = driverRequests(s);
    const long values = m.walk(kAtmView, 0);
    const long after = driverRequests(s);
    check(before >= 0 && after >= before && values > 1000, "the GETNEXT walk was not counted");
    std::printf("atm view 1000 VCs, GETNEXT walk (%s): %ld values, %ld driver requests; load %.2f\n",
                how, values, after - before, bench::loadAverage());
    std::fflush(stdout);
    return static_cast<double>(after - before) / static_cast<double>(values);
  };
  const double perValueRequests = getNextRequests("quiet");
  double perValueRequestsBusy = 0;
  {
    bench::BusyCores busy;
    perValueRequestsBusy = getNextRequests("every core busy");
  }

  std::printf("load average %.2f\n", bench::loadAverage());
  std::printf("ratio atm_view_bulk_over_bare_table %.3f\n", atm.worst);
  std::printf("ratio atm_view_bulk_over_bare_table_busy %.3f\n", atmBusy.worst);
  std::printf("ratio atm_walk_per_value_1000_over_10 %.3f\n", atm.at1000 / atm.at10);
  std::printf("ratio lec_view_bulk_over_bare_table %.3f\n", lec.bare / lec.ours);
  std::printf("ratio lec_view_bulk_over_bare_table_busy %.3f\n", lecBusy.bare / lecBusy.ours);
  printLeArpRatios();
  std::printf("ratio atm_getnext_requests_per_value_1000 %.3f\n", perValueRequests);
  std::printf("ratio atm_getnext_requests_per_value_1000_busy %.3f\n", perValueRequestsBusy);
  return 0;
}

int main(int argc, char** argv) {
  return bench::guarded("bench_view_bulk", [&] { return benchMain(argc, argv); });
}
