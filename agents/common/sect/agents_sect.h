// The agents' section-file reader: the older, read-mostly copy of the
// section-file library that the SNMP agents carry to read the configuration
// file. Same file format and scanning as the applet's; flags, value types and
// a few answers differ, so it lives in a namespace of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace agents_sect {
// The configuration file as the agents open it.
inline constexpr const char* AGENT_PLCONF = "\\winnt\\system32\\drivers\\etc\\atm\\plconf";

// Open flags: 0 read only; 1 also copies the lines read into the write file
// "Sect10" in the current directory, which is never copied back.
constexpr int SECT_READONLY = 0;
constexpr int SECT_WRITEFILE = 1;

// ReadKey value types.
constexpr int T_INT = 0;     // 32-bit decimal
constexpr int T_LONG = 1;    // 32-bit decimal
constexpr int T_HEX = 2;     // len bytes from hex pairs
constexpr int T_STRING = 3;  // at most len - 1 characters, zero-filled to len
constexpr int T_IPADDR = 4;  // 32-bit, first octet in the most significant byte

constexpr std::size_t SECT_PATH_SIZE = 128;
constexpr std::size_t SECT_LINE_SIZE = 128;   // a line is at most 127 characters
constexpr std::size_t SECT_DATA_SIZE = 3556;
constexpr std::size_t SECT_VALUE_SIZE = 64;   // a value is at most 63 characters

struct sect_buf_s {
  std::int32_t cookie;
  std::FILE* rfd;
  std::FILE* wfd;  // the write file of flag 1
  std::int32_t rflg;
  std::int32_t wflg;
  std::int32_t nest;
  std::int32_t line;
  char rfn[SECT_PATH_SIZE];
  char wfn[SECT_PATH_SIZE];
  char name[SECT_PATH_SIZE];
  char lbuf[SECT_LINE_SIZE];
  char data[SECT_DATA_SIZE];
};

// The section, or null when the file or the section is missing. A section
// whose data overflow or run to the end of the file answers what was read.
sect_buf_s* OpenSection(const char* file, const char* section, int flags);
// Closes the files and releases the handle; an invalid handle is ignored.
void CloseSection(sect_buf_s* h);
// 0 when stored (also for an empty value, which stores nothing), -1 when the
// handle is invalid, the key missing, the type unknown or an address malformed.
int ReadKey(sect_buf_s* h, const char* key, void* out, int type, int len);
// Replaces an existing key's value in the handle only: 0 or -1.
int WriteKey(sect_buf_s* h, const char* key, const char* value);
}  // namespace agents_sect
