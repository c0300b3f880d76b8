// bench_bulkwalk_loaded: a default `snmpbulkwalk -v2c` (snmpd's default
// timeout and retries) of each of the four views on the demo machine, first
// on the machine as it is, then with every core kept busy. Prints each
// walk's values and seconds, and `ratio bulkwalks_completed_loaded` (the
// share of the four that completed under load; the goal is 1) and
// `ratio bulkwalk_loaded_over_quiet` (the slowest loaded walk against the
// same view's quiet one).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>
#include "bench/snmp_stack.h"

namespace {
using bench::AgentView;

struct Walk {
  bool completed = false;
  long values = 0;
  double seconds = 0;
};

Walk bulkwalk(bench::Stack& s, const AgentView& v) {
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

}  // namespace

int main() {
  bench::Stack s;
  if (const AgentView* v = s.serveAllViews()) {
    std::fprintf(stderr, "bench_bulkwalk_loaded: %s is not served\n", v->name);
    return 1;
  }
  std::vector<Walk> quiet, loaded;
  for (const AgentView& v : bench::kAgentViews) quiet.push_back(bulkwalk(s, v));
  {
    bench::BusyCores busy;
    for (const AgentView& v : bench::kAgentViews) loaded.push_back(bulkwalk(s, v));
  }

  int completed = 0;
  double worst = 0;
  for (std::size_t i = 0; i < std::size(bench::kAgentViews); ++i) {
    std::printf("bulkwalk %s: quiet %ld values in %.2f s%s; loaded %ld values in %.2f s%s\n",
                bench::kAgentViews[i].name, quiet[i].values, quiet[i].seconds,
                quiet[i].completed ? "" : " (failed)", loaded[i].values, loaded[i].seconds,
                loaded[i].completed ? "" : " (failed)");
    completed += loaded[i].completed ? 1 : 0;
    if (quiet[i].seconds > 0) worst = std::max(worst, loaded[i].seconds / quiet[i].seconds);
  }
  std::printf("ratio bulkwalks_completed_loaded %.2f\n", completed / 4.0);
  std::printf("ratio bulkwalk_loaded_over_quiet %.2f\n", worst);
  return 0;
}
