// Every modal chain the applet opens from its main dialog, with a message
// box on top: a close request (the window manager's close box) goes to each
// window of the chain in every order. A window that owns a running modal
// run refuses it; the top one closes as its Cancel does. Afterwards nothing
// modal is left, the main dialog takes input and its status poll runs.
#include <gtest/gtest.h>

#include <QApplication>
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
      h.step(kPollTicks);
      EXPECT_EQ(cell(*main_, 5, 3), down ? "Down" : "Active");
    } while (std::next_permutation(order.begin(), order.end()));
  }
  main_.reset();
}

}  // namespace
