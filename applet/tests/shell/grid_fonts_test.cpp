// Every grid of the statistics notebook, and of the Setup notebook and its
// list dialogs, as a user reads it, at the table font of start-up, at 16
// points and at the largest size the font form offers, each chosen through
// Global's Fonts button: the grid stands whole on its window with its title
// row and a whole row in view, every title and cell text fits its cell, and
// the scroll bar's thumb, Page Down and End reach its last row. The driver
// and the configuration files have more rows than any grid shows.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "applet/base/globals.h"
#include "applet/resources/pelora_ids.h"
#include "applet/setup/cip_ids.h"
#include "applet/setup/config_dlg.h"
#include "applet/setup/dialogs/dialogs_ids.h"
#include "applet/setup/lec_pg_ids.h"
#include "applet/stats/global_ids.h"
#include "applet/stats/stats_dlg.h"
#include "applet/tests/machine_testing.h"
#include "applet/tests/shell/applet_fixture.h"
#include "platform/kit/notebook.h"
#include "platform/kit/table.h"
#include "sim/scenario.h"

namespace {

using kit::test::Harness;
using nlohmann::json;

std::string hex2(int i) {
  char b[3];
  std::snprintf(b, sizeof b, "%02x", i);
  return b;
}
std::string atm(const std::string& kind, int i) {
  return "47:00:79:00:00:00:00:00:00:00:00:00:00:00:a0:3e:" + kind + ":00:" + hex2(i) + ":00";
}

// The demo with long tables: board 0's first client, its MPOA caches, its
// LES's clients, and board 2's ATMARP table.
std::string longTables() {
  json d = json::parse(sim::demoScenario());
  json& a = d["adapters"][0];
  json& lec = a["lecs"][0];
  json& mpoa = lec["mpoa"];
  for (int i = 0; i < 40; ++i) {
    const std::string mac = "00:a0:3e:30:00:" + hex2(i);
    lec["le_arp"].push_back({{"mac", mac}, {"atm", atm("30", i)}, {"vci", 400 + i}, {"svc", 1}, {"tx", 7}, {"rx", 9}});
    a["les"][0]["clients"].push_back({{"mac", "00:a0:3e:31:00:" + hex2(i)},
                                      {"atm", atm("31", i)},
                                      {"lecid", 10 + i},
                                      {"state", 3},
                                      {"cd_vci", 33},
                                      {"ms_vci", 35}});
    d["adapters"][2]["ip"]["arp"].push_back(
        {{"ip", "10.3.2." + std::to_string(i + 1)}, {"atm", atm("32", i)}, {"vci", 500 + i}, {"state", 2}});
  }
  for (int i = 0; i < 20; ++i) {
    lec["multicast_forward"].push_back({{"vci", 600 + i}, {"address", atm("33", i)}});
    mpoa["mps"].push_back({{"mac", "00:a0:3e:34:00:" + hex2(i)}, {"atm", atm("34", i)}, {"keep_alive", 35}});
    mpoa["ingress"].push_back({{"ip", "10.2.1." + std::to_string(i + 1)},
                               {"state", 3},
                               {"mps_index", 0},
                               {"vci", 700 + i},
                               {"egress", atm("35", i)}});
    mpoa["egress"].push_back({{"ingress", atm("36", i)}, {"state", 2}, {"mps_index", 0}, {"dll", "0102030405"}});
    a["vcs"].push_back({{"vci", 700 + i}, {"kind", "P"}, {"svc", 1}, {"remote", atm("35", i)}});
  }
  return d.dump();
}

// The demo's configuration with long Setup lists: 30 bridged PVCs on board
// 0's first client, 30 routed PVCs and 16 ATMARP servers on every
// classical-IP client.
void lengthenSetupLists() {
  const std::filesystem::path atm = machine_test::atmFolder();
  auto append = [&](const char* name, const std::string& text) {
    std::ofstream(atm / name, std::ios::binary | std::ios::app) << text;
  };
  std::string bridged, routed;
  for (int i = 0; i < 30; ++i) {
    bridged += "[PVC\r\n\tVC = " + std::to_string(200 + i) + "\r\n\tAddr = 00a03e4000" + hex2(i) +
               "\r\n\tEncap = 1\r\n\tBcast = 0\r\n\tSrv_Cls = 3\r\n\tPCR = 352768\r\n\tRate_Units = 01010100\r\n]\r\n";
    routed += "[PVC\r\n\tVC = " + std::to_string(300 + i) + "\r\n\tAddr = 10.3.4." + std::to_string(i + 1) +
              "\r\n\tEncap = 1\r\n\tBcast = 0\r\n\tSrv_Cls = 3\r\n\tPCR = 352768\r\n\tRate_Units = 01010100\r\n]\r\n";
  }
  append("pvcconf0.0", bridged);
  append("pvcconf2.32", routed);
  std::ifstream in(atm / "plconf", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string conf = text.str();
  std::string servers = "\t\tNumServers\t= 16\r\n";
  for (int i = 1; i < 16; ++i)
    servers += "\t\tServerIPAddress" + std::to_string(i) + "\t= 10.3.0." + std::to_string(100 + i) + "\r\n\t\tAtmPrefix" +
               std::to_string(i) + "\t= 47007900000000000000000000\r\n\t\tAtmEsiSel" + std::to_string(i) +
               "\t= 00a03e5000" + hex2(i) + "00\r\n";
  const std::string one = "\t\tNumServers\t= 1\r\n";
  for (std::size_t at; (at = conf.find(one)) != std::string::npos;) conf.replace(at, one.size(), servers);
  std::ofstream(atm / "plconf", std::ios::binary | std::ios::trunc) << conf;
}

class GridFonts : public AppletMachine {
 protected:
  // Global, Fonts, the size given (0: the largest the form offers), OK;
  // then Global's Cancel, which keeps an accepted font.
  void chooseFontSize(int points) {
    h.onNextModal([&](QWidget* global) {
      h.onNextModal([&](QWidget* form) {
        auto* size = dynamic_cast<QSpinBox*>(Harness::find(form, 1002));
        ASSERT_NE(size, nullptr);
        size->setValue(points ? points : size->maximum());
        largest_ = size->maximum();
        h.clickId(form, 1);
      });
      auto* nb = dynamic_cast<zNotebookDialog*>(zWindow::of(global));
      ASSERT_NE(nb, nullptr);
      for (zDialogPage* p : nb->pages())
        if (QWidget* b = Harness::find(p->widget(), IDC_GLOBAL_FONTS)) h.click(b);
      nb->pressButton(zNotebookDialog::CancelId);
    });
    h.click(Harness::find(main_.get(), IDC_MAIN_GLOBAL));
    ASSERT_EQ(h.pendingScripts(), 0);
  }

  // Checks every grid on a page or dialog as unreadable() and the three
  // ways to its last row say; answers the grids' item ids.
  std::vector<int> readEveryGrid(QWidget* window);

  std::unique_ptr<DMainDlg> main_;
  int largest_ = 0;
};

// What fails on one grid, empty when it reads whole.
std::vector<std::string> unreadable(zTable& t, QWidget* page) {
  std::vector<std::string> out;
  const zTableSmallModel& m = *t.model();
  auto* area = static_cast<QAbstractScrollArea*>(t.widget());
  const QRect onPage(area->mapTo(page, QPoint(0, 0)), area->size());
  if (!area->isVisible() || !page->rect().contains(onPage)) out.push_back("not whole on its page");
  if (area->viewport()->height() < t.rowHeight(0) + t.rowHeight(1)) out.push_back("no whole row under its titles");
  auto fits = [&](const std::string& text, int width, int height) {
    const QSize s = t.textExtent(text);
    return s.width() + 4 <= width && s.height() <= height;
  };
  for (int c = 1; c <= m.cols(); ++c)
    if (!fits(m.colTitle(c), t.colWidth(c), t.rowHeight(0))) out.push_back("title " + std::to_string(c) + " clipped");
  for (int r = 1; r <= m.rows(); ++r) {
    if (!fits(m.rowTitle(r), t.colWidth(0), t.rowHeight(r))) out.push_back("row title " + std::to_string(r) + " clipped");
    for (int c = 1; c <= m.cols(); ++c)
      if (!m.attr<zTableSpanAttr>({c, r}) && !fits(m.text({c, r}), t.colWidth(c), t.rowHeight(r)))
        out.push_back("cell " + std::to_string(c) + "," + std::to_string(r) + " clipped");
  }
  return out;
}

std::vector<int> GridFonts::readEveryGrid(QWidget* window) {
  std::vector<int> ids;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    auto* t = dynamic_cast<zTable*>(zWindow::of(w));
    if (!t || t->widget() != w) continue;
    ids.push_back(Harness::itemId(w));
    SCOPED_TRACE("grid " + std::to_string(ids.back()));
    for (const std::string& f : unreadable(*t, window)) ADD_FAILURE() << f;
    auto* area = static_cast<QAbstractScrollArea*>(w);
    QScrollBar* down = area->verticalScrollBar();
    if (t->model()->rows() < 2 || Harness::lastRowShown(t)) continue;
    h.dragThumbToEnd(down);
    EXPECT_TRUE(Harness::lastRowShown(t)) << "the thumb";
    h.key(area, Qt::Key_Home);
    for (int i = 0; i < t->model()->rows() && !Harness::lastRowShown(t); ++i) h.key(area, Qt::Key_PageDown);
    EXPECT_TRUE(Harness::lastRowShown(t)) << "Page Down";
    h.key(area, Qt::Key_Home);
    h.key(area, Qt::Key_End);
    EXPECT_TRUE(Harness::lastRowShown(t)) << "End";
  }
  return ids;
}

TEST_F(GridFonts, EveryGridReadsWholeAndReachesItsLastRowAtEverySize) {
  startDriver(longTables());
  main_ = openMainDialog();
  advancedSettingsFlag = 1;  // the LES and LECS pages too
  for (int points : {8, 16, 0}) {
    SCOPED_TRACE(points ? std::to_string(points) + " points" : "the largest size");
    ASSERT_NO_FATAL_FAILURE(chooseFontSize(points));
    for (int row : {1, 3}) {
      SCOPED_TRACE("adapter row " + std::to_string(row));
      h.selectCell(main_->grid(), 3, row);
      h.click(Harness::find(main_.get(), IDC_MAIN_STATS));
      h.processEvents();
      QPointer<QWidget> stats = openStatistics();
      ASSERT_NE(stats, nullptr);
      auto* nb = dynamic_cast<DStatsDlg*>(zWindow::of(stats));
      ASSERT_NE(nb, nullptr);
      for (int p = 0; p < static_cast<int>(nb->pages().size()); ++p) {
        zDialogPage* page = nb->pages()[static_cast<std::size_t>(p)];
        nb->tabBar()->setCurrentIndex(p);
        h.step(12);  // a refresh of the page on top
        h.processEvents();
        if (const char* dir = std::getenv("GRID_FONTS_PNG"))
          Harness::savePng(stats, std::string(dir) + "/p" + std::to_string(points) + "-a" + std::to_string(row) + "-" +
                                      std::to_string(p) + ".png");
        SCOPED_TRACE("page " + std::to_string(p));
        readEveryGrid(page->widget());
      }
      Harness::closeBox(stats);
      h.processEvents();
    }
  }
  EXPECT_GE(largest_, 16);
  main_.reset();
}

// Setup of the LEC and the classical-IP adapter: every page, and the ATMARP
// server list of the classical-IP page. (The page hides the button of the
// client-address list, so no user reads that one.)
TEST_F(GridFonts, EverySetupGridReadsWholeAndReachesItsLastRowAtEverySize) {
  lengthenSetupLists();
  startDriver();
  main_ = openMainDialog();
  advancedSettingsFlag = 1;
  const char* png = std::getenv("GRID_FONTS_PNG");
  for (int points : {8, 16, 0}) {
    SCOPED_TRACE(points ? std::to_string(points) + " points" : "the largest size");
    ASSERT_NO_FATAL_FAILURE(chooseFontSize(points));
    std::vector<int> seen;
    auto shot = [&](QWidget* w, const std::string& name) {
      if (png) Harness::savePng(w, std::string(png) + "/setup-p" + std::to_string(points) + "-" + name + ".png");
    };
    for (int row : {1, 3}) {
      SCOPED_TRACE("adapter row " + std::to_string(row));
      h.selectCell(main_->grid(), 3, row);
      bool shown = false;
      h.onNextModal([&](QWidget* setup) {
        shown = true;
        auto* nb = dynamic_cast<DConfigDlg*>(zWindow::of(setup));
        ASSERT_NE(nb, nullptr);
        for (int p = 0; p < static_cast<int>(nb->pages().size()); ++p) {
          SCOPED_TRACE("page " + std::to_string(p));
          nb->tabBar()->setCurrentIndex(p);
          h.processEvents();
          shot(setup, "a" + std::to_string(row) + "-" + std::to_string(p));
          for (int id : readEveryGrid(nb->pages()[static_cast<std::size_t>(p)]->widget())) seen.push_back(id);
        }
        DConfigPage* cip = nb->page(DConfigDlg::CIP);
        if (QWidget* more = cip ? Harness::find(cip->widget(), IDC_I1577_MORE_SERVERS) : nullptr; more && more->isEnabled()) {
          nb->tabBar()->setCurrentIndex(
              static_cast<int>(std::find(nb->pages().begin(), nb->pages().end(), cip) - nb->pages().begin()));
          h.onNextModal([&](QWidget* dlg) {
            h.processEvents();
            shot(dlg, "a" + std::to_string(row) + "-servers");
            for (int id : readEveryGrid(dlg)) seen.push_back(id);
            Harness::closeBox(dlg);
          });
          h.click(more);
        }
        nb->pressButton(zNotebookDialog::CancelId);
      });
      h.click(Harness::find(main_.get(), IDC_MAIN_SETUP));
      ASSERT_TRUE(shown);
      ASSERT_EQ(h.pendingScripts(), 0);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{IDC_LECPG_PVC_GRID, IDC_LECPG_PVC_GRID, IDC_I1577_PVC_GRID, IDC_I1577_PVC_GRID, IDC_ARP_GRID}));
  }
  main_.reset();
}

}  // namespace
