// Registry and console helpers the setup tools share: a program's start on
// its machine, an owning key handle, value writers that store texts with
// their terminating NUL, and reading one answer line from the console.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/reg_key.h"

namespace tools {

// A tool's start: its command line kept and read, and its machine folder
// checked. The tools take no arguments: --help (or -h) prints what the tool
// does, anything else is a usage error, and either ends it before it asks or
// changes anything. Answers the exit code when the tool must stop there: 0
// after help, 2 for a usage error, -1 (having said why on stderr, after the
// program's file name) when the folder has no registry to work on.
std::optional<int> startOnMachine(int argc, char** argv, const char* program, const char* about);

// One open key; closed when it goes out of scope.
using Key = win32::RegKey;

LONG openKey(HKEY parent, const std::string& path, REGSAM access, Key& key);
// Whether a failed open means the key is not there. Any other failure (a
// registry that cannot be read at all) is a registry error: it must never
// be reported as something not being installed.
bool keyMissing(LONG openResult);
LONG createKey(HKEY parent, const std::string& path, REGSAM access, Key& key);

// REG_SZ / REG_EXPAND_SZ with the terminating NUL counted in the size.
LONG setText(HKEY key, const char* name, std::string_view text, DWORD type = REG_SZ);
LONG setDword(HKEY key, const char* name, DWORD value);
// REG_MULTI_SZ of the given strings: each NUL-terminated, one more NUL after.
LONG setMultiText(HKEY key, const char* name, const std::vector<std::string>& texts);

// Reads one line (without its line end) and keeps at most maxChars of it;
// none at end of input.
std::optional<std::string> readLine(std::FILE* in, std::size_t maxChars);

}  // namespace tools
