// Entry of `Garrow`: no arguments; the console is the process's terminal.
#include <cstdio>

#include "tools/install/garrow.h"
#include "tools/common/tool_registry.h"

int main(int argc, char** argv) {
  if (!tools::startOnMachine(argc, argv, "Garrow.exe")) return -1;
  return garrow::run(stdin, stdout);
}
