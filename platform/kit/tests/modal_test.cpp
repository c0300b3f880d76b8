// Modal runs: nesting of dialog and message box with the owners disabled,
// the OK machinery over bound controls, Cancel by id 2 and Esc, message-box
// buttons and answers, and modeless dialogs deleting themselves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <cstdlib>

#include "kit_test.h"
#include "platform/kit/app.h"
#include "platform/kit/edit.h"
#include "platform/kit/harness.h"
#include "platform/kit/notebook.h"
#include "platform/win32/msgbox.h"

namespace {
using kit::test::Harness;

TEST(Modal, DialogAndBoxNestWithTheirOwnersBlocked) {
  Harness& h = Harness::instance();
  zFormDialog main(nullptr, IDD_CONTROLS);
  main.show();
  zFormDialog inner(&main, 200);
  int boxAnswer = 0;
  bool mainBlockedInside = false, innerBlockedUnderBox = false;
  int pushes = 0;
  main.setCommandHandler(IDC_PUSH, [&] { return ++pushes; });
  int depthInBox = 0;
  h.onNextModal([&](QWidget* w) {
    EXPECT_EQ(w, inner.widget());
    h.clickId(main.widget(), IDC_PUSH);
    mainBlockedInside = pushes == 0;
    boxAnswer = kit::guiMessageBox(inner.handle(), "Really?", "Notice", MB_YESNO | MB_ICONQUESTION);
    inner.endDlg(0);
  });
  h.onNextModal([&](QWidget* box) {
    depthInBox = kit::modalDepth();
    h.key(inner.widget(), Qt::Key_Escape);  // would end it, were it not blocked
    innerBlockedUnderBox = kit::isModal(inner.widget());
    EXPECT_TRUE(Harness::isMessageBox(box));
    EXPECT_EQ(Harness::boxText(box), "Really?");
    EXPECT_EQ(Harness::caption(box), "Notice");
    h.clickId(box, IDNO);
  });
  EXPECT_EQ(inner.modal(), 0);
  EXPECT_TRUE(mainBlockedInside);
  EXPECT_EQ(boxAnswer, IDNO);
  EXPECT_EQ(depthInBox, 2);
  EXPECT_TRUE(innerBlockedUnderBox);
  EXPECT_TRUE(main.widget()->isEnabled());
  h.clickId(main.widget(), IDC_PUSH);
  EXPECT_EQ(pushes, 1);
  EXPECT_EQ(kit::modalDepth(), 0);
  EXPECT_EQ(h.unscriptedModals(), 0);
  EXPECT_EQ(h.pendingScripts(), 0);
}

TEST(Modal, MessageBoxButtonsAndKeys) {
  Harness& h = Harness::instance();
  struct Case {
    UINT flags;
    int key;  // 0: press the button with the id in answer
    int answer;
  };
  const Case cases[] = {
      {MB_OK, Qt::Key_Escape, IDOK},
      {MB_OKCANCEL, Qt::Key_Escape, IDCANCEL},
      {MB_OKCANCEL, Qt::Key_Return, IDOK},
      {MB_YESNO | MB_DEFBUTTON2, Qt::Key_Return, IDNO},
      {MB_YESNOCANCEL, 0, IDCANCEL},
      {MB_YESNO, 0, IDYES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    h.onNextModal([&](QWidget* box) {
      if (c.key) h.key(box, c.key);
      else h.clickId(box, c.answer);
    });
    EXPECT_EQ(kit::guiMessageBox(nullptr, "t", "c", c.flags), c.answer);
  }
  // Esc does nothing on a Yes/No box: it stays until a button is pressed.
  h.onNextModal([&](QWidget* box) {
    h.key(box, Qt::Key_Escape);
    EXPECT_TRUE(kit::isModal(box));
    h.clickId(box, IDYES);
  });
  EXPECT_EQ(kit::guiMessageBox(nullptr, "t", "c", MB_YESNO), IDYES);
}

// A bound field valid only when it holds digits.
struct DigitsEdit : zEditBase {
  DigitsEdit(zWindow* p, int id, std::string* b) : zEditBase(p, id, b) {}
  bool validate() override { return !text().empty() && text().find_first_not_of("0123456789") == std::string::npos; }
};

TEST(Modal, OkValidatesEnabledFieldsAndStoresOnlyWhenAllAreValid) {
  Harness& h = Harness::instance();
  zFormDialog dlg(nullptr, IDD_CONTROLS);
  std::string a = "12", b = "x";
  auto* first = new DigitsEdit(&dlg, IDC_EDIT, &a);
  dlg.show();
  zFormDialog nested(&dlg, 300);
  auto* bad = new DigitsEdit(&nested, 301, &b);
  h.onNextModal([&](QWidget*) {
    first->setText("34");
    nested.command(IDOK);  // 301 holds "x": nothing stored, focus on it
    EXPECT_TRUE(kit::isModal(nested.widget()));
    EXPECT_EQ(b, "x");
    bad->setText("56");
    bad->disable();
    bad->setText("zz");  // disabled fields are not validated but are stored
    nested.command(IDOK);
  });
  EXPECT_EQ(nested.modal(), 1);
  EXPECT_TRUE(nested.completed());
  EXPECT_EQ(b, "zz");
  EXPECT_EQ(a, "12");  // another form's field is not touched
}

TEST(Modal, CancelByIdTwoEscapeAndCloseBox) {
  Harness& h = Harness::instance();
  zFormDialog dlg(nullptr, IDD_CONTROLS);
  int handled = 0;
  h.onNextModal([&](QWidget* w) { h.key(w, Qt::Key_Escape); });
  EXPECT_EQ(dlg.modal(), 0);
  h.onNextModal([&](QWidget* w) { w->close(); });
  EXPECT_EQ(dlg.modal(), 0);
  // A handler bound to 2 replaces the default.
  dlg.setCommandHandler(IDCANCEL, [&] {
    ++handled;
    dlg.endDlg(5);
    return 0;
  });
  h.onNextModal([&](QWidget* w) { h.clickId(w, IDCANCEL); });
  EXPECT_EQ(dlg.modal(), 5);
  EXPECT_EQ(handled, 1);
}

struct Tracked : zFormDialog {
  Tracked(zWindow* owner, int res, bool* gone) : zFormDialog(owner, res), gone_(gone) {}
  ~Tracked() override { *gone_ = true; }
  bool* gone_;
};

TEST(Modeless, DeletesItselfWhenItsWindowIsDestroyedAndDiesWithItsOwner) {
  Harness& h = Harness::instance();
  bool gone = false;
  auto* stats = new Tracked(nullptr, 200, &gone);
  stats->setDeleteOnDestroy(true);
  stats->show();
  stats->destroyWindow();
  EXPECT_FALSE(gone);  // later, not inside the caller's handler
  h.processEvents();
  EXPECT_TRUE(gone);
  EXPECT_EQ(kit::modalDepth(), 0);

  bool childGone = false;
  {
    zFormDialog owner(nullptr, IDD_CONTROLS);
    auto* child = new Tracked(&owner, 200, &childGone);
    child->show();
  }
  EXPECT_TRUE(childGone);
}
}  // namespace

namespace {
struct ActivationLog : zFormDialog {
  using zFormDialog::zFormDialog;
  std::vector<bool> seen;
  int onActivate(const zActivateEvt& e) override {
    seen.push_back(e.active);
    return 0;
  }
};

TEST(Activation, WindowsHearWhenTheyBecomeActiveOrInactive) {
  Harness& h = Harness::instance();
  ActivationLog a(nullptr, 200), b(nullptr, 200);
  a.show();
  b.show();
  QApplication::setActiveWindow(a.widget());
  h.processEvents();
  QApplication::setActiveWindow(b.widget());
  h.processEvents();
  ASSERT_FALSE(a.seen.empty());
  EXPECT_EQ(a.seen.front(), true);
  EXPECT_EQ(a.seen.back(), false);
  ASSERT_FALSE(b.seen.empty());
  EXPECT_EQ(b.seen.back(), true);
}

TEST(Activation, ClosingAnOwnedModelessDialogDestroysIt) {
  Harness& h = Harness::instance();
  zFormDialog owner(nullptr, IDD_CONTROLS);
  bool gone = false;
  auto* child = new Tracked(&owner, 200, &gone);
  child->setDeleteOnDestroy(true);
  child->show();
  child->widget()->close();  // the close box: Cancel, which ends and destroys it
  h.processEvents();
  EXPECT_TRUE(gone);
}

TEST(Application, MessageBoxesOfThePlatformUseTheKitOnceAnApplicationExists) {
  Harness& h = Harness::instance();
  {
    zApp app(nullptr, nullptr, "", 5);  // reuses the running QApplication
    h.onNextModal([&](QWidget* box) {
      EXPECT_EQ(Harness::boxText(box), "ATM parameters changed!");
      EXPECT_EQ(Harness::caption(box), "Configuration Change");
      h.clickId(box, IDOK);
    });
    EXPECT_EQ(MessageBoxA(nullptr, "ATM parameters changed!", "Configuration Change", MB_OK | MB_ICONWARNING), IDOK);
    kit::setCursor(kit::Cursor::Wait);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    kit::setCursor(kit::Cursor::Arrow);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  EXPECT_NE(QCoreApplication::instance(), nullptr);  // not the zApp's to destroy
  // The text form is back: with no input it answers the default button.
  EXPECT_EQ(win32::setMessageBoxForm(nullptr), nullptr);
}

// The main window's end tells the application's loop to end; once that is
// taken, every loop started after it returns at once, so the modal runs of
// whatever test comes next would end unanswered. The harness spends it as
// the program's own loop would, and the next run is answered again.
TEST(Application, ModalRunsAfterTheMainWindowEndedAreAnsweredOnceTheEndIsSpent) {
  Harness& h = Harness::instance();
  {
    zApp app(nullptr, nullptr, "", 5);
    zFormDialog main(nullptr, IDD_CONTROLS);
    main.show();
    main.endDlg(0);
    h.processEvents();  // the queued end of the loop is taken
  }
  h.spendApplicationQuit();
  bool answered = false;
  h.onNextModal([&](QWidget* box) {
    answered = true;
    h.clickId(box, IDNO);
  });
  EXPECT_EQ(kit::guiMessageBox(nullptr, "Again?", "Notice", MB_YESNO), IDNO);
  EXPECT_TRUE(answered);
  EXPECT_EQ(h.dropScripts(), 0);
}
}  // namespace

namespace {
// A window without an owner that centres itself (the applet's main dialog)
// stands with its frame centred on the screen, although it has no frame to
// count before it first shows, nor an owner's to copy.
TEST(Placement, AWindowWithoutAnOwnerOpensCentredOnTheScreen) {
  Harness& h = Harness::instance();
  zFormDialog main(nullptr, IDD_CONTROLS);
  main.centre();
  main.show();
  h.processEvents();
  QWidget* w = main.widget();
  ASSERT_NE(w->frameGeometry(), w->geometry()) << "the platform drew no frame";
  const QPoint off = w->frameGeometry().center() - w->screen()->availableGeometry().center();
  EXPECT_LE(std::abs(off.x()), 1) << off.x() << "," << off.y();
  EXPECT_LE(std::abs(off.y()), 1) << off.x() << "," << off.y();
  // Placed once: a later show (after a hide) leaves it where it is.
  w->move(w->pos() + QPoint(40, 30));
  const QPoint moved = w->pos();
  main.hide();
  main.show();
  h.processEvents();
  EXPECT_EQ(w->pos(), moved);
}

// A window with an owner that no code places (a message box, a modeless
// notebook, a dialog that does not centre itself) opens centred on its
// owner's window, not at the screen's corner; one placed by code stays.
TEST(Placement, AnOwnedWindowOpensCentredOnItsOwner) {
  Harness& h = Harness::instance();
  zApp app(nullptr, nullptr, "", 5);  // message boxes are the kit's
  zFormDialog owner(nullptr, IDD_CONTROLS);
  owner.widget()->move(300, 200);
  owner.show();
  h.processEvents();
  const QPoint centre = owner.widget()->frameGeometry().center();
  ASSERT_NE(owner.widget()->frameGeometry(), owner.widget()->geometry()) << "the platform drew no frame";
  // The frame a window manager adds only on showing counts: a window that
  // counted only its inside would open half a title bar low. A pixel is
  // left for halving an odd size.
  auto near = [&](QWidget* w) {
    const QPoint off = w->frameGeometry().center() - centre;
    return std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1;
  };

  zFormDialog dialog(&owner, 200);
  dialog.show();
  h.processEvents();
  EXPECT_TRUE(near(dialog.widget()));

  // Centred by its own call before it is shown, as the applet's dialogs are.
  zFormDialog centred(&owner, 200);
  centred.centre();
  centred.show();
  h.processEvents();
  EXPECT_TRUE(near(centred.widget())) << "off by " << (centred.widget()->frameGeometry().center() - centre).x()
                                      << "," << (centred.widget()->frameGeometry().center() - centre).y();

  zNotebookDialog centredNotebook(&owner, "Setup");
  centredNotebook.centre();
  centredNotebook.show();
  h.processEvents();
  EXPECT_TRUE(near(centredNotebook.widget()));

  zNotebookDialog notebook(&owner, "Statistics");
  notebook.show();
  h.processEvents();
  EXPECT_TRUE(near(notebook.widget()));

  bool boxCentred = false;
  h.onNextModal([&](QWidget* box) {
    boxCentred = near(box);
    h.clickId(box, IDOK);
  });
  MessageBoxA(owner.handle(), "Over the owner", "Notice", MB_OK);
  EXPECT_TRUE(boxCentred);

  zFormDialog placed(&owner, 200);
  placed.widget()->move(10, 10);
  placed.show();
  h.processEvents();
  EXPECT_EQ(placed.widget()->pos(), QPoint(10, 10));
}
}  // namespace
