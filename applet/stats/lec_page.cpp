// The LEC page: construction (tips, client tabs, lamp, fields, grids), the
// tick that refreshes the client's state part and then the grids its mode
// allows, and the tab change that moves the page to another client.
#include "applet/stats/lec_page.h"

#include <cstring>

#include "applet/driver/state_text.h"
#include "applet/model/atm_devices.h"
#include "applet/base/addr_text.h"
#include "applet/widgets/my_controls.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/lec_grids.h"
#include "applet/stats/lec_ids.h"
#include "dai/dai_replies.h"
#include "applet/stats/lec_text.h"
#include "platform/kit/controls.h"

namespace {


// The identity fields in their order on the page.
constexpr int kFieldIds[DStatsDlgLECPG::kFields] = {IDC_LEC_PREFIX,    IDC_LEC_ESI, IDC_LEC_ELAN_NAME,
                                                    IDC_LEC_MAC,       IDC_LEC_MTU, IDC_LEC_ELAN_TYPE,
                                                    IDC_LEC_LANE};
// Indexes into fields_, in the same order as kFieldIds, so fields_[Mtu] is the edit built on
// IDC_LEC_MTU; reordering one list without the other puts each text in the wrong box.
enum Field { Prefix, EsiSel, ElanName, Mac, Mtu, ElanType, Lane };

}  // namespace

// Readiness is sampled once here, so the grids and info_ get their information objects only if the
// device was ready at construction; a device that turns up later is never asked.
DStatsDlgLECPG::DStatsDlgLECPG(zNotebookDialog* notebook, int resourceId, int adapter)
    : TimerPage(notebook, resourceId), adapter_(adapter) {
  setBackColor(kit::kFaceColor);
  tips_ = new myToolTipCtrl(this);
  tips_->setTips({{IDC_LEC_CTL_GRID, "LES/BUS Connections"}, {IDC_LEC_ARP_GRID, "LEC Connections"}});

  tabs_ = new zTabCtrl(this, IDC_LEC_TABS);
  // The client count is read only for an adapter in [0, MAX_ADAPTERS), else 0; lecTabCount turns
  // it into the number of tabs, which can be none.
  const int clients =
      lecTabCount(adapter >= 0 && adapter < MAX_ADAPTERS ? atmDevices.clientCount[adapter] : 0);
  // Tab ids are the client index plus 1, so onTabSelect subtracts 1 and treats an id below 1 as no
  // selection.
  for (int c = 0; c < clients; ++c) tabs_->addTab(lecTabTitle(c, clients), c + 1);

  const bool ready = statsDeviceReady(adapter_);
  controlGrid_ = new LECPGLES_BUSTBL(this, IDC_LEC_CTL_GRID, adapter_, ready);
  leArpGrid_ = new LECPGLECTBL(this, IDC_LEC_ARP_GRID, adapter_, ready);
  // Each grid's view is sized to hold only whole rows under its title row.
  for (zTable* g : {static_cast<zTable*>(controlGrid_), static_cast<zTable*>(leArpGrid_)}) g->fitWholeRows();

  group_ = new zGroupBox(this, IDC_LEC_GROUP);
  led_ = new myBitmapButton(this, IDC_LEC_LED, IDB_LEC_LAMP);
  for (int i = 0; i < kFields; ++i) {
    fields_[i] = new myEdit(this, kFieldIds[i]);
    fields_[i]->setBackColor(kit::kFaceColor);
    fields_[i]->setTextLimit(kStatsTextLimit);
  }
  // The page's own lecInfo, kept apart from the grids' objects, serves the state and statistics
  // queries of the identity part.
  if (ready) info_ = std::make_unique<lecInfo>(hDevice, static_cast<std::uint8_t>(adapter_), 0);

  tabs_->on_select = [this] { onTabSelect(); };
  // The lamp stays grey until a state reply enables it.
  led_->disable();
  tabs_->selectId(1);
  client_ = 0;
  mode_ = 0;
  // One tick at construction, so the page shows values before any timer runs.
  onTimer();
}

DStatsDlgLECPG::~DStatsDlgLECPG() = default;

// Checked on every call, unlike the ready flag fixed at construction.
bool DStatsDlgLECPG::canRefresh() { return statsDeviceReady(adapter_); }

void DStatsDlgLECPG::refreshPage(bool clear) {
  tick(clear);
}

// Only client_ changes here; the fields and grids keep the old client's values until the next tick
// reads the new one.
int DStatsDlgLECPG::onTabSelect() {
  const int selected = tabs_->selectedId();
  if (selected < 1) return 0;
  if (selected - 1 != client_) {
    client_ = selected - 1;
    // The new client's values come with the next tick.
    controlGrid_->repaint();
    leArpGrid_->repaint();
  }
  return 0;
}

// refreshState runs first because it sets mode_, which decides what the grids may show: no mode
// empties both, any other mode refreshes the LE-ARP grid, and only the operational mode refreshes
// the control grid. A refresh that answers 0 empties its grid, so stale rows never stay.
void DStatsDlgLECPG::tick(bool clear) {
  mode_ = refreshState();
  if (mode_ == LecModeNone) {
    leArpGrid_->empty();
    controlGrid_->empty();
    return;
  }
  if (!leArpGrid_->refresh(client_, clear)) leArpGrid_->empty();
  if (mode_ == LecModeOperational) {
    if (!controlGrid_->refresh(client_, clear)) controlGrid_->empty();
  } else {
    controlGrid_->empty();
  }
}

int DStatsDlgLECPG::refreshState() {
  // Without an information object the mode stays as it was.
  if (!info_) return mode_;
  info_->setLinkUnit(static_cast<std::uint8_t>(adapter_), static_cast<std::uint8_t>(client_));
  // Starts from the previous mode, so a state equal to lastState_ keeps the lamp and mode
  // unchanged.
  int mode = mode_;
  if (const std::uint8_t* reply = info_->getLecState()) {
    LecStateReply s;
    std::memcpy(&s, reply, sizeof s);
    // The lamp and the mode follow the state only when it changes.
    if (s.state != lastState_) {
      lastState_ = s.state;
      const LecStateView v = lecStateView(s.state, s.up);
      led_->enable(v.ledEnabled);
      if (v.ledEnabled) led_->setCheck(v.ledLit);
      mode = v.mode;
    }
  } else {
    led_->disable();
    mode = LecModeNone;
    // A failed query resets lastState_ to 0, so the next reply with any other state applies its
    // lamp and mode again.
    lastState_ = 0;
  }
  // Statistics are asked only while there is a mode; when the query fails, the fields are emptied
  // but the mode is kept.
  const std::uint8_t* stats = mode != LecModeNone ? info_->getLecStats() : nullptr;
  if (stats)
    showIdentity(stats);
  else
    emptyFields();
  return mode;
}

// Copies the reply out before reading it; setTextIfChanged leaves a field alone when its text
// already matches.
void DStatsDlgLECPG::showIdentity(const std::uint8_t* reply) {
  LecStatsReply s;
  std::memcpy(&s, reply, sizeof s);
  const LecAddrTexts a = lecAddrTexts(s.atm);
  setTextIfChanged(fields_[Prefix], a.prefix);
  setTextIfChanged(fields_[EsiSel], a.esiSel);
  // The ELAN name may fill its field with no terminator, so the text is cut at the field's size.
  setTextIfChanged(fields_[ElanName], lecFieldText(s.elan_name, sizeof s.elan_name));
  char mac[32];
  setTextIfChanged(fields_[Mac], formatMacAddressTo(s.mac, mac));
  setTextIfChanged(fields_[Mtu], mtuText(s.mtu));
  setTextIfChanged(fields_[ElanType], lanTypeText(s.elan_type));
  setTextIfChanged(fields_[Lane], lecLaneVersionText(s.lane_version));
}

void DStatsDlgLECPG::emptyFields() {
  for (myEdit* f : fields_) setTextIfChanged(f, "");
}
