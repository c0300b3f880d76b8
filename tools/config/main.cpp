// Entry of `Fenwick`: no arguments; the console is the process's terminal.
#include "platform/win32/console.h"
#include "tools/config/fenwick.h"

int main(int argc, char** argv) {
  win32::setCommandLine(argc, argv);
  return fenwick::run(stdin, stdout);
}
