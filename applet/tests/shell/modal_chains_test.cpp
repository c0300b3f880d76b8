// Every modal chain the applet opens from its main dialog, with a message
// box on top: a close request (the window manager's close box) goes to each
// window of the chain in every order. A window that owns a running modal
// run refuses it; the top one closes as its Cancel does. Afterwards nothing
// modal is left, the main dialog takes input and its status poll runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "applet/base/globals.h"
#include "applet/resources/pelora_ids.h"
#include "applet/setup/cip_ids.h"
#include "applet/setup/config_dlg.h"
#include "applet/setup/dialogs/dialogs_ids.h"
#include "applet/setup/lan_servers_ids.h"
#include "applet/setup/lec_pg_ids.h"
#include "applet/stats/global_ids.h"
#include "applet/stats/mpoa_ids.h"
#include "applet/stats/stats_dlg.h"
#include "applet/tests/shell/applet_fixture.h"
#include "platform/kit/app.h"
#include "platform/kit/notebook.h"
#include "platform/win32/msgbox.h"

namespace {

using kit::test::Harness;
constexpr int kPollTicks = 60;  // 6000 ms of 100 ms ticks

// Opens the next window of a chain from the one on top (the main dialog
// first); a modal one starts its run inside this call.
using Opener = std::function<void(QWidget* top)>;

QWidget* pageOf(QWidget* setup, DConfigDlg::Slot s) {
  auto* nb = dynamic_cast<DConfigDlg*>(zWindow::of(setup));
  return nb && nb->page(s) ? nb->page(s)->widget() : nullptr;
}
Opener mainButton(int id) {
  return [id](QWidget* main) { Harness::instance().click(Harness::find(main, id)); };
}
Opener setupButton(DConfigDlg::Slot s, int id) {
  return [s, id](QWidget* setup) {
    QWidget* page = pageOf(setup, s);
    ASSERT_NE(page, nullptr) << "no page " << s;
    QWidget* b = Harness::find(page, id);
    ASSERT_NE(b, nullptr) << "no item " << id;
    ASSERT_TRUE(b->isEnabled()) << "item " << id << " is greyed";
    Harness::instance().click(b);
  };
}
Opener dialogButton(int id) {
  return [id](QWidget* dlg) { Harness::instance().click(Harness::find(dlg, id)); };
}
// A message box owned by the window on top, as each of them raises one.
Opener messageBox() {
  return [](QWidget* top) {
    zWindow* owner = zWindow::of(top);
    ASSERT_NE(owner, nullptr);
    MessageBoxA(owner->handle(), ("Box over " + Harness::caption(top)).c_str(), "Notice", MB_OK | MB_ICONEXCLAMATION);
  };
}
// The statistics notebook is modeless: its Counters dialog is opened from
// the MPOA page once the notebook is on screen.
Opener countersOfStats() {
  return [](QWidget* stats) {
    auto* nb = dynamic_cast<DStatsDlg*>(zWindow::of(stats));
    ASSERT_NE(nb, nullptr);
    ASSERT_NE(nb->page(StatsMPOA), nullptr);
    nb->tabBar()->setCurrentIndex(StatsMPOA);
    Harness::instance().click(Harness::find(nb->page(StatsMPOA)->widget(), IDC_MPOA_COUNTERS));
  };
}

struct Chain {
  const char* name;
  int row;  // the adapter's grid row
  bool advanced;
  std::vector<Opener> openers;  // the first from the main dialog
  bool firstIsModeless = false;
  bool prepares = false;  // the last opener makes a choice on the window before it
};

class ModalChains : public AppletMachine {
 protected:
  // The chain's windows, bottom first, once all are open.
  std::vector<QPointer<QWidget>> windows_;
  std::vector<std::string> failures_;

  static bool open(const QPointer<QWidget>& w) { return w && w->isVisible(); }

  // The close requests of one order, each only while its window is still
  // up, then the rest closed from the top; every step is queued, so it runs
  // in whichever modal loop is current.
  void closeInOrder(std::vector<int> order, bool mainBlocked, std::function<void()> done) {
    auto steps = std::make_shared<std::vector<std::function<void()>>>();
    auto expectUp = [this](const std::string& when) {
      for (std::size_t i = 0; i + 1 < windows_.size(); ++i)
        if (!open(windows_[i]) && open(windows_[i + 1]))
          failures_.push_back(when + ": window " + std::to_string(i) + " went while " + std::to_string(i + 1) +
                              " is up");
    };
    for (int k : order)
      steps->push_back([this, k, mainBlocked, expectUp] {
        if (!open(windows_[k])) return;
        if (mainBlocked) {
          Harness::closeBox(main_->widget());
          if (!main_->widget()->isVisible()) failures_.push_back("the main dialog closed under a modal run");
        }
        const bool top = std::none_of(windows_.begin() + k + 1, windows_.end(), open);
        Harness::closeBox(windows_[k]);
        if (open(windows_[k]) == top)
          failures_.push_back("window " + std::to_string(k) + (top ? " stayed" : " closed under a modal run"));
        expectUp("after closing " + std::to_string(k));
      });
    for (std::size_t i = 0; i < windows_.size(); ++i)
      steps->push_back([this] {
        for (std::size_t j = windows_.size(); j-- > 0;)
          if (open(windows_[j])) {
            Harness::closeBox(windows_[j]);
            return;
          }
      });
    // A run whose window is gone would wait for ever: fail, and end it.
    steps->push_back([this] {
      for (std::size_t j = windows_.size(); j-- > 0;)
        if (windows_[j] && kit::isModal(windows_[j])) {
          failures_.push_back("window " + std::to_string(j) + " left its modal run going");
          kit::endModal(windows_[j], 0);
        }
    });
    steps->push_back(std::move(done));
    // Each queued call holds the steps; the last one lets them go.
    struct Runner {
      static void post(std::shared_ptr<std::vector<std::function<void()>>> all, std::size_t i) {
        if (i >= all->size()) return;
        QMetaObject::invokeMethod(
            qApp,
            [all, i] {
              (*all)[i]();
              post(all, i + 1);
            },
            Qt::QueuedConnection);
      }
    };
    Runner::post(std::move(steps), 0);
  }

  // Opens level k of the chain from the window below; the last level starts
  // the closing sequence.
  void openLevel(const Chain& c, std::size_t k, const std::vector<int>& order, bool& finished) {
    QWidget* below = k == 0 ? main_->widget() : windows_.back().data();
    const bool last = k + 1 == c.openers.size();
    auto onTop = [this, &c, k, last, &order, &finished](QWidget* w) {
      windows_.push_back(w);
      if (last) {
        closeInOrder(order, !c.firstIsModeless, [&finished] { finished = true; });
      } else {
        openLevel(c, k + 1, order, finished);
      }
    };
    if (k == 0 && c.firstIsModeless) {
      c.openers[0](below);
      QWidget* w = openStatistics();
      ASSERT_NE(w, nullptr);
      onTop(w);
      return;
    }
    h.onNextModal(onTop);
    c.openers[k](below);
  }

  std::unique_ptr<DMainDlg> main_;
};

TEST_F(ModalChains, ACloseRequestInAnyOrderLeavesTheMainDialogWorking) {
  startDriver();
  const std::vector<Chain> chains = {
      {"1 Setup, a box", 1, false, {mainButton(IDC_MAIN_SETUP), messageBox()}},
      {"2 Setup, SVC Defaults, a box", 1, false,
       {mainButton(IDC_MAIN_SETUP), setupButton(DConfigDlg::LEC, IDC_LECPG_SVC_DEFAULTS), messageBox()}},
      {"3 Setup, Add PVC, a box", 1, false,
       {mainButton(IDC_MAIN_SETUP), setupButton(DConfigDlg::LEC, IDC_LECPG_ADD), messageBox()}},
      {"4 Setup, ELAN client, a box", 1, true,
       {mainButton(IDC_MAIN_SETUP), setupButton(DConfigDlg::LES, IDC_LES_ADD), messageBox()}},
      {"5 Setup, CIP PVC, a box", 3, false,
       {mainButton(IDC_MAIN_SETUP), setupButton(DConfigDlg::CIP, IDC_I1577_ADD), messageBox()}},
      {"6 Setup, client addresses, an entry, a box", 3, false,
       {mainButton(IDC_MAIN_SETUP), setupButton(DConfigDlg::CIP, IDC_I1577_MORE_CLIENTS),
        dialogButton(IDC_DLG_ADD), messageBox()}},
      {"7 Setup, ARP servers, an entry, a box", 3, false,
       {mainButton(IDC_MAIN_SETUP), setupButton(DConfigDlg::CIP, IDC_I1577_MORE_SERVERS),
        dialogButton(IDC_DLG_ADD), messageBox()}},
      {"8 Global, Fonts, a box", 1, false,
       {mainButton(IDC_MAIN_GLOBAL), dialogButton(IDC_GLOBAL_FONTS), messageBox()}},
      {"9 Stats, MPOA Counters, a box", 1, false,
       {mainButton(IDC_MAIN_STATS), countersOfStats(), messageBox()}, true},
  };
  main_ = openMainDialog();
  int linkDown = 0;
  for (const Chain& c : chains) {
    std::vector<int> order(c.openers.size());
    std::iota(order.begin(), order.end(), 0);
    do {
      std::string orderText;
      for (int k : order) orderText += std::to_string(k);
      SCOPED_TRACE(std::string(c.name) + ", closed in the order " + orderText);
      advancedSettingsFlag = c.advanced ? 1 : 0;
      h.selectCell(main_->grid(), 3, c.row);
      windows_.clear();
      failures_.clear();
      bool finished = false;
      openLevel(c, 0, order, finished);
      for (int spin = 0; spin < 1000 && !finished; ++spin) h.processEvents();
      ASSERT_TRUE(finished);
      ASSERT_EQ(windows_.size(), c.openers.size()) << "a window of the chain did not open";
      for (const std::string& f : failures_) ADD_FAILURE() << f;
      EXPECT_EQ(kit::modalDepth(), 0);
      for (const auto& w : windows_) EXPECT_FALSE(open(w));
      ASSERT_TRUE(main_->widget()->isVisible());

      // The main dialog takes input: Global opens, and its Cancel ends it.
      EXPECT_FALSE(kit::isBlockedByModal(main_->widget()));
      bool globalShown = false;
      h.onNextModal([&](QWidget* w) {
        globalShown = true;
        Harness::closeBox(w);
      });
      h.click(Harness::find(main_.get(), IDC_MAIN_GLOBAL));
      EXPECT_TRUE(globalShown);
      // Its poll runs: adapter 3's link going shows within one poll.
      const bool down = (linkDown++ % 2) == 0;
      ASSERT_EQ(driver_->setLink(2, !down), "");
      // One poll: the main dialog polls half as often while another window is active.
      h.step(QApplication::activeWindow() == main_->widget() ? kPollTicks : 2 * kPollTicks);
      EXPECT_EQ(cell(*main_, 5, 3), down ? "Down" : "Active");
    } while (std::next_permutation(order.begin(), order.end()));
  }
  main_.reset();
}

// The main dialog and the statistics notebook each run dialogs of their
// own. While one of them runs one, the other takes no input: its button
// starts no second run (whose loop would keep the first one's caller waiting
// after its dialog had closed) and its close box is refused. Once the first
// run ends the other window's button works, and the main dialog's poll runs.
TEST_F(ModalChains, WhileOneWindowRunsADialogTheOtherStartsNone) {
  startDriver();
  main_ = openMainDialog();
  h.selectCell(main_->grid(), 3, 1);
  h.click(Harness::find(main_.get(), IDC_MAIN_STATS));
  QPointer<QWidget> stats = openStatistics();
  ASSERT_NE(stats, nullptr);
  struct Start {
    const char* name;
    bool fromStats;
    Opener open;
  };
  const std::vector<Start> starts = {
      {"Setup", false, mainButton(IDC_MAIN_SETUP)},
      {"Global", false, mainButton(IDC_MAIN_GLOBAL)},
      {"Counters", true, countersOfStats()},
  };
  int linkDown = 0;
  for (const Start& first : starts)
    for (const Start& second : starts) {
      if (first.fromStats == second.fromStats) continue;
      SCOPED_TRACE(std::string(first.name) + " then " + second.name);
      QWidget* firstOwner = first.fromStats ? stats.data() : main_->widget();
      QWidget* secondOwner = second.fromStats ? stats.data() : main_->widget();
      bool firstShown = false;
      int depthAfterSecond = -1, strays = -1;
      bool otherClosed = false;
      h.onNextModal([&](QWidget* w) {
        firstShown = true;
        const int before = h.unscriptedModals();
        second.open(secondOwner);
        depthAfterSecond = kit::modalDepth();
        strays = h.unscriptedModals() - before;
        Harness::closeBox(secondOwner);
        otherClosed = !secondOwner->isVisible();
        Harness::closeBox(w);
      });
      first.open(firstOwner);
      ASSERT_TRUE(firstShown);
      EXPECT_EQ(depthAfterSecond, 1);
      EXPECT_EQ(strays, 0) << "a second run started";
      EXPECT_FALSE(otherClosed);
      EXPECT_EQ(kit::modalDepth(), 0);

      // Both work again: the second's button opens its dialog.
      bool secondShown = false;
      h.onNextModal([&](QWidget* w) {
        secondShown = true;
        Harness::closeBox(w);
      });
      second.open(secondOwner);
      EXPECT_TRUE(secondShown);
      EXPECT_EQ(h.pendingScripts(), 0);
      ASSERT_TRUE(stats && stats->isVisible());
      const bool down = (linkDown++ % 2) == 0;
      ASSERT_EQ(driver_->setLink(2, !down), "");
      // One poll: the main dialog polls half as often while another window is active.
      h.step(QApplication::activeWindow() == main_->widget() ? kPollTicks : 2 * kPollTicks);
      EXPECT_EQ(cell(*main_, 5, 3), down ? "Down" : "Active");
    }
  main_.reset();
}

// The fields of a window: (page, item id) of every enabled edit field on
// screen, the pages of a notebook each brought to the front in turn.
struct Field {
  int page;
  int id;
};
void showPage(QWidget* w, int page) {
  if (auto* nb = dynamic_cast<zNotebookDialog*>(zWindow::of(w)); nb && page >= 0) {
    nb->tabBar()->setCurrentIndex(page);
    Harness::instance().processEvents();
  }
}
std::vector<Field> fieldsOf(QWidget* w) {
  std::vector<Field> out;
  auto* nb = dynamic_cast<zNotebookDialog*>(zWindow::of(w));
  const int pages = nb ? static_cast<int>(nb->pages().size()) : 1;
  for (int p = 0; p < pages; ++p) {
    showPage(w, nb ? p : -1);
    for (auto* e : w->findChildren<QLineEdit*>())
      if (e->isVisible() && e->isEnabled() && Harness::itemId(e) > 0) out.push_back({nb ? p : -1, Harness::itemId(e)});
  }
  return out;
}
QWidget* fieldIn(QWidget* w, const Field& f) {
  showPage(w, f.page);
  for (auto* e : w->findChildren<QLineEdit*>())
    if (Harness::itemId(e) == f.id && e->isVisible()) return e;
  return nullptr;
}

// The window that has the keyboard: where a key the user types goes.
QWidget* keyboard() { return QApplication::focusWidget(); }

// Every field of every Setup page and dialog, of the global settings and of
// the statistics notebook and its Counters dialog: Esc ends the window as
// its Cancel does, without a field's check running first; Enter presses its
// default button (the window ends, or OK's check answers with a box; the
// statistics notebook's is Clear, which reads the page afresh and stays);
// Tab leaves the field for another tab stop and Shift+Tab comes back.
TEST_F(ModalChains, EscEnterAndTabFromEveryField) {
  startDriver();
  // The LEC page's server address fields take input once its LES is chosen.
  const Opener lesChosen = setupButton(DConfigDlg::LEC, IDC_LECPG_LES);
  const std::vector<Chain> windows = {
      {"Setup", 1, true, {mainButton(IDC_MAIN_SETUP)}},
      {"Setup with the LES chosen", 1, false, {mainButton(IDC_MAIN_SETUP), lesChosen}, false, true},
      {"Setup with classical IP", 3, false, {mainButton(IDC_MAIN_SETUP)}},
      {"SVC Defaults", 1, false, {mainButton(IDC_MAIN_SETUP), setupButton(DConfigDlg::LEC, IDC_LECPG_SVC_DEFAULTS)}},
      {"Add PVC", 1, false, {mainButton(IDC_MAIN_SETUP), setupButton(DConfigDlg::LEC, IDC_LECPG_ADD)}},
      {"ELAN client", 1, true, {mainButton(IDC_MAIN_SETUP), setupButton(DConfigDlg::LES, IDC_LES_ADD)}},
      {"CIP PVC", 3, false, {mainButton(IDC_MAIN_SETUP), setupButton(DConfigDlg::CIP, IDC_I1577_ADD)}},
      {"Client address entry", 3, false,
       {mainButton(IDC_MAIN_SETUP), setupButton(DConfigDlg::CIP, IDC_I1577_MORE_CLIENTS), dialogButton(IDC_DLG_ADD)}},
      {"ARP server entry", 3, false,
       {mainButton(IDC_MAIN_SETUP), setupButton(DConfigDlg::CIP, IDC_I1577_MORE_SERVERS), dialogButton(IDC_DLG_ADD)}},
      {"Global", 1, false, {mainButton(IDC_MAIN_GLOBAL)}},
      {"Statistics", 1, true, {mainButton(IDC_MAIN_STATS)}, true},
      {"Statistics with classical IP", 3, false, {mainButton(IDC_MAIN_STATS)}, true},
      {"MPOA Counters", 1, false, {mainButton(IDC_MAIN_STATS), countersOfStats()}, true},
  };
  main_ = openMainDialog();
  // Opens the chain and runs body on its last window, inside its run; then
  // closes what is still up, top first.
  auto inChain = [this](const Chain& c, const std::function<void(QWidget*)>& body) {
    advancedSettingsFlag = c.advanced ? 1 : 0;
    h.selectCell(main_->grid(), 3, c.row);
    std::function<void(std::size_t, QWidget*)> level = [&](std::size_t k, QWidget* below) {
      h.onNextModal([&, k](QWidget* w) {
        if (k + 1 < c.openers.size() && c.prepares) {
          c.openers[k + 1](w);  // a choice on the window, no window of its own
          body(w);
        } else if (k + 1 < c.openers.size()) {
          level(k + 1, w);
        } else {
          body(w);
        }
        if (kit::isModal(w)) Harness::closeBox(w);
      });
      c.openers[k](below);
    };
    if (c.firstIsModeless) {
      c.openers[0](main_->widget());
      h.processEvents();
      QPointer<QWidget> w = openStatistics();
      ASSERT_NE(w, nullptr);
      if (c.openers.size() > 1) level(1, w);
      else body(w);
      if (w && w->isVisible()) Harness::closeBox(w);
      h.processEvents();
    } else {
      level(0, main_->widget());
    }
    EXPECT_EQ(h.pendingScripts(), 0);
    EXPECT_EQ(kit::modalDepth(), 0);
  };
  for (const Chain& c : windows) {
    SCOPED_TRACE(c.name);
    std::vector<Field> fields;
    inChain(c, [&](QWidget* w) {
      fields = fieldsOf(w);
      for (const Field& f : fields) {
        SCOPED_TRACE("Tab from item " + std::to_string(f.id));
        QWidget* e = fieldIn(w, f);
        h.focus(e);
        ASSERT_EQ(keyboard(), e);
        h.key(keyboard(), Qt::Key_Tab);
        QWidget* next = keyboard();
        ASSERT_NE(next, nullptr);
        EXPECT_NE(next, e);
        EXPECT_TRUE(next->focusPolicy() & Qt::TabFocus);
        h.key(keyboard(), Qt::Key_Backtab, Qt::ShiftModifier);
        // A field the template marks as no tab stop takes a click only.
        if (e->focusPolicy() & Qt::TabFocus) {
          EXPECT_EQ(keyboard(), e) << "Tab went to item " << Harness::itemId(next) << ", Shift+Tab to item "
                                   << Harness::itemId(keyboard());
        }
      }
    });
    EXPECT_FALSE(fields.empty());
    const bool clears = c.firstIsModeless && c.openers.size() == 1;  // Enter is Clear
    auto asked = [this] {
      const auto j = driver_->journal();
      return j.empty() ? std::uint64_t{0} : j.back().seq;
    };
    for (const Field& f : fields)
      for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE((key == Qt::Key_Escape ? "Esc in item " : "Enter in item ") + std::to_string(f.id));
        bool ended = false;
        int before = 0;
        std::uint64_t requests = 0;
        inChain(c, [&](QWidget* window) {
          QPointer<QWidget> w = window;
          QWidget* e = fieldIn(w, f);
          h.focus(e);
          ASSERT_EQ(keyboard(), e);
          before = h.unscriptedModals();
          requests = asked();
          // With the character the keyboard sends for it, as a field sees it.
          h.key(keyboard(), key, Qt::NoModifier, QString(QChar(key == Qt::Key_Escape ? 27 : 13)));
          h.processEvents();
          ended = clears ? !(w && w->isVisible()) : !(w && kit::isModal(w));
          requests = asked() - requests;
        });
        // A field's check after the window has gone shows its box later.
        h.processEvents();
        const int boxes = h.unscriptedModals() - before;
        if (key == Qt::Key_Escape) {
          EXPECT_TRUE(ended) << "Esc did not end the window";
          EXPECT_EQ(boxes, 0) << "Esc showed a box";
        } else if (clears) {
          EXPECT_FALSE(ended) << "Enter closed the notebook";
          EXPECT_EQ(boxes, 0);
          EXPECT_GT(requests, 0u) << "Enter did not clear";
        } else {
          EXPECT_TRUE(ended || boxes > 0) << "Enter did nothing";
          // Its boxes are its answer (a check, or the page's question after
          // the driver refused what the dialog asked for), not a stray run.
          unscripted_ += boxes;
        }
      }
  }
  main_.reset();
}

// The keyboard follows the window on top: a newly opened statistics
// notebook takes it (so Esc closes the notebook, not the applet), a click on
// a window under a dialog leaves it with the dialog, and Tab visits only the
// template's tab stops (never the read-only Driver Version field).
TEST_F(ModalChains, TheKeyboardGoesToTheWindowOnTop) {
  startDriver();
  main_ = openMainDialog();
  h.selectCell(main_->grid(), 3, 1);
  QWidget* version = Harness::find(main_.get(), IDC_MAIN_VERSION);
  ASSERT_NE(version, nullptr);
  h.focus(Harness::find(main_.get(), IDC_MAIN_GRID));
  std::vector<int> visited;
  for (int i = 0; i < 12; ++i) {
    h.key(keyboard(), Qt::Key_Tab);
    ASSERT_NE(keyboard(), nullptr);
    visited.push_back(Harness::itemId(keyboard()));
  }
  EXPECT_EQ(std::count(visited.begin(), visited.end(), IDC_MAIN_VERSION), 0);
  EXPECT_GT(std::count(visited.begin(), visited.end(), IDC_MAIN_SETUP), 0);

  h.click(Harness::find(main_.get(), IDC_MAIN_STATS));
  h.processEvents();
  QPointer<QWidget> stats = openStatistics();
  ASSERT_NE(stats, nullptr);
  ASSERT_NE(keyboard(), nullptr);
  EXPECT_EQ(keyboard()->window(), stats.data());
  h.key(keyboard(), Qt::Key_Escape);
  h.processEvents();
  EXPECT_FALSE(stats && stats->isVisible());
  ASSERT_TRUE(main_->widget()->isVisible());

  QWidget* inGlobal = nullptr;
  h.onNextModal([&](QWidget* w) {
    h.processEvents();
    // The window manager hands the clicked window the keyboard first.
    QApplication::setActiveWindow(main_->widget());
    h.click(Harness::find(main_.get(), IDC_MAIN_GRID));
    h.processEvents();
    inGlobal = keyboard() ? keyboard()->window() : nullptr;
    EXPECT_EQ(QApplication::activeWindow(), w);
    Harness::closeBox(w);
    if (inGlobal != w) inGlobal = nullptr;
  });
  h.click(Harness::find(main_.get(), IDC_MAIN_GLOBAL));
  EXPECT_NE(inGlobal, nullptr) << "the click took the keyboard from the dialog";
  main_.reset();
}


// The classical-IP page's client-address list keeps nothing the user types,
// so its "More..." stays hidden whatever the user does on the page: it is
// never on screen under the mouse, and Tab and Shift+Tab never reach it.
TEST_F(ModalChains, TheClientAddressListStaysOutOfTheUsersReach) {
  startDriver();
  main_ = openMainDialog();
  h.selectCell(main_->grid(), 3, 3);
  struct Step {
    const char* name;
    int click;  // an item of the page clicked first, 0 for none
  };
  const Step steps[] = {
      {"as the page opens", 0},
      {"Enable cleared", IDC_I1577_ENABLE},
      {"Enable set again", IDC_I1577_ENABLE},
      {"PVC Only switched", IDC_I1577_PVC_ONLY},
      {"PVC Only switched back", IDC_I1577_PVC_ONLY},
      {"ARP server Enable switched", IDC_I1577_ARP_ENABLE},
      {"ARP server Enable switched back", IDC_I1577_ARP_ENABLE},
      {"after another page", -1},
  };
  bool walked = false;
  h.onNextModal([&](QWidget* w) {
    auto* nb = dynamic_cast<DConfigDlg*>(zWindow::of(w));
    ASSERT_NE(nb, nullptr);
    ASSERT_NE(nb->page(DConfigDlg::CIP), nullptr);
    QWidget* page = nb->page(DConfigDlg::CIP)->widget();
    int cip = 0;
    while (cip + 1 < static_cast<int>(nb->pages().size()) && nb->pages()[cip]->widget() != page) ++cip;
    nb->tabBar()->setCurrentIndex(cip);
    h.processEvents();
    QWidget* more = Harness::find(page, IDC_I1577_MORE_CLIENTS);
    ASSERT_NE(more, nullptr);
    const QRect where = more->geometry();
    for (const Step& s : steps) {
      SCOPED_TRACE(s.name);
      if (s.click > 0) h.click(Harness::find(page, s.click));
      if (s.click < 0) {
        nb->tabBar()->setCurrentIndex(0);
        h.processEvents();
        nb->tabBar()->setCurrentIndex(cip);
      }
      h.processEvents();
      EXPECT_FALSE(more->isVisible());
      EXPECT_NE(page->childAt(where.center()), more) << "the mouse finds it";
      h.focus(Harness::find(page, IDC_I1577_ENABLE));
      for (int key : {Qt::Key_Tab, Qt::Key_Backtab})
        for (int i = 0; i < 40; ++i) {
          h.key(keyboard(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
          ASSERT_NE(keyboard(), nullptr);
          EXPECT_NE(keyboard(), more) << "Tab reached it after " << i + 1 << " keys";
        }
    }
    walked = true;
    Harness::closeBox(w);
  });
  const int before = h.unscriptedModals();  // counted over the whole program
  h.click(Harness::find(main_.get(), IDC_MAIN_SETUP));
  EXPECT_TRUE(walked);
  EXPECT_EQ(h.unscriptedModals(), before) << "a window opened on the page";
  main_.reset();
}

}  // namespace
