// The dialog controls over their Qt widgets. Notifications are wired to the
// user-only signals (clicked, activated, tabBarClicked) or guarded, so code
// that sets a control never hears from it.
#include "platform/kit/controls.h"

#include <QCheckBox>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <stdexcept>

#include "platform/kit/look.h"
#include "platform/kit/resources.h"
#include "platform/kit/widgets_p.h"

namespace {
// The string is converted as Latin-1 with its explicit length, so each byte maps to one character
// and embedded NULs are kept. s() goes back through toLatin1, so only Latin-1 text round-trips.
QString q(const std::string& s) { return QString::fromLatin1(s.c_str(), static_cast<int>(s.size())); }
std::string s(const QString& t) { return t.toLatin1().toStdString(); }

// need checks the item's widget type and throws std::runtime_error naming the id and the expected
// kind. A null widget also fails the cast and throws.
template <class W>
W* need(QWidget* w, int id, const char* what) {
  auto* x = dynamic_cast<W*>(w);
  if (!x) throw std::runtime_error("item " + std::to_string(id) + " is not " + what);
  return x;
}

// Runs a notification if the control still exists; handlers may delete it.
template <class F>
auto guarded(const zWindow* z, F f) {
  // The returned lambda takes and drops any signal arguments. It runs f only while the token locks
  // and its flag is true, so a handler never runs on a control that is already gone.
  std::weak_ptr<bool> token = z->aliveToken();
  return [token, f](auto&&...) {
    auto a = token.lock();
    if (a && *a) f();
  };
}
// fire calls a copy of the handler, so a handler that reassigns or clears its own std::function
// while running does not destroy the code being executed. An empty handler does nothing.
void fire(const std::function<void()>& f) {
  if (f) {
    std::function<void()> copy = f;
    copy();
  }
}
}  // namespace

// ---- texts and buttons -------------------------------------------------------

zStaticText::zStaticText(zWindow* parent, int id) : zControl(parent, id) {}
// The label is refitted to the new text. Setters and getters quietly do nothing, or answer an
// empty string, when the widget is not of the expected type.
void zStaticText::setText(const std::string& t) {
  if (auto* l = qobject_cast<QLabel*>(widget())) {
    l->setText(q(t));
    kit::fitText(l);
  }
}
std::string zStaticText::text() const {
  auto* l = qobject_cast<QLabel*>(widget());
  return l ? s(l->text()) : std::string();
}

// Only the constructor checks the widget type; the setters fall back to doing nothing.
zGroupBox::zGroupBox(zWindow* parent, int id) : zControl(parent, id) { need<QGroupBox>(widget(), id, "a group box"); }
void zGroupBox::setText(const std::string& t) {
  if (auto* g = qobject_cast<QGroupBox*>(widget())) {
    g->setTitle(q(t));
    kit::fitText(g);
  }
}
std::string zGroupBox::text() const {
  auto* g = qobject_cast<QGroupBox*>(widget());
  return g ? s(g->title()) : std::string();
}

zPushButton::zPushButton(zWindow* parent, int id) : zControl(parent, id) {
  need<QAbstractButton>(widget(), id, "a button");
}
void zPushButton::setText(const std::string& t) {
  if (auto* b = qobject_cast<QAbstractButton*>(widget())) b->setText(q(t));
}
std::string zPushButton::text() const {
  auto* b = qobject_cast<QAbstractButton*>(widget());
  return b ? s(b->text()) : std::string();
}
// QAbstractButton::click emits clicked just as a user press does, so handlers wired to clicked run
// for it.
void zPushButton::click() {
  if (auto* b = qobject_cast<QAbstractButton*>(widget())) b->click();
}

// ---- check boxes and radio buttons ------------------------------------------

zCheckBox::zCheckBox(zWindow* parent, int id, zBoundFlag bound) : zControl(parent, id), bound_(bound) {
  QCheckBox* b = need<QCheckBox>(widget(), id, "a check box");
  // clicked is not emitted by setChecked, so setCheck and load never fire on_click.
  QObject::connect(b, &QCheckBox::clicked, b, guarded(this, [this] { fire(on_click); }));
  // The bound flag is applied at construction; with nothing bound, the box keeps its template
  // state.
  load();
}
QCheckBox* zCheckBox::box() const { return qobject_cast<QCheckBox*>(widget()); }
void zCheckBox::setCheck(bool on) {
  if (auto* b = box()) b->setChecked(on);
}
bool zCheckBox::check() const { return box() && box()->isChecked(); }
void zCheckBox::setText(const std::string& t) {
  if (auto* b = box()) {
    b->setText(q(t));
    kit::fitText(b);
  }
}
std::string zCheckBox::text() const { return box() ? s(box()->text()) : std::string(); }
// A monostate or null pointer answers false and writes nothing. Otherwise 1 or 0 is written, cast
// to the pointee type; for example, a bound unsigned char becomes 1 when checked.
bool zCheckBox::store() {
  bool on = check();
  return std::visit(
      [on](auto& v) -> bool {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return false;
        } else {
          if (!v) return false;
          *v = static_cast<std::remove_pointer_t<T>>(on ? 1 : 0);
          return true;
        }
      },
      bound_);
}
// Any non-zero value counts as checked, so 2 checks the box. The check is set only when a non-null
// pointer was read, and the answer says whether one was.
bool zCheckBox::load() {
  bool loaded = false;
  bool on = false;
  std::visit(
      [&](auto& v) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) {
          if (v) {
            on = *v != 0;
            loaded = true;
          }
        }
      },
      bound_);
  if (loaded) setCheck(on);
  return loaded;
}

zRadioButton::zRadioButton(zWindow* parent, int id) : zControl(parent, id) {
  need<QRadioButton>(widget(), id, "a radio button");
}
void zRadioButton::setCheck(bool on) {
  if (auto* r = qobject_cast<QRadioButton*>(widget())) r->setChecked(on);
}
bool zRadioButton::check() const {
  auto* r = qobject_cast<QRadioButton*>(widget());
  return r && r->isChecked();
}

// The first listed id becomes this control's own id, so the list must not be empty. Every id must
// name a radio button in the form, or need throws.
zRadioController::zRadioController(zWindow* parent, std::initializer_list<int> ids, int* bound)
    : zControl(parent, *ids.begin()), ids_(ids), bound_(bound) {
  for (int id : ids_) {
    auto* r = need<QRadioButton>(form()->item(id), id, "a radio button");
    if (!form()->item(id)) throw std::runtime_error("no radio button " + std::to_string(id));
    QObject::connect(r, &QRadioButton::clicked, r, guarded(this, [this] { fire(on_change); }));
  }
  load();
}
// The answer is the first checked button in list order, or 0 when none is checked.
int zRadioController::selected() const {
  for (int id : ids_)
    if (auto* r = qobject_cast<QRadioButton*>(form()->item(id)); r && r->isChecked()) return id;
  return 0;
}
// Each listed button is checked only if its id matches, so an id outside the list unchecks them
// all. Exclusivity is dropped only while unchecking, because an exclusive group refuses to uncheck
// its checked button, and it is then put back as it was.
void zRadioController::select(int id) {
  for (int i : ids_)
    if (auto* r = qobject_cast<QRadioButton*>(form()->item(i))) {
      // The buttons share an exclusive group; clearing needs it off briefly.
      auto* g = r->group();
      bool ex = g && g->exclusive();
      if (g && i != id) g->setExclusive(false);
      r->setChecked(i == id);
      if (g) g->setExclusive(ex);
    }
}
// Writes 0 when no button is checked.
bool zRadioController::store() {
  if (!bound_) return false;
  *bound_ = selected();
  return true;
}
bool zRadioController::load() {
  if (!bound_) return false;
  select(*bound_);
  return true;
}

// ---- combo boxes -------------------------------------------------------------

zComboBoxStatic::zComboBoxStatic(zWindow* parent, int id) : zControl(parent, id) { wire(); }
// The control is bound either to the selected index or to the text. The index wins in store and
// load, and with neither bound both answer false.
zComboBoxStatic::zComboBoxStatic(zWindow* parent, int id, int* boundIndex) : zControl(parent, id), boundIndex_(boundIndex) {
  wire();
}
zComboBoxStatic::zComboBoxStatic(zWindow* parent, int id, std::string* boundText)
    : zControl(parent, id), boundText_(boundText) {
  wire();
}
void zComboBoxStatic::wire() {
  QComboBox* c = need<QComboBox>(widget(), id(), "a combo box");
  // activated is emitted only on a user choice, and the setters below block signals as well, so
  // on_select reports the user alone.
  QObject::connect(c, &QComboBox::activated, c, guarded(this, [this] { fire(on_select); }));
}
QComboBox* zComboBoxStatic::combo() const { return qobject_cast<QComboBox*>(widget()); }
void zComboBoxStatic::addResStrings(int rcdataId) {
  for (const auto& t : kit::loadStringList(rcdataId)) add(t);
}
void zComboBoxStatic::add(const std::string& text) { insert(-1, text); }
// Positions outside 0..count, including the -1 from add, append at the end. For example, pos 7 in
// a three-item box becomes 3.
void zComboBoxStatic::insert(int pos, const std::string& text) {
  auto* c = combo();
  if (!c) return;
  QSignalBlocker b(c);
  int cur = c->currentIndex();
  if (pos < 0 || pos > c->count()) pos = c->count();
  c->insertItem(pos, q(text));
  if (cur < 0) c->setCurrentIndex(-1);  // inserting never selects
}
void zComboBoxStatic::remove(int pos) {
  auto* c = combo();
  if (!c || pos < 0 || pos >= c->count()) return;
  QSignalBlocker b(c);
  c->removeItem(pos);
}
void zComboBoxStatic::clear() {
  if (auto* c = combo()) {
    QSignalBlocker b(c);
    c->clear();
  }
}
int zComboBoxStatic::count() const { return combo() ? combo()->count() : 0; }
std::string zComboBoxStatic::itemText(int pos) const {
  return combo() && pos >= 0 && pos < count() ? s(combo()->itemText(pos)) : std::string();
}
// The answer is the first item that starts with prefix (case-sensitive), or -1 when none does. An
// empty prefix matches item 0 whenever the box has items.
int zComboBoxStatic::findPrefix(const std::string& prefix) const {
  for (int i = 0; i < count(); ++i)
    if (itemText(i).compare(0, prefix.size(), prefix) == 0) return i;
  return -1;
}
// Any out-of-range position, negative ones included, clears the selection rather than keeping the
// old one.
void zComboBoxStatic::select(int pos) {
  auto* c = combo();
  if (!c) return;
  QSignalBlocker b(c);
  c->setCurrentIndex(pos >= 0 && pos < c->count() ? pos : -1);
}
int zComboBoxStatic::selectPrefix(const std::string& prefix) {
  int i = findPrefix(prefix);
  if (i >= 0) select(i);
  return i;
}
int zComboBoxStatic::selection() const { return combo() ? combo()->currentIndex() : -1; }
std::string zComboBoxStatic::text() const { return combo() ? s(combo()->currentText()) : std::string(); }
// Stores -1 when nothing is selected.
bool zComboBoxStatic::store() {
  if (boundIndex_) *boundIndex_ = selection();
  else if (boundText_) *boundText_ = text();
  else return false;
  return true;
}
// A text binding selects the first item starting with the stored text, so "Com" selects "Com1".
// When nothing matches, the selection is left as it was.
bool zComboBoxStatic::load() {
  if (boundIndex_) select(*boundIndex_);
  else if (boundText_) selectPrefix(*boundText_);
  else return false;
  return true;
}

// ---- list boxes --------------------------------------------------------------

zListBox::zListBox(zWindow* parent, int id, int* boundIndex) : zControl(parent, id), bound_(boundIndex) {
  // Both signals fire on_select, so a double click reaches the handler through itemClicked and
  // again through itemActivated.
  QListWidget* l = need<QListWidget>(widget(), id, "a list box");
  QObject::connect(l, &QListWidget::itemClicked, l, guarded(this, [this] { fire(on_select); }));
  QObject::connect(l, &QListWidget::itemActivated, l, guarded(this, [this] { fire(on_select); }));
}
QListWidget* zListBox::list() const { return qobject_cast<QListWidget*>(widget()); }
void zListBox::add(const std::string& text) { insert(-1, text); }
// Positions are clamped exactly as in the combo box.
void zListBox::insert(int pos, const std::string& text) {
  auto* l = list();
  if (!l) return;
  QSignalBlocker b(l);
  if (pos < 0 || pos > l->count()) pos = l->count();
  l->insertItem(pos, q(text));
}
void zListBox::remove(int pos) {
  auto* l = list();
  if (!l || pos < 0 || pos >= l->count()) return;
  QSignalBlocker b(l);
  // takeItem hands the item to the caller, so it is deleted here.
  delete l->takeItem(pos);
}
void zListBox::clear() {
  if (auto* l = list()) {
    QSignalBlocker b(l);
    l->clear();
  }
}
int zListBox::count() const { return list() ? list()->count() : 0; }
std::string zListBox::itemText(int pos) const {
  return list() && pos >= 0 && pos < count() ? s(list()->item(pos)->text()) : std::string();
}
void zListBox::select(int pos) {
  auto* l = list();
  if (!l) return;
  QSignalBlocker b(l);
  l->setCurrentRow(pos >= 0 && pos < l->count() ? pos : -1);
}
int zListBox::selection() const { return list() ? list()->currentRow() : -1; }
bool zListBox::store() {
  if (!bound_) return false;
  *bound_ = selection();
  return true;
}
bool zListBox::load() {
  if (!bound_) return false;
  select(*bound_);
  return true;
}

zMultiList::zMultiList(zWindow* parent, int id) : zListBox(parent, id) {
  // In MultiSelection mode a plain click toggles one item without clearing the others.
  if (auto* l = list()) l->setSelectionMode(QAbstractItemView::MultiSelection);
}
void zMultiList::setSelected(int pos, bool on) {
  auto* l = list();
  if (!l || pos < 0 || pos >= l->count()) return;
  QSignalBlocker b(l);
  l->item(pos)->setSelected(on);
}
bool zMultiList::isSelected(int pos) const {
  return list() && pos >= 0 && pos < count() && list()->item(pos)->isSelected();
}
// The indexes come back in ascending order.
std::vector<int> zMultiList::selectedItems() const {
  std::vector<int> out;
  for (int i = 0; i < count(); ++i)
    if (isSelected(i)) out.push_back(i);
  return out;
}

// ---- tab control -------------------------------------------------------------

zTabCtrl::zTabCtrl(zWindow* parent, int id) : zControl(parent, id) {
  QTabBar* t = need<QTabBar>(widget(), id, "a tab control");
  // currentChanged is also emitted for changes made by code, so quiet_ is raised around each
  // change this class makes. Without it, the first addTab would fire, since it moves the current
  // index from -1 to 0.
  QObject::connect(t, &QTabBar::currentChanged, t, guarded(this, [this] {
                     if (!quiet_) fire(on_select);
                   }));
}
QTabBar* zTabCtrl::bar() const { return qobject_cast<QTabBar*>(widget()); }
void zTabCtrl::addTab(const std::string& text, int tabId) {
  auto* t = bar();
  if (!t) return;
  quiet_ = true;
  t->addTab(q(text));
  quiet_ = false;
  // ids_ runs parallel to the bar's tabs by index. A tab added straight to the QTabBar would shift
  // this mapping.
  ids_.push_back(tabId);
}
void zTabCtrl::clear() {
  auto* t = bar();
  if (!t) return;
  quiet_ = true;
  while (t->count()) t->removeTab(0);
  quiet_ = false;
  ids_.clear();
}
int zTabCtrl::count() const { return static_cast<int>(ids_.size()); }
// Answers 0 when no tab is current or the index lies beyond ids_.
int zTabCtrl::selectedId() const {
  int i = bar() ? bar()->currentIndex() : -1;
  return i >= 0 && i < count() ? ids_[i] : 0;
}
// An unknown id leaves the selection alone. With duplicate ids the last match ends up current,
// because the loop keeps going.
void zTabCtrl::selectId(int tabId) {
  for (int i = 0; i < count(); ++i)
    if (ids_[i] == tabId && bar()) {
      quiet_ = true;
      bar()->setCurrentIndex(i);
      quiet_ = false;
    }
}
std::string zTabCtrl::tabText(int index) const { return bar() ? s(bar()->tabText(index)) : std::string(); }

// ---- status line -------------------------------------------------------------

zStatusLineEZ::zStatusLineEZ(zWindow* dialog, int id, int items) : zWindow(dialog) {
  // Builds a row of sunken labels, at least one even when items is zero or negative.
  QWidget* host = dialog->widget();
  auto* bar = new QWidget(host);
  kit::setItemId(bar, id);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(2, 1, 2, 1);
  for (int i = 0; i < std::max(1, items); ++i) {
    auto* l = new QLabel(bar);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    row->addWidget(l, 1);
    items_.push_back(l);
  }
  // The line takes room below the template's items.
  int h = bar->sizeHint().height();
  // The host grows by the bar's height, using setFixedSize when its minimum equals its maximum,
  // since a plain resize could not pass the maximum. For example, a 300x200 host with a 20-pixel
  // bar becomes 300x220, with the bar at y 200 across the full width.
  QSize size = host->size();
  bool fixed = host->minimumSize() == host->maximumSize();
  if (fixed) host->setFixedSize(size.width(), size.height() + h);
  else host->resize(size.width(), size.height() + h);
  bar->setGeometry(0, size.height(), size.width(), h);
  bar->show();
  attach(bar, id, true);
}
// An out-of-range item is ignored, and nothing happens once widget() is null.
void zStatusLineEZ::setItemText(int item, const std::string& text) {
  if (item >= 0 && item < static_cast<int>(items_.size()) && widget()) items_[item]->setText(q(text));
}
std::string zStatusLineEZ::itemText(int item) const {
  return item >= 0 && item < static_cast<int>(items_.size()) && widget() ? s(items_[item]->text()) : std::string();
}
