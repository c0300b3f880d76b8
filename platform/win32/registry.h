// The registry stand-in: HKEY_LOCAL_MACHINE kept in registry.db of the
// machine folder (SQLite, shared by every process of the machine), with the
// Win32 calls and result codes the system's code and tools use.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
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
constexpr REGSAM DELETE = 0x00010000;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Result codes of the registry beyond the common ones of types.h.
constexpr LONG ERROR_BADDB = 1009;        // the database cannot be opened
constexpr LONG ERROR_CANTREAD = 1012;     // the database failed while reading
constexpr LONG ERROR_KEY_DELETED = 1018;  // the open key was deleted meanwhile

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Key paths use backslashes; names are case-insensitive (ASCII) and keep
// their case; a key name has at most 255 characters (ERROR_INVALID_PARAMETER
// beyond). A value name of nullptr or "" is the key's default value. An open
// key checks the access it was opened with: a set on a key opened for
// KEY_READ answers ERROR_ACCESS_DENIED; a key deleted while open answers
// ERROR_KEY_DELETED. On a registry the user may only read, an open or create
// for an access holding KEY_SET_VALUE, KEY_CREATE_SUB_KEY or DELETE (so
// KEY_WRITE, KEY_ALL_ACCESS), a create that would make a key and a key
// deletion answer ERROR_ACCESS_DENIED. A failed open or create sets *result
// to nullptr.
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
// Enumeration by index until ERROR_NO_MORE_ITEMS: subkeys in name order
// (case-insensitive), values in the order they were first set (as on
// Windows; setting a value again keeps its place). A name buffer counts
// characters with the NUL; on success *nameSize is the length without it.
// A short name buffer answers ERROR_MORE_DATA and is left untouched.
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                   LPSTR cls, LPDWORD clsSize, void* lastWrite);
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                   LPDWORD type, LPBYTE data, LPDWORD dataSize);
LONG RegDeleteValueA(HKEY key, LPCSTR name);
// Refused with ERROR_ACCESS_DENIED while the key has subkeys, as on Windows NT.
// An empty subKey deletes the open key itself (never HKEY_LOCAL_MACHINE).
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);
LONG RegCloseKey(HKEY key);

// Every change is one transaction of the database; the machine's processes
// share it (WAL, a busy timeout of 15 s). A failure of the database itself
// is logged on stderr and answered ERROR_BADDB, ERROR_CANTREAD or
// ERROR_CANTWRITE.

namespace win32::registry {
// Which store the calls above use; chosen once at start-up. By default the
// database registry.db of the machine folder (machine.h) is opened on first
// use. Keys opened before a switch stay on the store they were opened on.
// useDatabase answers false (and logs why) when the file cannot be opened.
bool useDatabase(const std::filesystem::path& dbFile);
// A fresh empty in-memory store, for unit tests.
void useInMemory();
// Back to the machine folder's database, opened again on next use (after a
// test changed the machine root).
void useMachineFolder();
// For programs, first thing: from now on the machine folder's registry.db is
// never made, only opened. Answers, when the folder holds none, the message
// to print (the folder looked at and how to make a machine there).
std::optional<std::string> requireMachine();
// After requireMachine: a missing registry.db may be made again (owner-only),
// for the one program that makes machines (`reg import --new`).
void allowNewMachine();
// Runs body so that every change its calls make is one transaction: all of
// them land or, when body answers other than ERROR_SUCCESS, none (the import
// of a .reg file). Other users of the store wait meanwhile.
LONG transaction(const std::function<LONG()>& body);
}  // namespace win32::registry
