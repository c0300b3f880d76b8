// Entry of `Iskel`: no arguments; its boxes answer on the console.
#include <cstdio>

#include "platform/win32/console.h"
#include "platform/win32/registry.h"
#include "tools/uninstall/iskel.h"

int main(int argc, char** argv) {
  win32::setCommandLine(argc, argv);
  if (auto why = win32::registry::requireMachine()) {
    std::fprintf(stderr, "Iskel.exe: %s\n", why->c_str());
    return -1;
  }
  return iskel::run();
}
