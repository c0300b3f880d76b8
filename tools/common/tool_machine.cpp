// The setup tools' test fixture: temporary machine folders, seeds, program
// runs with piped input, and registry read-back.
#include "tools/common/tool_machine.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/win32/machine.h"
#include "platform/win32/reg/regfile.h"
#include "platform/win32/registry.h"
#include "tools/common/tool_registry.h"

namespace fs = std::filesystem;

namespace tools::testing {

namespace {
// Counts the machines made in this process. Together with the pid it gives each fixture its own
// folder, even while an earlier one still exists. Being atomic, fixtures built on different
// threads still get distinct numbers.
std::atomic<int> machineCount{0};

// Flushes pending writes so they reach the file, rewinds, then reads 4096-byte chunks until fread
// yields 0. Whatever the position was, the whole file comes back, and the position is left at its
// end.
std::string slurp(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  return s;
}

// Wraps s in single quotes for the shell, turning each embedded quote into '\'' (close, escaped
// quote, reopen). For example, it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
}  // namespace

// A seed is found under the directory PELORA_SOURCE_DIR_PATH names, in its machine folder.
fs::path seed(const std::string& name) { return fs::path(PELORA_SOURCE_DIR_PATH) / "machine" / name; }

Machine::Machine() {
  // The folder is named tools_machine.<pid>.<n>; the second machine of pid 4242 gets
  // tools_machine.4242.1.
  root_ = fs::temp_directory_path() /
          ("tools_machine." + std::to_string(getpid()) + "." + std::to_string(machineCount++));
  // A folder left by an earlier process with the same pid is wiped, so every machine starts empty.
  fs::remove_all(root_);
  // create_directories makes every intermediate folder, so this one call lays out the C: drive
  // down to drivers\etc\atm.
  fs::create_directories(root_ / "c" / "WINNT" / "system32" / "drivers" / "etc" / "atm");
  fs::create_directories(root_ / "dev");
  // The root is set before the registry is switched to the machine folder; the destructor repeats
  // the pair with an empty root.
  win32::setMachineRoot(root_);
  win32::registry::useMachineFolder();
}

Machine::~Machine() {
  win32::setMachineRoot({});
  win32::registry::useMachineFolder();
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root_, ec);
}

void Machine::import(const fs::path& regFile) {
  std::string error;
  // importFile reports failure by returning false with a message; throwing it makes the calling
  // test fail at the import itself.
  if (!win32::regfile::importFile(regFile, &error)) throw std::runtime_error(error);
}

void Machine::importText(const std::string& regText) {
  const fs::path file = root_ / "import.reg";
  // The temporary stream is closed, and so flushed, at the end of this statement, before import
  // reads the file. Binary mode keeps the line ends as given.
  std::ofstream(file, std::ios::binary) << regText;
  import(file);
  fs::remove(file);
}

fs::path Machine::host(const std::string& windowsPath) const { return *win32::mapPath(windowsPath); }

void Machine::writeFile(const std::string& windowsPath, const std::string& content) const {
  const fs::path p = host(windowsPath);
  // Parent folders are made first, so a Windows path of any depth can be written.
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

Machine::Run Machine::runProgram(const fs::path& program, const std::string& input, const std::string& prefix,
                                 const std::string& arguments) const {
  // Both files sit in the machine folder and are rewritten by each call, so a second run replaces
  // the first run's input and output.
  const fs::path in = root_ / "stdin.txt", out = root_ / "stdout.txt";
  std::ofstream(in, std::ios::binary) << input;
  // PELORA_MACHINE is set for the child command only. The prefix comes before the program so it
  // wraps it. arguments stays unquoted so the shell splits it into words, and 2>&1 merges stderr
  // into the kept output.
  const std::string command = "PELORA_MACHINE=" + quoted(root_.string()) + " " + prefix + quoted(program.string()) + " " +
                              arguments + " <" +
                              quoted(in.string()) + " >" + quoted(out.string()) + " 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream o(out, std::ios::binary);
  std::ostringstream s;
  s << o.rdbuf();
  // system answers a wait status: a normal exit gives its 8-bit code, so a program returning -1
  // shows 255. Any other end, such as a kill by a signal, gives -1000.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1000, s.str()};
}

Console::Console(const std::string& input) : in_(std::tmpfile()), out_(std::tmpfile()) {
  std::fwrite(input.data(), 1, input.size(), in_);
  // Rewound so the tool reads the input from its first byte.
  std::rewind(in_);
}

Console::~Console() {
  std::fclose(in_);
  // Files from tmpfile are removed when they are closed.
  std::fclose(out_);
}

// Reads from the start everything the tool wrote, flushing first.
std::string Console::output() const { return slurp(out_); }

bool keyExists(const std::string& key) {
  Key k;
  // Any open failure counts as absent, not only a missing key.
  return openKey(HKEY_LOCAL_MACHINE, key, KEY_READ, k) == ERROR_SUCCESS;
}

std::optional<RawValue> raw(const std::string& key, const std::string& name) {
  Key k;
  if (openKey(HKEY_LOCAL_MACHINE, key, KEY_READ, k) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0, size = 0;
  // The first query passes no buffer and only learns the type and byte size. The second fills a
  // buffer of that size, and resize trims to the count it reports.
  if (RegQueryValueExA(k.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  RawValue v{type, std::vector<BYTE>(size)};
  if (RegQueryValueExA(k.get(), name.c_str(), nullptr, &type, v.data.data(), &size) != ERROR_SUCCESS)
    return std::nullopt;
  v.data.resize(size);
  return v;
}

std::optional<DWORD> dword(const std::string& key, const std::string& name) {
  auto v = raw(key, name);
  // Only a REG_DWORD of exactly 4 bytes is taken. memcpy reads it in host byte order without any
  // alignment need.
  if (!v || v->type != REG_DWORD || v->data.size() != 4) return std::nullopt;
  DWORD d = 0;
  std::memcpy(&d, v->data.data(), 4);
  return d;
}

std::optional<std::string> text(const std::string& key, const std::string& name) {
  auto v = raw(key, name);
  if (!v) return std::nullopt;
  // The type is not checked, so any value is read as bytes. The bytes "enable\0" give "enable";
  // with no NUL, find yields npos and the whole text is kept.
  std::string s(v->data.begin(), v->data.end());
  return s.substr(0, s.find('\0'));
}

std::optional<std::vector<std::string>> list(const std::string& key, const std::string& name) {
  auto v = raw(key, name);
  if (!v) return std::nullopt;
  std::vector<std::string> strings;
  std::string current;
  // Each NUL ends one string, and a NUL with nothing before it ends the list. "a\0bc\0\0" gives
  // {"a","bc"}; an empty entry in the middle would end the list early, and trailing bytes without
  // a NUL are dropped.
  for (BYTE b : v->data) {
    if (b != 0) {
      current += static_cast<char>(b);
    } else if (current.empty()) {
      break;
    } else {
      strings.push_back(current);
      current.clear();
    }
  }
  return strings;
}

std::vector<std::string> subkeys(const std::string& key) {
  std::vector<std::string> names;
  Key k;
  if (openKey(HKEY_LOCAL_MACHINE, key, KEY_READ, k) != ERROR_SUCCESS) return names;
  // Indexes from 0 until the call fails, whether at the last subkey or on any error. size is reset
  // each pass because the call overwrites it with the name's length.
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD size = sizeof name;
    if (RegEnumKeyExA(k.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(name);
  }
  return names;
}

std::vector<std::string> valueNames(const std::string& key) {
  std::vector<std::string> names;
  Key k;
  if (openKey(HKEY_LOCAL_MACHINE, key, KEY_READ, k) != ERROR_SUCCESS) return names;
  // Same enumeration over value names; a key that does not open gives an empty list, as one with
  // no values would.
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD size = sizeof name;
    if (RegEnumValueA(k.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(name);
  }
  return names;
}

}  // namespace tools::testing
