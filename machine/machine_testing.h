// Test-only: running a command line of the machine tools and reading a file
// back, for the seed and machine-folder tests (built with SEED_DIR and
// REG_TOOL defined).
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace machine_testing {

struct Outcome {
  int rc;
  std::string output;
};

// Runs a shell command line, capturing both its streams.
inline Outcome shell(const std::string& command) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// One shell word: the text in single quotes, a quote inside escaped.
inline std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// make-machine of a seed of this folder (two.reg, demo.reg) into machine,
// under that umask.
inline Outcome makeMachine(const std::string& seed, const std::filesystem::path& machine,
                           const std::string& umask = "022") {
  const std::filesystem::path seeds = SEED_DIR;
  return shell("umask " + umask + "; PELORA_REG=" + quoted(REG_TOOL) + " " +
               quoted((seeds / "make-machine").string()) + " " + quoted((seeds / seed).string()) +
               " " + quoted(machine.string()));
}

inline std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace machine_testing
