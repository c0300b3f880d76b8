// Notebooks: tab labels from the page captions, the first selection
// notification after showing, the OK / Cancel / Apply hook contract, the
// validation across pages, and relabelled buttons.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabBar>

#include "platform/kit/app.h"
#include "platform/kit/controls.h"
#include "platform/kit/edit.h"
#include "platform/kit/harness.h"
#include "platform/kit/notebook.h"

namespace {
using kit::test::Harness;

// Each hook counts its calls and returns the answer the test set; in the tests below, a nonzero
// answer means the notebook handled the button, so the kit neither stores nor closes.
struct Book : zNotebookDialog {
  explicit Book(zWindow* owner) : zNotebookDialog(owner, "Book", 300) {}
  int okAnswer = 0, cancelAnswer = 0, applyAnswer = 0;
  int oks = 0, cancels = 0, applies = 0;
  // The comma operator counts first, then yields the answer.
  int onOk() override { return ++oks, okAnswer; }
  int onCancel() override { return ++cancels, cancelAnswer; }
  int onApply() override { return ++applies, applyAnswer; }
};

struct Page : zDialogPage {
  // The edit is a child of the page, so it is validated and stored with that page; bound may be
  // null, as the modeless test passes it.
  Page(zNotebookDialog* nb, int res, int editId, std::string* bound) : zDialogPage(nb, res) {
    edit = new zEditBase(this, editId, bound);
  }
  zEditBase* edit;
};

struct MustBeEmpty : zEditBase {
  using zEditBase::zEditBase;
  // The field is valid only while it is empty, so any text in it blocks OK.
  bool validate() override { return text().empty(); }
};

TEST(Notebook, PagesTabsAndTheFirstSelectionAfterShowing) {
  Harness& h = Harness::instance();
  Book nb(nullptr);
  std::string a, b;
  auto* p1 = new Page(&nb, 300, 301, &a);
  auto* p2 = new Page(&nb, 310, 311, &b);
  std::vector<zDialogPage*> selections;
  // The handler records which page is selected at each announcement and returns 0.
  nb.setTabSelectHandler([&] { return selections.push_back(nb.selectedPage()), 0; });
  ASSERT_EQ(nb.tabBar()->count(), 2);
  // The tab labels come from the captions of the page templates 300 and 310.
  EXPECT_EQ(nb.tabBar()->tabText(0), "First");
  EXPECT_EQ(nb.tabBar()->tabText(1), "Second");
  EXPECT_TRUE(selections.empty());
  nb.show();
  EXPECT_TRUE(selections.empty());  // posted, after every page exists
  h.processEvents();
  ASSERT_EQ(selections.size(), 1u);
  EXPECT_EQ(selections[0], p1);
  // A tab change by the user is announced at once: the size is checked with no events run.
  nb.tabBar()->setCurrentIndex(1);  // the user picks the second tab
  ASSERT_EQ(selections.size(), 2u);
  EXPECT_EQ(selections[1], p2);
  nb.selectPage(p1);  // code: silent
  nb.tabBar()->setCurrentIndex(0);  // already selected: nothing
  EXPECT_EQ(selections.size(), 2u);
  EXPECT_EQ(nb.selectedPage(), p1);
  // show(0) hides the notebook; showing it again must not repeat the first announcement.
  nb.show(0);
  h.processEvents();
  nb.show();
  h.processEvents();
  EXPECT_EQ(selections.size(), 2u);  // only the first showing announces
}

TEST(Notebook, HookAnswersDecideWhetherTheKitValidatesStoresAndCloses) {
  Harness& h = Harness::instance();
  zFormDialog owner(nullptr, 200);
  owner.show();
  Book nb(&owner);
  std::string a = "a0", b = "b0";
  auto* p1 = new Page(&nb, 300, 301, &a);
  auto* p2 = new Page(&nb, 310, 311, &b);
  h.onNextModal([&](QWidget*) {
    // While the notebook runs modally, its owner is blocked.
    EXPECT_TRUE(kit::isBlockedByModal(owner.widget()));
    p1->edit->setText("a1");
    p2->edit->setText("b1");
    nb.applyAnswer = 1;
    nb.pressButton(zNotebookDialog::ApplyId);  // handled by the notebook: nothing stored
    EXPECT_EQ(a, "a0");
    nb.applyAnswer = 0;
    nb.pressButton(zNotebookDialog::ApplyId);  // default: stored, still open
    EXPECT_EQ(a, "a1");
    EXPECT_TRUE(kit::isModal(nb.widget()));
    p1->edit->setText("a2");
    nb.okAnswer = 1;
    nb.pressButton(zNotebookDialog::OkId);  // handled: stays open, nothing stored
    EXPECT_EQ(a, "a1");
    EXPECT_TRUE(kit::isModal(nb.widget()));
    nb.okAnswer = 0;
    // The real click goes through the same OK hook as pressButton, which now answers 0, so every
    // page is stored and the run ends with 1.
    h.clickId(nb.widget(), zNotebookDialog::OkId);
  });
  EXPECT_EQ(nb.modal(), 1);
  EXPECT_EQ(a, "a2");
  EXPECT_EQ(b, "b1");
  // Two OK presses and two Apply presses reached the hooks, whatever answer they gave.
  EXPECT_EQ(nb.oks, 2);
  EXPECT_EQ(nb.applies, 2);
  EXPECT_TRUE(owner.widget()->isEnabled());

  h.onNextModal([&](QWidget*) {
    p2->edit->setText("b2");
    nb.cancelAnswer = 1;
    nb.pressButton(zNotebookDialog::CancelId);  // handled: stays open
    EXPECT_TRUE(kit::isModal(nb.widget()));
    nb.cancelAnswer = 0;
    // Escape reaches the Cancel hook, which now answers 0, so the run ends with 0 and the b2 typed
    // afterwards is never stored.
    h.key(nb.widget(), Qt::Key_Escape);
  });
  EXPECT_EQ(nb.modal(), 0);
  EXPECT_EQ(b, "b1");
}

TEST(Notebook, AnInvalidFieldOnAnyPageKeepsEveryPageUnstored) {
  Harness& h = Harness::instance();
  Book nb(nullptr);
  std::string a = "a0", b = "b0";
  auto* p1 = new Page(&nb, 300, 301, &a);
  // The second page is a plain page with its field added directly, so that field is the
  // MustBeEmpty check.
  auto* p2 = new zDialogPage(&nb, 310);
  auto* strict = new MustBeEmpty(p2, 311, &b);
  h.onNextModal([&](QWidget*) {
    p1->edit->setText("a1");
    // The field on p2 still holds b0, which MustBeEmpty rejects, so OK stores nothing on either
    // page.
    nb.pressButton(zNotebookDialog::OkId);
    EXPECT_TRUE(kit::isModal(nb.widget()));
    EXPECT_EQ(a, "a0");
    EXPECT_EQ(nb.selectedPage(), p2);  // the page with the bad field comes up
    strict->setText("");
    nb.pressButton(zNotebookDialog::OkId);
  });
  EXPECT_EQ(nb.modal(), 1);
  EXPECT_EQ(a, "a1");
  // Storing writes the edit's text, so b becomes empty.
  EXPECT_EQ(b, "");
}

TEST(Notebook, ModelessNotebookRelabelledAndSelfDeleting) {
  Harness& h = Harness::instance();
  // The notebook is created on the heap because setDeleteOnDestroy makes it free itself; the test
  // never deletes it.
  auto* nb = new Book(nullptr);
  new Page(nb, 300, 301, nullptr);
  nb->setButtonText(zNotebookDialog::OkId, "Clear");
  nb->setButtonText(zNotebookDialog::CancelId, "Close");
  nb->setDeleteOnDestroy(true);
  auto* clear = qobject_cast<QPushButton*>(Harness::find(nb->widget(), zNotebookDialog::OkId));
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(clear->text(), "Clear");
  nb->okAnswer = 1;
  nb->show();
  h.processEvents();
  // The weak token expires when the notebook is deleted, so the test can watch for that without
  // touching a freed object.
  std::weak_ptr<bool> alive = nb->aliveToken();
  h.clickId(nb->widget(), zNotebookDialog::OkId);
  h.processEvents();
  ASSERT_FALSE(alive.expired());  // Clear answered 1: still open
  // cancelAnswer was never set and so is 0: the kit closes the notebook, which deletes itself once
  // events run.
  h.clickId(nb->widget(), zNotebookDialog::CancelId);
  h.processEvents();
  EXPECT_TRUE(alive.expired());
}
}  // namespace

namespace {
TEST(Notebook, NotebookDialogAndBoxNest) {
  Harness& h = Harness::instance();
  zFormDialog main(nullptr, 200);
  main.show();
  Book nb(&main);
  new Page(&nb, 300, 301, nullptr);
  std::vector<int> depths;
  h.onNextModal([&](QWidget*) {
    depths.push_back(kit::modalDepth());
    // The dialog is owned by the first page, so its run blocks the notebook.
    zFormDialog pvc(nb.pages()[0], 200);  // a dialog opened by a page
    h.onNextModal([&](QWidget*) {
      depths.push_back(kit::modalDepth());
      EXPECT_TRUE(kit::isBlockedByModal(nb.widget()));
      // The answer is set up before the call, because guiMessageBox blocks until its box is
      // answered.
      h.answerBox(IDOK);
      EXPECT_EQ(kit::guiMessageBox(pvc.handle(), "PVC Error", "PVC Error", MB_OKCANCEL), IDOK);
      // Once the box is gone, pvc takes input again.
      EXPECT_FALSE(kit::isBlockedByModal(pvc.widget()));
      pvc.endDlg(1);
    });
    EXPECT_EQ(pvc.modal(), 1);
    EXPECT_FALSE(kit::isBlockedByModal(nb.widget()));
    nb.endDlg(0);
  });
  EXPECT_EQ(nb.modal(), 0);
  // The depth is 1 inside the notebook's run and 2 inside the nested dialog's run.
  EXPECT_EQ(depths, (std::vector<int>{1, 2}));
  EXPECT_TRUE(main.widget()->isEnabled());
  // Both queued scripts were used.
  EXPECT_EQ(h.pendingScripts(), 0);
}
}  // namespace
