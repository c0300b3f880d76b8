// The programs' standard options: help on stdout, usage errors on stderr.
#include "platform/win32/program.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace win32 {

// The scan stops at a "--", so an option after it is left for the program; the first help or
// version argument found decides the answer.
std::optional<int> standardOption(const Program& program, int& argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--") == 0) {
      // Example: reg query -- --help with argc 4 becomes reg query --help with argc 3.
      std::copy(argv + i + 1, argv + argc + 1, argv + i);  // argv[argc], the null, with them
      --argc;
      return std::nullopt;
    }
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::printf("%s\n%s", program.usage, program.about);
      // Exit 1 when the help could not be written to stdout.
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (program.version && std::strcmp(arg, "--version") == 0) {
      std::printf("%s (Pelora) %s\n", program.name, PELORA_VERSION);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
  }
  return std::nullopt;
}

int usageError(const Program& program, const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "%s: %s\n", program.name, why.c_str());
  std::fputs(program.usage, stderr);
  std::fprintf(stderr, "(%s --help says more)\n", program.name);
  return 2;
}

// Precondition: i < argc. A longer name such as --named, or an empty --name=, is not taken; the
// spaced form needs a following argument.
bool optionValue(int argc, char** argv, int& i, const char* name, std::string& value) {
  const std::size_t n = std::strlen(name);
  if (std::strncmp(argv[i], name, n) != 0) return false;
  if (argv[i][n] == '=' && argv[i][n + 1]) {
    value = argv[i] + n + 1;
    return true;
  }
  if (argv[i][n] != '\0' || i + 1 >= argc) return false;
  value = argv[++i];
  return true;
}

}  // namespace win32
