// `reg`, the registry tool of the machine named by PELORA_MACHINE: imports
// and exports REGEDIT4 text, shows a key, sets and deletes values. Exit
// codes: 0 done, 1 the registry refused or lacks what was named, 2 usage
// or a malformed file.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/reg/regfile.h"
#include "platform/win32/program.h"
#include "platform/win32/reg_key.h"
#include "platform/win32/registry.h"

namespace {

using namespace win32::regfile;

constexpr const char* kUsage =
    "usage: reg import [--new] FILE.reg apply a REGEDIT4 file (- reads standard input); --new also\n"
    "                                   makes the registry of a machine folder that has none\n"
    "       reg export FILE.reg [KEY]   write KEY (default all) as REGEDIT4 text (- for standard output)\n"
    "       reg query KEY [NAME]        show a key's values and subkeys, or one value\n"
    "       reg set KEY NAME TYPE DATA  set a value, creating the key (TYPE REG_SZ, REG_EXPAND_SZ,\n"
    "                                   REG_MULTI_SZ with items split by \\0, REG_DWORD, REG_BINARY)\n"
    "       reg delete KEY [NAME]       delete a value, or the key with its subkeys\n"
    "       reg --help | --version\n";

constexpr const char* kAbout =
    "The registry tool of the machine folder: its HKEY_LOCAL_MACHINE is the registry.db of the\n"
    "folder named by $PELORA_MACHINE; every command but import --new needs that registry.db.\n"
    "KEY is HKEY_LOCAL_MACHINE\\PATH, HKLM\\PATH or PATH; NAME \"\" is the default value.\n"
    "Exit code: 0 done; 1 not found or refused; 2 usage or a malformed file.\n";

constexpr win32::Program kReg{"reg", kUsage, kAbout, true};

int usage(const std::string& why) { return win32::usageError(kReg, why); }

// Reports on stderr after the reg prefix. The code defaults to 1, a refusal or a missing item;
// callers pass 2 for malformed input.
int fail(const std::string& why, int code = 1) {
  std::cerr << "reg: " << why << '\n';
  return code;
}

// The empty key is the root itself: "" gives HKEY_LOCAL_MACHINE, and "Software" gives
// HKEY_LOCAL_MACHINE\Software.
std::string rootName(const std::string& key) { return "HKEY_LOCAL_MACHINE" + (key.empty() ? "" : "\\" + key); }

// False for a key outside HKEY_LOCAL_MACHINE, which keyBelowRoot reports by giving no answer; key
// is left unchanged then.
bool keyArg(const char* arg, std::string& key) {
  auto k = keyBelowRoot(arg);
  if (!k) return false;
  key = *k;
  return true;
}

int importCommand(const std::string& file) {
  std::string text;
  // The file is read whole and in binary, so the parser sees the bytes and line ends as they are.
  if (file == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(file + ": cannot be read: " + std::strerror(errno));
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  Parsed parsed = parse(text);
  // A nonzero errorLine means parsing failed; nothing reaches the registry, and the exit code is
  // 2, as for a malformed file.
  if (parsed.errorLine)
    return fail(file + ":" + std::to_string(parsed.errorLine) + ": " + parsed.error + "; nothing was applied", 2);
  int line = 0;
  // applyChanges sets line to the file line of the change the registry refused.
  if (LONG rc = applyChanges(parsed.changes, &line); rc != ERROR_SUCCESS)
    return fail(file + ":" + std::to_string(line) + ": the registry refused the change: " + errorText(rc) +
                "; nothing was applied");
  return 0;
}

int exportCommand(const std::string& file, const std::string& key) {
  std::ostringstream text;
  // The whole export is built in memory first, so a missing key or a read failure leaves FILE
  // untouched; the file is truncated only once the text is complete.
  if (LONG rc = exportKey(key, text); rc != ERROR_SUCCESS)
    return fail(rc == ERROR_FILE_NOT_FOUND ? "no key " + rootName(key)
                                           : "cannot read " + rootName(key) + ": " + errorText(rc));
  if (file == "-") {
    std::cout << text.str() << std::flush;
    return std::cout ? 0 : fail("cannot write the standard output");
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text.str();
  // Closing before the check makes a failed final flush show up as a write error.
  out.close();
  if (!out) return fail(file + ": cannot be written: " + std::strerror(errno));
  return 0;
}

// One value as `reg query` lists it; ERROR_NO_MORE_ITEMS past the last.
LONG printValue(HKEY k, DWORD index) {
  std::vector<char> name(16384);
  DWORD nameSize = static_cast<DWORD>(name.size()), type = 0, size = 0;
  // The first call passes no data buffer and learns the data size in size; the second fills a
  // buffer that large.
  if (LONG rc = RegEnumValueA(k, index, name.data(), &nameSize, nullptr, &type, nullptr, &size); rc != ERROR_SUCCESS)
    return rc;
  std::vector<BYTE> data(size);
  // The first call overwrote nameSize with the name's length, so it is set back to the buffer size
  // before the second call.
  nameSize = static_cast<DWORD>(name.size());
  if (LONG rc = RegEnumValueA(k, index, name.data(), &nameSize, nullptr, &type, data.data(), &size);
      rc != ERROR_SUCCESS)
    return rc;
  // An empty name is the default value, listed as (Default).
  std::cout << "    " << (nameSize ? std::string(name.data(), nameSize) : "(Default)") << "    " << typeName(type)
            << "    " << displayData(type, data) << '\n';
  return ERROR_SUCCESS;
}

int queryCommand(const std::string& key, const char* valueName) {
  win32::RegKey k;
  LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, k.out());
  if (rc == ERROR_FILE_NOT_FOUND) return fail("no key " + rootName(key));
  if (rc != ERROR_SUCCESS) return fail("cannot open " + rootName(key) + ": " + errorText(rc));
  if (valueName) {
    DWORD type = 0, size = 0;
    // This is the same two-step read as printValue: the size first, then the data. A failure other
    // than a missing value skips the second call and is reported below.
    rc = RegQueryValueExA(k.get(), valueName, nullptr, &type, nullptr, &size);
    if (rc == ERROR_FILE_NOT_FOUND) return fail("no value \"" + std::string(valueName) + "\" in " + rootName(key));
    std::vector<BYTE> data(size);
    if (rc == ERROR_SUCCESS) rc = RegQueryValueExA(k.get(), valueName, nullptr, &type, data.data(), &size);
    if (rc != ERROR_SUCCESS) return fail("cannot read the value: " + errorText(rc));
    std::cout << "    " << (*valueName ? valueName : "(Default)") << "    " << typeName(type) << "    "
              << displayData(type, data) << '\n';
    return 0;
  }
  // The heading uses the key's name as storedPath gives it, falling back to the key as typed when
  // storedPath has no answer.
  std::string shown = storedPath(key).value_or(key);
  std::cout << rootName(shown) << '\n';
  // A listing cut short by a registry failure says so: it is not the key's
  // whole content.
  for (DWORD i = 0;; ++i) {
    rc = printValue(k.get(), i);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) return fail("cannot read the values of " + rootName(shown) + ": " + errorText(rc));
  }
  std::cout << '\n';
  for (DWORD i = 0;; ++i) {
    char name[256];
    // size is set afresh on each pass because the call overwrites it with the name's length.
    DWORD size = sizeof name;
    rc = RegEnumKeyExA(k.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) return fail("cannot read the subkeys of " + rootName(shown) + ": " + errorText(rc));
    // Under the root, the subkey name stands alone, with no leading backslash.
    std::cout << rootName(shown.empty() ? name : shown + "\\" + name) << '\n';
  }
  return 0;
}

// The bytes of DATA for a value of the type, as `reg set` takes them.
bool encode(DWORD type, const std::string& text, std::vector<BYTE>& data, std::string& why) {
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      // REG_SZ and REG_EXPAND_SZ store the text with one terminating null.
      data.assign(text.begin(), text.end());
      data.push_back(0);
      return true;
    case REG_MULTI_SZ: {
      // Items are cut at the two characters backslash and 0: "a\0b" becomes a, null, b, null,
      // null. Empty text gives a single null, and a trailing separator adds no empty item.
      std::size_t from = 0;
      while (from < text.size()) {
        auto cut = text.find("\\0", from);
        auto item = text.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
        data.insert(data.end(), item.begin(), item.end());
        data.push_back(0);
        if (cut == std::string::npos) break;
        from = cut + 2;
      }
      data.push_back(0);
      return true;
    }
    case REG_DWORD: {
      // errno is cleared so an overflow reported by strtoull is told apart from an earlier error.
      errno = 0;
      char* end = nullptr;
      // Base 0 takes decimal, 0x as hexadecimal and a leading 0 as octal, so 010 is 8.
      unsigned long long v = std::strtoull(text.c_str(), &end, 0);
      // Trailing characters, overflow, values above 32 bits and a leading minus, which strtoull
      // would wrap, are all refused.
      if (text.empty() || *end || errno || v > 0xFFFFFFFFull || text[0] == '-') {
        why = "REG_DWORD data must be a number from 0 to 4294967295 (0x for hexadecimal)";
        return false;
      }
      // Stored little-endian: 0x12345678 becomes the bytes 78 56 34 12.
      for (int i = 0; i < 4; ++i) data.push_back(static_cast<BYTE>(v >> (8 * i)));
      return true;
    }
    default: {
      // Every other type, REG_BINARY among them, takes hex pairs with commas and spaces ignored:
      // "de,ad be" gives DE AD BE.
      std::string digits;
      for (char c : text)
        if (c != ',' && c != ' ') digits += c;
      if (digits.size() % 2 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        why = "binary data must be pairs of hexadecimal digits";
        return false;
      }
      for (std::size_t i = 0; i < digits.size(); i += 2)
        data.push_back(static_cast<BYTE>(std::stoi(digits.substr(i, 2), nullptr, 16)));
      return true;
    }
  }
}

int setCommand(const std::string& key, const char* name, const char* typeText, const char* text) {
  auto type = typeFromName(typeText);
  if (!type) return fail(std::string("unknown type ") + typeText + " (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, "
                                                                    "REG_BINARY, REG_NONE)", 2);
  std::vector<BYTE> data;
  std::string why;
  // Bad data is a usage error with exit 2, and it is found before the registry is touched.
  if (!encode(*type, text, data, why)) return fail(why, 2);
  win32::RegKey k;
  // Opens the key, or creates it when it does not exist, so a set never fails for a missing key
  // alone.
  LONG rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, k.out(), nullptr);
  if (rc == ERROR_SUCCESS) rc = RegSetValueExA(k.get(), name, 0, *type, data.data(), static_cast<DWORD>(data.size()));
  if (rc != ERROR_SUCCESS) return fail("cannot set the value: " + errorText(rc));
  return 0;
}

int deleteCommand(const std::string& key, const char* name) {
  if (name) {
    win32::RegKey k;
    LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, k.out());
    if (rc == ERROR_SUCCESS) rc = RegDeleteValueA(k.get(), name);
    if (rc == ERROR_FILE_NOT_FOUND) return fail("no value \"" + std::string(name) + "\" in " + rootName(key));
    if (rc != ERROR_SUCCESS) return fail("cannot delete the value: " + errorText(rc));
    return 0;
  }
  // An empty key, or one made only of backslashes, names the root, which is refused with exit 2.
  if (key.find_first_not_of('\\') == std::string::npos) return fail("HKEY_LOCAL_MACHINE itself cannot be deleted", 2);
  // The same removal as a [-KEY] line, so a missing key is reported first.
  win32::RegKey probe;
  // Only a missing key is caught here; any other open failure is left for applyChanges to report.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, probe.out()) == ERROR_FILE_NOT_FOUND)
    return fail("no key " + rootName(key));
  Change c;
  c.kind = Change::DeleteKey;
  c.key = key;
  if (LONG rc = applyChanges({c}); rc != ERROR_SUCCESS)
    return fail("cannot delete " + rootName(key) + ": " + errorText(rc));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // standardOption may drop a "--" from argv and lower argc, so the checks below see the command
  // line without it.
  if (auto code = win32::standardOption(kReg, argc, argv)) return *code;
  if (argc < 2) return usage("no command given");
  const std::string command = argv[1];
  std::vector<const char*> args(argv + 2, argv + argc);
  // Only an import asked to make a new machine's registry may find none.
  const bool makesMachine = command == "import" && !args.empty() && std::strcmp(args[0], "--new") == 0;
  if (makesMachine) args.erase(args.begin());
  // requireMachine answers why the machine's registry cannot be used; import --new skips that
  // check and lets a registry be made instead.
  if (auto why = win32::registry::requireMachine(); why && !makesMachine) return fail(*why);
  if (makesMachine) win32::registry::allowNewMachine();
  std::string key;
  // Import and export are matched before KEY is parsed, since their first argument is a file.
  if (command == "import" && args.size() == 1) return importCommand(args[0]);
  if (command == "export" && (args.size() == 1 || args.size() == 2)) {
    if (args.size() == 2 && !keyArg(args[1], key)) return fail("only HKEY_LOCAL_MACHINE is part of this machine", 2);
    return exportCommand(args[0], key);
  }
  if (args.empty()) return usage(command + " needs a key");
  if (!keyArg(args[0], key)) return fail("only HKEY_LOCAL_MACHINE is part of this machine", 2);
  // A name after the key selects one value; without one, the whole key is listed or deleted.
  if (command == "query" && args.size() <= 2) return queryCommand(key, args.size() == 2 ? args[1] : nullptr);
  if (command == "set" && args.size() == 4) return setCommand(key, args[1], args[2], args[3]);
  if (command == "delete" && args.size() <= 2) return deleteCommand(key, args.size() == 2 ? args[1] : nullptr);
  // A known command that reached here had the wrong number of arguments.
  for (const char* known : {"import", "export", "query", "set", "delete"})
    if (command == known) return usage("wrong number of arguments for " + command);
  return usage("unknown command: " + command);
}
