// Entry of `Garrow`: no arguments; the console is the process's terminal.
#include <cstdio>

#include "tools/install/garrow.h"
#include "tools/common/tool_registry.h"

namespace {
// A run that returns -1 ends with the process exit status 255, as the exit codes below describe.
constexpr const char* kAbout =
    "Installs the SNMP agents on the machine folder ($PELORA_MACHINE): copies Dunmore.dll,\n"
    "Brevik.dll, Halvern.dll, Calder.dll and Tarrant.dll into C:\\WINNT\\system32, Fenwick.exe,\n"
    "Iskel.exe and crv_snmp.hlp into C:\\WINNT, and registers the agents with the SNMP service.\n"
    "It asks one Yes/No question (y, n, or Enter for Yes), then the source folder (a path of\n"
    "the machine, such as C:\\agents, holding all eight files) on the console; at the end of its\n"
    "input the question is answered No, and a folder not given stops it before it copies anything.\n"
    "Exit code: 1 done or declined; 255 on failure or when no folder was given.\n";
}

int main(int argc, char** argv) {
  // When the start-up check yields a code, main returns it and the installer never runs.
  if (auto code = tools::startOnMachine(argc, argv, "Garrow.exe", kAbout)) return *code;
  // The console is the process's own standard input and output.
  return garrow::run(stdin, stdout);
}
