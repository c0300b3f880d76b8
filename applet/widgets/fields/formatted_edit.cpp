// The formatted edit fields over the kit's edit line: key and character
// routing through the formatter, clipboard keys, validation, and the bound
// string and number fields' load and store.
#include "applet/widgets/fields/formatted_edit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "applet/widgets/fields/num_formatter.h"
#include "applet/widgets/fields/pict_formatter.h"
#include "platform/win32/msgbox.h"

namespace {
constexpr int kWholeText = 32767;
constexpr char kBackspace[] = {FMT_BACKSPACE, 0};
}  // namespace

zFormattedEdit::zFormattedEdit(zWindow* parent, int id, std::unique_ptr<zFormatter> f, std::uint32_t style)
    : zEditLine(parent, id, nullptr), style(style), formatter(std::move(f)) {
  std::string t;
  int s = 0, e = 0;
  if (formatter) formatter->format(t, "", 0, s, e);
  showResult(t, s, e);
}

void zFormattedEdit::showResult(const std::string& t, int s, int e) {
  if (t != text()) setText(t);
  setSelection(s, e);
}

bool zFormattedEdit::validate() {
  if (!formatter) return true;
  int s = 0, e = kWholeText;
  if (formatter->validate(text(), s, e)) return true;
  setSelection(s, s);
  return false;
}

void zFormattedEdit::setFormattedText(const std::string& input) {
  if (!formatter) {
    showResult(input, 0, 0);
    return;
  }
  std::string t = text();
  int s = 0, e = 0;
  selection(s, e);
  if (formatter->format(t, input.c_str(), static_cast<int>(input.size()), s, e) != FMT_DONE) dropped = true;
  typedKnown_ = false;
  showResult(t, s, e);
}

std::string zFormattedEdit::storedText(std::uint32_t st) {
  std::string t = text();
  if (formatter) formatter->store(t, st);
  return t;
}

void zFormattedEdit::deleteThroughFormatter() {
  std::string t = text();
  int s = 0, e = 0;
  selection(s, e);
  if (formatter->format(t, kBackspace, 2, s, e) == FMT_DONE) {
    dropped = false;
    showResult(t, s, e);
  }
}

int zFormattedEdit::onKeyDown(const zKeyEvt& k) {
  if (!formatter) return 0;
  swallowChar = false;
  if (k.ctrl && (k.key == 'C' || k.key == kit::VK_INSERT)) {
    copy();
  } else if ((k.ctrl && k.key == 'V') || (k.shift && k.key == kit::VK_INSERT)) {
    paste();
  } else if (k.ctrl && k.key == 'X') {
    cut();
  } else if (k.ctrl && k.key == 'A') {
    // Select all, so that what is typed next replaces the whole text; its
    // character would otherwise reach the formatter and be dropped.
    setSelection(0, kWholeText);
    return 1;
  } else if (k.key == kit::VK_DELETE) {
    if (k.shift) copy();
    int s = 0, e = 0;
    selection(s, e);
    if (s != e || s < static_cast<int>(text().size())) deleteThroughFormatter();
    swallowChar = k.shift;
    return 1;
  } else {
    return 0;
  }
  swallowChar = true;
  return 1;
}

int zFormattedEdit::onChar(const zKeyEvt& k) {
  if (!formatter || k.alt || isReadOnly()) return 0;
  if (swallowChar) {
    swallowChar = false;
    return 1;
  }
  // Enter and Esc are the window's: its default button, its Cancel. Posting
  // Cancel to the parent would reach only the page a notebook field stands on.
  if (k.ch == '\r' || k.ch == 27) return 0;
  if (k.ch == '\t') return 0;  // focus moves on, as in any dialog
  std::string t = text();
  int s = 0, e = 0;
  selection(s, e);
  char c = static_cast<char>(k.ch);
  int len = (c == FMT_BACKSPACE && s != e) ? 2 : 1;
  // A deletion, or typing over a selection, starts the user's text anew.
  const bool restarts = c == FMT_BACKSPACE || s != e;
  // The user's keys go on where the last one left the field (a refused key
  // leaves it as it was); typing over the whole text starts them again.
  const bool goesOn = typedKnown_ && s == typedSel_.first && e == typedSel_.second;
  if (c == FMT_BACKSPACE) {
    typedKnown_ = false;
  } else if (!goesOn) {
    typedKnown_ = s != e && s == 0 && e >= static_cast<int>(t.size());
    typed_.clear();
  }
  if (typedKnown_) typed_ += c;
  const std::pair<int, int> before{s, e};
  switch (formatter->format(t, &c, len, s, e)) {
    case FMT_DONE:
      if (restarts) dropped = false;
      showResult(t, s, e);
      typedSel_ = {s, e};
      return 1;
    case FMT_DEFAULT: return 0;
    default:  // refused: dropped without a sound
      if (c != FMT_BACKSPACE) dropped = true;
      typedSel_ = before;
      return 1;
  }
}

void zFormattedEdit::paste() {
  if (!formatter) {
    zEditLine::paste();
    return;
  }
  QString clip = QGuiApplication::clipboard()->text();
  if (!clip.isEmpty()) setFormattedText(clip.toLatin1().toStdString());
}

void zFormattedEdit::cut() {
  if (!formatter) {
    zEditLine::cut();
    return;
  }
  copy();
  deleteThroughFormatter();
}

// --- the string field --------------------------------------------------------

zStringEdit::zStringEdit(zWindow* parent, int id, std::string* bound, const std::string& picture, std::uint32_t st)
    : zFormattedEdit(parent, id, nullptr, st), boundString(bound) {
  setFormatter(std::make_unique<zPictFormatter>(st, picture));
  load();
}

bool zStringEdit::load() {
  std::string none;
  const std::string& b = boundString ? *boundString : none;
  setSelection(0, kWholeText);
  dropped = false;
  typedKnown_ = false;
  if (!formatter) {
    setText(b);
    return true;
  }
  // Start from the empty field: deleting at the start can stall where a
  // character does not fit the position before it (a prefix's first digit).
  std::string t;
  int s = 0, e = 0;
  formatter->format(t, "", 0, s, e);
  e = static_cast<int>(t.size());
  if (!b.empty()) formatter->format(t, b.c_str(), static_cast<int>(b.size()), s, e);
  else formatter->format(t, "", 0, s, e);
  showResult(t, 0, 0);
  // An empty field is one the user's keys start from.
  if (b.empty()) {
    typedKnown_ = true;
    typed_.clear();
    typedSel_ = {0, 0};
  }
  return true;
}

bool zStringEdit::store() {
  if (!boundString) return false;
  *boundString = text();
  std::string t = *boundString;
  if (formatter && formatter->store(t, style)) *boundString = t;
  return true;
}

// --- the number fields -------------------------------------------------------

zUnsignedEdit::zUnsignedEdit(zWindow* parent, int id, std::uint32_t* bound, const std::string& format,
                             std::uint32_t st, const char* printForm)
    : zFormattedEdit(parent, id, nullptr, st), boundValue(bound), printForm_(printForm) {
  setFormatter(std::make_unique<zNumFormatter>(st, format));
  load();
}

bool zUnsignedEdit::load() {
  unsigned long v = boundValue ? *boundValue : 0;
  char buf[24];
  if (printForm_[1] == 'l') std::snprintf(buf, sizeof buf, "%lu", v);
  else std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(v));
  setSelection(0, kWholeText);
  setFormattedText(buf);
  if (formatter) setCaret(formatter->firstInputPosition(text()));
  return true;
}

bool zUnsignedEdit::store() {
  if (!boundValue) return false;
  std::string t = text();
  if (formatter) formatter->store(t, style);
  // Read as a decimal integer; the field's format keeps it within 32 bits,
  // and a larger text is held at the largest value rather than wrapped.
  unsigned long long v = std::strtoull(t.c_str(), nullptr, 10);
  *boundValue = static_cast<std::uint32_t>(std::min<unsigned long long>(v, 0xFFFFFFFFull));
  return true;
}

// --- the IPv4 check's view of a field ----------------------------------------

std::string IpFieldAdapter::text() const { return windowExists() ? field_->text() : std::string(); }
void IpFieldAdapter::setText(const std::string& t) {
  if (windowExists()) field_->setText(t);
}
bool IpFieldAdapter::windowExists() const {
  auto a = alive_.lock();
  return a && *a && field_->widget();
}
void IpFieldAdapter::setFocus() {
  if (windowExists()) field_->setFocus();
}
void IpFieldAdapter::repaint() {
  if (windowExists()) field_->repaint();
}

bool ipFieldStorable(zEditBase& field, HWND owner, bool tell) {
  auto* formatted = dynamic_cast<zFormattedEdit*>(&field);
  const bool kept = formatted && formatted->typedKnown()
                        ? ipv4Address::shapeOf(formatted->typed()) != ipv4Address::Shape::Other
                        : !(formatted && formatted->dropped);
  if (kept && ipv4Address::shapeOf(field.text()) != ipv4Address::Shape::Other) return true;
  if (!tell) return false;
  MessageBoxA(owner, kIpRangeText, kIpRangeCaption, MB_OK | MB_ICONWARNING);
  field.setFocus();
  return false;
}

bool hexFieldFilled(zEditBase& field, std::size_t digits) {
  std::size_t n = 0;
  for (char c : field.text())
    if (std::isxdigit(static_cast<unsigned char>(c))) ++n;
  if (n == digits) return true;
  field.setFocus();
  return false;
}
