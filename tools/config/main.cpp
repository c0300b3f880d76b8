// Entry of `Fenwick`: no arguments; the console is the process's terminal.
#include <cstdio>

#include "tools/config/fenwick.h"
#include "tools/common/tool_registry.h"

namespace {
// The text --help prints. It states the exit code as 255 for the -1 that run answers.
constexpr const char* kAbout =
    "Switches each installed SNMP agent (atm, sonet, lec, ifstack) on or off and sets its log\n"
    "level (1 to 4), then the trap agent and its trap switches, in the registry of the machine\n"
    "folder ($PELORA_MACHINE). It asks Yes/No questions (y, n, or Enter for the default) and\n"
    "reads each log level as a line (Enter for 1), writing each answer as it is given.\n"
    "Exit code: 0; 1 trap agent left off; 255 on failure, and when its input ends before its\n"
    "last question (the answers given before stay written).\n";
}

int main(int argc, char** argv) {
  // startOnMachine answers a code only when the tool must stop. Otherwise the process's own
  // terminal streams are the console.
  if (auto code = tools::startOnMachine(argc, argv, "Fenwick.exe", kAbout)) return *code;
  return fenwick::run(stdin, stdout);
}
