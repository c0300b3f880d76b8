// The classical-IP Setup page on the offscreen platform: load and store of
// the client record, the enabled states, the client as its own ATMARP
// server, the SVC rate and its unit, the PVC grid, and the immediate PVC
// requests against the simulated driver in-process or with no driver.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabBar>
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <filesystem>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "dai/dai_api.h"
#include "applet/model/atm_devices.h"
#include "applet/model/xfer_buffers.h"
#include "applet/setup/cip_ids.h"
#include "applet/setup/cip_pg.h"
#include "applet/setup/cip_pvc_tbl.h"
#include "applet/setup/config_dlg.h"
#include "applet/setup/setup_testing.h"
#include "applet/setup/dialogs/dialogs_ids.h"
#include "applet/setup/dialogs/pvc_edit_records.h"
#include "applet/setup/physical_pg.h"
#include "applet/setup/setup_ids.h"
#include "applet/base/applet_log.h"
#include "applet/base/globals.h"
#include "applet/widgets/fields/limit_checks.h"
#include "applet/base/shell_globals.h"
#include "platform/kit/app.h"
#include "platform/kit/bitmapbutton.h"
#include "platform/kit/harness.h"
#include "platform/win32/device.h"
#include "platform/win32/machine.h"
#include "sim/clock.h"
#include "sim/driver.h"
#include "sim/faults_testing.h"
#include "sim/scenario.h"

namespace {
namespace fs = std::filesystem;
using kit::test::Harness;

// The demo scenario's adapter with a classical-IP client and one routed PVC (10.3.1.1, VCI 90).
constexpr int kIpAdapter = 2;

AtmRoutedPvc pvc(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, std::uint16_t vci, int encap) {
  AtmRoutedPvc p;
  p.Addr.octets[0] = a;
  p.Addr.octets[1] = b;
  p.Addr.octets[2] = c;
  p.Addr.octets[3] = d;
  p.VC = vci;
  p.Encap = encap;
  return p;
}

// Each test starts from the base fixture's state with the primary IP adapter chosen and the PVC
// edit record initialised; a page opened here lives only as long as nb_.
class CipPageTest : public SetupPageTest {
 protected:
  CipPageTest() : SetupPageTest("pelora_cip_") {}

  void SetUp() override {
    // The base is set up first, so the adapter choice and the edit record below are made on its
    // fresh state; the counters are zeroed so that no value carries over from an earlier test.
    SetupPageTest::SetUp();
    primaryIpAdapter();  // kIpAdapter's
    initIpPvcEditRecord();
    rateHighCount = rateLowCount = 0;
    ipCheckCount = 0;
  }
  void TearDown() override {
    // The notebook goes before the base tears down, and the page goes with it, since the
    // notebook's window tree owns the page.
    nb_.reset();
    SetupPageTest::TearDown();
  }

  // The driver's routed PVCs as VCIs.
  std::vector<int> driverVcis() {
    // Reads adapter kIpAdapter's routed PVC list inside the driver's model, in list order; after
    // the Add in AddSendsThePvcAndKeepsIt, the scenario's 90 is followed by the added 100.
    return driver_->withModel([](sim::Model& m) {
      std::vector<int> out;
      for (const auto& p : m.adapters[kIpAdapter].ip.pvcs) out.push_back(p.vci);
      return out;
    });
  }
  // The classical-IP PVC requests the driver saw, as "type:vci:status" (status as answered).
  std::vector<std::string> pvcRequests() {
    // Walks the driver's journal in order, so a Modify reads as its delete followed by its add,
    // e.g. {"5:90:0", "4:95:0"}.
    std::vector<std::string> out;
    for (const sim::JournalEntry& e : driver_->journal()) {
      req_param_t hdr{};
      // An entry too short to hold a request header cannot be one of these requests, so it is
      // skipped.
      if (e.in.size() < sizeof hdr) continue;
      std::memcpy(&hdr, e.in.data(), sizeof hdr);
      // Only primitive 0x41 of type 4 or 5 is kept; in these tests Add sends type 4 and Delete
      // sends type 5.
      if (hdr.primitive != 0x41 || (hdr.type != 4 && hdr.type != 5)) continue;
      std::uint16_t vci = 0;
      // The VCI is taken as the two bytes that start four bytes past the request header.
      std::memcpy(&vci, e.in.data() + sizeof hdr + 4, 2);
      req_param_t back{};
      // The answer's header is copied only when the output is long enough; otherwise back stays
      // zeroed, and an answered call then reads as status 0.
      if (e.out.size() >= sizeof back) std::memcpy(&back, e.out.data(), sizeof back);
      // A failed call shows "failed" in place of a status, since no answer came back.
      out.push_back(std::to_string(hdr.type) + ":" + std::to_string(vci) + ":" +
                    (e.ok ? std::to_string(back.resp_status) : "failed"));
    }
    return out;
  }

  // The page on a notebook of its own: a Backup adapter's notebook holds
  // the Physical page alone, so the sister pages stay out of these tests.
  DConfigDlgI1577PG* open() {
    // The previous notebook is destroyed first, so at most one notebook and one page exist at a
    // time.
    nb_.reset();
    // With board type 0 while the notebook is built, it counts as a Backup adapter's notebook and
    // makes only the Physical page; type 1 is restored before the page itself is made.
    xferBuffers.phy.boardType = 0;
    nb_ = std::make_unique<DConfigDlg>(nullptr);
    xferBuffers.phy.boardType = 1;
    // The page is never deleted here: the pointer dangles once nb_ is reset, so it is used only
    // until the next open() or the end of the test.
    return new DConfigDlgI1577PG(nb_.get(), IDD_SETUP_CIP);  // the notebook's window tree owns it
  }
  static std::string text(zWindow* page, int id) {
    // The control with that id must be a QLineEdit; the text is returned as shown, padding
    // included, e.g. "192.168.__1._10".
    return qobject_cast<QLineEdit*>(Harness::find(page, id))->text().toStdString();
  }
  // The address an IP field holds, in plain dotted decimal.
  static std::string ipIn(zWindow* page, int id) {
    ipv4Address a;
    return a.reformat(text(page, id), 0);
  }
  static bool enabled(zWindow* page, int id) { return Harness::find(page, id)->isEnabled(); }
  static bool lineRatePressed(zWindow* page) {
    // Reads the check state of the line-rate bitmap button through the page's form controls.
    return static_cast<zBitmapButton*>(static_cast<zForm*>(page)->control(IDC_I1577_LINE_RATE))->check();
  }
  static std::vector<std::vector<std::string>> rows(DConfigDlgI1577PG* page) {
    std::vector<std::vector<std::string>> out;
    const zTableSmallModel* m = page->grid()->model();
    for (int r = 1; r <= m->rows(); ++r) out.push_back({m->text({1, r}), m->text({2, r}), m->text({3, r})});
    return out;
  }
  // The PVC dialog opens; press OK or Cancel in it.
  void pvcDialog(int button, std::function<void(QWidget*)> also = {}) {
    // The handler is registered before the click that opens the dialog; `also` runs first so it
    // can read or change the dialog's fields, and then the button is pressed; the lambda copies
    // its captures because it runs later.
    h.onNextModal([this, button, also](QWidget* dlg) {
      if (also) also(dlg);
      h.clickId(dlg, button);
    });
  }
  // The static-configuration question comes; answer it.
  void question(const std::string& what, int answer) {
    // Checks the question's text and caption before answering; `what` is the action named in the
    // text: Add, Modify or Delete.
    h.onNextModal([this, what, answer](QWidget* box) {
      EXPECT_EQ(Harness::boxText(box),
                "Unable to Dynamically " + what + " PVC\nDo you still want to modify Static Configuration?");
      EXPECT_EQ(Harness::caption(box), "PVC Error");
      h.clickId(box, answer);
    });
  }

  // Owns the notebook opened last; open() and the tests reset it to close the page.
  std::unique_ptr<DConfigDlg> nb_;
};

TEST_F(CipPageTest, LoadsTheClientRecordAndOkStoresIt) {
  // x aliases the working copy, so values set before open() are what the page loads, and values
  // read after store() are what it wrote.
  IP1577XferBuffer& x = xferBuffers.ip1577;
  x.traffic.PCR = 1000;  // below the least SVC rate
  x.traffic.TBE = 77;
  // u[3] is given a value the page does not show, to prove that store() leaves it alone while u[0]
  // to u[2] read back as 1.
  x.Rate_Units.u[3] = 9;
  DConfigDlgI1577PG* page = open();
  ASSERT_NE(page, nullptr);
  // Fields show IP addresses padded to three places per octet and ATM addresses with colons; the
  // rate shown is raised to the least rate, 1454.
  EXPECT_EQ(text(page, IDC_I1577_IP), "192.168.__1._10");
  EXPECT_EQ(text(page, IDC_I1577_MASK), "255.255.255.__0");
  EXPECT_EQ(text(page, IDC_I1577_PREFIX), "47:00:79:00:00:00:00:00:00:00:00:00:00");
  EXPECT_EQ(text(page, IDC_I1577_ESI), "00:a0:3e:50:00:01-00");
  EXPECT_EQ(text(page, IDC_I1577_RATE), "1454");
  EXPECT_EQ(Harness::find(page, IDC_I1577_UNIT)->property("text").toString().toStdString(), "Cells/s");
  // The more-clients control exists on the form but is hidden.
  EXPECT_FALSE(Harness::find(page, IDC_I1577_MORE_CLIENTS)->isVisible());

  auto* ip = qobject_cast<QLineEdit*>(Harness::find(page, IDC_I1577_IP));
  ip->setText("10.1.2.3");
  auto* mask = qobject_cast<QLineEdit*>(Harness::find(page, IDC_I1577_MASK));
  mask->setText("255.255.0.0");
  // One click sets the PVC-only box, which store() writes as pvcOnly 1.
  click(page, IDC_I1577_PVC_ONLY);
  page->store();
  EXPECT_EQ(x.enabled, 1);
  EXPECT_EQ(x.pvcOnly, 1);
  EXPECT_EQ(x.clientAddr[0].str(), "10.1.2.3");
  EXPECT_EQ(x.clientMask[0].str(), "255.255.0.0");
  // The server fields were not edited, so their loaded values are stored back, with the colons and
  // the dash of the display dropped.
  EXPECT_EQ(x.serverIp[0].str(), "10.3.0.1");
  EXPECT_EQ(x.serverPrefix[0].str(), "47007900000000000000000000");
  EXPECT_EQ(x.serverEsiSel[0].str(), "00a03e50000100");
  // The rate shown raised to 1454 was not touched: the record keeps its own.
  EXPECT_EQ(x.traffic.Srv_Cls, 3);
  EXPECT_EQ(x.traffic.PCR, 1000u);
  EXPECT_EQ(x.traffic.MCR, 0u);
  EXPECT_EQ(x.traffic.TBE, 77u);  // the words the page does not show stay
  // The unit words the page can set come back as 1, while u[3] keeps the 9 set above.
  EXPECT_EQ((std::vector<int>{x.Rate_Units.u[0], x.Rate_Units.u[1], x.Rate_Units.u[2], x.Rate_Units.u[3]}),
            (std::vector<int>{1, 1, 1, 9}));
}

// Every control whose enabled state is checked, in the order that greyed() reports them.
constexpr int kItems[] = {IDC_I1577_TABS,       IDC_I1577_GROUP,        IDC_I1577_ENABLE,      IDC_I1577_PVC_ONLY,
                          IDC_I1577_IP_LABEL,   IDC_I1577_IP,           IDC_I1577_MASK_LABEL,  IDC_I1577_MASK,
                          IDC_I1577_LINE_RATE,  IDC_I1577_RATE_LABEL,   IDC_I1577_RATE,        IDC_I1577_UNIT,
                          IDC_I1577_ARP_GROUP,  IDC_I1577_ARP_ENABLE,   IDC_I1577_ARP_IP_LABEL, IDC_I1577_ARP_IP,
                          IDC_I1577_PREFIX_LABEL, IDC_I1577_PREFIX,     IDC_I1577_ESI_LABEL,   IDC_I1577_ESI,
                          IDC_I1577_MORE_SERVERS, IDC_I1577_PVC_LABEL,  IDC_I1577_PVC_GRID,    IDC_I1577_ADD,
                          IDC_I1577_MODIFY,     IDC_I1577_DELETE};
// The controls greyed when the client is its own ATMARP server, as case {1, 0, 1} shows.
const std::vector<int> kArpServer = {IDC_I1577_ARP_IP_LABEL, IDC_I1577_ARP_IP,    IDC_I1577_PREFIX_LABEL,
                                     IDC_I1577_PREFIX,       IDC_I1577_ESI_LABEL, IDC_I1577_ESI,
                                     IDC_I1577_MORE_SERVERS};
// The controls greyed, along with kArpServer, when only PVCs are used, as case {1, 1, 0} shows.
const std::vector<int> kSvc = {IDC_I1577_LINE_RATE, IDC_I1577_RATE_LABEL, IDC_I1577_RATE,
                               IDC_I1577_UNIT,      IDC_I1577_ARP_GROUP,  IDC_I1577_ARP_ENABLE};

std::vector<int> greyed(zWindow* page) {
  // Walking kItems gives the result a fixed order, so it can be compared element for element with
  // join()'s output.
  std::vector<int> out;
  for (int id : kItems)
    if (!Harness::find(page, id)->isEnabled()) out.push_back(id);
  return out;
}
std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
  // The result follows kItems' order whatever the order of the inputs; ids not in kItems are
  // dropped, and an id found in both lists appears once, so join({}, kArpServer) gives
  // kArpServer's seven ids in kItems order.
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end());
  std::vector<int> order(std::begin(kItems), std::end(kItems));
  std::vector<int> out;
  for (int id : order)
    if (std::find(a.begin(), a.end(), id) != a.end()) out.push_back(id);
  return out;
}

TEST_F(CipPageTest, TheThreeBoxesDecideWhatIsGreyed) {
  // The tabs, the group frame and the enable box stay usable in every case, so disabling the
  // client greys everything else.
  std::vector<int> offAll;
  for (int id : kItems)
    if (id != IDC_I1577_TABS && id != IDC_I1577_GROUP && id != IDC_I1577_ENABLE) offAll.push_back(id);
  struct Case {
    std::int16_t enabled, pvcOnly, local;
    std::vector<int> greyed;
  };
  // Each case gives enabled, pvcOnly, arpServerIsLocal and the greyed list; a disabled client
  // greys offAll whatever the other two boxes hold, and PVC-only greys the local-server controls
  // as well.
  const Case cases[] = {
      {0, 0, 0, offAll},
      {0, 1, 1, offAll},
      {1, 1, 0, join(kSvc, kArpServer)},
      {1, 0, 0, {}},
      {1, 0, 1, join({}, kArpServer)},
  };
  for (const Case& c : cases) {
    // The trace names the three box values, e.g. "110", so a failing case can be told apart.
    SCOPED_TRACE(testing::Message() << c.enabled << c.pvcOnly << c.local);
    xferBuffers.ip1577.enabled = c.enabled;
    xferBuffers.ip1577.pvcOnly = c.pvcOnly;
    xferBuffers.ip1577.arpServerIsLocal = c.local;
    DConfigDlgI1577PG* page = open();
    EXPECT_EQ(greyed(page), c.greyed);
    // Closed before the next case opens a page from the new values.
    nb_.reset();
  }
  // Clicks run the same function.
  xferBuffers.ip1577.enabled = 1;
  xferBuffers.ip1577.pvcOnly = 0;
  xferBuffers.ip1577.arpServerIsLocal = 0;
  DConfigDlgI1577PG* page = open();
  click(page, IDC_I1577_PVC_ONLY);
  EXPECT_EQ(greyed(page), join(kSvc, kArpServer));
  click(page, IDC_I1577_ENABLE);
  EXPECT_EQ(greyed(page), offAll);
  // Re-enabling the client and clearing PVC-only brings back the fully usable page.
  click(page, IDC_I1577_ENABLE);
  click(page, IDC_I1577_PVC_ONLY);
  EXPECT_EQ(greyed(page), std::vector<int>{});
}

TEST_F(CipPageTest, AClientThatIsItsOwnArpServerStoresItsAddressAsTheServers) {
  DConfigDlgI1577PG* page = open();
  // With the box clear, the field shows the remote server loaded from serverIp[0].
  EXPECT_EQ(ipIn(page, IDC_I1577_ARP_IP), "10.3.0.1");
  // Setting the box copies the client's own address into the server field and greys the server
  // controls.
  click(page, IDC_I1577_ARP_ENABLE);
  EXPECT_EQ(ipIn(page, IDC_I1577_ARP_IP), "192.168.1.10");
  EXPECT_EQ(greyed(page), join({}, kArpServer));
  click(page, IDC_I1577_ARP_ENABLE);  // the remote server's address comes back
  EXPECT_EQ(ipIn(page, IDC_I1577_ARP_IP), "10.3.0.1");
  EXPECT_EQ(greyed(page), std::vector<int>{});
  // Set again, so store() writes the client's address as the server address.
  click(page, IDC_I1577_ARP_ENABLE);
  page->store();
  EXPECT_EQ(xferBuffers.ip1577.serverIp[0].str(), "192.168.1.10");
  EXPECT_EQ(xferBuffers.ip1577.arpServerIsLocal, 0);  // never stored by the page

  // Through the model and back, the box shows set ...
  atmDevices.ip1577[kIpAdapter].fromXfer(xferBuffers.ip1577);
  atmDevices.ip1577[kIpAdapter].toXfer(xferBuffers.ip1577);
  EXPECT_EQ(xferBuffers.ip1577.arpServerIsLocal, 1);
  // ... unless the client's address was changed on the page as well.
  page = open();
  click(page, IDC_I1577_ARP_ENABLE);  // now clear
  click(page, IDC_I1577_ARP_ENABLE);  // set: the transfer copy's client address
  // Only the client's address is changed after the box was set.
  qobject_cast<QLineEdit*>(Harness::find(page, IDC_I1577_IP))->setText("192.168.1.11");
  page->store();
  atmDevices.ip1577[kIpAdapter].fromXfer(xferBuffers.ip1577);
  atmDevices.ip1577[kIpAdapter].toXfer(xferBuffers.ip1577);
  EXPECT_EQ(xferBuffers.ip1577.arpServerIsLocal, 0);
}

TEST_F(CipPageTest, AnArpServerOctetAbove255IsReportedWhenTheFieldIsLeft) {
  DConfigDlgI1577PG* page = open();
  auto* ip = qobject_cast<QLineEdit*>(Harness::find(page, IDC_I1577_ARP_IP));
  // The out-of-range octet is typed without complaint; the check runs only when the field loses
  // the focus.
  h.focus(ip);
  ip->selectAll();
  h.type(ip, "300");
  std::string told;
  // The handler must be in place before the focus moves, because the notice is modal and opens
  // during that move.
  h.onNextModal([&](QWidget* box) {
    told = Harness::caption(box) + ": " + Harness::boxText(box);
    h.clickId(box, IDOK);
  });
  h.focus(Harness::find(page, IDC_I1577_ENABLE));
  EXPECT_EQ(told, "Out of Range: IP Octets must be in the range 0..255");
}

TEST_F(CipPageTest, TheUnitChangesOnlyHowTheRateIsShown) {
  // 100000 cells/s is within range, so no notice interrupts the clicks.
  xferBuffers.ip1577.traffic.PCR = 100000;
  DConfigDlgI1577PG* page = open();
  EXPECT_FALSE(lineRatePressed(page));
  std::vector<std::string> shown;
  // Each click moves to the next unit; after four clicks the display is back at Cells/s, while the
  // rate held in cells never changes.
  for (int i = 0; i < 4; ++i) {
    click(page, IDC_I1577_UNIT);
    shown.push_back(text(page, IDC_I1577_RATE) + " " +
                    Harness::find(page, IDC_I1577_UNIT)->property("text").toString().toStdString());
    EXPECT_EQ(page->rate().cells, 100000u);
  }
  EXPECT_EQ(shown.back(), "100000 Cells/s");
  EXPECT_EQ(shown[0].substr(shown[0].find(' ')), " Kb/s");
  EXPECT_EQ(shown[2].substr(shown[2].find(' ')), " bits/s");
  // The fifth click shows Kb/s again; store() keeps PCR in cells and records only the unit shown.
  click(page, IDC_I1577_UNIT);  // Kb/s
  page->store();
  EXPECT_EQ(xferBuffers.ip1577.traffic.PCR, 100000u);
  EXPECT_EQ(xferBuffers.ip1577.Rate_Units.u[0], RATE_KBITS);

  // The line-rate button sets the rate to 352768 cells/s and shows itself pressed.
  click(page, IDC_I1577_LINE_RATE);
  EXPECT_EQ(page->rate().cells, 352768u);
  EXPECT_TRUE(lineRatePressed(page));
}

TEST_F(CipPageTest, ARateBeyondItsBoundsIsPutBackWithANotice) {
  xferBuffers.ip1577.traffic.PCR = 2000;
  DConfigDlgI1577PG* page = open();
  auto* rate = qobject_cast<QLineEdit*>(Harness::find(page, IDC_I1577_RATE));
  std::string told;
  h.onNextModal([&](QWidget* box) {
    told = Harness::caption(box) + ": " + Harness::boxText(box);
    h.clickId(box, IDOK);
  });
  // The maximum is checked as soon as the text changes: the notice opens and the field goes back
  // to the last accepted value, 2000.
  rate->setText("400000");
  EXPECT_EQ(told, "Notice: Maximum Line Rate is 352768 Cell/s.");
  EXPECT_EQ(page->rate().cells, 2000u);
  EXPECT_EQ(rate->text().toStdString(), "2000");

  // Below the least rate is allowed while typing, not when leaving the field.
  rate->setText("100");
  // 100 is held in cells while the field has the focus.
  EXPECT_EQ(page->rate().cells, 100u);
  h.onNextModal([&](QWidget* box) {
    told = Harness::caption(box) + ": " + Harness::boxText(box);
    h.clickId(box, IDOK);
  });
  // The focus goes in and then out: leaving the field raises the rate to 1454 and shows a notice.
  h.focus(rate);
  h.focus(Harness::find(page, IDC_I1577_ENABLE));
  EXPECT_EQ(told, "Notice: Minimum Rate allowed is 1454 Cell/s.");
  EXPECT_EQ(page->rate().cells, 1454u);
  // 1454 is not the line rate, so the line-rate button is not pressed.
  EXPECT_FALSE(lineRatePressed(page));
  rate->setText("352768");  // the line rate typed in presses its button
  EXPECT_TRUE(lineRatePressed(page));
}

TEST_F(CipPageTest, GridShowsTheListWithThePhysicalPagesVpi) {
  // The grid's VPI comes from the Physical page's value, 3 here, not from the PVC entries.
  xferBuffers.phy.vpi = 3;
  xferBuffers.ip1577.pvcs.append(pvc(10, 3, 1, 1, 90, 1));
  xferBuffers.ip1577.pvcs.append(pvc(10, 3, 1, 2, 91, 0));
  DConfigDlgI1577PG* page = open();
  EXPECT_EQ(rows(page), (std::vector<std::vector<std::string>>{{"10.3.1.1", "3 / 90", "LLC_SNAP"},
                                                                 {"10.3.1.2", "3 / 91", "NULL"}}));
  EXPECT_EQ(page->grid()->model()->colTitle(3), "Encapsulation");
  // Opening selects the first row; selectCell takes the column and then the row, so (2, 2) selects
  // the second row.
  EXPECT_EQ(page->selectedRow(), 1);
  h.selectCell(page->grid(), 2, 2);
  EXPECT_EQ(page->selectedRow(), 2);

  // The VPI column shows the VPI being edited on the Physical page.
  setupVpi = 12;
  // Refills the grid, with setupVpi 12 in every row's VPI column.
  page->followSetupVpi();
  EXPECT_EQ(rows(page)[1][1], "12 / 91");
  EXPECT_EQ(page->selectedRow(), 1);  // a refill selects the first row
}

TEST_F(CipPageTest, AddSendsThePvcAndKeepsIt) {
  // With the simulated driver plugged in, the page can send PVC requests at once, which
  // hasRequest() confirms.
  plugDriver();
  // The dialog proposes the VCI after the edit record's, so 99 gives 100.
  ipPvcEditRecord.VC = 99;
  DConfigDlgI1577PG* page = open();
  ASSERT_TRUE(page->hasRequest());
  std::string vciShown;
  pvcDialog(IDC_DLG_OK, [&](QWidget* dlg) {
    vciShown = qobject_cast<QLineEdit*>(Harness::find(dlg, IDC_VCI))->text().toStdString();
    qobject_cast<QLineEdit*>(Harness::find(dlg, IDC_IP_ADDRESS))->setText("10.3.1.5");
  });
  click(page, IDC_I1577_ADD);
  EXPECT_EQ(vciShown, "100");
  // One add request for VCI 100 is answered with status 0, so the driver keeps it beside the
  // scenario's 90 and the list gets the entry.
  EXPECT_EQ(pvcRequests(), std::vector<std::string>{"4:100:0"});
  EXPECT_EQ(driverVcis(), (std::vector<int>{90, 100}));
  ASSERT_EQ(xferBuffers.ip1577.pvcs.entries(), 1u);
  // The VPI is 0 here, as the Physical page's VPI was not set.
  EXPECT_EQ(rows(page), (std::vector<std::vector<std::string>>{{"10.3.1.5", "0 / 100", "NULL"}}));
  EXPECT_NE(log_.str().find("IPATM_PVCADD\n"), std::string::npos);

  // A refused call asks; Cancel keeps the list as it was.
  driver_->addFault({0x41, 4, 1, true, 0});
  pvcDialog(IDC_DLG_OK);
  question("Add", IDCANCEL);
  click(page, IDC_I1577_ADD);
  EXPECT_EQ(xferBuffers.ip1577.pvcs.entries(), 1u);
}

TEST_F(CipPageTest, AddProposesTheNextVciAndCancelTakesItBack) {
  // The proposal wraps past the top: 1023 gives 32, and Cancel sets the edit record back to 31,
  // one below what was shown.
  ipPvcEditRecord.VC = 1023;  // max_vc - 1
  DConfigDlgI1577PG* page = open();
  std::string vciShown;
  pvcDialog(IDC_DLG_CANCEL, [&](QWidget* dlg) {
    vciShown = qobject_cast<QLineEdit*>(Harness::find(dlg, IDC_VCI))->text().toStdString();
  });
  click(page, IDC_I1577_ADD);
  EXPECT_EQ(vciShown, "32");
  EXPECT_EQ(ipPvcEditRecord.VC, 31);
  // After the dialog, the edit record holds the line rate of 352768 cells/s, and nothing was added
  // to the list.
  EXPECT_EQ(ipPvcEditRecord.traffic.PCR, 352768u);
  EXPECT_TRUE(xferBuffers.ip1577.pvcs.isEmpty());
}

TEST_F(CipPageTest, DeleteCountsTheNotFoundAnswersAsDone) {
  plugDriver();
  // status as answered, the question expected and its answer, entries left
  struct Case {
    const char* name;
    // With no fault, the delete request goes through as sent.
    std::optional<sim::Fault> fault;
    int answer;  // 0: no question
    std::size_t left;
  };
  // Statuses 164 and 177 remove the entry with no question, just as a plain success does; status
  // 163 asks, and Cancel keeps both entries; a failed call asks, and OK removes the entry from the
  // list only.
  const Case cases[] = {
      {"done", std::nullopt, 0, 1},
      {"no such entry", sim::Fault{0x41, 5, 1, false, 164}, 0, 1},
      {"no such VCI", sim::Fault{0x41, 5, 1, false, 177}, 0, 1},
      {"other status, kept", sim::Fault{0x41, 5, 1, false, 163}, IDCANCEL, 2},
      {"call failed, static only", sim::Fault{0x41, 5, 1, true, 0}, IDOK, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same two entries, with row 1 (VCI 90) selected by the refill.
    xferBuffers.ip1577.pvcs.clear();
    xferBuffers.ip1577.pvcs.append(pvc(10, 3, 1, 1, 90, 1));
    xferBuffers.ip1577.pvcs.append(pvc(10, 3, 1, 2, 91, 0));
    DConfigDlgI1577PG* page = open();
    // The faults are set after open(), so they hit only the delete click.
    driver_->clearFaults();
    if (c.fault) driver_->addFault(*c.fault);
    if (c.answer) question("Delete", c.answer);
    click(page, IDC_I1577_DELETE);
    // Each fault must have been used, which proves that the delete request was sent in every case.
    EXPECT_TRUE(sim_test::faultsSpent(*driver_));
    EXPECT_EQ(xferBuffers.ip1577.pvcs.entries(), c.left);
    if (c.left == 1) {
      // The selected first row, VCI 90, is the one removed.
      EXPECT_EQ(xferBuffers.ip1577.pvcs.at(0).VC, 91);
    }
    // The refill after a delete selects the first row again.
    EXPECT_EQ(page->selectedRow(), 1);
    nb_.reset();
  }
  EXPECT_EQ(driverVcis(), std::vector<int>{});  // the first case took 90 away
}

TEST_F(CipPageTest, ModifyReplacesTheDriversEntryThenTheList) {
  plugDriver();
  // The entry starts with VCI 90 and LLC_SNAP encapsulation.
  AtmRoutedPvc old = pvc(10, 3, 1, 1, 90, 1);
  old.traffic.PCR = 0;  // opens with the line rate
  xferBuffers.ip1577.pvcs.append(old);
  DConfigDlgI1577PG* page = open();
  std::string rateShown;
  pvcDialog(IDC_DLG_OK, [&](QWidget* dlg) {
    rateShown = qobject_cast<QLineEdit*>(Harness::find(dlg, IDC_IP_RATE))->text().toStdString();
    auto* vci = qobject_cast<QLineEdit*>(Harness::find(dlg, IDC_VCI));
    vci->setText("95");
    // The NULL encapsulation button changes the entry's encapsulation, which then shows as NULL in
    // the grid.
    h.click(Harness::find(dlg, IDC_NULL_ENCAP));
  });
  click(page, IDC_I1577_MODIFY);
  EXPECT_EQ(rateShown, "352768");
  // Modify deletes the old VCI first and adds the new one only after that delete has been answered
  // with 0.
  EXPECT_EQ(pvcRequests(), (std::vector<std::string>{"5:90:0", "4:95:0"}));
  EXPECT_EQ(driverVcis(), std::vector<int>{95});
  EXPECT_EQ(rows(page), (std::vector<std::vector<std::string>>{{"10.3.1.1", "0 / 95", "NULL"}}));
  // The line rate the dialog opened with is stored in the entry, replacing PCR 0.
  EXPECT_EQ(xferBuffers.ip1577.pvcs.at(0).traffic.PCR, 352768u);

  // A delete the driver refuses sends no add and asks; OK changes the list only.
  driver_->clearJournal();
  // The delete is answered with status 163: no add follows, the question comes, and OK changes
  // only the list, so the list and the driver then disagree (96 against 95).
  driver_->addFault({0x41, 5, 1, false, 163});
  pvcDialog(IDC_DLG_OK, [&](QWidget* dlg) {
    qobject_cast<QLineEdit*>(Harness::find(dlg, IDC_VCI))->setText("96");
  });
  question("Modify", IDOK);
  click(page, IDC_I1577_MODIFY);
  EXPECT_TRUE(sim_test::faultsSpent(*driver_));
  EXPECT_EQ(pvcRequests(), std::vector<std::string>{"5:95:163"});
  EXPECT_EQ(xferBuffers.ip1577.pvcs.at(0).VC, 96);
  EXPECT_EQ(driverVcis(), std::vector<int>{95});

  // Cancel in the dialog sends nothing and keeps the entry.
  driver_->clearJournal();
  // Cancel in the dialog ends Modify before any request is sent or question asked.
  pvcDialog(IDC_DLG_CANCEL);
  click(page, IDC_I1577_MODIFY);
  EXPECT_TRUE(pvcRequests().empty());
  EXPECT_EQ(xferBuffers.ip1577.pvcs.at(0).VC, 96);
}

TEST_F(CipPageTest, WithoutTheDriverEveryChangeAsksFirst) {
  // Registered this way, the page has no request path, as hasRequest() false shows, so every
  // change asks first.
  win32::registerDevice("kr7140", {});
  xferBuffers.ip1577.pvcs.append(pvc(10, 3, 1, 1, 90, 1));
  DConfigDlgI1577PG* page = open();
  EXPECT_FALSE(page->hasRequest());

  pvcDialog(IDC_DLG_OK);
  // OK to the question adds the entry to the list alone.
  question("Add", IDOK);
  click(page, IDC_I1577_ADD);
  EXPECT_EQ(xferBuffers.ip1577.pvcs.entries(), 2u);

  // Selects the added entry, in row 2.
  h.selectCell(page->grid(), 1, 2);
  pvcDialog(IDC_DLG_OK, [&](QWidget* dlg) {
    qobject_cast<QLineEdit*>(Harness::find(dlg, IDC_VCI))->setText("77");
  });
  // Cancel to the question keeps the entry's VCI as it was added, 33.
  question("Modify", IDCANCEL);
  click(page, IDC_I1577_MODIFY);
  EXPECT_EQ(xferBuffers.ip1577.pvcs.at(1).VC, 33);

  question("Delete", IDCANCEL);
  click(page, IDC_I1577_DELETE);
  EXPECT_EQ(xferBuffers.ip1577.pvcs.entries(), 2u);
  // Each OK removes the selected first row, so two OKs empty the list and no row stays selected.
  question("Delete", IDOK);
  click(page, IDC_I1577_DELETE);
  question("Delete", IDOK);
  click(page, IDC_I1577_DELETE);
  EXPECT_TRUE(xferBuffers.ip1577.pvcs.isEmpty());
  EXPECT_EQ(page->selectedRow(), 0);

  // Nothing selected: Modify and Delete do nothing (TearDown counts stray modals).
  click(page, IDC_I1577_MODIFY);
  click(page, IDC_I1577_DELETE);
}

TEST_F(CipPageTest, ArpServerListWritesTheFieldsFirstAndOnlyItsOkComesBack) {
  IP1577XferBuffer& x = xferBuffers.ip1577;
  // The second server differs from the first in every field, so the page shows which one it holds.
  x.serverCount = 2;
  x.serverIp[1] = "10.3.0.7";
  x.serverPrefix[1] = "39000000000000000000000001";
  x.serverEsiSel[1] = "00a03e50000700";
  DConfigDlgI1577PG* page = open();
  auto* prefix = qobject_cast<QLineEdit*>(Harness::find(page, IDC_I1577_PREFIX));
  // Overtypes the prefix's first two digits, changing "47" to "45".
  prefix->setSelection(0, 2);
  h.type(prefix, "45");

  // Opening the list writes the page's fields into the transfer copy before the list shows, so the
  // edit is stored even though Cancel leaves the count at 2.
  h.onNextModal([&](QWidget* dlg) { h.clickId(dlg, IDC_DLG_CANCEL); });
  click(page, IDC_I1577_MORE_SERVERS);
  EXPECT_EQ(x.serverPrefix[0].str(), "45007900000000000000000000");  // written before the list opened
  EXPECT_EQ(x.serverCount, 2);

  // OK after deleting the first server: the page shows the one that moved up.
  h.onNextModal([&](QWidget* dlg) {
    auto* grid = dynamic_cast<zTable*>(zWindow::of(Harness::find(dlg, IDC_ARP_GRID)));
    ASSERT_NE(grid, nullptr);
    h.selectCell(grid, 1, 1);
    h.clickId(dlg, IDC_DLG_DELETE);
    h.clickId(dlg, IDC_DLG_OK);
  });
  click(page, IDC_I1577_MORE_SERVERS);
  EXPECT_EQ(x.serverCount, 1);
  EXPECT_EQ(ipIn(page, IDC_I1577_ARP_IP), "10.3.0.7");
  // The moved-up server appears in the field's own format, with colons in the prefix and a dash
  // before the selector.
  EXPECT_EQ(text(page, IDC_I1577_PREFIX), "39:00:00:00:00:00:00:00:00:00:00:00:01");
  EXPECT_EQ(text(page, IDC_I1577_ESI), "00:a0:3e:50:00:07-00");
}

}  // namespace

// The page in the whole notebook of a Primary adapter: the last tab, the
// Physical page's VPI reaching its grid, and OK storing it.
TEST_F(CipPageTest, ThePrimaryNotebooksLastPageFollowsTheVpiAndIsStoredByOk) {
  // The whole notebook is built directly from a Primary working copy, not through open(), so the
  // CIP page is among its tabs.
  xferBuffers.phy.vpi = 1;
  xferBuffers.ip1577.pvcs.append(pvc(10, 3, 1, 1, 90, 1));
  DConfigDlg nb(nullptr);
  auto* page = dynamic_cast<DConfigDlgI1577PG*>(nb.page(DConfigDlg::CIP));
  ASSERT_NE(page, nullptr);
  // CIP is the last row of the page table, so its tab comes last.
  EXPECT_EQ(nb.tabBar()->tabText(nb.tabBar()->count() - 1).toStdString(), "CIP");
  EXPECT_EQ(rows(page)[0][1], "1 / 90");

  auto* vpi = qobject_cast<QLineEdit*>(Harness::find(nb.physicalPage(), IDC_PHY_VPI));
  h.focus(vpi);
  vpi->selectAll();
  h.type(vpi, "12");
  EXPECT_EQ(rows(page)[0][1], "1 / 90");  // not before a control of the Physical page takes the focus
  // Moving the focus to another Physical control passes the VPI of 12 to the grid.
  h.focus(Harness::find(nb.physicalPage(), IDC_PHY_SONET));
  EXPECT_EQ(rows(page)[0][1], "12 / 90");

  // modal() runs the notebook; once it shows, the handler sets PVC-only and presses OK, so OK's
  // store is what writes pvcOnly.
  h.onNextModal([&](QWidget*) {
    h.click(Harness::find(page, IDC_I1577_PVC_ONLY));
    nb.pressButton(zNotebookDialog::OkId);
  });
  // OK ends the dialog with 1.
  EXPECT_EQ(nb.modal(), 1);
  EXPECT_EQ(xferBuffers.ip1577.pvcOnly, 1);
}
