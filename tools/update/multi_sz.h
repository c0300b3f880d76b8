// Appending one string to a REG_MULTI_SZ list as stored in the registry.
#pragma once
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

namespace update {

// The list with text added as its last string, NUL-terminated, and the
// list's closing NUL after it. A well-formed list of size S becomes
// S + text length + 1 bytes, the text written over the old closing NUL.
// An empty value, a list of no strings or one that lacks its closing NUL
// still gets the text as a string of its own.
std::vector<BYTE> appendToList(const std::vector<BYTE>& list, std::string_view text);

// Where appendToList writes the text in the new list.
std::size_t appendOffset(const std::vector<BYTE>& list);

}  // namespace update
