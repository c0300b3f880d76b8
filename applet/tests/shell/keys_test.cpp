// The keys of the applet's windows as a user presses them: Enter, Esc and
// Space go to whichever widget has the keyboard, over the real main dialog
// and its notebooks on the simulated driver; what was pressed is read back
// from the windows on screen, the driver's journal and the files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "applet/base/addr_text.h"
#include "applet/base/globals.h"
#include "applet/resources/pelora_ids.h"
#include "applet/setup/cip_ids.h"
#include "applet/setup/config_dlg.h"
#include "applet/setup/dialogs/dialogs_ids.h"
#include "applet/setup/lec_pg_ids.h"
#include "applet/setup/setup_ids.h"
#include "applet/stats/global_ids.h"
#include "applet/stats/mpoa_ids.h"
#include "applet/stats/stats_dlg.h"
#include "applet/tests/machine_testing.h"
#include "applet/tests/shell/applet_fixture.h"
#include "platform/kit/notebook.h"
#include "platform/win32/msgbox.h"

namespace {
namespace fs = std::filesystem;
using kit::test::Harness;

QWidget* keyboard() { return QApplication::focusWidget(); }

class Keys : public AppletMachine {
 protected:
  void SetUp() override {
    AppletMachine::SetUp();
    atm_ = machine_test::atmFolder();
    startDriver();
  }
  std::string plconf() const { return machine_test::readFolder(atm_).at("plconf"); }
  // Configuration requests the driver has received so far.
  int configRequests() const {
    int n = 0;
    for (const sim::JournalEntry& e : driver_->journal()) {
      if (e.device != "kr7140" || e.in.size() < 16) continue;
      const dai_kind k{static_cast<std::uint16_t>(e.in[0] | e.in[1] << 8),
                       static_cast<std::uint16_t>(e.in[2] | e.in[3] << 8)};
      n += machine_test::configRequestName(k) != nullptr;
    }
    return n;
  }
  // A key as the keyboard sends it, to the widget that has the keyboard.
  void press(int key, const char* text) {
    ASSERT_NE(keyboard(), nullptr);
    h.key(keyboard(), key, Qt::NoModifier, QString::fromLatin1(text));
    h.processEvents();
  }
  void enter() { press(Qt::Key_Return, "\r"); }

  fs::path atm_;
};

// Where the keyboard is when Enter is pressed in a notebook, and what must
// come of it: the focused push button's own action, or OK's without one.
struct EnterCase {
  const char* name;
  int row;                                 // the adapter's grid row
  int mainButton;                          // opens the notebook
  std::function<QWidget*(zNotebookDialog&)> focus;  // the widget given the keyboard
  bool opensWindow;                        // the button's dialog opens over the notebook
  bool closes;                             // the notebook ends
};

// One of the notebook's own four buttons.
QWidget* ownButton(zNotebookDialog& nb, int id) {
  for (auto* b : nb.widget()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
    if (Harness::itemId(b) == id) return b;
  return nullptr;
}

QWidget* pageItem(zNotebookDialog& nb, int pageIndex, int id) {
  nb.tabBar()->setCurrentIndex(pageIndex);
  Harness::instance().processEvents();
  return Harness::find(nb.widget(), id);
}

// Enter in a notebook presses the push button that has the keyboard (a
// page's as much as the notebook's own), and OK only when none has it: a
// change ticked on the Setup page and then Enter on Cancel reaches neither
// the driver nor the files.
TEST_F(Keys, EnterInANotebookPressesTheFocusedButton) {
  const auto setupPage = [](DConfigDlg::Slot s, int id) {
    return [s, id](zNotebookDialog& nb) {
      auto& setup = dynamic_cast<DConfigDlg&>(nb);
      setup.selectPage(setup.page(s));
      return Harness::find(setup.page(s), id);
    };
  };
  const auto own = [](int id) { return [id](zNotebookDialog& nb) { return ownButton(nb, id); }; };
  const EnterCase cases[] = {
      {"Setup Cancel", 1, IDC_MAIN_SETUP, own(zNotebookDialog::CancelId), false, true},
      {"Setup SVC Defaults", 1, IDC_MAIN_SETUP, setupPage(DConfigDlg::LEC, IDC_LECPG_SVC_DEFAULTS), true, false},
      {"Setup Add", 1, IDC_MAIN_SETUP, setupPage(DConfigDlg::LEC, IDC_LECPG_ADD), true, false},
      {"Setup Modify", 1, IDC_MAIN_SETUP, setupPage(DConfigDlg::LEC, IDC_LECPG_MODIFY), true, false},
      {"Setup CIP Add", 3, IDC_MAIN_SETUP, setupPage(DConfigDlg::CIP, IDC_I1577_ADD), true, false},
      {"Global Cancel", 1, IDC_MAIN_GLOBAL, own(zNotebookDialog::CancelId), false, true},
      {"Global Fonts", 1, IDC_MAIN_GLOBAL, [](zNotebookDialog& nb) { return pageItem(nb, 0, IDC_GLOBAL_FONTS); }, true,
       false},
  };
  for (const EnterCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = openMainDialog();
    h.selectCell(d->grid(), 3, c.row);
    const std::string before = plconf();
    const int sent = configRequests();
    const int flag = advancedSettingsFlag;
    bool ended = false, opened = false;
    h.onNextModal([&](QWidget* w) {
      auto* nb = dynamic_cast<zNotebookDialog*>(zWindow::of(w));
      ASSERT_NE(nb, nullptr);
      // A change the button must not let through when it is Cancel.
      if (c.mainButton == IDC_MAIN_SETUP) {
        auto& setup = dynamic_cast<DConfigDlg&>(*nb);
        setup.selectPage(setup.page(DConfigDlg::Physical));
        h.click(Harness::find(setup.page(DConfigDlg::Physical), IDC_PHY_SWITCH_BACK));
      } else {
        h.click(pageItem(*nb, 0, IDC_GLOBAL_ADVANCED));
      }
      QWidget* target = c.focus(*nb);
      h.focus(target);
      if (!target || keyboard() != target) {
        ADD_FAILURE() << "the button does not take the keyboard";
        nb->pressButton(zNotebookDialog::CancelId);
        return;
      }
      QPointer<QWidget> notebook = w;
      h.onNextModal([&](QWidget* top) {
        opened = true;
        Harness::closeBox(top);
      });
      enter();
      ended = !(notebook && kit::isModal(notebook));
      if (!opened) h.dropScripts();
      if (!ended) nb->pressButton(zNotebookDialog::CancelId);
    });
    h.click(h.find(d.get(), c.mainButton));
    EXPECT_EQ(opened, c.opensWindow);
    EXPECT_EQ(ended, c.closes);
    // Whatever the button, this Enter was no OK.
    EXPECT_TRUE(plconf() == before) << "plconf changed";
    EXPECT_EQ(configRequests(), sent);
    EXPECT_EQ(advancedSettingsFlag, flag);
    d.reset();
  }
}

// With the keyboard on a check box Enter is OK's: the change is applied.
TEST_F(Keys, EnterOnACheckBoxIsTheNotebooksOk) {
  auto d = openMainDialog();
  h.selectCell(d->grid(), 3, 1);
  const std::string before = plconf();
  h.onNextModal([&](QWidget* w) {
    auto* nb = dynamic_cast<DConfigDlg*>(zWindow::of(w));
    ASSERT_NE(nb, nullptr);
    nb->selectPage(nb->page(DConfigDlg::Physical));
    QWidget* box = Harness::find(nb->page(DConfigDlg::Physical), IDC_PHY_SWITCH_BACK);
    h.click(box);
    h.focus(box);
    enter();
    EXPECT_EQ(nb->result(), 1);
  });
  h.click(h.find(d.get(), IDC_MAIN_SETUP));
  EXPECT_TRUE(plconf() != before) << "plconf unchanged";
}

// In the statistics notebook Enter on Close closes it, and on the MPOA
// page's Counters opens the counters dialog instead of clearing.
TEST_F(Keys, EnterInTheStatisticsPressesTheFocusedButton) {
  auto d = openMainDialog();
  h.selectCell(d->grid(), 3, 1);
  for (const bool close : {true, false}) {
    SCOPED_TRACE(close ? "Close" : "Counters");
    h.click(h.find(d.get(), IDC_MAIN_STATS));
    h.processEvents();
    QPointer<QWidget> stats = openStatistics();
    ASSERT_NE(stats, nullptr);
    auto* nb = dynamic_cast<DStatsDlg*>(zWindow::of(stats));
    ASSERT_NE(nb, nullptr);
    QWidget* target = ownButton(*nb, zNotebookDialog::CancelId);
    if (!close) {
      nb->tabBar()->setCurrentIndex(StatsMPOA);
      h.processEvents();
      target = Harness::find(nb->page(StatsMPOA)->widget(), IDC_MPOA_COUNTERS);
    }
    ASSERT_NE(target, nullptr);
    h.focus(target);
    bool opened = false;
    if (!close)
      h.onNextModal([&](QWidget* top) {
        opened = true;
        Harness::closeBox(top);
      });
    enter();
    EXPECT_EQ(opened, !close);
    EXPECT_EQ(!(stats && stats->isVisible()), close);
    if (stats && stats->isVisible()) Harness::closeBox(stats);
    h.processEvents();
  }
}

// Enter in the main window presses the focused button and nothing else:
// in the grid it does nothing, and the applet ends only through Close's
// path, which warns when a change needs a reboot.
TEST_F(Keys, EnterInTheMainWindowEndsItOnlyThroughClose) {
  win32::ScriptedMessageBoxes boxes;
  auto d = openMainDialog();
  QPointer<QWidget> main = d->widget();
  d->rebootNeeded = 1;
  h.focus(h.find(d.get(), IDC_MAIN_GRID));
  enter();
  EXPECT_TRUE(main && main->isVisible());
  EXPECT_TRUE(boxes.shown().empty());

  h.focus(h.find(d.get(), IDC_MAIN_CLOSE));
  enter();
  EXPECT_FALSE(main && main->isVisible());
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "ATM parameters changed!\nYou will need to reboot your system.");
}

// A field of the classical-IP page or of a dialog it opens (opener, then
// entry when the field is in the list's entry dialog), with a text its
// check on leaving would refuse.
struct EscCase {
  const char* name;
  int opener;  // 0: the field is on the page
  int entry;
  int id;
  const char* text;
};

// Esc, and Cancel clicked, leave a window without checking or storing what
// its fields hold: a rate below the minimum, an octet above 255, in the
// page and its dialogs.
TEST_F(Keys, EscClosesWithoutAFieldsCheck) {
  const EscCase cases[] = {
      {"SVC rate 4", 0, 0, IDC_I1577_RATE, "4"},
      {"client address 300", 0, 0, IDC_I1577_IP, "10.3.0.300"},
      {"server address 300", 0, 0, IDC_I1577_ARP_IP, "300.1.2.3"},
      {"PVC address 300", IDC_I1577_ADD, 0, IDC_IP_ADDRESS, "300.1.2.3"},
      {"PVC rate 4", IDC_I1577_ADD, 0, IDC_IP_RATE, "4"},
      {"ARP entry address 300", IDC_I1577_MORE_SERVERS, IDC_DLG_ADD, IDC_IP_ADDRESS, "300.1.2.3"},
  };
  for (const EscCase& c : cases)
  for (const bool esc : {true, false}) {
    SCOPED_TRACE(std::string(c.name) + (esc ? ", Esc" : ", Cancel clicked"));
    win32::ScriptedMessageBoxes boxes;
    ipCheckCount = 0;
    auto d = openMainDialog();
    h.selectCell(d->grid(), 3, 3);
    const std::string before = plconf();
    bool reached = false, ended = false;
    QWidget* page = nullptr;
    auto typeThenEsc = [&](QWidget* w) {
      reached = true;
      auto* e = qobject_cast<QLineEdit*>(Harness::find(c.opener ? w : page, c.id));
      if (!e || !e->isEnabled()) {
        ADD_FAILURE() << "no field to type into";
        Harness::closeBox(w);
        return;
      }
      h.focus(e);
      e->selectAll();
      h.type(e, c.text);
      QPointer<QWidget> window = w;
      if (esc) {
        press(Qt::Key_Escape, "\x1b");
      } else {
        // A click gives the button the keyboard first, as the mouse does.
        auto* nb = dynamic_cast<zNotebookDialog*>(zWindow::of(w));
        QWidget* cancel = nb ? ownButton(*nb, zNotebookDialog::CancelId) : Harness::find(w, IDC_DLG_CANCEL);
        h.focus(cancel);
        h.click(cancel);
        h.processEvents();
      }
      ended = !(window && window->isVisible());
    };
    h.onNextModal([&](QWidget* w) {
      auto* nb = dynamic_cast<DConfigDlg*>(zWindow::of(w));
      ASSERT_NE(nb, nullptr);
      nb->selectPage(nb->page(DConfigDlg::CIP));
      page = nb->page(DConfigDlg::CIP)->widget();
      if (auto* arp = qobject_cast<QCheckBox*>(Harness::find(page, IDC_I1577_ARP_ENABLE)); arp->isChecked())
        h.click(arp);
      if (!c.opener) {
        typeThenEsc(w);
        if (!ended) nb->pressButton(zNotebookDialog::CancelId);
        return;
      }
      if (c.entry) {
        h.onNextModal([&](QWidget* list) {
          h.onNextModal(typeThenEsc);
          h.clickId(list, c.entry);
          if (list->isVisible()) Harness::closeBox(list);
        });
      } else {
        h.onNextModal(typeThenEsc);
      }
      h.click(Harness::find(page, c.opener));
      nb->pressButton(zNotebookDialog::CancelId);
    });
    h.click(h.find(d.get(), IDC_MAIN_SETUP));
    EXPECT_TRUE(reached);
    EXPECT_TRUE(ended) << "Esc did not close the window";
    std::vector<std::string> said;
    for (const win32::ShownBox& b : boxes.shown()) said.push_back(b.text);
    EXPECT_EQ(said, std::vector<std::string>{});
    EXPECT_TRUE(plconf() == before) << "plconf changed";
    d.reset();
  }
}
}  // namespace
