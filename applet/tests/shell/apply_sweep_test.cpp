// Generated sequences of Setup sessions and faults on the demo machine,
// through the main dialog's own Setup button and the real notebook over the
// simulated driver: PVCs of the first client added and deleted, the third
// adapter's VPI set, each with OK or Cancel, on a disk that may fail; the
// driver refusing or losing the next request of a kind; another writer
// adding to the side file, or damaging it; the applet closed and opened
// again. A model says what the driver, the side file and plconf then hold
// and what the user must have been told; every command checks it.
//
// A long run (README): PELORA_PROPERTY_SEED=random PELORA_PROPERTY_RUNS=2000
// build/test/bin/applet_sweep_test
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "applet/tests/shell/setup_fixture.h"
#include "platform/testing/property_testing.h"

using namespace setup_e2e;

namespace {

std::string listText(const std::vector<int>& vcs) {
  std::string s = "[";
  for (int v : vcs) s += (s.size() > 1 ? " " : "") + std::to_string(v);
  return s + "]";
}

bool holds(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }
void eraseFirst(std::vector<int>& list, int v) {
  if (auto at = std::find(list.begin(), list.end(), v); at != list.end()) list.erase(at);
}
std::vector<int> sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The next request of a kind the driver refuses or never receives.
enum class Armed { none, pvcAdd, pvcDelete, vpi };

struct Model {
  // The first client of adapter 1: the list this applet holds, the list as
  // it last read or wrote its file, the file, and what the driver runs.
  std::vector<int> applet, known, file, driver;
  bool plconfPending = false;  // adapter 1's last OK could not save everything
  int damaged = 0;             // the side file: 1 a comment added, 2 its first header spoilt
  // Adapter 3's VPI: in the applet, in plconf, in the driver; and the value
  // the next OK compares with after a refusal.
  int vpiApplet = 0, vpiFile = 0, vpiDriver = 0;
  std::optional<int> vpiResendFrom;
  Armed armed = Armed::none;
};

class Sweep;
struct Sut {
  Sweep& t;
  std::unique_ptr<DMainDlg> d;
  std::string frozen;  // the side file's bytes once damaged
};
using Cmd = rc::state::Command<Model, Sut>;

class Sweep : public SetupEndToEnd {
 public:
  std::unique_ptr<win32::ScriptedMessageBoxes> boxes;

  std::string pvcFile() { return files().count("pvcconf0.0") ? files().at("pvcconf0.0") : ""; }
  void putPvcFile(const std::string& text) { std::ofstream(atm_ / "pvcconf0.0", std::ios::binary) << text; }
  std::string plconfVpi() { return keysOf(files().at("plconf")).at("/Adapter2/VPI"); }
  template <class F>
  void withSim(F&& f) {
    driver_->withModel([&](sim::Model& m) {
      f(m);
      return 0;
    });
  }
  Model initial() {
    Model m;
    m.file = vcsOf(pvcFile());
    m.applet = m.known = m.file;
    withSim([&](sim::Model& s) {
      for (const sim::BridgedPvc& p : s.adapters[0].lec[0].pvcs) m.driver.push_back(p.vci);
      m.vpiDriver = static_cast<int>(s.adapters[2].vpi);
    });
    m.vpiApplet = m.vpiFile = std::stoi(plconfVpi());
    return m;
  }
  // The boxes shown since `from` whose text holds `part`.
  int told(std::size_t from, const std::string& part) const {
    int n = 0;
    for (std::size_t i = from; i < boxes->shown().size(); ++i) n += boxes->shown()[i].text.find(part) != std::string::npos;
    return n;
  }
  using SetupEndToEnd::driver_;
  using SetupEndToEnd::freshDemo;
  using SetupEndToEnd::freshModel;
  using SetupEndToEnd::openMainDialog;
  using SetupEndToEnd::setup;
};

// What every command leaves: the real state read back against the model.
void checkState(const Model& m, Sut& s) {
  Sweep& t = s.t;
  if (m.damaged)
    RC_ASSERT(t.pvcFile() == s.frozen);
  else
    RC_ASSERT(listText(vcsOf(t.pvcFile())) == listText(m.file));
  std::vector<int> driver, applet;
  t.withSim([&](sim::Model& sm) {
    for (const sim::BridgedPvc& p : sm.adapters[0].lec[0].pvcs) driver.push_back(p.vci);
    RC_ASSERT(static_cast<int>(sm.adapters[2].vpi) == m.vpiDriver);
  });
  RC_ASSERT(listText(sorted(driver)) == listText(sorted(m.driver)));
  for (const AtmBridgedPvc& p : atmDevices.lec[0][0].pvcs) applet.push_back(p.VC);
  RC_ASSERT(listText(applet) == listText(m.applet));
  RC_ASSERT(t.plconfVpi() == std::to_string(m.vpiFile));
  RC_ASSERT(t.driver_->armedFaults() == (m.armed == Armed::none ? 0 : 1));
}

constexpr const char* kUnsaved = "Unable to save C:\\WINNT\\system32\\drivers\\etc\\atm\\";

// Setup of adapter 1: one PVC of its first client added or deleted, then
// OK or Cancel; the question after a refusal answered OK or Cancel.
struct PvcSetup : Cmd {
  bool add = true;
  int vc = 0;
  bool ok = true, answerOk = true, diskFails = false;

  explicit PvcSetup(const Model& m) {
    add = m.applet.empty() || *rc::gen::arbitrary<bool>();
    // Copies: a shrink runs the predicate again after the model is gone.
    vc = add ? *rc::gen::suchThat(rc::gen::inRange(121, 160), [applet = m.applet, driver = m.driver, file = m.file](int v) {
      return !holds(applet, v) && !holds(driver, v) && !holds(file, v);
    }) : 0;
    ok = *rc::gen::arbitrary<bool>();
    answerOk = *rc::gen::arbitrary<bool>();
    diskFails = *rc::gen::weightedElement<bool>({{5, false}, {1, true}});
  }
  void checkPreconditions(const Model& m) const override {
    if (add)
      RC_PRE(!holds(m.applet, vc) && !holds(m.driver, vc) && !holds(m.file, vc));
    else
      RC_PRE(!m.applet.empty());
  }
  bool refused(const Model& m) const {
    if (add) return m.armed == Armed::pvcAdd;
    // A PVC the driver does not run counts as deleted: no question.
    return m.armed == Armed::pvcDelete;
  }
  void apply(Model& m) const override {
    const std::vector<int> before = m.applet;
    const bool no = refused(m);
    const int target = add ? vc : m.applet.front();
    if (add) {
      if (!no) m.driver.push_back(vc);
      if (!no || answerOk) m.applet.push_back(vc);
      if (m.armed == Armed::pvcAdd) m.armed = Armed::none;
    } else {
      if (!no) eraseFirst(m.driver, target);
      if (!no || answerOk) m.applet.erase(m.applet.begin());
      if (m.armed == Armed::pvcDelete) m.armed = Armed::none;
    }
    const bool listSave = m.applet != m.known;
    const bool attempt = listSave || (ok && (m.applet != before || m.plconfPending));
    // A save told as failed is made again by the next OK; a Cancel's own
    // success leaves an earlier OK's failure to it.
    const bool told = attempt && (diskFails || (listSave && m.damaged));
    if (ok && attempt) m.plconfPending = told;
    if (!ok) m.plconfPending = m.plconfPending || told;
    if (!listSave || m.damaged) return;
    // Another writer's entries stay; what this applet removed or added since
    // it last knew the file goes or comes.
    std::vector<int> result = m.file;
    for (int v : m.known)
      if (!holds(m.applet, v)) eraseFirst(result, v);
    for (int v : m.applet)
      if (!holds(m.known, v) && !holds(result, v)) result.push_back(v);
    // A full disk still lets a file go.
    if (diskFails && !result.empty()) return;
    m.file = result;
    m.known = m.applet;
  }
  // Whether the user must be told of a save that did not happen.
  bool toldUnsaved(const Model& m) const {
    Model after = m;
    apply(after);
    const bool listSave = after.applet != m.known;
    const bool attempt = listSave || (ok && (after.applet != m.applet || m.plconfPending));
    return attempt && (diskFails || (listSave && m.damaged));
  }
  void run(const Model& m, Sut& s) const override {
    Sweep& t = s.t;
    const std::size_t from = t.boxes->shown().size();
    if (refused(m)) t.boxes->answer(answerOk ? IDOK : IDCANCEL);
    {
      std::optional<machine_test::FullDiskFiles> full;
      if (diskFails) full.emplace(machine_test::FullDiskFiles::atStart);
      t.setup(*s.d, 1, [&](DConfigDlg& nb) {
        if (add) {
          char mac[13];
          std::snprintf(mac, sizeof mac, "00a03e3001%02x", vc);
          t.addPvc(nb, mac, std::to_string(vc));
        } else {
          t.deleteFirstPvc(nb, DConfigDlg::LEC, IDC_LECPG_PVC_GRID, IDC_LECPG_DELETE, answerOk ? IDOK : IDCANCEL);
        }
      }, ok);
    }
    RC_ASSERT((t.told(from, kUnsaved) > 0) == toldUnsaved(m));
    Model after = m;
    apply(after);
    checkState(after, s);
  }
  void show(std::ostream& os) const override {
    os << "Setup adapter 1: " << (add ? "add PVC " + std::to_string(vc) : std::string("delete the first PVC"))
       << (ok ? ", OK" : ", Cancel") << (answerOk ? "" : " (a refusal answered Cancel)")
       << (diskFails ? ", on a full disk" : "");
  }
};

// Setup of adapter 3: its VPI typed, then OK or Cancel.
struct VpiSetup : Cmd {
  int vpi = 0;
  bool ok = true, diskFails = false;
  explicit VpiSetup(const Model&) {
    vpi = *rc::gen::element(0, 4, 5);
    ok = *rc::gen::weightedElement<bool>({{3, true}, {1, false}});
    diskFails = *rc::gen::weightedElement<bool>({{5, false}, {1, true}});
  }
  bool sent(const Model& m) const { return ok && vpi != m.vpiResendFrom.value_or(m.vpiApplet); }
  bool attempt(const Model& m) const { return sent(m) || (ok && vpi != m.vpiFile); }
  void apply(Model& m) const override {
    if (!ok) return;
    const int s = m.vpiResendFrom.value_or(m.vpiApplet);
    const bool refused = sent(m) && m.armed == Armed::vpi;
    const bool saves = attempt(m) && !diskFails;
    if (sent(m) && !refused) m.vpiDriver = vpi;
    if (refused) m.armed = Armed::none;
    m.vpiResendFrom = refused ? std::optional<int>(s) : std::nullopt;
    m.vpiApplet = vpi;
    if (saves) m.vpiFile = vpi;
  }
  void run(const Model& m, Sut& s) const override {
    Sweep& t = s.t;
    const std::size_t from = t.boxes->shown().size();
    {
      std::optional<machine_test::FullDiskFiles> full;
      if (diskFails) full.emplace(machine_test::FullDiskFiles::atStart);
      t.setup(*s.d, 3, [&](DConfigDlg& nb) {
        t.typeInto(nb, DConfigDlg::Physical, IDC_PHY_VPI, std::to_string(vpi));
      }, ok);
    }
    RC_ASSERT((t.told(from, kUnsaved) > 0) == (attempt(m) && diskFails));
    RC_ASSERT((t.told(from, "VPI (SET_VPI)") > 0) == (sent(m) && m.armed == Armed::vpi));
    Model after = m;
    apply(after);
    checkState(after, s);
  }
  void show(std::ostream& os) const override {
    os << "Setup adapter 3: VPI " << vpi << (ok ? ", OK" : ", Cancel") << (diskFails ? ", on a full disk" : "");
  }
};

// The driver refuses (or never receives) the next request of one kind.
struct ArmFault : Cmd {
  Armed kind = Armed::pvcAdd;
  bool lost = false;
  explicit ArmFault(const Model&) {
    kind = *rc::gen::element(Armed::pvcAdd, Armed::pvcDelete, Armed::vpi);
    lost = *rc::gen::arbitrary<bool>();
  }
  void checkPreconditions(const Model& m) const override { RC_PRE(m.armed == Armed::none); }
  void apply(Model& m) const override { m.armed = kind; }
  void run(const Model& m, Sut& s) const override {
    const dai_kind k = kind == Armed::pvcAdd ? BRDG_PVCADD : kind == Armed::pvcDelete ? BRDG_PVCDEL : SET_VPI;
    s.t.driver_->addFault({k.prim, k.type, 1, lost, static_cast<std::uint16_t>(lost ? 0 : 201)});
  }
  void show(std::ostream& os) const override {
    os << "the driver " << (lost ? "loses" : "refuses") << " the next "
       << (kind == Armed::pvcAdd ? "BRDG_PVCADD" : kind == Armed::pvcDelete ? "BRDG_PVCDEL" : "SET_VPI");
  }
};

// Another writer (a second applet's OK, a hand edit) adds a PVC to the file.
struct OtherWriter : Cmd {
  int vc = 170;
  explicit OtherWriter(const Model& m) {
    vc = *rc::gen::suchThat(rc::gen::inRange(170, 200),
                            [file = m.file, applet = m.applet](int v) { return !holds(file, v) && !holds(applet, v); });
  }
  void checkPreconditions(const Model& m) const override {
    RC_PRE(!m.damaged && !m.file.empty() && !holds(m.file, vc) && !holds(m.applet, vc));
  }
  void apply(Model& m) const override { m.file.push_back(vc); }
  void run(const Model& m, Sut& s) const override {
    s.t.putPvcFile(s.t.pvcFile() + record(vc));
    Model after = m;
    apply(after);
    checkState(after, s);
  }
  void show(std::ostream& os) const override { os << "another writer adds PVC " << vc << " to pvcconf0.0"; }
};

// A hand edit the reader cannot take whole: a comment line, or the first
// record's header in lower case.
struct Damage : Cmd {
  int kind = 1;
  explicit Damage(const Model&) { kind = *rc::gen::element(1, 2); }
  void checkPreconditions(const Model& m) const override { RC_PRE(!m.damaged && !m.file.empty()); }
  void apply(Model& m) const override { m.damaged = kind; }
  void run(const Model& m, Sut& s) const override {
    std::string text = s.t.pvcFile();
    if (kind == 1)
      text = "# kept by hand\r\n" + text;
    else
      text.replace(text.find("[PVC"), 4, "[pvc");
    s.t.putPvcFile(text);
    s.frozen = text;
    Model after = m;
    apply(after);
    checkState(after, s);
  }
  void show(std::ostream& os) const override {
    os << (kind == 1 ? "a comment line put into pvcconf0.0" : "pvcconf0.0's first [PVC written [pvc");
  }
};

// The applet closed and started again: it reads the files as they stand;
// what it had marked to send again is gone.
struct Reopen : Cmd {
  explicit Reopen(const Model&) {}
  void apply(Model& m) const override {
    m.applet = m.file;
    if (m.damaged == 2) m.applet.erase(m.applet.begin());
    m.known = m.applet;
    m.plconfPending = false;
    m.vpiResendFrom.reset();
    m.vpiApplet = m.vpiFile;
  }
  void run(const Model& m, Sut& s) const override {
    Sweep& t = s.t;
    s.d.reset();
    Sweep::freshModel();
    const std::size_t from = t.boxes->shown().size();
    s.d = t.openMainDialog();
    RC_ASSERT((t.told(from, "pvcconf0.0") > 0) == (m.damaged != 0));
    Model after = m;
    apply(after);
    checkState(after, s);
  }
  void show(std::ostream& os) const override { os << "the applet closed and opened again"; }
};

TEST_F(Sweep, AfterAnySequenceTheDriverTheFilesAndWhatTheUserWasToldAgree) {
  advancedSettingsFlag = 1;
  boxes = std::make_unique<win32::ScriptedMessageBoxes>();
  pelora::testing::checkProperty(60, 20, [this] {
    freshDemo();
    Sut sut{*this, openMainDialog(), {}};
    rc::state::check(initial(), sut,
                     rc::state::gen::execOneOfWithArgs<PvcSetup, VpiSetup, ArmFault, OtherWriter, Damage, Reopen>());
    sut.d.reset();
  });
  boxes.reset();
}

}  // namespace
