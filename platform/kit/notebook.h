// Notebooks: zNotebookDialog, a top-level window with one tab per
// zDialogPage and the OK, Cancel, Apply and Help buttons, and zDialogPage, a
// form built from a dialog resource whose caption is the tab label.
// Hooks onOk/onCancel/onApply/onHelp answer 0 for the kit's default (OK:
// validate every page, store them all and close with 1; Cancel: close with
// 0; Apply: validate and store, stay open; Help: nothing) and non-zero when
// the notebook handled the button itself. The tab selection handler runs on
// every user change and once after the notebook is first shown.
// Usage: class DNb : public zNotebookDialog { DNb(zWindow* o) : zNotebookDialog(o, "Setup", 600) {
//   new MyPage(this, 600); setTabSelectHandler([this]{ return onPageChange(); }); } };
#pragma once
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <functional>
#include <string>
#include <vector>

#include "platform/kit/form.h"

class zDialogPage;

class zNotebookDialog : public zWindow {
 public:
  static constexpr int OkId = 1, CancelId = 2, ApplyId = 0x3021, HelpId = 9;

  // sizeResourceId: the page dialog the notebook takes its size from (0: the
  // largest page added).
  zNotebookDialog(zWindow* owner, const std::string& title, int sizeResourceId = 0);
  ~zNotebookDialog() override;

  virtual int onOk() { return 0; }
  virtual int onCancel() { return 0; }
  virtual int onApply() { return 0; }
  virtual int onHelp() { return 0; }

  int modal();
  void endDlg(int result);  // closes the notebook (modal: ends the run)
  int result() const { return result_; }
  void setDeleteOnDestroy(bool on) { deleteOnDestroy_ = on; }
  void destroyWindow();

  const std::vector<zDialogPage*>& pages() const { return pages_; }
  zDialogPage* selectedPage() const;
  void selectPage(zDialogPage* p);  // no notification
  void setTabSelectHandler(std::function<int()> h) { onTabSelect_ = std::move(h); }
  QTabBar* tabBar() const { return tabs_; }

  void pressButton(int buttonId);  // as a click on that button
  void setButtonText(int buttonId, const std::string& text);
  void showButton(int buttonId, bool on);
  void enableButton(int buttonId, bool on);
  void setCaption(const std::string& text) { setText(text); }
  void setIcon(int iconResourceId);
  void centre();

 private:
  friend class zDialogPage;
  void addPage(zDialogPage* p);
  void removePage(zDialogPage* p);
  bool validateAndStorePages();
  void close(int result);
  QWidget* button(int id) const;
  void fitPages();

  // Children of the frame: an owner's window going takes them down before
  // this object, and its pages then leave a notebook with no widgets.
  QPointer<QTabBar> tabs_;
  QPointer<QStackedWidget> stack_;
  std::vector<zDialogPage*> pages_;
  QSize templateSize_;  // the size resource's page, the least the pages get
  std::function<int()> onTabSelect_;
  int result_ = 0;
  bool deleteOnDestroy_ = false;
  bool destroyed_ = false;
  bool shownOnce_ = false;
  bool quiet_ = false;  // programmatic tab change in progress
};

class zDialogPage : public zForm {
 public:
  zDialogPage(zNotebookDialog* notebook, int resourceId);
  ~zDialogPage() override;
  zNotebookDialog* notebook() const { return notebook_; }

 private:
  zNotebookDialog* notebook_;
};
