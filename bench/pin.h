// Keeping the sides of a benchmark on chosen CPUs, so that a run measures
// the placement it names and not wherever the scheduler put them.
#pragma once

#include <dirent.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

// The CPUs this process may run on.
inline std::vector<int> allowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (::sched_getaffinity(0, sizeof set, &set) == 0)
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &set)) cpus.push_back(c);
  if (cpus.empty()) cpus.push_back(0);
  return cpus;
}

// One thread (0: the calling one).
inline void pinThread(pid_t tid, const std::vector<int>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : cpus) CPU_SET(c, &set);
  ::sched_setaffinity(tid, sizeof set, &set);
}

// Every thread the process has now; those it starts later inherit it.
inline void pinProcess(pid_t pid, const std::vector<int>& cpus) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d))
    if (e->d_name[0] != '.') pinThread(std::atoi(e->d_name), cpus);
  ::closedir(d);
}

}  // namespace bench
