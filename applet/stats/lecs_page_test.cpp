// The LECS page over the simulated driver in-process on a stepped clock:
// the lamps per server state and registration, the fields and counters
// less their baselines, Clear, the tick rule, failed queries.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>

#include "dai/dai_api.h"
#include "applet/model/atm_devices.h"
#include "applet/base/applet_log.h"
#include "applet/base/globals.h"
#include "applet/widgets/my_controls.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/lecs_ids.h"
#include "applet/stats/lecs_page.h"
#include "applet/stats/stats_page_testing.h"
#include "applet/tests/gui_testing.h"
#include "applet/stats/stats_globals.h"
#include "platform/kit/app.h"
#include "platform/kit/harness.h"
#include "platform/kit/tooltip.h"
#include "platform/win32/device.h"
#include "sim/clock.h"
#include "sim/driver.h"
#include "sim/faults_testing.h"

namespace {

// The ten fields in the order: address, defaults, counters, open connections.
constexpr int kFieldIds[] = {IDC_LECS_PREFIX,  IDC_LECS_ESI,     IDC_LECS_ELAN_TYPE, IDC_LECS_ETH_MTU,
                             IDC_LECS_TR_MTU,  IDC_LECS_VALID,   IDC_LECS_INVALID,   IDC_LECS_REJECTED,
                             IDC_LECS_MADE,    IDC_LECS_OPEN};
using Fields = std::array<std::string, 10>;
// Default-constructed, so all ten strings are empty: what the fields show once the page has no
// data.
const Fields kEmpty{};

// A serving configuration server whose counters run at their own rates.
const char* const kScenario = R"({"adapters":[{"board":0,"lecs_server":{
  "atm_address":"47:00:79:00:00:00:00:00:00:00:00:00:00:00:a0:3e:00:00:01:00",
  "elan_type":1,"eth_mtu":1,"tr_mtu":2,"valid":5,"invalid":2,"rejected":1,"made":3,"open":2}}]})";

// Fixture over the simulated driver; each test opens the page with openPage and edits the LECS
// server of adapter 0 between ticks with server().
class LecsPage : public StatsPageMachine {
 protected:
  void SetUp() override {
    StatsPageMachine::SetUp();
    startSim(kScenario);
    // Ten simulated seconds pass before any page opens, so every counter already stands at ten
    // times its rate.
    clock_.advance(10);
  }

  DStatsDlgLECSPG* openPage(int adapter = 0) { return openPageOn<DStatsDlgLECSPG>(IDD_STATS_LECS_PAGE, adapter); }
  // Runs change on adapter 0's LECS server inside the driver's model; the 0 is only what
  // withModel's callback must return.
  void server(void (*change)(sim::LecsServer&)) {
    driver_->withModel([change](sim::Model& m) {
      change(m.adapters[0].lecs);
      return 0;
    });
  }

  static Fields fields(zForm* page) {
    Fields f;
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = page->control(kFieldIds[i])->text();
    return f;
  }
  static void expectLamp(myBitmapButton* lamp, bool enabled, bool lit) {
    EXPECT_EQ(lamp->isEnabled(), enabled);
    EXPECT_EQ(lamp->check(), lit);
  }
  // Counts requests of type 0x16, the same type the fault entries in the failed-query test name.
  int lecsRequests() const { return requestsOf(0x16); }
};

// What a serving server shows after 10 s: the address split into a 13-byte prefix and an
// ESI-selector, ELAN type 1 and MTU codes 1 and 2 as text, then valid, invalid, rejected and made
// at 5, 2, 1 and 3 a second times 10, and the open connections as the plain level 2.
const Fields kServing{"47:00:79:00:00:00:00:00:00:00:00:00:00", "00:a0:3e:00:00:01-00", "Ethernet", "1516", "4544",
                      "50", "20", "10", "30", "2"};

TEST_F(LecsPage, ShowsTheServerFromTheFirstTick) {
  DStatsDlgLECSPG* page = openPage();
  expectLamp(page->stateLamp(), true, true);  // state 4
  expectLamp(page->registrationLamp(), true, true);
  EXPECT_EQ(fields(page), kServing);
  EXPECT_EQ(page->tips()->tipFor(h.find(page, IDC_LECS_REG_LED)), "LECS Registration");
}

TEST_F(LecsPage, ClearZeroesTheCountersButNotTheOpenConnections) {
  DStatsDlgLECSPG* page = openPage();
  page->startTimer();
  // Clear takes the current counters as baselines at once, so fields 5 to 8 read 0 before any tick
  // while the open connections keep their level of 2.
  page->clearCounters();
  Fields cleared = kServing;
  for (int i = 5; i < 9; ++i) cleared[i] = "0";
  EXPECT_EQ(fields(page), cleared);
  // Two more simulated seconds, then open is set to 5.
  clock_.advance(2);
  server([](sim::LecsServer& s) { s.open = 5; });
  h.step(10);
  // The counters read twice their rates, 10, 4, 2 and 6, since the baselines hold the 10 s values;
  // open shows 5 as is, with no baseline taken off.
  EXPECT_EQ((std::array{fields(page)[5], fields(page)[6], fields(page)[7], fields(page)[8], fields(page)[9]}),
            (std::array<std::string, 5>{"10", "4", "2", "6", "5"}));
}

TEST_F(LecsPage, TheLampsFollowTheStateAndTheRegistration) {
  DStatsDlgLECSPG* page = openPage();
  // Waiting for the go: enabled, unlit, with the fields filled.
  server([](sim::LecsServer& s) { s.holdState = 2; });
  // Holding the state at 2 leaves the lamp enabled but unlit with the data still shown; only
  // disabling the server below greys both lamps and empties the fields.
  page->onTimer();
  expectLamp(page->stateLamp(), true, false);
  EXPECT_EQ(fields(page), kServing);
  server([](sim::LecsServer& s) { s.registered = false; });
  page->onTimer();
  expectLamp(page->registrationLamp(), true, false);
  EXPECT_EQ(fields(page), kServing);
  server([](sim::LecsServer& s) { s.enabled = false; });
  page->onTimer();
  expectLamp(page->stateLamp(), false, false);
  EXPECT_FALSE(page->registrationLamp()->isEnabled());
  EXPECT_EQ(fields(page), kEmpty);
  server([](sim::LecsServer& s) {
    s.enabled = true;
    s.holdState = 4;
    s.registered = true;
  });
  page->onTimer();
  expectLamp(page->stateLamp(), true, true);
  expectLamp(page->registrationLamp(), true, true);
  EXPECT_EQ(fields(page), kServing);
}

TEST_F(LecsPage, FailedQueriesGreyAndEmptyUntilTheNextReply) {
  DStatsDlgLECSPG* page = openPage();
  driver_->addFault({0x16, 2, 1});  // the statistics block
  page->onTimer();
  EXPECT_TRUE(sim_test::faultsSpent(*driver_));
  // The state reply still succeeded, so the state lamp stays lit; only the registration lamp and
  // the fields, which the statistics block feeds, go grey or empty.
  expectLamp(page->stateLamp(), true, true);
  EXPECT_FALSE(page->registrationLamp()->isEnabled());
  EXPECT_EQ(fields(page), kEmpty);
  driver_->addFault({0x16, 1, 1});  // the state
  page->onTimer();
  EXPECT_TRUE(sim_test::faultsSpent(*driver_));
  EXPECT_FALSE(page->stateLamp()->isEnabled());
  EXPECT_FALSE(page->registrationLamp()->isEnabled());
  EXPECT_EQ(fields(page), kEmpty);
  // The same state as before the failure lights the lamp again.
  page->onTimer();
  expectLamp(page->stateLamp(), true, true);
  expectLamp(page->registrationLamp(), true, true);
  EXPECT_EQ(fields(page), kServing);
}

TEST_F(LecsPage, NothingHappensWhileTheDeviceIsClosedOrTheAdapterAbsent) {
  DStatsDlgLECSPG* page = openPage();
  page->startTimer();
  const int asked = lecsRequests();
  clock_.advance(5);
  // The unary + turns each captureless lambda into a plain function pointer, so both share one
  // type in the braced list.
  for (auto off : {+[] { deviceOpen = 0; }, +[] { boardPresent[0] = 0; }}) {
    off();
    h.step(20);
    page->clearCounters();
    // Neither the ticks nor Clear reach the driver while the device is off, and the fields keep
    // what they showed.
    EXPECT_EQ(lecsRequests(), asked);
    EXPECT_EQ(fields(page), kServing);
    deviceOpen = 1;
    boardPresent[0] = 1;
  }
  h.step(10);
  EXPECT_GT(lecsRequests(), asked);
  // The clock moved 5 s while the page was off, so the first refresh after both come back shows
  // larger counts than kServing.
  EXPECT_NE(fields(page), kServing);
}

TEST_F(LecsPage, WithoutTheDeviceAtConstructionThePageNeverAsks) {
  boardPresent[0] = 0;
  DStatsDlgLECSPG* page = openPage();
  boardPresent[0] = 1;  // present later: still no information object
  page->startTimer();
  h.step(20);
  page->clearCounters();
  // Clear sends nothing either: the information object is made only at construction, when the
  // board was absent.
  EXPECT_EQ(lecsRequests(), 0);
  EXPECT_FALSE(page->stateLamp()->isEnabled());
  EXPECT_FALSE(page->registrationLamp()->isEnabled());
  EXPECT_EQ(fields(page), kEmpty);
}

}  // namespace
