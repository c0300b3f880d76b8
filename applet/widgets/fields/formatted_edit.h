// The formatted edit fields of the dialogs: zFormattedEdit routes keys and
// characters through its formatter; zStringEdit (picture mask, bound to a
// string), zUnsignedIntEdit and zUnsignedLongEdit (number format, bound to an
// unsigned 32-bit value) load from and store into the dialog's variables.
// Usage: new zStringEdit(page, 301, &addrText, "[0-9](3)'.'[0-9](3)...", 0x200000);
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "applet/base/addr_text.h"
#include "applet/widgets/fields/formatter.h"
#include "platform/kit/edit.h"

class zFormattedEdit : public zEditLine {
 public:
  zFormattedEdit(zWindow* parent, int id, std::unique_ptr<zFormatter> formatter, std::uint32_t style);

  bool validate() override;
  int onChar(const zKeyEvt& k) override;
  int onKeyDown(const zKeyEvt& k) override;
  void cut() override;
  void paste() override;

  // Types the text at the current selection, as the formatter takes it.
  void setFormattedText(const std::string& text);
  std::string storedText(std::uint32_t style);
  void setFormatter(std::unique_ptr<zFormatter> f) { formatter = std::move(f); }

  bool swallowChar = false;
  // What the user typed, for the address check: while every key since the
  // field was emptied or wholly selected went to the end of the input, the
  // characters typed (refused ones too: "1.2.3.4.5" shows 1.2.3.45, "1921.1.1"
  // shows 192.1.1.1); after any other edit, whether a character typed or
  // pasted since the last deletion was refused.
  bool typedKnown() const { return typedKnown_; }
  const std::string& typed() const { return typed_; }
  bool dropped = false;
  std::uint32_t style;
  std::unique_ptr<zFormatter> formatter;

 protected:
  void showResult(const std::string& text, int selStart, int selEnd);
  bool typedKnown_ = false;
  std::string typed_;
  std::pair<int, int> typedSel_{-1, -1};  // where the last key left the selection
  void deleteThroughFormatter();
};

class zStringEdit : public zFormattedEdit {
 public:
  zStringEdit(zWindow* parent, int id, std::string* bound, const std::string& picture, std::uint32_t style);
  bool load() override;
  bool store() override;

  std::string* boundString;
};

// The load and store both number fields share; the two differ only in the
// printf form of the loaded value.
class zUnsignedEdit : public zFormattedEdit {
 public:
  bool load() override;
  bool store() override;

  std::uint32_t* boundValue;

 protected:
  zUnsignedEdit(zWindow* parent, int id, std::uint32_t* bound, const std::string& format, std::uint32_t style,
                const char* printForm);

 private:
  const char* printForm_;
};

class zUnsignedIntEdit : public zUnsignedEdit {
 public:
  zUnsignedIntEdit(zWindow* parent, int id, std::uint32_t* bound, const std::string& format, std::uint32_t style)
      : zUnsignedEdit(parent, id, bound, format, style, "%u") {}
};

class zUnsignedLongEdit : public zUnsignedEdit {
 public:
  zUnsignedLongEdit(zWindow* parent, int id, std::uint32_t* bound, const std::string& format, std::uint32_t style)
      : zUnsignedEdit(parent, id, bound, format, style, "%lu") {}
};

// An IPv4 field (a picture-mask field or a plain edit) as the address check sees it.
class IpFieldAdapter : public IpEditField {
 public:
  explicit IpFieldAdapter(zEditBase& field) : field_(&field), alive_(field.aliveToken()) {}
  std::string text() const override;
  void setText(const std::string& text) override;
  bool windowExists() const override;
  void setFocus() override;
  void repaint() override;

 private:
  zEditBase* field_;
  std::weak_ptr<bool> alive_;
};

// The checks an OK makes so that nothing is stored altered. Each puts the
// caret back in the field it refuses and answers false (told: false asks
// quietly, leaving the notice and the caret alone).
// Anything but an exact address (or an empty field), and a picture field
// that refused a character typed into it, would be stored altered: refused
// with the address check's own notice.
bool ipFieldStorable(zEditBase& field, HWND owner, bool tell = true);
// A byte address (MAC, ESI/selector) partly filled has no stored form.
bool hexFieldFilled(zEditBase& field, std::size_t digits);
