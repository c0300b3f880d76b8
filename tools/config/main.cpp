// Entry of `Fenwick`: no arguments; the console is the process's terminal.
#include <cstdio>

#include "platform/win32/console.h"
#include "platform/win32/registry.h"
#include "tools/config/fenwick.h"

int main(int argc, char** argv) {
  win32::setCommandLine(argc, argv);
  if (auto why = win32::registry::requireMachine()) {
    std::fprintf(stderr, "Fenwick.exe: %s\n", why->c_str());
    return -1;
  }
  return fenwick::run(stdin, stdout);
}
