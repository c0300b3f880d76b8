// Sanitizer builds only: fontconfig keeps its caches for the life of the
// process, and so does the D-Bus connection Qt opens under a real X server;
// neither is a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libfreetype.so\nleak:libdbus-1.so\n";
}
