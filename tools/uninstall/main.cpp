// Entry of `Iskel`: no arguments; its boxes answer on the console.
#include "tools/uninstall/iskel.h"
#include "tools/common/tool_registry.h"

namespace {
// The text passed to startOnMachine together with the program's name; it describes what the
// removal touches and what each exit code means.
constexpr const char* kAbout =
    "Removes the SNMP agents that Garrow.exe installed on the machine folder ($PELORA_MACHINE):\n"
    "their registry keys and values, their files in C:\\WINNT\\system32, and Fenwick.exe, Iskel.exe\n"
    "and crv_snmp.hlp from C:\\WINNT. It asks one Yes/No question (y, n, or Enter for Yes); at\n"
    "the end of its input the answer is No and nothing changes.\n"
    "Exit code: 1 removed, nothing to remove, or declined; 255 when SOFTWARE\\Microsoft is missing\n"
    "or when something stays (its last box lists what).\n";
}

int main(int argc, char** argv) {
  // When startOnMachine answers a code, main ends with it and the removal never runs; otherwise
  // the result of iskel::run is the exit code.
  if (auto code = tools::startOnMachine(argc, argv, "Iskel.exe", kAbout)) return *code;
  return iskel::run();
}
