// The registry of compiled resource modules and the look-ups by id; the
// module registered last is searched first.
#include "platform/kit/resources.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <vector>

namespace kit {
namespace {
// The registry lives in a function-local static, so it is built on the first call and exists
// before any RcRegistration constructor runs, whatever the order of static initialisation across
// files.
std::vector<const RcModule*>& modules() {
  static std::vector<const RcModule*> m;
  return m;
}
// Walks the modules from the last registered back to the first, so on equal ids the newest module
// wins; within one module the first entry with the id is returned. tableOf hands back one table's
// pointer and count.
template <class T, class F>
const T* find(int id, F tableOf) {
  auto& m = modules();
  for (auto it = m.rbegin(); it != m.rend(); ++it) {
    auto [table, count] = tableOf(**it);
    for (int i = 0; i < count; ++i)
      if (table[i].id == id) return &table[i];
  }
  return nullptr;
}
// The same newest-first search, but an entry must match kind too, so a bitmap and an icon may
// share an id.
const RcFile* findFile(int id, int kind) {
  auto& m = modules();
  for (auto it = m.rbegin(); it != m.rend(); ++it)
    for (int i = 0; i < (*it)->fileCount; ++i)
      if ((*it)->files[i].id == id && (*it)->files[i].kind == kind) return &(*it)->files[i];
  return nullptr;
}
}  // namespace

RcRegistration::RcRegistration(const RcModule* m) : module_(m) { modules().push_back(m); }
RcRegistration::~RcRegistration() {
  auto& m = modules();
  // Removes every occurrence of this module's pointer, so the look-ups stop finding its tables
  // once it is gone.
  m.erase(std::remove(m.begin(), m.end(), module_), m.end());
}

const RcDialog* findDialog(int id) {
  return find<RcDialog>(id, [](const RcModule& m) { return std::pair{m.dialogs, m.dialogCount}; });
}
bool hasString(int id) {
  return find<RcString>(id, [](const RcModule& m) { return std::pair{m.strings, m.stringCount}; }) != nullptr;
}
// A missing id gives an empty string; hasString tells it apart from a string that is really empty.
std::string loadString(int id) {
  auto* s = find<RcString>(id, [](const RcModule& m) { return std::pair{m.strings, m.stringCount}; });
  return s ? s->text : "";
}
const RcData* findData(int id) {
  return find<RcData>(id, [](const RcModule& m) { return std::pair{m.data, m.dataCount}; });
}
// Each NUL ends one string, and text after the last NUL is kept: the bytes a, NUL, NUL, b give
// "a", "" and "b".
std::vector<std::string> loadStringList(int id) {
  std::vector<std::string> out;
  const RcData* d = findData(id);
  if (!d) return out;
  std::string cur;
  for (int i = 0; i < d->size; ++i) {
    char c = static_cast<char>(d->bytes[i]);
    if (c == '\0') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}
// A missing id or unreadable bytes give a null pixmap.
QPixmap loadBitmap(int id) {
  const RcFile* f = findFile(id, 0);
  QPixmap p;
  if (f) p.loadFromData(f->bytes, static_cast<unsigned>(f->size));
  return p;
}
QIcon loadIcon(int id) {
  const RcFile* f = findFile(id, 1);
  if (!f) return {};
  QImage img;
  img.loadFromData(f->bytes, f->size);
  return QIcon(QPixmap::fromImage(img));
}
}  // namespace kit
