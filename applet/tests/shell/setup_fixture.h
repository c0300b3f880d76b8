// Test-only: the Setup notebook driven from the main dialog's own Setup
// button on the demo machine, over the simulated driver in process: the
// user's actions on its pages, the requests the driver received since the
// last look, and plconf read as "section/key" -> value.
#pragma once
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <sqlite3.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "applet/base/addr_text.h"
#include "applet/config/driver_pdf_edit.h"
#include "platform/kit/table.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/machine.h"
#include "platform/win32/registry.h"
#include "platform/win32/registry_store.h"
#include "platform/win32/reg/regfile.h"
#include "dai/dai_api.h"
#include "applet/resources/pelora_ids.h"
#include "applet/setup/cip_ids.h"
#include "applet/setup/config_dlg.h"
#include "applet/setup/dialogs/dialogs_ids.h"
#include "applet/setup/dialogs/pvc_edit_records.h"
#include "applet/setup/elan_client_dlgs.h"
#include "applet/setup/lan_servers_ids.h"
#include "applet/setup/lec_pg_ids.h"
#include "applet/setup/setup_ids.h"
#include "applet/stats/global/global_dlg.h"
#include "applet/stats/global/global_pages.h"
#include "applet/stats/global_ids.h"
#include "applet/base/globals.h"
#include "applet/base/shell_globals.h"
#include "applet/tests/machine_testing.h"
#include "applet/tests/shell/applet_fixture.h"
#include "sim/faults_testing.h"

namespace setup_e2e {
namespace fs = std::filesystem;
using kit::test::Harness;

// plconf as "section/key" -> value, and each side file whole.
using Keys = std::map<std::string, std::string>;

inline Keys keysOf(const std::string& text) {
  Keys keys;
  std::vector<std::string> path;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t start = line.find_first_not_of('\t');
    if (start == std::string::npos) continue;
    line = line.substr(start);
    if (line[0] == '[') {
      path.push_back(line.substr(1));
    } else if (line[0] == ']') {
      if (!path.empty()) path.pop_back();
    } else if (const std::size_t eq = line.find('='); eq != std::string::npos) {
      std::string key = line.substr(0, line.find_first_of("\t ="));
      std::string value = eq + 1 < line.size() ? line.substr(eq + 2) : "";
      std::string section;
      for (const std::string& p : path) section += "/" + p;
      keys[section + "/" + key] = value;
    }
  }
  return keys;
}

class SetupEndToEnd : public AppletMachine {
 protected:
  void SetUp() override {
    AppletMachine::SetUp();
    atm_ = machine_test::atmFolder();
    startDriver();
  }

  std::map<std::string, std::string> files() const { return machine_test::readFolder(atm_); }

  // The configuration requests the driver received since the last call.
  std::vector<std::string> requests() {
    std::vector<std::string> out;
    for (const sim::JournalEntry& e : driver_->journal()) {
      if (e.device != "kr7140" || e.in.size() < 16) continue;
      const dai_kind k{static_cast<std::uint16_t>(e.in[0] | e.in[1] << 8),
                       static_cast<std::uint16_t>(e.in[2] | e.in[3] << 8)};
      if (const char* name = machine_test::configRequestName(k))
        out.push_back(std::string(name) + "(" + std::to_string(e.in[4]) + "," +
                      std::to_string(e.in[5]) + ")");
    }
    driver_->clearJournal();
    return out;
  }

  // Setup of the adapter on grid row `row`, the script run on the notebook,
  // which then closes with OK or Cancel.
  void setup(DMainDlg& d, int row, const std::function<void(DConfigDlg&)>& script, bool ok = true) {
    h.selectCell(d.grid(), 3, row);
    runFromMain<DConfigDlg>(d, IDC_MAIN_SETUP, script, ok);
  }
  // The main dialog's button `id`, which runs a notebook N; the script runs
  // on it, which then closes with OK or Cancel.
  template <class N>
  void runFromMain(DMainDlg& d, int id, const std::function<void(N&)>& script, bool ok) {
    bool shown = false;
    h.onNextModal([&](QWidget* w) {
      shown = true;
      auto* nb = dynamic_cast<N*>(zWindow::of(w));
      ASSERT_NE(nb, nullptr);
      script(*nb);
      nb->pressButton(ok ? zNotebookDialog::OkId : zNotebookDialog::CancelId);
    });
    h.click(h.find(&d, id));
    ASSERT_TRUE(shown);
  }

 public:
  // The user's actions on the notebook's pages.
  template <class W>
  static W* item(DConfigDlg& nb, DConfigDlg::Slot s, int id) {
    return qobject_cast<W*>(Harness::find(nb.page(s), id));
  }
  void typeInto(DConfigDlg& nb, DConfigDlg::Slot s, int id, const std::string& text) {
    auto* e = item<QLineEdit>(nb, s, id);
    ASSERT_NE(e, nullptr);
    e->selectAll();
    h.type(e, text);
  }
  void click(DConfigDlg& nb, DConfigDlg::Slot s, int id) {
    QWidget* w = Harness::find(nb.page(s), id);
    ASSERT_NE(w, nullptr);
    h.click(w);
  }
  static void select(DConfigDlg& nb, DConfigDlg::Slot s, int id, int index) {
    auto* c = item<QComboBox>(nb, s, id);
    c->setCurrentIndex(index);
    Q_EMIT c->activated(index);
  }
  static void tab(DConfigDlg& nb, DConfigDlg::Slot s, int id, int index) {
    item<QTabBar>(nb, s, id)->setCurrentIndex(index);
  }
  // A line edit of a dialog the page opened.
  void typeIn(zWindow* dlg, int id, const std::string& text) {
    auto* e = qobject_cast<QLineEdit*>(Harness::find(dlg, id));
    ASSERT_NE(e, nullptr) << id;
    e->selectAll();
    h.type(e, text);
  }
  // The LEC page's Add with the PVC dialog filled in and accepted.
  void addPvc(DConfigDlg& nb, const std::string& mac, const std::string& vci) {
    h.onNextModal([this, mac, vci](QWidget* w) {
      typeIn(zWindow::of(w), IDC_LEC_MAC, mac);
      typeIn(zWindow::of(w), IDC_VCI, vci);
      h.clickId(w, IDC_DLG_OK);
    });
    click(nb, DConfigDlg::LEC, IDC_LECPG_ADD);
  }
  // The classical-IP page's Add with the PVC dialog filled in and accepted.
  void addRoutedPvc(DConfigDlg& nb, const std::string& ip, const std::string& vci) {
    h.onNextModal([this, ip, vci](QWidget* w) {
      typeIn(zWindow::of(w), IDC_IP_ADDRESS, ip);
      typeIn(zWindow::of(w), IDC_VCI, vci);
      h.clickId(w, IDC_DLG_OK);
    });
    click(nb, DConfigDlg::CIP, IDC_I1577_ADD);
  }
  // A page's Delete on the first row of its PVC grid; a question it asks gets `answer`.
  void deleteFirstPvc(DConfigDlg& nb, DConfigDlg::Slot s, int gridId, int deleteId, int answer) {
    if (boxes_) boxes_->answer(answer);
    auto* grid = dynamic_cast<zTable*>(nb.page(s)->control(gridId));
    ASSERT_NE(grid, nullptr);
    h.selectCell(grid, 1, 1);
    click(nb, s, deleteId);
  }
  // The LES page's Add with the client dialog filled in and accepted.
  void addClient(DConfigDlg& nb, const std::string& esi) {
    h.onNextModal([this, esi](QWidget* w) {
      typeIn(zWindow::of(w), IDC_ELAN_ESI, esi);
      h.clickId(w, IDC_DLG_OK);
    });
    click(nb, DConfigDlg::LES, IDC_LES_ADD);
  }

 protected:
  win32::ScriptedMessageBoxes* boxes_ = nullptr;
  // The next case starts from the demo configuration, model and driver again.
  void freshDemo() {
    for (const auto& e : fs::directory_iterator(atm_)) fs::remove(e.path());
    installDemoConfig(atm_);
    freshModel();
    driver_->reset();
    log_.str("");
  }
  // The adapter model as a new start of the applet has it.
  static void freshModel() {
    static const auto fresh = std::make_unique<AtmDevices>();
    atmDevices = *fresh;
  }

 protected:
  fs::path atm_;
};

// The VCs of a PVC side file's records, in file order.
inline std::vector<int> vcsOf(const std::string& text) {
  std::vector<int> vcs;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::size_t start = line.find_first_not_of("\t ");
    if (start != std::string::npos && line.compare(start, 3, "VC ") == 0)
      vcs.push_back(std::stoi(line.substr(line.find('=') + 1)));
  }
  return vcs;
}

// A record as another writer (a second applet, a hand edit) puts it.
inline std::string record(int vc) {
  return "[PVC\r\n\tVC         = " + std::to_string(vc) +
         "\r\n\tDefault    = 0\r\n\tAddr       = 00a03e3000aa\r\n\tEncap      = 1\r\n\tBcast      = 1\r\n"
         "\tSrv_Cls    = 3\r\n\tPCR        = 352768\r\n\tRate_Units = 01010100\r\n]\r\n\r\n";
}

}  // namespace setup_e2e
