// Dialog controls: static text, 3-D group box, push button, check box bound
// to a flag, radio buttons with zRadioController, zComboBoxStatic, list
// boxes, zMultiList, zTabCtrl and zStatusLineEZ. Setters called by code fire
// no notification; the on_* members run on user actions only.
// Usage: auto* cb = new zCheckBox(page, 283, &advancedSettingsFlag);
//        auto* c = new zComboBoxStatic(page, 282, &text); c->addResStrings(580);
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "platform/kit/form.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QTabBar;
class QLabel;

class zStaticText : public zControl {
 public:
  zStaticText(zWindow* parent, int id);
  void setText(const std::string& t) override;
  std::string text() const override;
};

class zGroupBox : public zControl {
 public:
  zGroupBox(zWindow* parent, int id);
  void setText(const std::string& t) override;
  std::string text() const override;
};
using zGroupBox3d = zGroupBox;

class zPushButton : public zControl {
 public:
  zPushButton(zWindow* parent, int id);
  void setText(const std::string& t) override;
  std::string text() const override;
  void click();  // as the user would
};

// A flag of any width the pages keep.
using zBoundFlag = std::variant<std::monostate, int*, unsigned*, short*, unsigned short*, unsigned char*, bool*, long*,
                                unsigned long*>;

class zCheckBox : public zControl {
 public:
  zCheckBox(zWindow* parent, int id, zBoundFlag bound = {});
  void setCheck(bool on);  // no notification
  bool check() const;
  void setText(const std::string& t) override;
  std::string text() const override;
  bool store() override;
  bool load() override;
  std::function<void()> on_click;

 private:
  QCheckBox* box() const;
  zBoundFlag bound_;
};
using zCheckBox3d = zCheckBox;

class zRadioButton : public zControl {
 public:
  zRadioButton(zWindow* parent, int id);
  void setCheck(bool on);
  bool check() const;
};

// The buttons of one radio group; the bound value is the id of the checked one.
class zRadioController : public zControl {
 public:
  zRadioController(zWindow* parent, std::initializer_list<int> ids, int* bound = nullptr);
  int selected() const;        // id of the checked button, 0 when none
  void select(int id);         // no notification
  bool store() override;
  bool load() override;
  std::function<void()> on_change;

 private:
  std::vector<int> ids_;
  int* bound_;
};

class zComboBoxStatic : public zControl {
 public:
  zComboBoxStatic(zWindow* parent, int id);
  zComboBoxStatic(zWindow* parent, int id, int* boundIndex);
  zComboBoxStatic(zWindow* parent, int id, std::string* boundText);
  void addResStrings(int rcdataId);  // appends every string of an RCDATA list
  void add(const std::string& text);
  void insert(int pos, const std::string& text);  // -1 appends
  void remove(int pos);
  void clear();
  int count() const;
  std::string itemText(int pos) const;
  int findPrefix(const std::string& prefix) const;  // -1 when none
  void select(int pos);                              // -1 clears; no notification
  int selectPrefix(const std::string& prefix);       // answers the index chosen
  int selection() const;
  std::string text() const override;
  bool store() override;
  bool load() override;
  std::function<void()> on_select;

 private:
  QComboBox* combo() const;
  void wire();
  int* boundIndex_ = nullptr;
  std::string* boundText_ = nullptr;
};

class zListBox : public zControl {
 public:
  zListBox(zWindow* parent, int id, int* boundIndex = nullptr);
  void add(const std::string& text);
  void insert(int pos, const std::string& text);
  void remove(int pos);
  void clear();
  int count() const;
  std::string itemText(int pos) const;
  void select(int pos);  // no notification
  int selection() const;
  bool store() override;
  bool load() override;
  std::function<void()> on_select;

 protected:
  QListWidget* list() const;

 private:
  int* bound_;
};

class zMultiList : public zListBox {
 public:
  zMultiList(zWindow* parent, int id);
  void setSelected(int pos, bool on);  // no notification
  bool isSelected(int pos) const;
  std::vector<int> selectedItems() const;
};

class zTabCtrl : public zControl {
 public:
  zTabCtrl(zWindow* parent, int id);
  void addTab(const std::string& text, int tabId);
  void clear();
  int count() const;
  int selectedId() const;  // 0 when none
  void selectId(int tabId);  // no notification
  std::string tabText(int index) const;
  std::function<void()> on_select;

 private:
  QTabBar* bar() const;
  std::vector<int> ids_;
  bool quiet_ = false;
};

// The status line at the bottom of a dialog, with its items.
class zStatusLineEZ : public zWindow {
 public:
  zStatusLineEZ(zWindow* dialog, int id, int items = 1);
  void setItemText(int item, const std::string& text);
  std::string itemText(int item) const;

 private:
  std::vector<QLabel*> items_;
};
