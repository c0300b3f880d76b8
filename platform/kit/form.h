// Forms built from dialog resources: zForm (the items of one template, found
// by id, commands dispatched to bound handlers, the bound-control machinery),
// zControl (the base of every dialog item) and zFormDialog (a top-level
// dialog, modal or modeless).
// Usage: class DMy : public zFormDialog { DMy(zWindow* o) : zFormDialog(o, 590) {
//   setCommandHandler(105, [this]{ return onSetup(); }); centre(); show(); } };
// int r = dlg.modal();  endDlg(1) ends it; id 2 acts as Cancel; id 1 as OK
// (validate every enabled control, store all only when all are valid).
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/kit/window.h"

namespace kit {
struct RcDialog;
}
class QIcon;

class zControl;

class zForm : public zWindow {
 public:
  // The template's items exist once the form is built; controls attach to them.
  zForm(zWindow* parent, int resourceId);
  ~zForm() override;

  int resourceId() const { return resourceId_; }
  const std::string& resourceCaption() const { return caption_; }
  QWidget* item(int id) const;  // null when the template has no such item
  zControl* control(int id) const;

  void setCommandHandler(int id, std::function<int()> handler);
  // Names the button that cancels the window (IDCANCEL's is known): the
  // focus going to it leaves the window, so no field checks on the way.
  void setCancelItem(int id);
  // Runs a command as a button press would: the bound handler, else the default.
  virtual void command(int id);

  // Validates every enabled control; on failure focuses the first invalid one.
  bool validateControls();
  void storeControls();
  void loadControls();
  // validateControls, then storeControls when all are valid.
  bool storeData();

  // Dialog units of this form's template font, in pixels.
  int dluX(int dlu) const;
  int dluY(int dlu) const;

 protected:
  virtual bool defaultCommand(int id);  // answers whether it handled id
  void buildItems(QWidget* host);
  void onCommandPosted(int id) override { command(id); }

 private:
  friend class zControl;
  int resourceId_;
  const kit::RcDialog* res_ = nullptr;
  std::string caption_;
  std::map<int, QWidget*> items_;
  std::vector<zControl*> controls_;
  std::map<int, std::function<int()>> handlers_;
  double baseX_ = 6;
  int baseY_ = 13;
};

// The base of dialog items: attaches to the item with the given id of the
// parent form and takes part in the form's validate / store / load.
class zControl : public zWindow {
 public:
  zControl(zWindow* parent, int id);
  ~zControl() override;
  zForm* form() const { return form_; }
  virtual bool validate() { return true; }
  virtual bool store() { return true; }
  virtual bool load() { return true; }

 private:
  zForm* form_;
};

class zFormDialog : public zForm {
 public:
  zFormDialog(zWindow* owner, int resourceId);
  ~zFormDialog() override;

  int modal();                 // shows and runs until endDlg; answers the result
  void endDlg(int result);     // ends the modal run, or hides a modeless dialog
  int result() const { return result_; }
  bool completed() const { return result_ == 1; }
  void setCaption(const std::string& text);
  std::string caption() const;
  void setIcon(int iconResourceId);
  void centre();               // on the owner, or on the screen
  void setDeleteOnDestroy(bool on) { deleteOnDestroy_ = on; }
  void destroyWindow();        // closes the window; a marked dialog deletes itself

 protected:
  bool defaultCommand(int id) override;

 private:
  friend struct FormDialogAccess;
  int result_ = 0;
  bool deleteOnDestroy_ = false;
  bool destroyed_ = false;
};
