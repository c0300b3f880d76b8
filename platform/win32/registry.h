// The registry stand-in: HKEY_LOCAL_MACHINE kept in registry.db of the
// machine folder (SQLite, shared by every process of the machine), with the
// Win32 calls and result codes the system's code and tools use.
#pragma once
#include <filesystem>
#include "platform/win32/types.h"

struct RegKeyObject;  // an open key; defined by the registry backend
using HKEY = RegKeyObject*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

// The one predefined root; the others are not part of this machine.
extern const HKEY HKEY_LOCAL_MACHINE;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Key paths use backslashes; names are case-insensitive and keep their case.
// An open key checks the access it was opened with: a set on a key opened
// for KEY_READ answers ERROR_ACCESS_DENIED.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR cls, DWORD options,
                     REGSAM access, void* security, PHKEY result, LPDWORD disposition);
// data == nullptr asks only the size; a short buffer answers ERROR_MORE_DATA
// with the needed size in *size and the buffer untouched.
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD size);
// The bytes are stored exactly as given (a REG_SZ keeps the NUL it is given).
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
// Enumeration by index in name order (case-insensitive) until ERROR_NO_MORE_ITEMS.
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                   LPSTR cls, LPDWORD clsSize, void* lastWrite);
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                   LPDWORD type, LPBYTE data, LPDWORD dataSize);
LONG RegDeleteValueA(HKEY key, LPCSTR name);
// Refused with ERROR_ACCESS_DENIED while the key has subkeys, as on Windows NT.
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);
LONG RegCloseKey(HKEY key);

namespace win32::registry {
// Which store the calls above use; chosen once at start-up. By default the
// database of the current machine folder (machine.h) is opened on first use.
void useDatabase(const std::filesystem::path& dbFile);
// A fresh empty in-memory store, for unit tests.
void useInMemory();
}  // namespace win32::registry
