// Entry of `update`: no arguments; the console is the process's terminal.
#include <cstdio>

#include "platform/win32/console.h"
#include "platform/win32/registry.h"
#include "tools/update/update.h"

int main(int argc, char** argv) {
  win32::setCommandLine(argc, argv);
  if (auto why = win32::registry::requireMachine()) {
    std::fprintf(stderr, "update.exe: %s\n", why->c_str());
    return -1;
  }
  return update::run(stdin, stdout);
}
