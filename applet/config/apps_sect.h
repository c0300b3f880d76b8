// The section-file library: reads and updates section-structured text files
// (the configuration file and its PVC side files) through a handle that
// stands for one open section. Updates go through a temporary file beside the
// file, which replaces it when the handle is closed; an update handle holds
// the folder's lock from its read to that rename, so two writers never lose
// each other's change.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Open flags.
constexpr int SECT_READ = 1;    // read only
constexpr int SECT_UPDATE = 2;  // update, creating the section when it is missing
constexpr int SECT_CREATE = 4;  // create the section without searching

// ReadKey / WriteKey value types (the first four are T_CHAR .. T_LONG).
constexpr int T_CHAR = 1;    // 8-bit integer, signed decimal
constexpr int T_SHORT = 2;   // 16-bit
constexpr int T_INT = 3;     // 32-bit
constexpr int T_LONG = 4;    // 32-bit
constexpr int T_HEX = 5;     // len bytes as lower-case hex pairs
constexpr int T_STRING = 6;  // character array of len bytes; may hold blanks
constexpr int T_IPADDR = 7;  // 4 bytes in network order, dotted decimal

constexpr std::size_t SECT_PATH_SIZE = 128;
constexpr std::size_t SECT_LINE_SIZE = 256;   // a line is at most 255 characters
constexpr std::size_t SECT_KEY_MAX = 127;

// The handle of one open section. Callers only pass it back.
struct sect_buf_s {
  std::int32_t cookie;
  std::FILE* rfd;       // the file being read
  std::FILE* wfd;       // the temporary file, none for a read handle
  std::int32_t rflg;    // open flags; CreateSection adds SECT_CREATE
  std::int32_t wflg;    // values written or changed; 0 = nothing to commit
  std::int32_t nest;    // depth of the current position
  std::int32_t line;    // lines read so far
  std::int32_t dataLines;  // lines held in data
  int lockFd;           // the folder, locked while an update handle is open; -1 none
  char rfn[SECT_PATH_SIZE];  // the file (Windows path)
  char wfn[SECT_PATH_SIZE];  // the temporary file
  char name[SECT_PATH_SIZE];  // path of the current section
  char lbuf[SECT_LINE_SIZE];  // the last line read
  // The section's lines: as long as the file holds them, so a section with
  // long comments is read and written whole.
  std::string data;
};

// All return a null handle or -1 on failure unless stated.
sect_buf_s* OpenSection(const char* file, const char* section, int flags);
// The next section with the same path, or null at the end of the file (the
// handle stays open and must still be closed).
sect_buf_s* OpenNextSection(sect_buf_s* h);
// Commits an update handle's changes, closes the files and releases the
// handle. An invalid handle is ignored. 0, or -1 when a commit failed (the
// file is then left as it was).
int CloseSection(sect_buf_s* h);
// 0 when stored into out, 1 when the key is present with an empty value
// (T_STRING: out becomes ""), -1 when the handle is invalid, the key missing
// or the type unknown. len: bytes for T_HEX, size of out for T_STRING.
int ReadKey(sect_buf_s* h, const char* key, void* out, int type, int len);
// Replaces the key's value or inserts a key line: 0 or -1. Refused (-1, the
// section unchanged) on a read handle, when the section would outgrow its
// lines (a line longer than the reader takes), or for a text the reader would not give back as it is: one
// holding '[', ']', '#', a tab, CR or LF, or beginning or ending with a blank.
int WriteKey(sect_buf_s* h, const char* key, const void* value, int type, int len);
// Inserts a new empty section into the temporary file (used by OpenSection).
sect_buf_s* CreateSection(sect_buf_s* h, const char* section);
// Removes the open section with its children from the file at once and
// releases the handle in every case: 0 or -1.
int DeleteSection(sect_buf_s* h);

// Replaces a whole file by text (each '\n' written as CR LF) as a commit
// replaces plconf: under the folder's lock, through the temporary beside it,
// flushed to disk and renamed over the file. 0, or -1 with the file as it
// was (sect_io::lastError says why).
int ReplaceFile(const char* file, const std::string& text);
// Gathers every commit of one file into one: from BeginFileUpdate to
// EndFileUpdate this process holds the folder's lock, and its handles on the
// file read and commit a staged copy beside it, which EndFileUpdate renames
// over the file; another reader sees all of the updates or none. One file
// at a time. Both 0, or -1 (sect_io::lastError says why): a Begin refused
// leaves each update its own commit; an End that failed leaves the file as
// it was before the Begin.
int BeginFileUpdate(const char* file);
int EndFileUpdate();

// The library's lowest write call, replaceable so tests can fail any write.
namespace sect_io {
// The name of the temporary file of this process's updates: "PL", the
// process id and "#", which no value of a section file (so no side-file name
// that plconf holds) can contain.
std::string temporaryName();
using WriteFn = std::size_t (*)(const void* data, std::size_t size, std::size_t count, std::FILE* f);
// Installs fn (nullptr: the standard call) and answers the previous one.
WriteFn setWrite(WriteFn fn);
// The commit's flush to disk (fflush and fsync: 0, or -1 with errno set),
// replaceable as the write call is.
using SyncFn = int (*)(std::FILE* f);
SyncFn setSync(SyncFn fn);
// The errno value of this thread's last failed write or commit.
int lastError();
}  // namespace sect_io
