// DOS device names of this process ("Tcp" -> "\Device\Tcp"), as the agents
// query, define and remove them before opening "\\.\Tcp". The names only
// record what was defined; opening a device does not depend on them.
#pragma once
#include "platform/win32/types.h"

constexpr DWORD DDD_RAW_TARGET_PATH = 0x1;
constexpr DWORD DDD_REMOVE_DEFINITION = 0x2;
constexpr DWORD DDD_EXACT_MATCH_ON_REMOVE = 0x4;

// Copies the target of name, ending in two NULs, and answers the characters
// stored; 0 with GetLastError() ERROR_FILE_NOT_FOUND when name is not
// defined, ERROR_INSUFFICIENT_BUFFER when max is too small.
DWORD QueryDosDeviceA(LPCSTR name, LPSTR target, DWORD max);
// Defines name as target, or removes its definition (DDD_REMOVE_DEFINITION;
// with DDD_EXACT_MATCH_ON_REMOVE only when target matches).
BOOL DefineDosDeviceA(DWORD flags, LPCSTR name, LPCSTR target);

constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;
