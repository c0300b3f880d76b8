// The setup tools' shared registry writers and console line reader.
#include "tools/common/tool_registry.h"

#include "platform/win32/console.h"
#include "platform/win32/program.h"
#include "platform/win32/registry.h"

namespace tools {

std::optional<int> startOnMachine(int argc, char** argv, const char* program, const char* about) {
  // The command line is kept first, then --help is answered, then extra words are refused, and
  // only then is the machine checked. So help works without a machine folder, and "Fenwick.exe x"
  // is a usage error.
  win32::setCommandLine(argc, argv);
  const std::string usage = std::string("usage: ") + program + "   (no arguments: it asks on the console)\n";
  const win32::Program me{program, usage.c_str(), about, false};
  if (auto code = win32::standardOption(me, argc, argv)) return code;
  if (argc > 1) return win32::usageError(me, std::string("takes no arguments: ") + argv[1]);
  if (auto why = win32::registry::requireMachine()) {
    std::fprintf(stderr, "%s: %s\n", program, why->c_str());
    // A process exit code of -1 reaches the shell as 255.
    return -1;
  }
  return std::nullopt;
}

LONG openKey(HKEY parent, const std::string& path, REGSAM access, Key& key) {
  // key.out() gives the slot the opened handle is stored in; key owns it from then on.
  return RegOpenKeyExA(parent, path.c_str(), 0, access, key.out());
}

bool keyMissing(LONG openResult) { return openResult == ERROR_FILE_NOT_FOUND; }

LONG createKey(HKEY parent, const std::string& path, REGSAM access, Key& key) {
  // disposition is not read, so a newly created key and an existing one both count as success.
  DWORD disposition = 0;
  return RegCreateKeyExA(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                         nullptr, key.out(), &disposition);
}

LONG setText(HKEY key, const char* name, std::string_view text, DWORD type) {
  // The copy is NUL-terminated, and the size counts that NUL: "abc" is stored as 4 bytes.
  std::string data(text);
  return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>(data.size() + 1));
}

LONG setDword(HKEY key, const char* name, DWORD value) {
  return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof value);
}

LONG setMultiText(HKEY key, const char* name, const std::vector<std::string>& texts) {
  // {"a","bc"} becomes "a\0bc\0\0", 6 bytes; an empty list is a single NUL.
  std::string data;
  for (const auto& t : texts) {
    data += t;
    data += '\0';
  }
  data += '\0';
  return RegSetValueExA(key, name, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                        static_cast<DWORD>(data.size()));
}

std::optional<std::string> readLine(std::FILE* in, std::size_t maxChars) {
  std::string line;
  int c = 0;
  // any tells an empty line apart from end of input. A last line with no '\n' is still returned.
  bool any = false;
  while ((c = std::fgetc(in)) != EOF) {
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  if (!any) return std::nullopt;
  // Strips the '\r' of a CRLF ending. Truncation happens only after the whole line is read, so its
  // rest never becomes the next answer.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > maxChars) line.resize(maxChars);
  return line;
}

}  // namespace tools
