// Resources compiled from .rc scripts: the record types kitrc emits, the
// registry every loaded module adds its tables to, and look-ups by id.
// Usage: kit_add_resources(target file.rc) in CMake; then findDialog(590),
// loadString(800), loadStringList(557) (an RCDATA list of NUL-ended strings),
// loadBitmap(500), loadIcon(100). The module loaded last wins on equal ids.
#pragma once
#include <string>
#include <vector>

class QPixmap;
class QIcon;

namespace kit {

struct RcItem {
  const char* cls;
  const char* text;
  int id;
  int x, y, cx, cy;  // dialog units
  unsigned style;
};
struct RcDialog {
  int id;
  const char* caption;
  const char* face;
  int points;
  unsigned style;
  int x, y, cx, cy;
  const RcItem* items;
  int count;
};
struct RcString {
  int id;
  const char* text;
};
struct RcData {
  int id;
  const unsigned char* bytes;
  int size;
};
struct RcFile {
  int id;
  int kind;  // 0 bitmap, 1 icon
  const unsigned char* bytes;
  int size;
};
struct RcModule {
  const char* name;
  const RcDialog* dialogs;
  int dialogCount;
  const RcString* strings;
  int stringCount;
  const RcData* data;
  int dataCount;
  const RcFile* files;
  int fileCount;
};

// Adds a module's tables while it is loaded (the generated file holds one).
class RcRegistration {
 public:
  explicit RcRegistration(const RcModule* m);
  ~RcRegistration();
  RcRegistration(const RcRegistration&) = delete;
  RcRegistration& operator=(const RcRegistration&) = delete;

 private:
  const RcModule* module_;
};

const RcDialog* findDialog(int id);
bool hasString(int id);
std::string loadString(int id);
const RcData* findData(int id);
std::vector<std::string> loadStringList(int id);
QPixmap loadBitmap(int id);
QIcon loadIcon(int id);

}  // namespace kit
