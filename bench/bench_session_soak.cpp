// bench_session_soak: the demo machine's four views walked by 8 loops of
// snmpwalk and snmpbulkwalk at once, with every core kept busy, for 5
// minutes (PELORA_SOAK_SECONDS to change it). Counts the walks that
// completed and failed and the times snmp-service registered its views
// again with snmpd (its log says "serving" once per registration), and
// prints the load average at the start and the end. The goal of
// `ratio session_reregistrations_loaded` is 0.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#include "bench/snmp_stack.h"

namespace {
struct View {
  const char* file;
  const char* mib;
  const char* oid;
};
const View kViews[] = {
    {"Brevik.dll", "sonetmib", "1.3.6.1.2.1.10.39"},
    {"Calder.dll", "lecmib", "1.3.6.1.4.1.353.5.3.1"},
    {"Dunmore.dll", "atmmib", "1.3.6.1.2.1.37.1"},
    {"Halvern.dll", "ifstackmib", "1.3.6.1.2.1.31.1.2"},
};
constexpr int kLoops = 8;

double loadAverage() {
  double load[1];
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// One busy child per core, each stopping by itself too.
std::vector<pid_t> loadEveryCore(unsigned seconds) {
  std::vector<pid_t> hogs;
  long cores = sysconf(_SC_NPROCESSORS_ONLN);
  for (long i = 0; i < cores; ++i) {
    pid_t p = fork();
    if (p == 0) {
      alarm(seconds);
      volatile unsigned long n = 0;
      for (;;) n = n + 1;
    }
    if (p > 0) hogs.push_back(p);
  }
  return hogs;
}

struct Tally {
  std::atomic<long> completed{0}, failed{0};
};

// Walks one view again and again until the end: snmpwalk on even loops,
// snmpbulkwalk on odd ones, each walk bounded.
void walkLoop(bench::Stack& s, int loop, double end, Tally& tally) {
  const View& v = kViews[loop % std::size(kViews)];
  const std::string tool = loop % 2 == 0 ? "snmpwalk" : "snmpbulkwalk";
  const auto out = s.root() / ("soak." + std::to_string(loop) + ".out");
  while (bench::now() < end) {
    std::vector<std::string> argv{"/usr/bin/" + tool, "-v2c", "-c", "public", "-On",
                                  "127.0.0.1:" + std::to_string(s.port()), v.oid};
    snmp_test::Process walk(argv, s.environment(), out);
    const double limit = bench::now() + 120;
    while (walk.running() && bench::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int code = walk.stop();
    const std::string said = snmp_test::readFile(out);
    const bool ok = code == 0 && said.find("Timeout") == std::string::npos &&
                    said.find(std::string(".") + v.oid + ".") != std::string::npos;
    (ok ? tally.completed : tally.failed)++;
  }
}
}  // namespace

int main() {
  const char* text = std::getenv("PELORA_SOAK_SECONDS");
  const double seconds = text != nullptr && std::atof(text) > 0 ? std::atof(text) : 300;
  bench::Stack s;
  for (const View& v : kViews) s.installAgent(v.mib, v.file);
  s.startSimulator();
  s.startSnmpd();
  s.startService();
  for (const View& v : kViews)
    if (!s.waitForView(v.oid)) {
      std::fprintf(stderr, "bench_session_soak: %s is not served\n", v.oid);
      return 1;
    }
  const std::size_t registeredBefore = count(s.serviceLog(), "snmp-service: serving");
  std::printf("load average at the start %.2f\n", loadAverage());
  std::vector<pid_t> hogs = loadEveryCore(static_cast<unsigned>(seconds) + 180);
  Tally tally;
  const double start = bench::now(), end = start + seconds;
  std::vector<std::thread> loops;
  for (int i = 0; i < kLoops; ++i) loops.emplace_back(walkLoop, std::ref(s), i, end, std::ref(tally));
  double highest = 0;
  while (bench::now() < end) {
    std::this_thread::sleep_for(std::chrono::seconds(5));
    highest = std::max(highest, loadAverage());
  }
  for (auto& t : loops) t.join();
  const double loadAtEnd = loadAverage();
  for (pid_t p : hogs) kill(p, SIGKILL);
  for (pid_t p : hogs) waitpid(p, nullptr, 0);
  const std::string log = s.serviceLog();
  const std::size_t again = count(log, "snmp-service: serving") - registeredBefore;
  std::printf("%.0f s, %d walk loops, %ld hogs: %ld walks completed, %ld failed; load average at the end %.2f, "
              "highest %.2f; snmp-service registered its views again %zu time(s), lost the master %zu time(s)\n",
              bench::now() - start, kLoops, static_cast<long>(hogs.size()), tally.completed.load(),
              tally.failed.load(), loadAtEnd, highest, again, count(log, "lost the AgentX master"));
  std::printf("ratio session_reregistrations_loaded %zu\n", again);
  const long walks = tally.completed + tally.failed;
  std::printf("ratio soak_walks_completed_loaded %.3f\n", walks > 0 ? static_cast<double>(tally.completed) / walks : 0);
  return 0;
}
