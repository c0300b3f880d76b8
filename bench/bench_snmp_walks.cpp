// bench_snmp_walks: what a manager pays per value through snmpd and
// snmp-service, side by side with anchors measured in the same run:
// - the interface-stack agent's walk against bare-agentx serving as many
//   rows, and against snmpd's own IF-MIB ifTable (ifDescr), by GETNEXT and
//   GETBULK (10 repetitions, as snmpbulkwalk asks);
// - the ATM agent's VCL table (one column) with 10, 100 and 1000 VCs against
//   its floor: the driver requests it makes per value (the simulator's
//   journal of one whole walk) times one driver request, measured by making
//   those same requests here as the agents make them (open, request,
//   close), plus bare-agentx's cost per value over as many rows.
// Rounds measure both sides in turn; the ratios are of the medians (the
// interface stack) or the medians of the rounds' ratios (the VCL table). The
// interface stack's CPU time per value, service against bare, shows what
// the service itself adds whatever the machine's load.
// snmp-service, bare-agentx and this process (the floor's driver requests)
// run on one CPU, so that the load the machine's other work puts on a CPU
// (and on its sibling thread) falls on both sides of a pair alike.
// Prints per-value costs, then `ratio NAME VALUE` lines.
#include <sched.h>
#include <unistd.h>
#include <cstdio>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "agents/common/memo.h"
#include "bench/failure.h"
#include "bench/pin.h"
#include "bench/snmp_stack.h"
#include "platform/win32/device.h"

namespace {
using bench::Manager;
using bench::Oid;
using bench::Stack;
using bench::now;
using bench::parseOid;

const Oid kIfStack = parseOid("1.3.6.1.2.1.31.1.2");
const Oid kIfDescr = parseOid("1.3.6.1.2.1.2.2.1.2");
const Oid kVclAdmin = parseOid("1.3.6.1.2.1.37.1.7.1.3");  // atmVclAdminStatus
Oid bareTable(int t) { return parseOid("1.3.6.1.4.1.42.9." + std::to_string(t)); }
constexpr int kBulk = 10;

// Seconds per value of one walk of the expected values. The walk asks for
// nothing past them: what follows a view in snmpd's tree differs from one
// view to the next and is no cost of the view.
double perValue(Manager& m, const Oid& subtree, int repetitions, long expected) {
  double t0 = now();
  long n = m.walk(subtree, repetitions, expected);
  double t = now() - t0;
  if (n != expected) {
    bench::fail("a walk answered " + std::to_string(n) + " values, not " + std::to_string(expected));
  }
  return t / static_cast<double>(n);
}

// A driver request as the journal shows it: the record's header; an
// agent's request body goes out cleared.
using Request = std::vector<std::uint8_t>;

// The requests, each as an agent makes it (open, request, close): seconds
// per request.
double replay(const std::vector<Request>& requests) {
  double t0 = now();
  for (const Request& header : requests) {
    std::uint16_t size = 0;
    std::memcpy(&size, header.data() + 6, sizeof size);
    Request record(std::max<std::size_t>(size, header.size()), 0);
    std::copy(header.begin(), header.end(), record.begin());
    HANDLE h = CreateFileA("\\\\.\\kr7140", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    DWORD got = 0;
    if (h == INVALID_HANDLE_VALUE ||
        !DeviceIoControl(h, 0xFFFF6008, record.data(), static_cast<DWORD>(record.size()),
                         record.data(), static_cast<DWORD>(record.size()), &got, nullptr)) {
      bench::fail("a driver request failed");
    }
    CloseHandle(h);
  }
  return (now() - t0) / static_cast<double>(requests.size());
}

// The driver requests the service's agents made for `values` values.
std::vector<Request> driverRequestsOf(Stack& s, Manager& m, const Oid& subtree, int repetitions,
                                      long values) {
  std::vector<Request> requests;
  // A walk begun within the agents' memo lifetime of the last one is
  // answered from that one's reads and would show none of its own.
  std::this_thread::sleep_for(std::chrono::milliseconds(memo::kLifetimeMs + 100));
  s.ctl("journal clear");
  if (m.walk(subtree, repetitions, values) != values) return requests;
  std::istringstream journal(s.ctl("journal"));
  for (std::string line; std::getline(journal, line);) {
    std::istringstream words(line);
    std::string seq, time, device, ok, code, in;
    words >> seq >> time >> device >> ok >> code >> in;
    if (device != "kr7140" || in.rfind("in=", 0) != 0 || in.size() < 3 + 32) continue;
    Request header(16);
    for (std::size_t i = 0; i < header.size(); ++i)
      header[i] = static_cast<std::uint8_t>(std::stoul(in.substr(3 + 2 * i, 2), nullptr, 16));
    requests.push_back(header);
  }
  return requests;
}

void check(bool ok, const char* what) {
  if (!ok) {
    bench::fail(what);
  }
}
}  // namespace

static int benchMain(int argc, char** argv) {
  // bench_snmp_walks [ifstack|vcl]: both parts unless one is named.
  auto wanted = [&](const char* part) { return argc < 2 || std::strcmp(argv[1], part) == 0; };
  setenv("MIBS", "", 1);  // the manager reads no MIB files
  Stack s;
  check(s.serve({{"ifstackmib", "Halvern.dll"}, {"atmmib", "Dunmore.dll"}}, "1.3.6.1.2.1.31.1.2"),
        "the interface stack is not served");
  Manager m(s.port());

  // The interface stack of the demo machine against as many bare rows.
  const long stackRows = m.walk(kIfStack);
  const long ifRows = m.walk(kIfDescr);
  check(stackRows > 0 && ifRows > 0, "nothing to walk");
  const std::vector<long> vcCounts = {10, 100, 1000};
  s.startBare({std::to_string(stackRows), std::to_string(vcCounts[0]),
               std::to_string(vcCounts[1]), std::to_string(vcCounts[2])});
  check(s.waitForView("1.3.6.1.4.1.42.9.4"), "bare-agentx is not served");
  const int cpu = sched_getcpu();
  // This process too: it measures the driver requests of the floor.
  bench::pinProcess(::getpid(), {cpu});
  bench::pinProcess(s.servicePid(), {cpu});
  bench::pinProcess(s.barePid(), {cpu});
  if (wanted("ifstack")) {
    std::vector<double> stackNext, bareNext, ifNext, stackBulk, bareBulk;
    bench::CpuTime service0 = bench::cpuTime(s.servicePid()), bare0 = bench::cpuTime(s.barePid());
    const int rounds = 200;
    for (int round = 0; round < rounds; ++round) {
      // Each round in turn order and reverse order, so drifts cancel.
      bool reverse = round % 2 == 1;
      auto both = [&](int repetitions, std::vector<double>& ours, std::vector<double>& bare) {
        double b = 0, a = 0;
        if (reverse) b = perValue(m, bareTable(1), repetitions, stackRows);
        a = perValue(m, kIfStack, repetitions, stackRows);
        if (!reverse) b = perValue(m, bareTable(1), repetitions, stackRows);
        ours.push_back(a);
        bare.push_back(b);
      };
      both(0, stackNext, bareNext);
      both(kBulk, stackBulk, bareBulk);
      ifNext.push_back(perValue(m, kIfDescr, 0, ifRows));
    }
    bench::CpuTime service1 = bench::cpuTime(s.servicePid()), bare1 = bench::cpuTime(s.barePid());
    const double values = 2.0 * rounds * stackRows;
    double serviceCpu = (service1.running - service0.running) / values;
    double bareCpu = (bare1.running - bare0.running) / values;
    double serviceWait = (service1.waiting - service0.waiting) / values;
    double bareWait = (bare1.waiting - bare0.waiting) / values;
    using bench::median;
    std::printf("ifstack: %ld values; per value GETNEXT %.1f us (bare %.1f us, snmpd ifDescr "
                "%.1f us over %ld), GETBULK %.1f us (bare %.1f us); on a CPU %.1f us (bare "
                "%.1f us), waiting for one %.1f us (bare %.1f us)\n",
                stackRows, median(stackNext) * 1e6, median(bareNext) * 1e6, median(ifNext) * 1e6,
                ifRows, median(stackBulk) * 1e6, median(bareBulk) * 1e6, serviceCpu * 1e6,
                bareCpu * 1e6, serviceWait * 1e6, bareWait * 1e6);
    std::printf("ratio ifstack_getnext_over_bare %.3f\n", median(bareNext) / median(stackNext));
    std::printf("ratio ifstack_getbulk_over_bare %.3f\n", median(bareBulk) / median(stackBulk));
    std::printf("ratio ifstack_getnext_over_ifmib %.3f\n", median(ifNext) / median(stackNext));
    std::printf("ratio ifstack_cpu_over_bare %.3f\n", bareCpu / serviceCpu);
    std::fflush(stdout);
  }
  if (!wanted("vcl")) return 0;

  // The VCL table with N routed PVCs on one link against its floor.
  double worstNext = 0, worstBulk = 0;
  for (std::size_t i = 0; i < vcCounts.size(); ++i) {
    const long vcs = vcCounts[i];
    check(s.restartWithVcs(static_cast<int>(vcs)), "the VCL table is not served");
    bench::pinProcess(s.servicePid(), {cpu});
    check(m.walk(kVclAdmin) == vcs, "the VCL table does not have the VCs of the scenario");
    // The whole walk: its first values pay for the table reads the rest are
    // answered from, so a sample of a few would overstate the floor.
    const long sample = vcs;
    auto nextRequests = driverRequestsOf(s, m, kVclAdmin, 0, sample);
    auto bulkRequests = driverRequestsOf(s, m, kVclAdmin, kBulk, sample);
    check(!nextRequests.empty() && !bulkRequests.empty(), "no driver requests seen");
    const double nextPerValue = static_cast<double>(nextRequests.size()) / sample;
    const double bulkPerValue = static_cast<double>(bulkRequests.size()) / sample;
    const int rounds = vcs >= 1000 ? 3 : vcs >= 100 ? 8 : 30;
    std::vector<double> nextRatio, bulkRatio, atmNext, atmBulk, bareNext, bareBulk, request;
    for (int round = 0; round < rounds; ++round) {
      double a = perValue(m, kVclAdmin, 0, vcs);
      double b = perValue(m, bareTable(static_cast<int>(i) + 2), 0, vcs);
      double c = perValue(m, kVclAdmin, kBulk, vcs);
      double d = perValue(m, bareTable(static_cast<int>(i) + 2), kBulk, vcs);
      double r = replay(nextRequests);
      double rb = replay(bulkRequests);
      nextRatio.push_back(a / (nextPerValue * r + b));
      bulkRatio.push_back(c / (bulkPerValue * rb + d));
      atmNext.push_back(a);
      atmBulk.push_back(c);
      bareNext.push_back(b);
      bareBulk.push_back(d);
      request.push_back(r);
    }
    double rn = bench::median(nextRatio), rb = bench::median(bulkRatio);
    std::printf("atm_vcl %ld VCs: %.1f driver requests per value, one request %.1f us; per value "
                "GETNEXT %.1f us (bare %.1f us), GETBULK %.1f us (bare %.1f us); over the floor "
                "%.3f by GETNEXT, %.3f by GETBULK\n",
                vcs, nextPerValue, bench::median(request) * 1e6, bench::median(atmNext) * 1e6,
                bench::median(bareNext) * 1e6, bench::median(atmBulk) * 1e6,
                bench::median(bareBulk) * 1e6, rn, rb);
    std::fflush(stdout);
    worstNext = std::max(worstNext, rn);
    worstBulk = std::max(worstBulk, rb);
  }
  std::printf("ratio atm_vcl_getnext_over_floor %.3f\n", worstNext);
  std::printf("ratio atm_vcl_getbulk_over_floor %.3f\n", worstBulk);
  return 0;
}

int main(int argc, char** argv) {
  return bench::guarded("bench_snmp_walks", [&] { return benchMain(argc, argv); });
}
