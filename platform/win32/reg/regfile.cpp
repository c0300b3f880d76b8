// REGEDIT4 text in and out of the registry. Divisions: small text helpers,
// the parser (one line kind at a time, hex lists with continuations), the
// transaction that applies a parsed file, and the writer.
#include "platform/win32/reg/regfile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/win32/reg_key.h"
#include "platform/win32/registry.h"

namespace win32::regfile {
namespace {

// The only root this file reads or writes. sectionKey and keyBelowRoot also accept the short form
// HKLM, but writeKey always prints this full name in section lines.
constexpr std::string_view kRootName = "HKEY_LOCAL_MACHINE";
// Text lines of an export stay below 80 columns, as REGEDIT writes them.
constexpr std::size_t kWrapColumn = 77;

// Strips only spaces and tabs, from both ends. The result is a view into s, so s must outlive it.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Compares byte by byte through tolower on unsigned char. Strings of different lengths are never
// equal.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Gives the value of one hexadecimal digit in either case, or -1 for any other character. Callers
// test for -1 before using the result.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Puts a backslash before each backslash and each quote, the only two escapes that quoted() reads
// back. For example, a "q" becomes a \"q\". Control characters pass through unchanged.
std::string escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

using Key = win32::RegKey;

// No registry tree is deeper than this (Windows' own limit); a walk that
// gets there is going round a loop of keys in a damaged file.
constexpr int kMaxDepth = 512;

// Opens a subkey for a walk down the tree. A subkey with an empty name would
// open the key itself and the walk would never end: no key has one, so the
// file is damaged, as it is when the walk goes deeper than any tree.
LONG openChild(HKEY parent, const std::string& name, int depth, REGSAM access, Key& child) {
  // At depth 0 the name may hold several components, and an empty name opens the parent itself.
  // Below depth 0 every name comes from an enumeration of subkeys.
  if ((depth > 0 && name.empty()) || depth > kMaxDepth) return ERROR_BADDB;
  return RegOpenKeyExA(parent, name.c_str(), 0, access, child.out());
}

// ---- parser ----------------------------------------------------------------

struct Line {
  // Counted from 1, as errors report it.
  int number;
  // A view into the text given to parse, with any CR already removed.
  std::string_view text;
};

// Cuts at each LF and drops one CR just before it, so LF and CR LF files give the same lines. A
// final LF adds no empty line: "a\n" gives one line, and empty text gives none.
std::vector<Line> splitLines(std::string_view text) {
  std::vector<Line> lines;
  int number = 0;
  while (!text.empty()) {
    auto cut = text.find('\n');
    auto line = text.substr(0, cut);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({++number, line});
    if (cut == std::string_view::npos) break;
    text.remove_prefix(cut + 1);
  }
  return lines;
}

// Thrown by each parser helper and caught only in parse, which turns it into errorLine and error.
struct Failure {
  std::string why;
};

// A quoted text at s[pos] (the opening quote); pos ends past the closing one.
std::string quoted(std::string_view s, std::size_t& pos) {
  std::string out;
  for (++pos; pos < s.size(); ++pos) {
    char c = s[pos];
    // The quote closes the text; pos moves past it so the caller can check what follows.
    if (c == '"') {
      ++pos;
      return out;
    }
    // A backslash may escape only a backslash or a quote. A backslash as the last character leaves
    // the loop and ends in the no-closing-quote error.
    if (c == '\\') {
      if (++pos == s.size()) break;
      if (s[pos] != '\\' && s[pos] != '"')
        throw Failure{std::string("unknown escape '\\") + s[pos] + "' in a quoted text (only \\\\ and \\\")"};
    }
    out += s[pos];
  }
  throw Failure{"a quoted text has no closing '\"'"};
}

// Splits a comma-separated byte list and trims each item, so indents left by continuation lines do
// no harm. An item may have one or two digits: "1,ab" gives 01 and ab. A blank list gives zero
// bytes, but an empty item, as in "01,,02", is an error.
std::vector<BYTE> hexList(std::string_view s) {
  std::vector<BYTE> out;
  s = trim(s);
  if (s.empty()) return out;
  for (;;) {
    auto cut = s.find(',');
    auto item = trim(s.substr(0, cut));
    if (item.empty() || item.size() > 2 || hexDigit(item[0]) < 0 || (item.size() == 2 && hexDigit(item[1]) < 0))
      throw Failure{"'" + std::string(item) + "' is not a byte of two hexadecimal digits"};
    // Example: "ab" gives 10 * 16 + 11 = 171.
    out.push_back(static_cast<BYTE>(item.size() == 1 ? hexDigit(item[0]) : hexDigit(item[0]) * 16 + hexDigit(item[1])));
    if (cut == std::string_view::npos) return out;
    s.remove_prefix(cut + 1);
  }
}

// The key of a [..] line, below the root.
std::string sectionKey(std::string_view path) {
  // Gives "" for the root alone and "A\B" for "HKLM\A\B". The root's name is compared ignoring
  // case.
  auto cut = path.find('\\');
  auto root = path.substr(0, cut);
  if (!equalsIgnoreCase(root, kRootName) && !equalsIgnoreCase(root, "HKLM"))
    throw Failure{"key '" + std::string(path) + "' is not under HKEY_LOCAL_MACHINE, the only root of this machine"};
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(cut + 1));
}

// The data after '=' of a value line; more holds the lines that may continue it.
void valueData(std::string_view rest, Change& c, const std::vector<Line>& lines, std::size_t& next) {
  rest = trim(rest);
  // A deletion carries no type or data.
  if (rest == "-") {
    c.kind = Change::DeleteValue;
    return;
  }
  c.kind = Change::SetValue;
  if (!rest.empty() && rest.front() == '"') {
    std::size_t pos = 0;
    std::string text = quoted(rest, pos);
    if (!trim(rest.substr(pos)).empty()) throw Failure{"unexpected text after the closing '\"'"};
    c.type = REG_SZ;
    c.data.assign(text.begin(), text.end());
    c.data.push_back(0);  // a REG_SZ keeps its NUL
    return;
  }
  // The prefix is case-sensitive, so "DWORD:" falls through to the final error.
  if (rest.starts_with("dword:")) {
    auto digits = trim(rest.substr(6));
    if (digits.empty() || digits.size() > 8 ||
        !std::all_of(digits.begin(), digits.end(), [](char ch) { return hexDigit(ch) >= 0; }))
      throw Failure{"dword: needs one to eight hexadecimal digits"};
    DWORD v = 0;
    // At most eight digits, so v cannot overflow. Example: "0000a0ff" gives 0xa0ff.
    for (char ch : digits) v = v * 16 + static_cast<DWORD>(hexDigit(ch));
    c.type = REG_DWORD;
    // Stored low byte first on any host: 0xa0ff becomes ff a0 00 00.
    c.data = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
              static_cast<BYTE>(v >> 24)};
    return;
  }
  if (rest.starts_with("hex:") || rest.starts_with("hex(")) {
    // For "hex:" the colon is at index 3. For "hex(7):" it must come right after the ')', which
    // the check below enforces.
    std::size_t colon = rest.find(':');
    c.type = REG_BINARY;
    // Index 3 exists because both prefixes are four characters long.
    if (rest[3] == '(') {
      auto close = rest.find(')');
      auto digits = close == std::string_view::npos ? std::string_view() : rest.substr(4, close - 4);
      // Example: in "hex(7):", close is 5 and colon is 6, so digits is "7". A missing ')' leaves
      // digits empty. "hex(2a):" gives type 42.
      if (digits.empty() || digits.size() > 8 || close + 1 != colon ||
          !std::all_of(digits.begin(), digits.end(), [](char ch) { return hexDigit(ch) >= 0; }))
        throw Failure{"hex(N): needs the type N in hexadecimal, as hex(7):"};
      c.type = 0;
      for (char ch : digits) c.type = c.type * 16 + static_cast<DWORD>(hexDigit(ch));
    }
    std::string list(rest.substr(colon + 1));
    // A trailing backslash continues the list on the next line.
    while (!trim(list).empty() && trim(list).back() == '\\') {
      list = std::string(trim(list));
      list.pop_back();
      if (next == lines.size()) throw Failure{"the hex list continues past the end of the file"};
      list += lines[next++].text;
    }
    c.data = hexList(list);
    return;
  }
  throw Failure{"expected \"text\", dword:, hex:, hex(N): or - after '='"};
}

}  // namespace

Parsed parse(std::string_view text) {
  Parsed result;
  // A UTF-8 byte order mark is skipped before the header check.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const auto lines = splitLines(text);
  // NoKey lasts until the first section. InDeletedKey follows a [-KEY] line, so values under a
  // deleted key are refused.
  enum { NoKey, InKey, InDeletedKey } state = NoKey;
  std::string key;
  bool header = false;
  // The line an error is charged to. It is 1 for empty text, so a missing header still names a
  // line.
  int at = lines.empty() ? 1 : lines.front().number;
  try {
    for (std::size_t i = 0; i < lines.size();) {
      const Line& line = lines[i++];
      at = line.number;
      auto s = trim(line.text);
      // Blank lines and ';' comments are skipped anywhere, even before the header.
      if (s.empty() || s.front() == ';') continue;
      if (!header) {
        // An exact match after trimming, so any other header, such as the version 5.00 one, is
        // refused.
        if (s != "REGEDIT4") throw Failure{"the first line must be REGEDIT4"};
        header = true;
        continue;
      }
      Change c;
      c.line = line.number;
      if (s.front() == '[') {
        if (s.back() != ']') throw Failure{"a key line must end with ']'"};
        auto path = s.substr(1, s.size() - 2);
        // A '-' just inside the bracket marks a deletion. The path is trimmed after removing it.
        bool remove = !path.empty() && path.front() == '-';
        if (remove) path.remove_prefix(1);
        key = sectionKey(trim(path));
        // A key of nothing but backslashes names the root: [-HKLM] gives "" and [-HKLM\\] gives
        // "\".
        if (remove && std::all_of(key.begin(), key.end(), [](char ch) { return ch == '\\'; }))
          throw Failure{"HKEY_LOCAL_MACHINE itself cannot be deleted"};
        c.kind = remove ? Change::DeleteKey : Change::OpenKey;
        c.key = key;
        state = remove ? InDeletedKey : InKey;
        // A section is a change of its own, so applyChanges opens or deletes keys in file order.
        result.changes.push_back(std::move(c));
        continue;
      }
      if (s.front() != '"' && s.front() != '@') throw Failure{"expected [KEY], \"name\"=value or @=value"};
      if (state == NoKey) throw Failure{"a value before any [KEY] line"};
      if (state == InDeletedKey) throw Failure{"a value under a key that this file deletes"};
      std::size_t pos = 0;
      // '@' names the default value, which is kept as an empty name.
      if (s.front() == '@') {
        pos = 1;
      } else {
        c.name = quoted(s, pos);
      }
      // Spaces around '=' are allowed.
      auto rest = trim(s.substr(pos));
      if (rest.empty() || rest.front() != '=') throw Failure{"expected '=' after the value name"};
      c.key = key;
      // i is passed by reference so valueData can consume continuation lines.
      valueData(rest.substr(1), c, lines, i);
      result.changes.push_back(std::move(c));
    }
    if (!header) throw Failure{"the file is empty; the first line must be REGEDIT4"};
  } catch (const Failure& f) {
    // No part of a malformed file survives; a nonzero errorLine is the only failure flag.
    result.changes.clear();
    result.errorLine = at;
    result.error = f.why;
  }
  return result;
}

// ---- applying --------------------------------------------------------------
namespace {

// Deletes a key with everything below it.
LONG deleteTree(HKEY parent, const std::string& path, int depth) {
  Key k;
  // At depth 0 path may hold several components, as in "T\Gone". The final delete then uses that
  // same path from the same parent.
  LONG rc = openChild(parent, path, depth, KEY_ALL_ACCESS, k);
  if (rc != ERROR_SUCCESS) return rc;
  for (;;) {
    char name[256];
    DWORD size = sizeof name;
    // Always index 0: each deletion shifts the remaining subkeys down, so the loop ends only when
    // none are left. A key name has at most 255 characters, hence the 256-byte buffer.
    rc = RegEnumKeyExA(k.get(), 0, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) return rc;
    if ((rc = deleteTree(k.get(), name, depth + 1)) != ERROR_SUCCESS) return rc;
  }
  // The key's own handle is closed before the key is deleted.
  k.reset();
  return RegDeleteKeyA(parent, path.c_str());
}

}  // namespace

LONG applyChanges(const std::vector<Change>& changes, int* failedLine) {
  int failed = 0;
  // Every change runs inside the lambda given to transaction, and the lambda's result becomes the
  // result here.
  LONG rc = win32::registry::transaction([&]() -> LONG {
    // Holds the key of the latest [KEY] line, which SetValue and DeleteValue act on. The parser
    // ensures a [KEY] line comes before any value.
    Key current;
    for (const auto& c : changes) {
      LONG r = ERROR_SUCCESS;
      switch (c.kind) {
        case Change::OpenKey:
          // Creates the key and any missing parents, or opens it if it exists. out() replaces the
          // previous section's handle.
          r = RegCreateKeyExA(HKEY_LOCAL_MACHINE, c.key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, current.out(), nullptr);
          break;
        case Change::DeleteKey:
          // The current handle is released before a tree is removed. A key that is already absent
          // counts as success.
          current.reset();
          r = deleteTree(HKEY_LOCAL_MACHINE, c.key, 0);
          if (r == ERROR_FILE_NOT_FOUND) r = ERROR_SUCCESS;
          break;
        case Change::SetValue:
          r = RegSetValueExA(current.get(), c.name.c_str(), 0, c.type, c.data.data(),
                             static_cast<DWORD>(c.data.size()));
          break;
        case Change::DeleteValue:
          r = RegDeleteValueA(current.get(), c.name.c_str());
          if (r == ERROR_FILE_NOT_FOUND) r = ERROR_SUCCESS;
          break;
      }
      if (r != ERROR_SUCCESS) {
        // Written through the lambda's reference capture; it stays 0 when every change succeeds.
        failed = c.line;
        return r;
      }
    }
    return ERROR_SUCCESS;
  });
  if (failedLine) *failedLine = failed;
  return rc;
}

// Looks rc up in the table and appends the number, so 5 gives "access denied (error 5)". A code
// not in the table gives just "error N".
std::string errorText(LONG rc) {
  static const struct {
    LONG rc;
    const char* text;
  } kTexts[] = {
      {ERROR_INVALID_PARAMETER, "name too long: a key name has at most 255 characters"},
      {ERROR_ACCESS_DENIED, "access denied"},
      {ERROR_CANTWRITE, "the registry cannot be written"},
      {ERROR_KEY_HAS_CHILDREN, "the key has subkeys"},
      {ERROR_FILE_NOT_FOUND, "not found"},
      {ERROR_BADDB, "the registry is damaged (a table it cannot read, a key with an empty name or keys in a loop)"},
      {ERROR_CANTREAD, "the registry cannot be read"},
  };
  for (const auto& t : kTexts)
    if (t.rc == rc) return std::string(t.text) + " (error " + std::to_string(rc) + ")";
  return "error " + std::to_string(rc);
}

bool importFile(const std::filesystem::path& file, std::string* error) {
  // Opened in binary mode, so parse sees the bytes as stored, CRs included; splitLines removes
  // them.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = file.string() + ": cannot be read";
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Parsed parsed = parse(text);
  if (parsed.errorLine) {
    if (error) *error = file.string() + ":" + std::to_string(parsed.errorLine) + ": " + parsed.error;
    return false;
  }
  int line = 0;
  // line receives the file line of the change that failed.
  LONG rc = applyChanges(parsed.changes, &line);
  if (rc != ERROR_SUCCESS) {
    if (error)
      *error = file.string() + ":" + std::to_string(line) + ": the registry refused the change: " + errorText(rc) +
               "; nothing was applied";
    return false;
  }
  return true;
}

// "hklm\SOFTWARE" gives "SOFTWARE", and "HKEY_LOCAL_MACHINE" alone gives "". Another full root
// name, such as HKEY_CURRENT_USER, and the four short forms below give none. Anything else is
// taken whole as a path below the root.
std::optional<std::string> keyBelowRoot(std::string_view path) {
  auto cut = path.find('\\');
  auto first = path.substr(0, cut);
  auto rest = cut == std::string_view::npos ? std::string() : std::string(path.substr(cut + 1));
  if (equalsIgnoreCase(first, kRootName) || equalsIgnoreCase(first, "HKLM")) return rest;
  if (first.size() > 5 && equalsIgnoreCase(first.substr(0, 5), "HKEY_")) return std::nullopt;
  if (equalsIgnoreCase(first, "HKCU") || equalsIgnoreCase(first, "HKCR") || equalsIgnoreCase(first, "HKU") ||
      equalsIgnoreCase(first, "HKCC"))
    return std::nullopt;
  return std::string(path);
}

// ---- writing ---------------------------------------------------------------
namespace {

struct TypeRow {
  DWORD type;
  const char* name;
};
// The only types with names for typeName and typeFromName. Any other type shows as a hexadecimal
// number and cannot be looked up by name.
constexpr std::array<TypeRow, 6> kTypes{{
    {REG_NONE, "REG_NONE"},
    {REG_SZ, "REG_SZ"},
    {REG_EXPAND_SZ, "REG_EXPAND_SZ"},
    {REG_BINARY, "REG_BINARY"},
    {REG_DWORD, "REG_DWORD"},
    {REG_MULTI_SZ, "REG_MULTI_SZ"},
}};

// A REG_SZ goes out as a quoted text only when that reads back to the same
// bytes: one closing NUL, no other control characters.
bool plainText(const std::vector<BYTE>& data) {
  // Example: "a\nb\0" fails on the line end, and "a\0\0" fails on its inner NUL. Bytes from 0x80
  // up pass.
  if (data.empty() || data.back() != 0) return false;
  return std::all_of(data.begin(), data.end() - 1, [](BYTE b) { return b >= 0x20 && b != 0x7F; });
}

// Writes one section, then the sections of each subkey, depth first. path is the stored path
// printed in the header line.
LONG writeKey(HKEY k, const std::string& path, int depth, std::ostream& out) {
  out << '[' << kRootName << (path.empty() ? "" : "\\") << path << "]\n";
  for (DWORD i = 0;; ++i) {
    std::vector<char> name(16384);
    DWORD nameSize = static_cast<DWORD>(name.size());
    DWORD type = 0, size = 0;
    // The first call passes no data buffer and learns only the type and size. The second call
    // reads the data into a buffer of that size.
    LONG rc = RegEnumValueA(k, i, name.data(), &nameSize, nullptr, &type, nullptr, &size);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) return rc;
    std::vector<BYTE> data(size);
    // The first call overwrote nameSize with the name's length, so it is reset to the full buffer
    // size.
    nameSize = static_cast<DWORD>(name.size());
    rc = RegEnumValueA(k, i, name.data(), &nameSize, nullptr, &type, data.data(), &size);
    if (rc != ERROR_SUCCESS) return rc;
    // An empty name is the default value, written as "@=". The length of lead is passed so hex
    // wrapping counts it.
    std::string lead = nameSize ? "\"" + escape(std::string_view(name.data(), nameSize)) + "\"=" : "@=";
    out << lead << formatData(type, data, lead.size()) << '\n';
  }
  // A blank line ends every section, even one with no values.
  out << '\n';
  // All subkey names are read before any subkey is opened. One deleted in between is skipped
  // below.
  std::vector<std::string> children;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD size = sizeof name;
    LONG rc = RegEnumKeyExA(k, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) return rc;
    children.emplace_back(name, size);
  }
  for (const auto& child : children) {
    Key sub;
    LONG rc = openChild(k, child, depth + 1, KEY_READ, sub);
    if (rc == ERROR_FILE_NOT_FOUND) continue;  // deleted meanwhile by another process
    if (rc != ERROR_SUCCESS) return rc;
    if ((rc = writeKey(sub.get(), path.empty() ? child : path + "\\" + child, depth + 1, out)) != ERROR_SUCCESS)
      return rc;
  }
  return ERROR_SUCCESS;
}

}  // namespace

// Found component by component, as the store keeps the case of each.
std::optional<std::string> storedPath(const std::string& key) {
  std::string path;
  Key parent;
  // A null subkey name opens a fresh handle on the root for the walk.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, nullptr, 0, KEY_READ, parent.out()) != ERROR_SUCCESS) return std::nullopt;
  std::string_view rest(key);
  while (!rest.empty()) {
    auto cut = rest.find('\\');
    auto part = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    if (part.empty()) continue;
    std::optional<std::string> found;
    for (DWORD i = 0;; ++i) {
      char name[256];
      DWORD size = sizeof name;
      LONG rc = RegEnumKeyExA(parent.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr);
      if (rc != ERROR_SUCCESS) break;
      // Matches ignoring case but keeps the stored spelling, so "ex\sub" gives "Ex\Sub". Empty
      // components are skipped, and an enumeration error ends the search as not found.
      if (equalsIgnoreCase(name, part)) {
        found = name;
        break;
      }
    }
    if (!found) return std::nullopt;
    path += (path.empty() ? "" : "\\") + *found;
    Key child;
    if (RegOpenKeyExA(parent.get(), found->c_str(), 0, KEY_READ, child.out()) != ERROR_SUCCESS) return std::nullopt;
    // After the swap, parent holds the child's handle and the old handle goes with child.
    parent.swap(child);
  }
  return path;
}

LONG exportKey(const std::string& key, std::ostream& out, bool withHeader) {
  Key k;
  // Opening first returns the registry's own error, such as not found, before storedPath is tried.
  LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, k.out());
  if (rc != ERROR_SUCCESS) return rc;
  // The key is there, so a name not found on the way is one not read.
  auto path = storedPath(key);
  if (!path) return ERROR_CANTREAD;
  if (withHeader) out << "REGEDIT4\n\n";
  return writeKey(k.get(), *path, 0, out);
}

// Tries three forms in order: a quoted text for a REG_SZ that passes plainText, dword: for exactly
// four REG_DWORD bytes, and hex otherwise.
std::string formatData(DWORD type, const std::vector<BYTE>& data, std::size_t lead) {
  char buf[32];
  if (type == REG_SZ && plainText(data))
    return "\"" + escape(std::string_view(reinterpret_cast<const char*>(data.data()), data.size() - 1)) + "\"";
  if (type == REG_DWORD && data.size() == 4) {
    DWORD v = data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24;
    std::snprintf(buf, sizeof buf, "dword:%08x", v);
    return buf;
  }
  std::string out;
  if (type == REG_BINARY) {
    out = "hex:";
  } else {
    // The type is written in lowercase hexadecimal: 0x2A gives "hex(2a):", and a REG_SZ that fails
    // plainText gives "hex(1):".
    std::snprintf(buf, sizeof buf, "hex(%x):", type);
    out = buf;
  }
  // Each byte counts three columns with its comma, and a byte that would pass kWrapColumn starts a
  // new line indented by two. Example: "\"long\"=" (7) plus "hex:" (4) starts at column 11. The
  // 23rd byte would reach 80, so 22 bytes fit on the first line and 25 on each later one.
  std::size_t column = lead + out.size();
  for (std::size_t i = 0; i < data.size(); ++i) {
    std::snprintf(buf, sizeof buf, i + 1 < data.size() ? "%02x," : "%02x", data[i]);
    if (column + 3 > kWrapColumn) {
      out += "\\\n  ";
      column = 2;
    }
    out += buf;
    column += 3;
  }
  return out;
}

std::string displayData(DWORD type, const std::vector<BYTE>& data) {
  // Copies bytes up to a NUL or the end, so a string with no NUL shows whole.
  auto text = [&](std::size_t from) {
    std::string s;
    for (std::size_t i = from; i < data.size() && data[i]; ++i) s += static_cast<char>(data[i]);
    return s;
  };
  if (type == REG_SZ || type == REG_EXPAND_SZ) return text(0);
  if (type == REG_DWORD && data.size() == 4) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%x", data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24);
    return buf;
  }
  if (type == REG_MULTI_SZ) {
    std::string out;
    // Joins the strings with a literal "\0" and stops at an empty string or the end. i moves past
    // each string and its NUL: "A\0B\0\0" gives "A\0B".
    for (std::size_t i = 0; i < data.size() && data[i];) {
      std::string s = text(i);
      out += (out.empty() ? "" : "\\0") + s;
      i += s.size() + 1;
    }
    return out;
  }
  // Used for other types and for dwords that are not four bytes: uppercase pairs with no
  // separators, so {0x0a, 0xbc} gives "0ABC".
  std::string out;
  char buf[4];
  for (BYTE b : data) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    out += buf;
  }
  return out;
}

// An unknown type gives its number, as in "0x2a". typeFromName ignores case.
std::string typeName(DWORD type) {
  for (const auto& row : kTypes)
    if (row.type == type) return row.name;
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%x", type);
  return buf;
}

std::optional<DWORD> typeFromName(std::string_view name) {
  for (const auto& row : kTypes)
    if (equalsIgnoreCase(name, row.name)) return row.type;
  return std::nullopt;
}

}  // namespace win32::regfile
