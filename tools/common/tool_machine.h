// Test fixture of the setup tools: a temporary machine folder seeded from a
// .reg file, the registry read back through the API, a tool run in process
// on text streams or as a program with its console input piped.
#pragma once
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace tools::testing {

// The seeds of machine/ ("two.reg", "demo.reg", "nosnmp.reg").
std::filesystem::path seed(const std::string& name);

class Machine {
 public:
  // An empty machine folder; the process's registry and paths use it.
  Machine();
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Imports a .reg file (a seed or text written here) into the registry.
  void import(const std::filesystem::path& regFile);
  void importText(const std::string& regText);
  const std::filesystem::path& root() const { return root_; }
  // The host path of a Windows path of the machine.
  std::filesystem::path host(const std::string& windowsPath) const;
  void writeFile(const std::string& windowsPath, const std::string& content) const;

  struct Run {
    int code;  // the exit status, 255 for -1
    std::string output;
  };
  // Runs a program of the build in this machine with input on its stdin and
  // the arguments (shell words) after it; a prefix (such as a setpriv
  // command) runs it as another user.
  Run runProgram(const std::filesystem::path& program, const std::string& input, const std::string& prefix = {},
                 const std::string& arguments = {}) const;

 private:
  std::filesystem::path root_;
};

// A tool's run in process on text streams: input fed to it, output kept.
class Console {
 public:
  explicit Console(const std::string& input);
  ~Console();
  std::FILE* in() const { return in_; }
  std::FILE* out() const { return out_; }
  std::string output() const;

 private:
  std::FILE* in_;
  std::FILE* out_;
};

// The registry as the tools leave it (key paths below HKEY_LOCAL_MACHINE).
bool keyExists(const std::string& key);
std::optional<DWORD> dword(const std::string& key, const std::string& name);
// A REG_SZ / REG_EXPAND_SZ value as stored, with its NUL and its type.
struct RawValue {
  DWORD type;
  std::vector<BYTE> data;
};
std::optional<RawValue> raw(const std::string& key, const std::string& name);
// The text of a string value (up to its NUL).
std::optional<std::string> text(const std::string& key, const std::string& name);
// The strings of a REG_MULTI_SZ value.
std::optional<std::vector<std::string>> list(const std::string& key, const std::string& name);
std::vector<std::string> subkeys(const std::string& key);
std::vector<std::string> valueNames(const std::string& key);

}  // namespace tools::testing
