// REGEDIT4 .reg text: parsing into changes, applying them to the registry
// as one transaction, and writing a key's tree back out as text. The `reg`
// tool and the tests that seed a machine use it.
#pragma once
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

namespace win32::regfile {

// One change of a .reg file, in file order. Key paths are below
// HKEY_LOCAL_MACHINE ("" is the root itself).
struct Change {
  enum Kind { OpenKey, DeleteKey, SetValue, DeleteValue };
  Kind kind = OpenKey;
  int line = 0;  // where it stands in the file
  std::string key;
  std::string name;  // value name; "" is the key's default value ("@")
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct Parsed {
  std::vector<Change> changes;
  int errorLine = 0;  // 0: no error
  std::string error;
};

// What a registry error code means, as the user is told it: "name too
// long: ..." rather than "error 87".
std::string errorText(LONG rc);

// Parses REGEDIT4 text: [KEY], [-KEY], "name"="text", "name"=dword:,
// "name"=hex:, "name"=hex(N): (with '\' line continuations), @ for the
// default value, "name"=- to delete. Stops at the first malformed line.
Parsed parse(std::string_view text);

// Applies the changes in one transaction: all of them or none. [KEY]
// creates the key; [-KEY] removes it with its subkeys; deleting something
// absent is no error. Answers the Win32 code; on failure *failedLine says
// which change failed.
LONG applyChanges(const std::vector<Change>& changes, int* failedLine = nullptr);

// Reads, parses and applies a .reg file; nothing is applied when any line
// is malformed. On failure *error holds "FILE:LINE: why".
bool importFile(const std::filesystem::path& file, std::string* error);

// A key path as the tools take it: "HKEY_LOCAL_MACHINE\X", "HKLM\X" or a
// bare "X" below HKEY_LOCAL_MACHINE; none for another root.
std::optional<std::string> keyBelowRoot(std::string_view path);

// The key path (below HKEY_LOCAL_MACHINE) as stored, in the case its keys
// were created with; none when it does not exist.
std::optional<std::string> storedPath(const std::string& key);

// Writes the key (a path below HKEY_LOCAL_MACHINE) and its subkeys as
// REGEDIT4 text: a section per key in name order, values in their order,
// key names in their stored case. Answers the Win32 code.
LONG exportKey(const std::string& key, std::ostream& out, bool withHeader = true);

// The text a value takes after '=' in a .reg file ("...", dword:, hex...),
// wrapped as REGEDIT writes it; lead is the length of what precedes it.
std::string formatData(DWORD type, const std::vector<BYTE>& data, std::size_t lead);

// The value shown by `reg query`: text for strings, "\0"-joined lists,
// 0x-numbers, hexadecimal bytes.
std::string displayData(DWORD type, const std::vector<BYTE>& data);

// Names of the value types as `reg` shows and takes them ("REG_SZ").
std::string typeName(DWORD type);
std::optional<DWORD> typeFromName(std::string_view name);

}  // namespace win32::regfile
