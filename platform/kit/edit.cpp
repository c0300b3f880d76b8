// Edit fields over the kit's line edit: text and binding, the typing limit,
// selection, clipboard, and the key and character hooks.
#include "platform/kit/edit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>

#include "platform/kit/widgets_p.h"

namespace {
struct KeyMap {
  int qt;
  int vk;
};
constexpr KeyMap kKeys[] = {
    {Qt::Key_Backspace, kit::VK_BACK}, {Qt::Key_Tab, kit::VK_TAB},     {Qt::Key_Return, kit::VK_RETURN},
    {Qt::Key_Enter, kit::VK_RETURN},   {Qt::Key_Escape, kit::VK_ESCAPE}, {Qt::Key_End, kit::VK_END},
    {Qt::Key_Home, kit::VK_HOME},      {Qt::Key_Left, kit::VK_LEFT},   {Qt::Key_Up, kit::VK_UP},
    {Qt::Key_Right, kit::VK_RIGHT},    {Qt::Key_Down, kit::VK_DOWN},   {Qt::Key_Insert, kit::VK_INSERT},
    {Qt::Key_Delete, kit::VK_DELETE},
};

zKeyEvt keyOf(const QKeyEvent* e) {
  zKeyEvt k{0, 0, (e->modifiers() & Qt::AltModifier) != 0, (e->modifiers() & Qt::ControlModifier) != 0,
            (e->modifiers() & Qt::ShiftModifier) != 0};
  int q = e->key();
  for (const auto& m : kKeys)
    if (m.qt == q) k.key = m.vk;
  if (!k.key && ((q >= Qt::Key_A && q <= Qt::Key_Z) || (q >= Qt::Key_0 && q <= Qt::Key_9))) k.key = q;  // same codes
  QString t = e->text();
  if (t.size() == 1 && t[0].unicode() < 256) k.ch = t[0].unicode();
  return k;
}
}  // namespace

zEditBase::zEditBase(zWindow* parent, int id, std::string* bound, unsigned)
    : zControl(parent, id), bound_(bound) {
  wire();
  if (bound_) load();
}

zEditBase::zEditBase(zWindow* parent, int id, unsigned* boundValue, unsigned)
    : zControl(parent, id), boundValue_(boundValue) {
  wire();
  if (boundValue_) load();
}

void zEditBase::wire() {
  kit::LineEdit* e = line();
  if (!e) throw std::runtime_error("item " + std::to_string(this->id()) + " is not an edit field");
  std::weak_ptr<bool> token = aliveToken();
  auto alive = [token] {
    auto a = token.lock();
    return a && *a;
  };
  QObject::connect(e, &QLineEdit::textChanged, e, [this, alive] {
    if (alive() && on_change) {
      std::function<void()> f = on_change;
      f();
    }
  });
  // Only the focus moving on inside a window on screen is a field's leaving:
  // a window that goes (Esc, Cancel, a close) takes no field's check along,
  // also while it is being hidden (no longer shown, not yet invisible), nor
  // does the focus going to its Cancel on the way out.
  e->onFocusLost = [this, alive, e] {
    const QWidget* w = e->window();
    const bool leaving = w->isVisible() && !w->isHidden() && !kit::isCancel(QApplication::focusWidget());
    if (alive() && on_focus_lost && leaving) {
      std::function<void()> f = on_focus_lost;
      f();
    }
  };
}

kit::LineEdit* zEditBase::line() const { return dynamic_cast<kit::LineEdit*>(widget()); }

void zEditBase::setText(const std::string& text) {
  if (auto* e = line()) e->setText(QString::fromLatin1(text.c_str(), static_cast<int>(text.size())));
}
std::string zEditBase::text() const { return line() ? line()->text().toLatin1().toStdString() : std::string(); }
void zEditBase::setReadOnly(bool on) {
  if (auto* e = line()) e->setReadOnly(on);
}
bool zEditBase::isReadOnly() const { return line() && line()->isReadOnly(); }
void zEditBase::setTextLimit(int chars) {
  if (auto* e = line()) {
    delete e->validator();
    e->setValidator(chars > 0 ? new kit::TypingLimit(chars, e) : nullptr);
  }
}
namespace {
bool readUnsigned(const std::string& t, unsigned* out) {
  if (t.empty() || t.size() > 10 || t.find_first_not_of("0123456789") != std::string::npos) return false;
  unsigned long long v = std::stoull(t);
  if (v > 0xFFFFFFFFull) return false;
  *out = static_cast<unsigned>(v);
  return true;
}
}  // namespace

bool zEditBase::validate() {
  unsigned v;
  return !boundValue_ || readUnsigned(text(), &v);
}
bool zEditBase::store() {
  if (bound_) *bound_ = text();
  else if (!boundValue_ || !readUnsigned(text(), boundValue_)) return false;
  return true;
}
bool zEditBase::load() {
  if (bound_) setText(*bound_);
  else if (boundValue_) setText(std::to_string(*boundValue_));
  else return false;
  return true;
}

zEditLine::zEditLine(zWindow* parent, int id, std::string* bound, unsigned flags)
    : zEditBase(parent, id, bound, flags) {
  std::weak_ptr<bool> token = aliveToken();
  line()->keyHook = [this, token](QKeyEvent* e) {
    auto a = token.lock();
    if (!a || !*a) return false;
    zKeyEvt k = keyOf(e);
    // Every key press is a key-down, also one without a virtual-key code of
    // ours ("."): a field that swallows the character after a key of its
    // own must see the next key to stop swallowing.
    if (onKeyDown(k)) return true;
    a = token.lock();
    if (!a || !*a) return true;
    if (k.ch && onChar(k)) return true;
    return false;
  };
  // The menu's Cut, Copy and Paste go through the field's own operations,
  // as the clipboard messages do, so a formatted field sees them.
  line()->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(line(), &QWidget::customContextMenuRequested, line(), [this, token](const QPoint& at) {
    auto a = token.lock();
    if (!a || !*a) return;
    QMenu menu;
    bool ro = isReadOnly();
    int s = 0, e = 0;
    selection(s, e);
    menu.addAction("Cu&t", [this] { cut(); })->setEnabled(!ro && s != e);
    menu.addAction("&Copy", [this] { copy(); })->setEnabled(s != e);
    menu.addAction("&Paste", [this] { paste(); })->setEnabled(!ro && !QApplication::clipboard()->text().isEmpty());
    menu.exec(line()->mapToGlobal(at));
  });
}

void zEditLine::selection(int& start, int& end) const {
  auto* e = line();
  if (!e) {
    start = end = 0;
    return;
  }
  if (e->hasSelectedText()) {
    start = e->selectionStart();
    end = start + static_cast<int>(e->selectedText().size());
  } else {
    start = end = e->cursorPosition();
  }
}
void zEditLine::setSelection(int start, int end) {
  auto* e = line();
  if (!e) return;
  int n = static_cast<int>(e->text().size());
  start = std::clamp(start, 0, n);
  end = std::clamp(end, 0, n);
  if (start == end) {
    e->deselect();
    e->setCursorPosition(start);
  } else {
    e->setSelection(start, end - start);
  }
}
int zEditLine::caret() const { return line() ? line()->cursorPosition() : 0; }
void zEditLine::setCaret(int pos) { setSelection(pos, pos); }
void zEditLine::replaceSelection(const std::string& text) {
  if (auto* e = line()) e->insert(QString::fromLatin1(text.c_str(), static_cast<int>(text.size())));
}
void zEditLine::copy() {
  if (auto* e = line()) e->copy();
}
void zEditLine::cut() {
  if (auto* e = line()) e->cut();
}
void zEditLine::paste() {
  if (auto* e = line()) e->paste();
}
