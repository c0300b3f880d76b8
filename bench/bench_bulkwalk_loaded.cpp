// bench_bulkwalk_loaded: a default `snmpbulkwalk -v2c` (snmpd's default
// timeout and retries) of each of the four views on the demo machine, first
// on the machine as it is, then with every core kept busy. Prints each
// walk's values and seconds, and `ratio bulkwalks_completed_loaded` (the
// share of the four that completed under load; the goal is 1) and
// `ratio bulkwalk_loaded_over_quiet` (the slowest loaded walk against the
// same view's quiet one).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>
#include "bench/snmp_stack.h"

namespace {
struct View {
  const char* name;
  const char* mib;
  const char* file;
  const char* oid;
};
const View kViews[] = {
    {"sonet", "sonetmib", "Brevik.dll", "1.3.6.1.2.1.10.39"},
    {"lec", "lecmib", "Calder.dll", "1.3.6.1.4.1.353.5.3.1"},
    {"atm", "atmmib", "Dunmore.dll", "1.3.6.1.2.1.37.1"},
    {"ifstack", "ifstackmib", "Halvern.dll", "1.3.6.1.2.1.31.1.2"},
};

struct Walk {
  bool completed = false;
  long values = 0;
  double seconds = 0;
};

Walk bulkwalk(bench::Stack& s, const View& v) {
  Walk w;
  std::string out;
  double t0 = bench::now();
  int rc = s.runTool("snmpbulkwalk", {v.oid}, 120, &out);
  w.seconds = bench::now() - t0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(std::string(".") + v.oid + ".", 0) == 0) ++w.values;
  w.completed = rc == 0 && out.find("Timeout") == std::string::npos && w.values > 0;
  return w;
}

// One busy child per core; each also stops by itself after a while.
std::vector<pid_t> loadEveryCore() {
  std::vector<pid_t> hogs;
  long cores = sysconf(_SC_NPROCESSORS_ONLN);
  for (long i = 0; i < cores; ++i) {
    pid_t p = fork();
    if (p == 0) {
      alarm(600);
      volatile unsigned long n = 0;
      for (;;) n = n + 1;
    }
    if (p > 0) hogs.push_back(p);
  }
  return hogs;
}
}  // namespace

int main() {
  bench::Stack s;
  for (const View& v : kViews) s.installAgent(v.mib, v.file);
  s.startSimulator();
  s.startSnmpd();
  s.startService();
  for (const View& v : kViews)
    if (!s.waitForView(v.oid)) {
      std::fprintf(stderr, "bench_bulkwalk_loaded: %s is not served\n", v.name);
      return 1;
    }
  std::vector<Walk> quiet, loaded;
  for (const View& v : kViews) quiet.push_back(bulkwalk(s, v));
  std::vector<pid_t> hogs = loadEveryCore();
  for (const View& v : kViews) loaded.push_back(bulkwalk(s, v));
  for (pid_t p : hogs) kill(p, SIGKILL);
  for (pid_t p : hogs) waitpid(p, nullptr, 0);

  int completed = 0;
  double worst = 0;
  for (std::size_t i = 0; i < std::size(kViews); ++i) {
    std::printf("bulkwalk %s: quiet %ld values in %.2f s%s; loaded %ld values in %.2f s%s\n",
                kViews[i].name, quiet[i].values, quiet[i].seconds,
                quiet[i].completed ? "" : " (failed)", loaded[i].values, loaded[i].seconds,
                loaded[i].completed ? "" : " (failed)");
    completed += loaded[i].completed ? 1 : 0;
    if (quiet[i].seconds > 0) worst = std::max(worst, loaded[i].seconds / quiet[i].seconds);
  }
  std::printf("ratio bulkwalks_completed_loaded %.2f\n", completed / 4.0);
  std::printf("ratio bulkwalk_loaded_over_quiet %.2f\n", worst);
  return 0;
}
