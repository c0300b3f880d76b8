// The configuration editor over the section-file library: the folder and
// file of plconf, one open section at a time, and the typed key access with
// its log lines and (when switched on) its message box.
#include "applet/config/pdf_edit.h"

#include <cstring>
#include <ostream>
#include <vector>
#include "applet/base/applet_log.h"
#include "platform/win32/machine.h"

namespace {
const char* typeName(int type, bool writing) {
  switch (type) {
    case T_CHAR: return "T_CHAR";
    case T_SHORT: return "T_SHORT";
    case T_INT: return writing ? "T_LONG" : "T_INT";
    default: return "T_LONG";
  }
}

void checkSize(const char* op, const char* key, int type, int size, bool writing) {
  const int width = intTypeWidth(type);
  if (width != 0 && width != size)
    appletLog << "** " << op << "(" << key << "): " << typeName(type, writing) << " size is '"
              << size << "'" << std::endl;
}
}  // namespace

bool isBareFileName(const char* name) {
  if (!name || !*name) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  return std::strpbrk(name, "/\\:") == nullptr;
}

bool isSideFileName(const char* name) { return isBareFileName(name) && !win32::sameFileName(name, "plconf"); }

PdfEdit::PdfEdit(HWND owner, bool showErrors) : owner_(owner), showErrors_(showErrors) {
  char sysDir[64] = {};
  GetSystemDirectoryA(sysDir, sizeof sysDir - 1);
  folder_ = std::string(sysDir) + "\\drivers\\etc\\atm\\";
  path_ = folder_ + "plconf";
}

PdfEdit::~PdfEdit() { CloseKey(); }

void PdfEdit::ShowError(const char* name) {
  const std::string text = std::string("Pdf Error On - ") + name;
  MessageBoxA(owner_, text.c_str(), "Pdf Error", MB_ICONWARNING | MB_OK);
}

void PdfEdit::CloseKey() {
  if (!section_) return;
  // A commit that failed leaves the file as it was: the changes are lost.
  const std::string name = section_->name;
  const int result = CloseSection(section_);
  section_ = nullptr;
  if (result != 0) {
    status_ = 2;
    appletLog << "CloseSection error: " << name << ": " << result << std::endl;
  }
}

sect_buf_s* PdfEdit::open(const std::string& file, const char* section, int flags, bool report) {
  CloseKey();
  section_ = OpenSection(file.c_str(), section, flags);
  status_ = section_ ? 0 : 2;
  if (!section_ && showErrors_ && report) ShowError(section);
  return section_;
}

bool PdfEdit::OpenKey(const char* section, int flags, bool report) {
  return open(path_, section, flags, report) != nullptr;
}

sect_buf_s* PdfEdit::OpenFileKey(const char* file, const char* section, int flags, bool report) {
  return open(inFolder(file), section, flags, report);
}

bool PdfEdit::OpenNextKey() {
  if (!section_) return false;
  if (OpenNextSection(section_)) return true;
  CloseKey();
  return false;
}

bool PdfEdit::QueryValue(const char* key, void* out, int type, int size, bool report) {
  checkSize("QueryValue", key, type, size, false);
  const bool ok = section_ && ReadKey(section_, key, out, type, size) == 0;
  status_ = ok ? 0 : 2;
  if (!ok && showErrors_ && report) ShowError(key);
  return ok;
}

bool PdfEdit::SetValue(const char* key, const void* value, int type, int size, bool report) {
  checkSize("SetValue", key, type, size, true);
  int result = -1;
  if (section_) {
    if (type == T_STRING && size > 0) {
      // The library terminates a text in the buffer it is given; keep the
      // caller's own text as it is.
      std::vector<char> copy(static_cast<std::size_t>(size), '\0');
      std::strncpy(copy.data(), static_cast<const char*>(value), copy.size() - 1);
      result = WriteKey(section_, key, copy.data(), type, size);
    } else {
      result = WriteKey(section_, key, value, type, size);
    }
  }
  status_ = result == 0 ? 0 : 2;
  if (result != 0) {
    appletLog << "WriteKey error: " << key << ": " << result << std::endl;
    if (showErrors_ && report) ShowError(key);
  }
  return result == 0;
}
