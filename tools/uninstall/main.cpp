// Entry of `Iskel`: no arguments; its boxes answer on the console.
#include "platform/win32/console.h"
#include "tools/uninstall/iskel.h"

int main(int argc, char** argv) {
  win32::setCommandLine(argc, argv);
  return iskel::run();
}
