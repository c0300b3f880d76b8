// Entry of `Garrow`: no arguments; the console is the process's terminal.
#include "platform/win32/console.h"
#include "tools/install/garrow.h"

int main(int argc, char** argv) {
  win32::setCommandLine(argc, argv);
  return garrow::run(stdin, stdout);
}
