// `Fenwick`: switches each installed SNMP agent on or off, sets its log
// level and sets the trap agent's trap switches in the registry.
#pragma once
#include <cstdio>
#include <optional>
#include <string_view>

namespace fenwick {

// The position of the first character of line that is neither a blank nor
// a TAB; none when the line ends first (an empty line, a line of blanks).
std::optional<std::size_t> skipspaces(std::string_view line);

// The log level an answer gives: 1 for an empty answer, the number read
// after the leading blanks when it is 1 to 4, none (ask again) otherwise.
std::optional<unsigned> logLevelOf(std::string_view answer);

// The whole program: questions through MessageBoxA, log levels prompted on
// out and read from in. Answers the exit code: 0 after the trap switches,
// 1 when the trap agent is left disabled, -1 after an error box, and -1
// when the console's input ends at a question (nothing more is written).
int run(std::FILE* in, std::FILE* out);

}  // namespace fenwick
