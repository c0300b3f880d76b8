// The section-file library. A handle holds one section's lines; an update
// handle copies the file into a temporary file as it scans, and the commit
// writes the section and the rest of the file there, flushes it and renames
// it over the file, so a reader sees the old file or the new one, never half.
// Writers take turns: an update handle locks the file's folder (flock) before
// it reads and keeps the lock until its rename, and what it writes is the
// owner's alone (0600), as the folder's readers all run as that user.
// Divisions: handles and I/O; path tracking; opening; keys; creating;
// committing and deleting.
#include "applet/config/apps_sect.h"

#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/win32/machine.h"
#include "platform/win32/winsock.h"
#include "sectfile/sect_frame.h"

namespace {
constexpr std::int32_t kCookieValid = 0x53454354;   // "SECT"
constexpr std::int32_t kCookieClosed = 0x44454144;  // "DEAD"

// --- Handles and I/O -------------------------------------------------------

// Handles that are open; ValidHandle answers only for these, so a closed
// handle passed back is ignored instead of read after release.
sect_frame::Handles<sect_buf_s, kCookieValid, kCookieClosed> handles;

sect_io::WriteFn writeCall = nullptr;
sect_io::SyncFn syncCall = nullptr;

int standardSync(std::FILE* f) { return std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0 ? 0 : -1; }

// Why the last write or commit of this thread failed (an errno value), so a
// caller can name the cause after the fact.
thread_local int lastFailure = 0;
void noteFailure(int e = errno) { lastFailure = e ? e : EIO; }

std::size_t standardWrite(const void* data, std::size_t size, std::size_t count, std::FILE* f) {
  return std::fwrite(data, size, count, f);
}

sect_buf_s* ValidHandle(sect_buf_s* h) { return handles.valid(h); }

// The file whose commits this process gathers into one (BeginFileUpdate):
// its folder's lock, held throughout, and the staged copy beside it that
// the file's handles read and commit to until EndFileUpdate renames it.
struct Gathered {
  bool active = false;
  std::string file;    // Windows path
  std::string stage;   // Windows path of the staged copy
  std::filesystem::path folder;  // host path of the locked folder
  int lockFd = -1;
  bool staged = false;  // a commit made the staged copy
};
Gathered gathered;

bool isGathered(const char* file) { return gathered.active && ::strcasecmp(file, gathered.file.c_str()) == 0; }
// What a handle on the file reads: the staged copy once a commit made it.
const char* readPath(const char* file) { return isGathered(file) && gathered.staged ? gathered.stage.c_str() : file; }
// Where a commit of the file goes.
const char* commitPath(const char* file) { return isGathered(file) ? gathered.stage.c_str() : file; }

// Writes text, each '\n' as CR LF (the files' line end on disk).
bool writeText(std::FILE* f, const char* text, std::size_t n) {
  const auto write = writeCall ? writeCall : standardWrite;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= n; ++i) {
    if (i < n && text[i] != '\n') continue;
    errno = 0;
    if ((i > start && write(text + start, 1, i - start, f) != i - start) ||
        (i < n && write("\r\n", 1, 2, f) != 2)) {
      noteFailure();
      return false;
    }
    start = i + 1;
  }
  return true;
}
bool writeText(std::FILE* f, const std::string& s) { return writeText(f, s.data(), s.size()); }
bool writeText(std::FILE* f, const char* s) { return writeText(f, s, std::strlen(s)); }

// The next line into lbuf as fgets reads a text-mode file: at most 255
// characters, CR LF read as '\n'. Answers its length, 0 at the end.
int ReadSectLine(sect_buf_s* h) {
  const std::size_t n = sect_frame::readLine(h->rfd, h->lbuf, SECT_LINE_SIZE);
  if (n) ++h->line;
  return static_cast<int>(n);
}

using sect_frame::holdsBracket;
using sect_frame::isBlank;
using sect_frame::isEnd;

// The staged copy of a file whose commits are gathered: the temporary's
// name and this mark.
constexpr char kStagedMark = 'S';

std::string temporaryPath(const char* file) {
  const std::string path = file;
  const std::size_t slash = path.find_last_of("/\\");
  const std::string name = sect_io::temporaryName();
  if (slash == std::string::npos) return name;  // the current directory
  return path.substr(0, slash + 1) + name;
}

// A commit killed half way leaves its temporary file beside the file. The
// process id in the name tells whether its writer still lives; only files
// of processes that are gone are removed. The name's "#" keeps every file
// that a configuration can name out of the sweep.
void removeStaleTemporaries(const char* wfn) {
  const auto host = win32::mapPath(wfn);
  if (!host) return;
  std::filesystem::path dir = host->parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    if (!name.empty() && name.back() == kStagedMark) name.pop_back();  // a staged copy
    if (name.size() < 4 || name.size() > 13 || name.compare(0, 2, "PL") != 0 || name.back() != '#') continue;
    if (name.find_first_not_of("0123456789", 2) != name.size() - 1) continue;
    const long pid = std::strtol(name.c_str() + 2, nullptr, 10);
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    std::filesystem::remove(entry.path(), ignored);
  }
}

// Another open update handle of this process writes the same temporary file.
bool temporaryInUse(const sect_buf_s* self, const char* wfn) {
  return handles.any([&](const sect_buf_s& other) {
    return &other != self && other.wfd && std::strcmp(other.wfn, wfn) == 0;
  });
}

// A new file for the owner alone, whatever the umask; nullptr when it exists.
std::FILE* createOwnerOnly(const char* wfn) {
  const auto host = win32::mapPath(wfn);
  if (!host) return nullptr;
  const int fd = ::open(host->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  ::fchmod(fd, 0600);
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) ::close(fd);
  return f;
}

// Creates the temporary file exclusively; a leftover of an earlier process
// with the same id is removed first, never written through.
std::FILE* createTemporary(const char* wfn) {
  if (std::FILE* f = createOwnerOnly(wfn)) return f;
  DeleteFileA(wfn);
  return createOwnerOnly(wfn);
}

// Waits for the lock of the folder that holds the temporary file; the
// descriptor, or -1 when the folder cannot be opened.
int lockFolder(const char* wfn) {
  const auto host = win32::mapPath(wfn);
  if (!host) return -1;
  std::filesystem::path dir = host->parent_path();
  if (dir.empty()) dir = ".";
  // Held already for gathered commits: the same lock, not a second wait.
  if (gathered.active && dir == gathered.folder) return ::dup(gathered.lockFd);
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    ::close(fd);
    return -1;
  }
  return fd;
}

void discardTemporary(sect_buf_s* h) {
  if (h->wfd) {
    std::fclose(h->wfd);
    h->wfd = nullptr;
    DeleteFileA(h->wfn);
  }
}

void release(sect_buf_s* h) {
  if (h->rfd) std::fclose(h->rfd);
  h->rfd = nullptr;
  if (h->lockFd >= 0) ::close(h->lockFd);  // lets the next writer read
  h->lockFd = -1;
  handles.remove(h);
  std::unique_ptr<sect_buf_s> owned(h);  // frees it
}

// --- Path tracking ---------------------------------------------------------

// At a '[': extends the current path by the header's name.
bool SectNameFwd(sect_buf_s* h, const char* p) {
  const std::size_t old = std::strlen(h->name);
  if (old >= SECT_PATH_SIZE - 1) {
    std::printf("SectNameFwd: Section Name Exceeds Buffer\n");
    return false;
  }
  std::string comp;
  if (!(h->nest == 0 && std::strcmp(h->name, "/") == 0)) comp += '/';
  if (!sect_frame::headerName(p, h->line, comp)) return false;
  if (old + comp.size() >= SECT_PATH_SIZE) {
    std::printf("SectNameFwd: Section Name Exceeds Buffer\n");
    return false;
  }
  std::memcpy(h->name + old, comp.c_str(), comp.size() + 1);
  ++h->nest;
  return true;
}

// At a ']': shortens the path by its last component.
void SectNameRev(sect_buf_s* h) {
  if (char* slash = std::strrchr(h->name, '/')) *slash = '\0';
  const std::int32_t before = h->nest--;
  if (before == 1) std::strcpy(h->name, "/");
}

// Applies every bracket of a line before its comment to the path; answers
// true as soon as the path equals `wanted` after one of them.
bool trackLine(sect_buf_s* h, const char* line, const char* wanted) {
  for (const char* p = line; !isEnd(*p) && *p != '#'; ++p) {
    if (*p == '[')
      SectNameFwd(h, p);
    else if (*p == ']')
      SectNameRev(h);
    else
      continue;
    if (wanted && std::strcmp(h->name, wanted) == 0) return true;
  }
  return false;
}

// Reads the section's lines up to and including the first line holding a
// bracket. Answers the data's length, 0 when it overflows or the file ends.
int ReadSectData(sect_buf_s* h) {
  h->data.clear();
  h->dataLines = 0;
  while (int n = ReadSectLine(h)) {
    h->data.append(h->lbuf, static_cast<std::size_t>(n));
    ++h->dataLines;
    if (holdsBracket(h->lbuf)) return static_cast<int>(h->data.size());
  }
  return 0;
}

// Reads lines (copying them when there is a temporary file) until the path
// equals `wanted`. 1 found, 0 end of file, -1 write error.
int scanTo(sect_buf_s* h, const char* wanted) {
  while (ReadSectLine(h)) {
    if (h->wfd && !writeText(h->wfd, h->lbuf)) return -1;
    if (trackLine(h, h->lbuf, wanted)) return 1;
  }
  return 0;
}

sect_buf_s* fail(sect_buf_s* h) {
  h->wflg = 0;
  CloseSection(h);
  return nullptr;
}

// --- Keys ------------------------------------------------------------------

// Position of the key's value in the section data, or null. The first word
// of a line is its key; the rest of the line is its value.
char* FindKey(sect_buf_s* h, const char* key) { return sect_frame::findKey(h->data.data(), key, SECT_KEY_MAX); }

int toxdigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return std::tolower(static_cast<unsigned char>(c)) - 87;
}

int atox(const char* text, std::uint8_t* out, int len) {
  int n = 0;
  while (n < len && std::isxdigit(static_cast<unsigned char>(text[0])) &&
         std::isxdigit(static_cast<unsigned char>(text[1]))) {
    out[n++] = static_cast<std::uint8_t>(toxdigit(text[0]) * 16 + toxdigit(text[1]));
    text += 2;
  }
  return n;
}

// Leading decimal digits with a sign, without overflow; no digits give 0.
std::int64_t decimalOf(const char* text) {
  const char* p = text;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  std::int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (v < (std::int64_t{1} << 40)) v = v * 10 + (*p - '0');
  return negative ? -v : v;
}

// The value's text in the file, or false when nothing would be written.
bool WriteConvert(const void* value, std::string& out, int type, int len) {
  char buf[32];
  switch (type) {
    case T_CHAR:
      out += std::to_string(*static_cast<const std::int8_t*>(value));
      return true;
    case T_SHORT: {
      std::int16_t v;
      std::memcpy(&v, value, sizeof v);
      out += std::to_string(v);
      return true;
    }
    case T_INT:
    case T_LONG: {
      std::int32_t v;
      std::memcpy(&v, value, sizeof v);
      out += std::to_string(v);
      return true;
    }
    case T_HEX: {
      const auto* b = static_cast<const std::uint8_t*>(value);
      for (int i = 0; i < len; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", b[i]);
        out += buf;
      }
      return len > 0;
    }
    case T_STRING: {
      if (len <= 0) return false;
      // At most len - 1 characters: the text is read as if its last byte were 0.
      const auto* s = static_cast<const char*>(value);
      const std::size_t n = strnlen(s, static_cast<std::size_t>(len - 1));
      out.append(s, n);
      return n > 0;
    }
    case T_IPADDR: {
      const auto* b = static_cast<const std::uint8_t*>(value);
      std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
      out += buf;
      return true;
    }
    default:
      return false;
  }
}

// One key line: tabs, the key, tabs to column 32 at least, "= ", the value.
bool InsertKeyValue(std::string& out, int tabs, const char* key, const void* value, int type, int len) {
  out.append(static_cast<std::size_t>(tabs > 0 ? tabs : 0), '\t');
  out += key;
  std::size_t col = 8 * static_cast<std::size_t>(tabs > 0 ? tabs : 0) + std::strlen(key);
  col = (col / 8 + 1) * 8;
  out += '\t';
  while (col < 32) {
    out += '\t';
    col += 8;
  }
  out += "= ";
  const bool converted = WriteConvert(value, out, type, len);
  out += '\n';
  return converted || type == T_STRING;
}

bool validKey(const char* key) {
  const std::size_t n = std::strlen(key);
  if (n == 0 || n > SECT_KEY_MAX) return false;
  return std::strpbrk(key, " \t=#[]\r\n") == nullptr;
}

// A text that would change the file's structure, or that the reader would
// give back otherwise (it stops at a tab and skips the blanks around a
// value), is refused rather than stored altered.
bool safeValue(const void* value, int type, int len) {
  if (type != T_STRING || len <= 0) return true;
  const auto* s = static_cast<const char*>(value);
  const std::size_t n = strnlen(s, static_cast<std::size_t>(len - 1));
  for (std::size_t i = 0; i < n; ++i)
    if (std::strchr("[]#\t\r\n", s[i])) return false;
  return n == 0 || (s[0] != ' ' && s[n - 1] != ' ');
}

// Replaces the section data by `text` unless a line of it is longer than
// the reader takes: it would read back split in two.
bool storeData(sect_buf_s* h, const std::string& text) {
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    if (end - start >= SECT_LINE_SIZE) return false;
    start = end;
  }
  h->data = text;
  return true;
}

// --- Committing --------------------------------------------------------------

// Copies the rest of the file to the temporary file.
bool copyRest(sect_buf_s* h) {
  while (ReadSectLine(h))
    if (!writeText(h->wfd, h->lbuf)) return false;
  return true;
}

// Flushes the temporary file to disk and renames it over the file.
bool replaceFile(sect_buf_s* h) {
  std::FILE* w = h->wfd;
  h->wfd = nullptr;
  errno = 0;
  bool ok = (syncCall ? syncCall : standardSync)(w) == 0;
  if (!ok) noteFailure();
  if (std::fclose(w) != 0 && ok) {
    noteFailure();
    ok = false;
  }
  const auto from = win32::mapPath(h->wfn);
  const auto to = win32::mapPath(commitPath(h->rfn));
  if (ok && from && to) {
    std::error_code ec;
    std::filesystem::rename(*from, *to, ec);
    if (ec) noteFailure(ec.value());
    ok = !ec;
    if (ok && isGathered(h->rfn)) gathered.staged = true;
  } else if (ok) {
    noteFailure(ENOENT);
    ok = false;
  }
  if (!ok) DeleteFileA(h->wfn);
  return ok;
}
}  // namespace

// --- Opening -------------------------------------------------------------------

sect_buf_s* OpenSection(const char* file, const char* section, int flags) {
  lastFailure = 0;
  if (!file || !section || std::strlen(file) >= SECT_PATH_SIZE) return nullptr;
  auto owned = std::make_unique<sect_buf_s>();  // value-initialised: every field zero
  sect_buf_s* h = owned.release();
  h->lockFd = -1;
  h->rflg = flags;
  std::strcpy(h->rfn, file);
  handles.add(h);

  const bool update = (flags & (SECT_UPDATE | SECT_CREATE)) != 0;
  if (update) {
    const std::string wfn = temporaryPath(file);
    if (wfn.size() >= SECT_PATH_SIZE) return fail(h);
    std::strcpy(h->wfn, wfn.c_str());
    // Waiting for our own lock would never end.
    if (temporaryInUse(h, h->wfn) || (h->lockFd = lockFolder(h->wfn)) < 0) {
      std::printf("OpenSection: Error Opening File %s\n", h->wfn);
      return fail(h);
    }
  }
  // Read only once the lock is held: the file is then the last writer's.
  h->rfd = win32::openFile(readPath(file), "rb");
  if (!h->rfd) return fail(h);

  if (update) {
    removeStaleTemporaries(h->wfn);
    errno = 0;
    h->wfd = createTemporary(h->wfn);
    if (!h->wfd) {
      noteFailure();
      std::printf("OpenSection: Error Opening File %s\n", h->wfn);
      return fail(h);
    }
  }

  if (flags & SECT_CREATE) return CreateSection(h, section) ? h : fail(h);

  std::rewind(h->rfd);
  const int found = scanTo(h, section);
  if (found < 0) {
    // A partial copy must not turn into a second, created section.
    std::printf("OpenSection: Error Writing File %s\n\n", h->wfn);
    return fail(h);
  }
  if (found > 0) return ReadSectData(h) ? h : fail(h);
  if (flags & SECT_UPDATE) return CreateSection(h, section) ? h : fail(h);
  return fail(h);
}

sect_buf_s* OpenNextSection(sect_buf_s* handle) {
  sect_buf_s* h = ValidHandle(handle);
  if (!h) return nullptr;
  char wanted[SECT_PATH_SIZE];
  std::strcpy(wanted, h->name);
  if (h->wfd && !writeText(h->wfd, h->data)) {
    std::printf("OpenNext: Error Writing File %s\n\n", h->wfn);
    h->wflg = 0;
    return nullptr;
  }
  // The line that ended the previous section's data was not yet tracked.
  bool found = trackLine(h, h->lbuf, wanted);
  if (!found) {
    const int r = scanTo(h, wanted);
    if (r < 0) {
      std::printf("OpenNext: Error Writing File %s\n\n", h->wfn);
      h->wflg = 0;
      return nullptr;
    }
    found = r > 0;
  }
  if (!found || !ReadSectData(h)) {
    h->wflg = 0;
    h->data.clear();
    return nullptr;
  }
  return h;
}

// --- Keys ----------------------------------------------------------------------

int ReadKey(sect_buf_s* handle, const char* key, void* out, int type, int len) {
  sect_buf_s* h = ValidHandle(handle);
  if (!h || !key || type < T_CHAR || type > T_IPADDR) return -1;
  const char* v = FindKey(h, key);
  if (!v) return -1;
  if (isEnd(*v) || *v == '#') {
    if (type == T_STRING && len > 0) static_cast<char*>(out)[0] = '\0';
    return 1;
  }
  char text[SECT_LINE_SIZE];
  std::size_t n = 0;
  for (; n < SECT_LINE_SIZE - 1 && !isEnd(v[n]) && v[n] != '\t' && v[n] != '#'; ++n) {
    if (type != T_STRING && v[n] == ' ') break;
    text[n] = v[n];
  }
  if (type == T_STRING)
    while (n > 0 && text[n - 1] == ' ') --n;
  text[n] = '\0';

  switch (type) {
    case T_CHAR:
      *static_cast<std::int8_t*>(out) = static_cast<std::int8_t>(decimalOf(text));
      return 0;
    case T_SHORT: {
      const auto s = static_cast<std::int16_t>(decimalOf(text));
      std::memcpy(out, &s, sizeof s);
      return 0;
    }
    case T_INT:
    case T_LONG: {
      const auto s = static_cast<std::int32_t>(decimalOf(text));
      std::memcpy(out, &s, sizeof s);
      return 0;
    }
    case T_HEX:
      atox(text, static_cast<std::uint8_t*>(out), len);
      return 0;
    case T_STRING: {
      if (len <= 0) return 0;
      const std::size_t size = static_cast<std::size_t>(len > 256 ? 256 : len);
      const std::size_t copy = n < size - 1 ? n : size - 1;
      char* o = static_cast<char*>(out);
      std::memcpy(o, text, copy);
      std::memset(o + copy, 0, size - copy);
      return 0;
    }
    case T_IPADDR: {
      const DWORD a = win32::inet_addr(text);
      std::memcpy(out, &a, sizeof a);  // already in network order
      return 0;
    }
  }
  return -1;
}

int WriteKey(sect_buf_s* handle, const char* key, const void* value, int type, int len) {
  sect_buf_s* h = ValidHandle(handle);
  if (!h || !h->wfd || !key || !value || !validKey(key) || !safeValue(value, type, len)) return -1;
  const std::string data = h->data;

  if (h->rflg & SECT_CREATE) {
    std::string text = data;
    if (!InsertKeyValue(text, h->nest + 1, key, value, type, len)) {
      h->wflg = 0;  // a failed conversion cancels the whole commit
      return -1;
    }
    if (!storeData(h, text)) return -1;
    ++h->wflg;
    return 0;
  }

  if (char* v = FindKey(h, key)) {
    const std::size_t start = static_cast<std::size_t>(v - h->data.data());
    std::size_t end = start;
    while (end < data.size() && data[end] != '\n' && data[end] != '\r' && data[end] != '\t' &&
           data[end] != '#' && (type == T_STRING || data[end] != ' '))
      ++end;
    if (end >= data.size()) return -1;  // the data's last line has no end of line
    if (type == T_STRING)
      while (end > start && data[end - 1] == ' ') --end;
    std::string tail = data.substr(end);
    if (tail[0] == '#') tail.insert(0, 1, ' ');
    std::string text = data.substr(0, start);
    if (start == end && (start == 0 || !isBlank(data[start - 1]))) text += ' ';
    if (!WriteConvert(value, text, type, len) && type != T_STRING) return -1;
    text += tail;
    if (!storeData(h, text)) return -1;
    ++h->wflg;
    return 0;
  }

  // A new key goes before the first child's header or the closing line.
  std::size_t at = data.size();
  for (std::size_t lineStart = 0; lineStart < data.size();) {
    std::size_t next = data.find('\n', lineStart);
    next = next == std::string::npos ? data.size() : next + 1;
    if (holdsBracket(data.c_str() + lineStart)) {
      at = lineStart;
      break;
    }
    lineStart = next;
  }
  std::string text = data.substr(0, at);
  if (!InsertKeyValue(text, h->nest, key, value, type, len)) {
    h->wflg = 0;
    return -1;
  }
  text += data.substr(at);
  if (!storeData(h, text)) return -1;
  ++h->wflg;
  return 0;
}

// --- Creating --------------------------------------------------------------------

sect_buf_s* CreateSection(sect_buf_s* handle, const char* section) {
  sect_buf_s* h = ValidHandle(handle);
  if (!h || !h->wfd || !section) return nullptr;
  const char* last = std::strrchr(section, '/');
  if (!last || std::strlen(section) >= SECT_PATH_SIZE) return nullptr;
  const std::string leaf = last + 1;
  if (leaf.empty() || leaf.find_first_of(" \t=#[]\r\n") != std::string::npos) return nullptr;
  const std::string parent = last == section ? "/" : std::string(section, last);

  std::rewind(h->rfd);
  h->line = 0;
  h->nest = 0;
  h->name[0] = '\0';
  std::fflush(h->wfd);
  std::rewind(h->wfd);
  if (::ftruncate(::fileno(h->wfd), 0) != 0) return nullptr;

  const int found = scanTo(h, parent.c_str());
  if (found <= 0) {
    if (found < 0) std::printf("CreateSection: Error Writing File %s\n\n", h->wfn);
    return nullptr;
  }
  h->lbuf[0] = '\0';
  if (parent != "/") {
    // Copy the parent's keys and children up to its closing line, which
    // is held back and written after the new section.
    int depth = 0;
    bool closed = false;
    while (!closed && ReadSectLine(h)) {
      for (const char* p = h->lbuf; !isEnd(*p) && *p != '#'; ++p) {
        if (*p == '[') ++depth;
        if (*p == ']' && depth-- == 0) {
          closed = true;
          break;
        }
      }
      if (closed) break;
      if (!writeText(h->wfd, h->lbuf)) {
        std::printf("CreateSection: Error Writing File %s\n\n", h->wfn);
        return nullptr;
      }
    }
    if (!closed) return nullptr;
  }
  std::strcpy(h->name, section);
  std::string header(static_cast<std::size_t>(h->nest > 0 ? h->nest : 0), '\t');
  header += "[" + leaf + "\n";
  if (!writeText(h->wfd, header)) {
    std::printf("CreateSection: Error Writing File %s\n\n", h->wfn);
    return nullptr;
  }
  h->rflg |= SECT_CREATE;
  h->data.clear();
  h->dataLines = 0;
  return h;
}

// --- Committing and deleting ---------------------------------------------------

int CloseSection(sect_buf_s* handle) {
  sect_buf_s* h = ValidHandle(handle);
  if (!h) return 0;
  bool committed = true;
  if (h->wfd) {
    bool ok = h->wflg > 0 && writeText(h->wfd, h->data);
    if (ok && (h->rflg & SECT_CREATE)) {
      std::string closing(static_cast<std::size_t>(h->nest > 0 ? h->nest : 0), '\t');
      closing += "]\n";
      ok = writeText(h->wfd, closing) && writeText(h->wfd, h->lbuf);
    }
    ok = ok && copyRest(h);
    if (ok) {
      std::fclose(h->rfd);
      h->rfd = nullptr;
      committed = replaceFile(h);
    } else {
      committed = h->wflg <= 0;  // nothing to commit is no failure
      discardTemporary(h);
    }
  }
  release(h);
  return committed ? 0 : -1;
}

int DeleteSection(sect_buf_s* handle) {
  sect_buf_s* h = ValidHandle(handle);
  if (!h) return -1;
  if (!h->wfd || (h->rflg & SECT_CREATE)) {
    discardTemporary(h);
    release(h);
    return -1;
  }
  const std::int32_t header = h->line - h->dataLines;
  std::rewind(h->rfd);
  std::fflush(h->wfd);
  std::rewind(h->wfd);
  bool ok = ::ftruncate(::fileno(h->wfd), 0) == 0;
  h->line = 0;
  int depth = 0;
  bool skipping = false, done = false;
  while (ok && ReadSectLine(h)) {
    if (done) {
      ok = writeText(h->wfd, h->lbuf);
      continue;
    }
    const char* p = h->lbuf;
    if (!skipping) {
      if (h->line < header) {
        ok = writeText(h->wfd, h->lbuf);
        continue;
      }
      const char* open = std::strchr(p, '[');
      if (!open) break;  // not the header line it was: leave the file as it is
      ok = writeText(h->wfd, p, static_cast<std::size_t>(open - p));
      skipping = true;
      depth = 1;
      p = open + 1;
    }
    for (; ok && !isEnd(*p) && *p != '#'; ++p) {
      if (*p == '[') ++depth;
      if (*p == ']' && --depth == 0) {
        ok = writeText(h->wfd, p + 1);
        done = true;
        break;
      }
    }
  }
  ok = ok && done;
  if (!ok) {
    std::printf("DeleteSection: Error Writing File %s\n\n", h->wfn);
    discardTemporary(h);
    release(h);
    return -1;
  }
  std::fclose(h->rfd);
  h->rfd = nullptr;
  ok = replaceFile(h);
  release(h);
  return ok ? 0 : -1;
}

int ReplaceFile(const char* file, const std::string& text) {
  lastFailure = 0;
  if (!file || std::strlen(file) >= SECT_PATH_SIZE) {
    noteFailure(ENAMETOOLONG);
    return -1;
  }
  auto owned = std::make_unique<sect_buf_s>();  // value-initialised: every field zero
  sect_buf_s* h = owned.release();
  h->lockFd = -1;
  std::strcpy(h->rfn, file);
  handles.add(h);
  const std::string wfn = temporaryPath(file);
  bool ok = wfn.size() < SECT_PATH_SIZE;
  if (ok) std::strcpy(h->wfn, wfn.c_str());
  ok = ok && !temporaryInUse(h, h->wfn);
  if (!ok) noteFailure(EBUSY);
  // The same lock and temporary as a section update, so the two never
  // write the folder at once.
  if (ok && (h->lockFd = lockFolder(h->wfn)) < 0) {
    noteFailure();
    ok = false;
  }
  if (ok) {
    removeStaleTemporaries(h->wfn);
    errno = 0;
    h->wfd = createTemporary(h->wfn);
    if (!h->wfd) noteFailure();
    ok = h->wfd && writeText(h->wfd, text) && replaceFile(h);
  }
  discardTemporary(h);
  release(h);
  return ok ? 0 : -1;
}

int BeginFileUpdate(const char* file) {
  lastFailure = 0;
  if (gathered.active || !file) {
    noteFailure(EBUSY);
    return -1;
  }
  const auto host = win32::mapPath(file);
  const std::string stage = temporaryPath(file) + kStagedMark;
  if (!host || stage.size() >= SECT_PATH_SIZE) {
    noteFailure(ENAMETOOLONG);
    return -1;
  }
  errno = 0;
  const int fd = lockFolder(stage.c_str());
  if (fd < 0) {
    noteFailure();
    return -1;
  }
  gathered.active = true;
  gathered.file = file;
  gathered.stage = stage;
  gathered.folder = host->parent_path().empty() ? std::filesystem::path(".") : host->parent_path();
  gathered.lockFd = fd;
  gathered.staged = false;
  removeStaleTemporaries(stage.c_str());
  DeleteFileA(stage.c_str());  // a leftover of an earlier process with this id
  return 0;
}

int EndFileUpdate() {
  if (!gathered.active) return 0;
  lastFailure = 0;
  bool ok = true;
  if (gathered.staged) {
    // Each commit flushed the staged copy to disk before it became it.
    const auto from = win32::mapPath(gathered.stage);
    const auto to = win32::mapPath(gathered.file);
    std::error_code ec;
    if (from && to) std::filesystem::rename(*from, *to, ec);
    else ec = std::make_error_code(std::errc::no_such_file_or_directory);
    if (ec) {
      noteFailure(ec.value());
      DeleteFileA(gathered.stage.c_str());
      ok = false;
    }
  }
  ::close(gathered.lockFd);  // lets the next writer read
  gathered = Gathered{};
  return ok ? 0 : -1;
}

int sect_io::lastError() { return lastFailure; }

sect_io::SyncFn sect_io::setSync(SyncFn fn) {
  const SyncFn previous = syncCall;
  syncCall = fn;
  return previous;
}

std::string sect_io::temporaryName() { return "PL" + std::to_string(::getpid()) + "#"; }

sect_io::WriteFn sect_io::setWrite(WriteFn fn) {
  const WriteFn previous = writeCall;
  writeCall = fn;
  return previous;
}
