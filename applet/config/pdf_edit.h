// The configuration editor: one open section of `plconf` (or of a side file
// beside it) at a time, with typed reads and writes of its keys. Every path
// is resolved against the configuration folder explicitly; the process's
// current directory is left alone.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "applet/config/apps_sect.h"
#include "platform/win32/msgbox.h"

// The byte width an integer key type (T_CHAR .. T_LONG) stores; 0 for the
// others.
constexpr int intTypeWidth(int type) {
  switch (type) {
    case T_CHAR: return 1;
    case T_SHORT: return 2;
    case T_INT:
    case T_LONG: return 4;
    default: return 0;
  }
}

class PdfEdit {
 public:
  // status 0, no open section; folder := system directory + "\drivers\etc\atm\".
  PdfEdit(HWND owner, bool showErrors);
  ~PdfEdit();  // closes (and so commits) the open section
  PdfEdit(const PdfEdit&) = delete;
  PdfEdit& operator=(const PdfEdit&) = delete;

  void ShowError(const char* name);
  // Closes (commits) the open section, then opens one of plconf with the
  // section-file flags (SECT_READ, SECT_UPDATE, SECT_CREATE).
  bool OpenKey(const char* section, int flags, bool report = false);
  // The same on a file of the configuration folder; answers the handle.
  sect_buf_s* OpenFileKey(const char* file, const char* section, int flags, bool report = false);
  // The next section of the same path in the open file; false at its end
  // (the section is then closed).
  bool OpenNextKey();
  // Commits and closes the open section, if any.
  void CloseKey();
  // Between the two, plconf's sections are committed to it in one rename at
  // the end, so a reader never sees a save half done. A failure is noted as
  // a save that failed.
  void beginCommit();
  void endCommit();

  // True only when the key held a value (an empty text is still stored as
  // empty). A size that does not suit the type is logged first.
  bool QueryValue(const char* key, void* out, int type, int size, bool report = false);
  bool SetValue(const char* key, const void* value, int type, int size, bool report = false);

  int status() const { return status_; }
  bool sectionOpen() const { return section_ != nullptr; }
  // "C:\WINNT\system32\drivers\etc\atm\" and that + "plconf".
  const std::string& folder() const { return folder_; }
  const std::string& path() const { return path_; }
  // A file of the configuration folder that could not be saved (the cause
  // is this thread's last write failure): logged now, told to the user once
  // by reportSaveFailure, however many writes of the same save failed.
  void noteSaveFailure(const std::string& file);
  // A write of a file that did not happen, for a reason of its own; the
  // rest of the save stands.
  void noteUnwritten(const std::string& file, const std::string& cause);
  // One box naming each file not saved since the last report and its cause;
  // false when every save succeeded.
  bool reportSaveFailure();
  // A file of the configuration folder by its bare name.
  std::string inFolder(const char* bareName) const { return folder_ + bareName; }

 private:
  sect_buf_s* open(const std::string& file, const char* section, int flags, bool report);

  HWND owner_;
  int status_ = 0;
  bool showErrors_;
  sect_buf_s* section_ = nullptr;
  // Each value this editor read or wrote, by file, section and key.
  std::string knownId(const char* key) const;
  std::map<std::string, std::string> known_;
  // The files not saved since the last report, each with its first cause.
  std::vector<std::pair<std::string, std::string>> unsaved_;
  int unsavedCount_ = 0;
  std::string path_;
  std::string folder_;
};

// A side-file name must be a bare file name: no folder, drive or "..".
bool isBareFileName(const char* name);
// A bare name that is not plconf's own (under the folder's case rule):
// a side file by that name would overwrite the configuration.
bool isSideFileName(const char* name);
