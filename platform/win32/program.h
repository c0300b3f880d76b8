// A program's standard options, the same for every program of the suite:
// --help or -h prints its usage and what it does on stdout (exit 0),
// --version prints its version (exit 0), and a command line it cannot take
// gets its usage on stderr (exit 2).
#pragma once
#include <optional>
#include <string>

namespace win32 {

struct Program {
  const char* name;   // as the user types it: "reg", "Garrow.exe"
  const char* usage;  // the usage lines, each starting "usage: " or blanks
  const char* about;  // what the program does, for --help
  bool version;       // whether it takes --version
};

// The exit code when an argument before "--" is --help, -h or (where
// taken) --version, after printing the answer; none for any other command
// line. A "--" ends the search: it is taken out of argv (argc one less),
// and what follows it is read as the program reads its arguments, so that
// "reg query -- --help" names a key, not the help.
std::optional<int> standardOption(const Program& program, int& argc, char** argv);
// Prints why (when given) and the usage on stderr; answers 2.
int usageError(const Program& program, const std::string& why = {});
// An option with a value at argv[i], as "--name VALUE" or "--name=VALUE":
// true with the value taken (i moved past it), false when argv[i] is not
// that option with a value.
bool optionValue(int argc, char** argv, int& i, const char* name, std::string& value);

}  // namespace win32
