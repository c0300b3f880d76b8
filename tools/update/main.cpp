// Entry of `update`: no arguments; the console is the process's terminal.
#include <cstdio>

#include "tools/update/update.h"
#include "tools/common/tool_registry.h"

int main(int argc, char** argv) {
  if (!tools::startOnMachine(argc, argv, "update.exe")) return -1;
  return update::run(stdin, stdout);
}
