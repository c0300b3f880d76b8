// Entry of `update`: no arguments; the console is the process's terminal.
#include "platform/win32/console.h"
#include "tools/update/update.h"

int main(int argc, char** argv) {
  win32::setCommandLine(argc, argv);
  return update::run(stdin, stdout);
}
