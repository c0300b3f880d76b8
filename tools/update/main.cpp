// Entry of `update`: no arguments; the console is the process's terminal.
#include <cstdio>

#include "tools/update/update.h"
#include "tools/common/tool_registry.h"

namespace {
// Passed to startOnMachine together with the program's name; it sums up the registration and its
// exit codes.
constexpr const char* kAbout =
    "Registers each adapter link's SONET-line, SONET-path and ATM pseudo-adapters with TCP/IP\n"
    "in the registry of the machine folder ($PELORA_MACHINE). It asks one Yes/No question\n"
    "(y, n, or Enter for Yes); at the end of its input the answer is No and nothing changes.\n"
    "Exit code: the number of links registered; 1 declined or SNMP already enabled; 255 on failure,\n"
    "also when a value of the driver's Linkage could not be read or written.\n";
}

int main(int argc, char** argv) {
  // A code from startOnMachine ends main before any registry change; otherwise update::run decides
  // the exit code.
  if (auto code = tools::startOnMachine(argc, argv, "update.exe", kAbout)) return *code;
  // stdin feeds the key wait after setup failures, and stdout takes the progress and error lines.
  return update::run(stdin, stdout);
}
