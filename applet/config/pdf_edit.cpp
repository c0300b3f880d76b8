// The configuration editor over the section-file library: the folder and
// file of plconf, one open section at a time, and the typed key access with
// its log lines and (when switched on) its message box.
#include "applet/config/pdf_edit.h"

#include <algorithm>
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
// A value's bytes as they are typed: what decides whether writing it would
// change the file.
std::string valueBytes(const void* value, int type, int size) {
  if (!value || size <= 0) return {};
  const auto* p = static_cast<const char*>(value);
  const auto n = static_cast<std::size_t>(size);
  if (type == T_STRING) return std::string(p, strnlen(p, n));
  const int width = intTypeWidth(type);
  if (width) return std::string(p, std::min(n, static_cast<std::size_t>(width)));
  return std::string(p, type == T_IPADDR ? std::min<std::size_t>(n, 4) : n);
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
    noteSaveFailure(path_);
  }
}

void PdfEdit::beginCommit() {
  CloseKey();
  if (BeginFileUpdate(path_.c_str()) != 0) appletLog << "BeginFileUpdate error: " << path_ << std::endl;
}

void PdfEdit::endCommit() {
  CloseKey();
  if (EndFileUpdate() != 0) {
    status_ = 2;
    appletLog << "EndFileUpdate error: " << path_ << std::endl;
    noteSaveFailure(path_);
  }
}

std::string PdfEdit::knownId(const char* key) const {
  return std::string(section_->rfn) + '|' + section_->name + '|' + key;
}

void PdfEdit::noteSaveFailure(const std::string& file) {
  // The file holds none of what this save wrote: all of it goes again.
  known_.clear();
  const int e = sect_io::lastError();
  noteUnwritten(file, e ? std::strerror(e) : "the file could not be written");
}

void PdfEdit::noteUnwritten(const std::string& file, const std::string& cause) {
  appletLog << "Unable to save " << file << ": " << cause << std::endl;
  ++unsavedCount_;
  for (const auto& u : unsaved_)
    if (u.first == file) return;
  unsaved_.emplace_back(file, cause);
}

bool PdfEdit::reportSaveFailure() {
  if (unsaved_.empty()) return false;
  std::string text;
  for (const auto& [file, cause] : unsaved_) text += "Unable to save " + file + ":\n" + cause + ".\n";
  const int more = unsavedCount_ - static_cast<int>(unsaved_.size());
  if (more > 0) text += "(" + std::to_string(more) + " more writes of this save failed.)\n";
  text += unsaved_.size() == 1 ? "The file keeps its previous contents; the changes to it are not saved."
                               : "These files keep their previous contents; the changes to them are not saved.";
  unsaved_.clear();
  unsavedCount_ = 0;
  MessageBoxA(owner_, text.c_str(), "Pdf Error", MB_ICONWARNING | MB_OK);
  return true;
}

sect_buf_s* PdfEdit::open(const std::string& file, const char* section, int flags, bool report) {
  CloseKey();
  section_ = OpenSection(file.c_str(), section, flags);
  status_ = section_ ? 0 : 2;
  // An update that could not even start its copy is a save that failed.
  if (!section_ && (flags & (SECT_UPDATE | SECT_CREATE)) && sect_io::lastError()) noteSaveFailure(file);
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
  if (ok) known_[knownId(key)] = valueBytes(out, type, size);
  if (!ok && showErrors_ && report) ShowError(key);
  return ok;
}

bool PdfEdit::SetValue(const char* key, const void* value, int type, int size, bool report) {
  checkSize("SetValue", key, type, size, true);
  // A value as this editor last read or wrote it is left to the file, which
  // may hold another writer's change to it since.
  const std::string bytes = valueBytes(value, type, size);
  if (section_) {
    const auto k = known_.find(knownId(key));
    if (k != known_.end() && k->second == bytes) {
      status_ = 0;
      return true;
    }
  }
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
  if (result == 0) known_[knownId(key)] = bytes;
  if (result != 0) {
    appletLog << "WriteKey error: " << key << ": " << result << std::endl;
    if (section_ && section_->wfd)
      noteUnwritten(section_->rfn,
                    std::string("the value of ") + key + " in " + section_->name + " could not be written");
    if (showErrors_ && report) ShowError(key);
  }
  return result == 0;
}
