// Entry of `Iskel`: no arguments; its boxes answer on the console.
#include "tools/uninstall/iskel.h"
#include "tools/common/tool_registry.h"

int main(int argc, char** argv) {
  if (!tools::startOnMachine(argc, argv, "Iskel.exe")) return -1;
  return iskel::run();
}
