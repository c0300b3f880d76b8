// The LEC page's PVC table on the offscreen platform: the grid's rows, and
// Add, Modify and Delete with the simulated driver in-process (its journal
// shows what was sent), with a driver that refuses, and with none (the
// static-configuration question); the default demotion of "PVC Only".
#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include "dai/dai_api.h"
#include "dai/dai_records.h"
#include "applet/setup/dialogs/dialogs_ids.h"
#include "applet/setup/lec_pg_testing.h"
#include "applet/setup/physical_pg.h"
#include "applet/setup/setup_ids.h"
#include "platform/testing/property_testing.h"
#include "platform/win32/msgbox.h"
#include "sim/faults_testing.h"

namespace {

class LecPvcs : public LecPageTest {
 protected:
  static AtmBridgedPvc pvc(std::uint8_t macLast, std::uint16_t vci, int isDefault = 0) {
    AtmBridgedPvc p;
    const std::uint8_t mac[6] = {0x00, 0xa0, 0x3e, 0x30, 0x00, macLast};
    std::memcpy(p.Addr.bytes, mac, 6);
    p.VC = vci;
    p.Encap = 1;
    p.Default = isDefault;
    return p;
  }
  // Client 0 as the demo driver has it: one PVC, 00:a0:3e:30:00:01 on VCI 120.
  void demoClient(bool asDefault) {
    LECXferBuffer& x = xferBuffers.lec[0];
    x.enabled = 1;
    x.pvcOnly = 1;
    x.pvcs.append(pvc(0x01, 120, asDefault ? 1 : 0));
    x.defaultPvc = asDefault ? 0 : -1;
  }
  // The next PVC dialog is accepted with the record the user ends up with.
  void dialogGives(const AtmBridgedPvc& edited) {
    h.onNextModal([this, edited](QWidget* w) {
      h.clickId(w, IDC_DLG_OK);
      lecPvcEditRecord = edited;
    });
  }
  void dialogCancelled() {
    h.onNextModal([this](QWidget* w) { h.clickId(w, IDC_DLG_CANCEL); });
  }
  // The next box must be the question of this verb; answer it.
  void questionAnswered(const std::string& verb, int button) {
    h.onNextModal([this, verb, button](QWidget* box) {
      EXPECT_EQ(Harness::caption(box), "PVC Error");
      EXPECT_EQ(Harness::boxText(box),
                "Unable to Dynamically " + verb + " PVC\nDo you still want to modify Static Configuration?");
      h.clickId(box, button);
    });
  }
  // The bridged-PVC requests the driver got: kind, unit, VCI and the answer's status.
  std::vector<std::string> pvcRequests() const {
    std::vector<std::string> out;
    for (const sim::JournalEntry& e : driver_->journal()) {
      if (e.device != "kr7140" || e.in.size() < sizeof(req_param_t) + sizeof(brdg_pvc_req)) continue;
      req_param_t hdr;
      std::memcpy(&hdr, e.in.data(), sizeof hdr);
      if (hdr.primitive != 0x11 || hdr.type < 3 || hdr.type > 5) continue;
      brdg_pvc_req body;
      std::memcpy(&body, e.in.data() + sizeof hdr, sizeof body);
      req_param_t answer = hdr;
      if (e.out.size() >= sizeof answer) std::memcpy(&answer, e.out.data(), sizeof answer);
      static const char* const kinds[] = {"ADD", "DFLT_ADD", "DEL"};
      out.push_back(std::string(kinds[hdr.type - 3]) + " unit " + std::to_string(hdr.unit) + " vci " +
                    std::to_string(body.VC) + " -> " + std::to_string(answer.resp_status));
    }
    return out;
  }
  static std::vector<std::string> rows(DConfigDlgLECPG* page) {
    std::vector<std::string> out;
    zTableSmallModel* m = page->pvcTable()->model();
    for (int r = 1; r <= m->rows(); ++r) {
      std::string line = m->rowTitle(r);
      for (int c = 1; c <= 4; ++c) line += " | " + m->text({c, r});
      out.push_back(line);
    }
    return out;
  }
  static std::vector<int> vcis() {
    std::vector<int> out;
    for (const AtmBridgedPvc& p : xferBuffers.lec[0].pvcs) out.push_back(p.VC);
    return out;
  }
  static std::vector<int> defaultFlags() {
    std::vector<int> out;
    for (const AtmBridgedPvc& p : xferBuffers.lec[0].pvcs) out.push_back(p.Default);
    return out;
  }
};

TEST_F(LecPvcs, GridShowsEachPvcWithTheSetupVpiAndMarksTheDefault) {
  xferBuffers.phy.vpi = 3;
  LECXferBuffer& x = xferBuffers.lec[0];
  x.pvcs.append(pvc(0x01, 120));
  AtmBridgedPvc second = pvc(0xab, 77, 1);
  second.Encap = 0;
  second.Bcast = 1;
  x.pvcs.append(second);
  x.defaultPvc = 1;
  auto* page = open();
  EXPECT_EQ(rows(page), (std::vector<std::string>{"1 | 00:a0:3e:30:00:01 | 3 / 120 | LLC_SNAP | FALSE",
                                                  "*2 | 00:a0:3e:30:00:ab | 3 / 77 | NULL | TRUE"}));
  const zTableSmallModel* m = page->pvcTable()->model();
  EXPECT_EQ(m->colTitle(1), "MAC Address");
  EXPECT_EQ(m->colTitle(4), "Broadcast");

  // The Physical page's VPI shows as soon as one of its controls has the focus.
  auto* vpi = item<QLineEdit>(nb_->physicalPage(), IDC_PHY_VPI);
  vpi->selectAll();
  h.type(vpi, "9");
  h.focus(vpi);
  EXPECT_EQ(m->text({2, 1}), "9 / 120");
}

TEST_F(LecPvcs, ModifyAndDeleteWaitForASelectionOrAFill) {
  demoClient(false);
  atmDevices.clientCount[0] = 2;
  auto* page = open();
  EXPECT_EQ(page->selectedRow(), 0);
  click(page, IDC_LECPG_MODIFY);  // no dialog (TearDown counts stray modal runs)
  click(page, IDC_LECPG_DELETE);  // no question
  EXPECT_EQ(vcis(), std::vector<int>{120});
  tabBar(page)->setCurrentIndex(1);
  tabBar(page)->setCurrentIndex(0);
  EXPECT_EQ(page->selectedRow(), 1);
  questionAnswered("Delete", IDOK);  // no driver
  click(page, IDC_LECPG_DELETE);
  EXPECT_TRUE(vcis().empty());
  EXPECT_EQ(page->selectedRow(), 0);
  click(page, IDC_LECPG_DELETE);  // nothing left to delete
}

TEST_F(LecPvcs, AddSendsThePvcForTheCurrentClientAndListsIt) {
  plugDriver();
  atmDevices.clientCount[0] = 2;
  xferBuffers.lec[1].enabled = 1;
  auto* page = open();
  tabBar(page)->setCurrentIndex(1);
  dialogGives(pvc(0x10, 300));
  click(page, IDC_LECPG_ADD);
  EXPECT_EQ(pvcRequests(), std::vector<std::string>{"ADD unit 1 vci 300 -> 0"});
  ASSERT_EQ(xferBuffers.lec[1].pvcs.entries(), 1u);
  EXPECT_EQ(xferBuffers.lec[1].pvcs.at(0).VC, 300);
  EXPECT_EQ(xferBuffers.lec[1].defaultPvc, -1);
  EXPECT_EQ(page->pvcTable()->model()->rows(), 1);
  EXPECT_TRUE(logged("BRDG_PVCADD"));

  dialogCancelled();
  click(page, IDC_LECPG_ADD);
  EXPECT_EQ(pvcRequests().size(), 1u);
  EXPECT_EQ(xferBuffers.lec[1].pvcs.entries(), 1u);
}

TEST_F(LecPvcs, ANewDefaultDemotesTheOldOneFirst) {
  plugDriver();
  demoClient(true);
  auto* page = open();
  dialogGives(pvc(0x10, 300, 1));
  click(page, IDC_LECPG_ADD);
  EXPECT_EQ(pvcRequests(), (std::vector<std::string>{"DEL unit 0 vci 120 -> 0", "ADD unit 0 vci 120 -> 0",
                                                     "DFLT_ADD unit 0 vci 300 -> 0"}));
  EXPECT_EQ(defaultFlags(), (std::vector<int>{0, 1}));
  EXPECT_EQ(xferBuffers.lec[0].defaultPvc, 1);
  EXPECT_EQ(page->pvcTable()->model()->rowTitle(1), "1");
  EXPECT_EQ(page->pvcTable()->model()->rowTitle(2), "*2");
}

TEST_F(LecPvcs, ARefusedAddAsksAndOkChangesTheListOnly) {
  plugDriver();
  demoClient(false);
  auto* page = open();
  driver_->addFault({0x11, 3, 2, true, 0});
  dialogGives(pvc(0x10, 300));
  questionAnswered("Add", IDCANCEL);
  click(page, IDC_LECPG_ADD);
  EXPECT_EQ(driver_->armedFaults(), 1);  // one refusal for each Add
  EXPECT_EQ(vcis(), std::vector<int>{120});
  dialogGives(pvc(0x10, 300));
  questionAnswered("Add", IDOK);
  click(page, IDC_LECPG_ADD);
  EXPECT_TRUE(sim_test::faultsSpent(*driver_));
  EXPECT_EQ(vcis(), (std::vector<int>{120, 300}));
}

TEST_F(LecPvcs, ARefusedDefaultTakesOverTheDefaultInTheListOnOk) {
  plugDriver();
  demoClient(true);
  auto* page = open();
  driver_->addFault({0x11, 4, 1, true, 0});
  dialogGives(pvc(0x10, 300, 1));
  questionAnswered("Add", IDOK);
  click(page, IDC_LECPG_ADD);
  EXPECT_EQ(defaultFlags(), (std::vector<int>{0, 1}));
  EXPECT_EQ(xferBuffers.lec[0].defaultPvc, 1);
}

TEST_F(LecPvcs, WithoutTheDriverEveryChangeAsksAndANewDefaultTakesOver) {
  demoClient(true);
  auto* page = open();
  ASSERT_EQ(page->request(), nullptr);
  dialogGives(pvc(0x10, 300, 1));
  questionAnswered("Add", IDOK);
  click(page, IDC_LECPG_ADD);
  EXPECT_EQ(defaultFlags(), (std::vector<int>{0, 1}));
  EXPECT_EQ(xferBuffers.lec[0].defaultPvc, 1);

  h.selectCell(page->pvcTable(), 1, 1);
  dialogGives(pvc(0x01, 121));
  questionAnswered("Modify", IDOK);
  click(page, IDC_LECPG_MODIFY);
  EXPECT_EQ(vcis(), (std::vector<int>{121, 300}));
  EXPECT_EQ(xferBuffers.lec[0].defaultPvc, 1);

  // The default made plain leaves no index naming it.
  h.selectCell(page->pvcTable(), 1, 2);
  dialogGives(pvc(0x10, 301));
  questionAnswered("Modify", IDOK);
  click(page, IDC_LECPG_MODIFY);
  EXPECT_EQ(defaultFlags(), (std::vector<int>{0, 0}));
  EXPECT_EQ(xferBuffers.lec[0].defaultPvc, -1);
}

TEST_F(LecPvcs, ModifyReAddsAnEntryTheDriverNoLongerHadUnlessItIsTheDefault) {
  plugDriver();
  LECXferBuffer& x = xferBuffers.lec[0];
  x.enabled = 1;
  x.pvcOnly = 1;
  x.pvcs.append(pvc(0x01, 120));   // known to the driver
  x.pvcs.append(pvc(0x20, 310));   // unknown: 143
  x.pvcs.append(pvc(0x21, 311, 1));  // unknown and the default
  x.defaultPvc = 2;
  auto* page = open();

  h.selectCell(page->pvcTable(), 1, 2);
  dialogGives(pvc(0x20, 312));
  click(page, IDC_LECPG_MODIFY);  // no question
  EXPECT_EQ(pvcRequests(), (std::vector<std::string>{"DEL unit 0 vci 310 -> 143", "ADD unit 0 vci 312 -> 0"}));
  EXPECT_EQ(vcis(), (std::vector<int>{120, 312, 311}));

  driver_->clearJournal();
  h.selectCell(page->pvcTable(), 1, 3);
  dialogGives(pvc(0x21, 313, 1));
  questionAnswered("Modify", IDCANCEL);
  click(page, IDC_LECPG_MODIFY);
  EXPECT_EQ(pvcRequests(), std::vector<std::string>{"DEL unit 0 vci 311 -> 143"});
  EXPECT_EQ(vcis(), (std::vector<int>{120, 312, 311}));

  // Making the known PVC the default demotes the old one first.
  driver_->clearJournal();
  h.selectCell(page->pvcTable(), 1, 1);
  driver_->withModel([](sim::Model& m) {
    sim::BridgedPvc p;
    p.mac = {0x00, 0xa0, 0x3e, 0x30, 0x00, 0x21};
    p.vci = 311;
    m.adapters[0].lec[0].pvcs.push_back(p);
    return 0;
  });
  dialogGives(pvc(0x01, 120, 1));
  click(page, IDC_LECPG_MODIFY);
  EXPECT_EQ(pvcRequests(), (std::vector<std::string>{"DEL unit 0 vci 120 -> 0", "DEL unit 0 vci 311 -> 0",
                                                     "ADD unit 0 vci 311 -> 0", "DFLT_ADD unit 0 vci 120 -> 0"}));
  EXPECT_EQ(defaultFlags(), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(x.defaultPvc, 0);
}

TEST_F(LecPvcs, DeleteKeepsTheDefaultIndexOnItsPvc) {
  plugDriver();
  LECXferBuffer& x = xferBuffers.lec[0];
  x.enabled = 1;
  x.pvcs.append(pvc(0x01, 120));
  x.pvcs.append(pvc(0x22, 320));
  x.pvcs.append(pvc(0x23, 321, 1));
  x.defaultPvc = 2;
  auto* page = open();
  h.selectCell(page->pvcTable(), 1, 1);
  click(page, IDC_LECPG_DELETE);  // 0: done
  h.selectCell(page->pvcTable(), 1, 1);
  click(page, IDC_LECPG_DELETE);  // 143: done as well
  EXPECT_EQ(pvcRequests(), (std::vector<std::string>{"DEL unit 0 vci 120 -> 0", "DEL unit 0 vci 320 -> 143"}));
  EXPECT_EQ(vcis(), std::vector<int>{321});
  EXPECT_EQ(x.defaultPvc, 0);

  driver_->addFault({0x11, 5, 2, false, DAI_INVALID_PVC});
  questionAnswered("Delete", IDCANCEL);
  h.selectCell(page->pvcTable(), 1, 1);
  click(page, IDC_LECPG_DELETE);
  EXPECT_EQ(driver_->armedFaults(), 1);  // one refusal for each Delete
  EXPECT_EQ(vcis(), std::vector<int>{321});
  questionAnswered("Delete", IDOK);
  click(page, IDC_LECPG_DELETE);
  EXPECT_TRUE(sim_test::faultsSpent(*driver_));
  EXPECT_TRUE(vcis().empty());
  EXPECT_EQ(x.defaultPvc, -1);
}

TEST_F(LecPvcs, LeavingPvcOnlyMakesTheDefaultAPlainPvc) {
  plugDriver();
  demoClient(true);
  auto* page = open();
  click(page, IDC_LECPG_PVC_ONLY);
  EXPECT_EQ(pvcRequests(), (std::vector<std::string>{"DEL unit 0 vci 120 -> 0", "ADD unit 0 vci 120 -> 0"}));
  EXPECT_EQ(defaultFlags(), std::vector<int>{0});
  EXPECT_EQ(xferBuffers.lec[0].defaultPvc, -1);
  EXPECT_EQ(page->pvcTable()->model()->rowTitle(1), "1");
  EXPECT_FALSE(logged("Error: modPVC from Default."));

  // A demotion the driver refuses asks; Cancel keeps the default, and with
  // it the client in PVC-only mode, as the driver runs it.
  xferBuffers.lec[0] = LECXferBuffer();
  demoClient(true);
  driver_->addFault({0x11, 5, 1, false, DAI_INVALID_PVC});
  page = open();
  questionAnswered("Modify", IDCANCEL);
  click(page, IDC_LECPG_PVC_ONLY);
  EXPECT_TRUE(sim_test::faultsSpent(*driver_));
  EXPECT_TRUE(logged("Error: modPVC from Default."));
  EXPECT_EQ(xferBuffers.lec[0].defaultPvc, 0);
  EXPECT_EQ(defaultFlags(), std::vector<int>{1});
  EXPECT_TRUE(item<QCheckBox>(page, IDC_LECPG_PVC_ONLY)->isChecked());
}

// The shared edit record keeps the default flag of a Modify of the default
// PVC; on a client that is not PVC-only the greyed box must not carry it.
TEST_F(LecPvcs, AGreyedDefaultBoxNeverMakesTheNewPvcTheDefault) {
  plugDriver();
  LECXferBuffer& x = xferBuffers.lec[0];
  x.enabled = 1;
  x.pvcOnly = 0;
  lecPvcEditRecord = pvc(0x02, 130, 1);  // left by the last Modify
  auto* page = open();
  bool boxChecked = true, boxEnabled = true;
  h.onNextModal([&](QWidget* w) {
    auto* box = item<QCheckBox>(zWindow::of(w), IDC_LEC_DEFAULT);
    boxChecked = box->isChecked();
    boxEnabled = box->isEnabled();
    h.clickId(w, IDC_DLG_OK);
  });
  click(page, IDC_LECPG_ADD);
  EXPECT_FALSE(boxEnabled);
  EXPECT_FALSE(boxChecked);
  EXPECT_EQ(pvcRequests(), (std::vector<std::string>{"ADD unit 0 vci 130 -> 0"}));
  EXPECT_EQ(defaultFlags(), (std::vector<int>{0}));
  EXPECT_EQ(x.defaultPvc, -1);
}
// Generated: any sequence of Add, Modify, Delete and "PVC Only" clicks, each
// perhaps met by a driver that refuses the next request or two of one kind,
// every question answered Cancel, leaves the client's list naming exactly
// the PVCs the driver runs, and its default as the driver's.
namespace pvc_sequences {

struct Step {
  enum Kind { Add, Modify, Delete, PvcOnly } kind = Add;
  int row = 0;             // of the list, modulo its length
  bool asDefault = false;  // taken only while "PVC Only" is checked
  int refusedType = 0;     // 0 none, else BRDG_PVCADD 3, BRDG_DFLT_PVCADD 4, BRDG_PVCDEL 5
  int refusedCount = 1;
};

struct Model {
  int steps = 0;  // each Add or Modify gets a VCI of its own
};
struct Sut {
  std::function<void(const Step&, int vci)> act;
};
using Command = rc::state::Command<Model, Sut>;

template <Step::Kind K>
struct Act : Command {
  Step step;
  Act() {
    step.kind = K;
    step.row = *rc::gen::inRange(0, 8);
    step.asDefault = *rc::gen::arbitrary<bool>();
    step.refusedType = *rc::gen::element(0, 0, 3, 4, 5);
    step.refusedCount = *rc::gen::inRange(1, 3);
  }
  void apply(Model& m) const override { ++m.steps; }
  void run(const Model& m, Sut& s) const override { s.act(step, 200 + m.steps); }
  void show(std::ostream& os) const override {
    static const char* const kNames[] = {"Add", "Modify", "Delete", "PvcOnly"};
    os << kNames[K] << " row " << step.row << (step.asDefault ? " default" : "");
    if (step.refusedType) os << ", type " << step.refusedType << " refused x" << step.refusedCount;
  }
};

}  // namespace pvc_sequences

TEST_F(LecPvcs, PropertyEveryChangeLeavesTheListAsTheDriverRunsIt) {
  using pvc_sequences::Step;
  plugDriver();
  auto inDriver = [this] {
    std::vector<std::string> out;
    driver_->withModel([&](sim::Model& m) {
      for (const sim::BridgedPvc& p : m.adapters[0].lec[0].pvcs)
        out.push_back((p.isDefault ? "*" : "") + std::to_string(p.vci));
      return 0;
    });
    std::sort(out.begin(), out.end());
    return out;
  };
  auto inList = [] {
    const LECXferBuffer& x = xferBuffers.lec[0];
    std::vector<std::string> out;
    for (std::size_t i = 0; i < x.pvcs.entries(); ++i) {
      const bool isDefault = x.pvcs.at(i).Default != 0;
      // The index and the flag name the same PVC, or none.
      RC_ASSERT(isDefault == (x.defaultPvc == static_cast<int>(i)));
      out.push_back((isDefault ? "*" : "") + std::to_string(x.pvcs.at(i).VC));
    }
    if (x.pvcs.entries() == 0) RC_ASSERT(x.defaultPvc == -1);
    std::sort(out.begin(), out.end());
    return out;
  };
  DConfigDlgLECPG* page = nullptr;
  pvc_sequences::Sut sut;
  sut.act = [&](const Step& s, int vci) {
    const int count = static_cast<int>(xferBuffers.lec[0].pvcs.entries());
    if ((s.kind == Step::Modify || s.kind == Step::Delete) && count == 0) return;
    if (s.refusedType) driver_->addFault({0x11, s.refusedType, s.refusedCount, false, 172});
    const bool pvcOnly = checked(page, IDC_LECPG_PVC_ONLY);
    const AtmBridgedPvc edited = pvc(static_cast<std::uint8_t>(vci), static_cast<std::uint16_t>(vci),
                                     s.asDefault && pvcOnly ? 1 : 0);
    switch (s.kind) {
      case Step::Add:
        dialogGives(edited);
        click(page, IDC_LECPG_ADD);
        break;
      case Step::Modify:
        h.selectCell(page->pvcTable(), 1, s.row % count + 1);
        dialogGives(edited);
        click(page, IDC_LECPG_MODIFY);
        break;
      case Step::Delete:
        h.selectCell(page->pvcTable(), 1, s.row % count + 1);
        click(page, IDC_LECPG_DELETE);
        break;
      case Step::PvcOnly:
        click(page, IDC_LECPG_PVC_ONLY);
        break;
    }
    driver_->clearFaults();  // one left unspent would decide a later step
    RC_ASSERT(inList() == inDriver());
  };
  pelora::testing::checkProperty(40, 12, [&] {
    driver_->reset();
    driver_->clearFaults();
    LECXferBuffer& x = xferBuffers.lec[0];
    x.pvcs.clear();
    demoClient(false);
    page = open();
    win32::ScriptedMessageBoxes boxes;
    for (int i = 0; i < 200; ++i) boxes.answer(IDCANCEL);  // every question; a notice takes any answer
    rc::state::check(pvc_sequences::Model{}, sut,
                     rc::state::gen::execOneOfWithArgs<pvc_sequences::Act<Step::Add>, pvc_sequences::Act<Step::Modify>,
                                                       pvc_sequences::Act<Step::Delete>,
                                                       pvc_sequences::Act<Step::PvcOnly>>());
  });
}

}  // namespace
