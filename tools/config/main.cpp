// Entry of `Fenwick`: no arguments; the console is the process's terminal.
#include <cstdio>

#include "tools/config/fenwick.h"
#include "tools/common/tool_registry.h"

int main(int argc, char** argv) {
  if (!tools::startOnMachine(argc, argv, "Fenwick.exe")) return -1;
  return fenwick::run(stdin, stdout);
}
