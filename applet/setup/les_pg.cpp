// The LES page: per-server load, show and store, the tab change that
// stores the server being left, the client-mapping list (static "PERM"
// lines and the driver's joined "TEMP" clients), and the immediate mapping
// requests behind Add, Insert and Delete.
#include "applet/setup/les_pg.h"

#include <algorithm>
#include <cstring>

#include "applet/driver/enabler.h"
#include "applet/driver/info_queries.h"
#include "applet/model/xfer_buffers.h"
#include "applet/setup/elan_client_dlgs.h"
#include "applet/setup/elan_name.h"
#include "applet/setup/lan_servers_ids.h"
#include "applet/setup/page_store.h"
#include "applet/base/addr_text.h"
#include "applet/base/globals.h"
#include "applet/base/shell_globals.h"
#include "platform/kit/bitmapbutton.h"
#include "platform/kit/controls.h"
#include "platform/kit/edit.h"
#include "platform/kit/tooltip.h"
#include "platform/win32/msgbox.h"

namespace {

constexpr zColor kWhite{255, 255, 255};
constexpr zColor kBlack{0, 0, 0};
// There is one tab per server; tab id t (from 1) stands for server t-1.
constexpr int kLesCount = MAX_CLIENTS;
// Only driver table rows with this state are listed, as "TEMP".
constexpr std::uint8_t kJoined = 2;
constexpr const char* kCaption = "ELAN Client Error";
constexpr const char* kStaticQuestion = "\nDo you still want to modify Static Configuration?";

// Everything the Enable box governs (it and the tabs stay enabled).
constexpr int kServerItems[] = {IDC_LES_MTU_LABEL,   IDC_LES_STRICT_MTU, IDC_LES_NAME_LABEL, IDC_LES_NAME,
                                IDC_LES_STRICT_NAME, IDC_LES_MTU,        IDC_SRV_ETHERNET,   IDC_SRV_TOKEN_RING,
                                IDC_LES_ADD,         IDC_LES_INSERT,     IDC_LES_DELETE,     IDC_LES_CLIENTS};

std::string clientText(const esiSelector& c) { return formatEsiSelector(c.bytes); }

// The question reads "Unable to Dynamically <what> <client>", then asks about the static
// configuration; OK returns true.
bool askStaticOnly(void* owner, const char* what, const esiSelector& client) {
  const std::string text = std::string("Unable to Dynamically ") + what + " " + clientText(client) + kStaticQuestion;
  return MessageBoxA(owner, text.c_str(), kCaption, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

LESXferBuffer& server(int les) { return xferBuffers.les[les]; }

}  // namespace

DConfigDlgLESPG::DConfigDlgLESPG(zNotebookDialog* notebook, int resourceId) : DConfigPage(notebook, resourceId) {
  setBackColor(kit::kFaceColor);
  // Server 1 is loaded before the controls bound to its variables are made.
  load(0);
  // Without an open device, info_ and request_ stay null: the list shows only the PERM lines, and
  // Add, Delete and Insert fall back to the static-only question.
  if (setupDeviceOpen) {
    const auto link = static_cast<std::uint8_t>(currentAdapter);
    info_ = std::make_unique<lecsInfo>(setupDevice, link);
    request_ = std::make_unique<lecsRequest>(setupDevice, link);
  }

  tips_ = new zToolTipCtrl(this);
  tips_->setTips({{IDC_SRV_ENABLE, "Enable Current Client"},
                  {IDC_LES_STRICT_NAME, "Force Strict Name Prequisites"},
                  {IDC_LES_STRICT_MTU, "Force Strict MTU Size Prerequisites"},
                  {IDC_LES_ADD, "Add New Client"},
                  {IDC_LES_INSERT, "Insert Clients from other LESs"},
                  {IDC_LES_DELETE, "Delete Selected Client"}});
  for (int id : {IDC_LES_TYPE_GROUP, IDC_LES_STRICT_GROUP, IDC_LES_MAPPINGS_GROUP}) new zGroupBox3d(this, id);
  for (int id : {IDC_LES_NAME_LABEL, IDC_LES_MTU_LABEL}) new zStaticText(this, id);
  enableBox_ = new zCheckBox(this, IDC_SRV_ENABLE, &enable_);
  nameEdit_ = new zEditBase(this, IDC_LES_NAME, &nameText_);
  nameEdit_->load();
  guardElanName(nameEdit_);
  mtuList_ = new zComboBoxStatic(this, IDC_LES_MTU, &mtuIndex_);
  for (zControl* c : std::initializer_list<zControl*>{nameEdit_, mtuList_}) {
    c->setBackColor(kWhite);
    c->setTextColor(kBlack);
  }
  strictNameBox_ = new zCheckBox(this, IDC_LES_STRICT_NAME, &strictName_);
  strictMtuBox_ = new zCheckBox(this, IDC_LES_STRICT_MTU, &strictMtu_);
  clientList_ = new zListBox(this, IDC_LES_CLIENTS);
  mtuList_->addResStrings(IDR_LES_MTU_SIZES);
  mtuList_->add("18190");
  mtuList_->select(mtuIndex_);

  new zBitmapButton(this, IDC_LES_ADD, IDB_LES_ADD);
  new zBitmapButton(this, IDC_LES_INSERT, IDB_LES_INSERT);
  new zBitmapButton(this, IDC_LES_DELETE, IDB_LES_DELETE);
  setCommandHandler(IDC_LES_ADD, [this] { onAdd(); return 1; });
  setCommandHandler(IDC_LES_INSERT, [this] { onInsert(); return 1; });
  setCommandHandler(IDC_LES_DELETE, [this] { onDelete(); return 1; });

  tabs_ = new zTabCtrl(this, IDC_LES_TABS);
  // The label and the id of each tab are the same 1-based number.
  for (int t = 1; t <= kLesCount; ++t) tabs_->addTab(std::to_string(t), t);
  tabs_->on_select = [this] { onTabChange(); };
  elanType_ = new zRadioController(this, {IDC_SRV_ETHERNET, IDC_SRV_TOKEN_RING}, &elanTypeButton_);

  selectedIndex_ = 0;
  currentLes_ = 0;
  switchTo_ = 0;
  // selectedIndex_ must be set first, because fillClientList reselects it.
  fillClientList(0);
  updateEnables();
  tabs_->selectId(1);
  enableBox_->on_click = [this] { updateEnables(); };
  // The baseline is taken after the controls exist, since derive reads them.
  untouched_ = server(0);
  derive(untouched_);
}

DConfigDlgLESPG::~DConfigDlgLESPG() = default;

void DConfigDlgLESPG::load(int les) {
  const LESXferBuffer& x = server(les);
  enable_ = x.enabled;
  strictName_ = x.strictElanName;
  strictMtu_ = x.strictMtu;
  mtuIndex_ = x.mtuIndex;
  nameText_ = x.elanName.str();
  elanTypeButton_ = x.elanType == 1 ? IDC_SRV_ETHERNET : IDC_SRV_TOKEN_RING;
}

// The variables are loaded first, then every control reloads from them, and the baseline is taken
// last so derive reads the new server's values.
void DConfigDlgLESPG::show(int les) {
  load(les);
  nameEdit_->load();
  elanType_->load();
  strictNameBox_->load();
  strictMtuBox_->load();
  mtuList_->load();
  enableBox_->load();
  fillClientList(les);
  untouched_ = server(les);
  derive(untouched_);
}

void DConfigDlgLESPG::store(int les) {
  LESXferBuffer& x = server(les);
  LESXferBuffer edited = x;
  derive(edited);
  storeChanged(x, edited, untouched_, PAGE_FIELD(elanName), PAGE_FIELD(strictElanName), PAGE_FIELD(strictMtu),
               PAGE_FIELD(mtuIndex), PAGE_FIELD(enabled), PAGE_FIELD(elanType));
}

void DConfigDlgLESPG::derive(LESXferBuffer& x) {
  nameEdit_->store();
  x.elanName = nameText_;
  x.strictElanName = strictNameBox_->check() ? 1 : 0;
  x.strictMtu = strictMtuBox_->check() ? 1 : 0;
  x.mtuIndex = static_cast<std::int16_t>(mtuList_->selection());
  x.enabled = enableBox_->check() ? 1 : 0;
  elanType_->store();
  x.elanType = static_cast<std::int16_t>(elanTypeButton_ == IDC_SRV_ETHERNET ? 1 : 2);
}

void DConfigDlgLESPG::updateEnables() {
  enableItems(kServerItems, enableBox_->check());
  for (int id : {IDC_SRV_ETHERNET, IDC_SRV_TOKEN_RING})
    if (zWindow* w = control(id)) w->repaint();
  repaint();
}

// Leaving tab 1 for tab 3: tab is 3, server 0 is stored, server 2 is shown, and currentLes_
// becomes 2. Ids outside 1..kLesCount are ignored.
void DConfigDlgLESPG::onTabChange() {
  const int tab = tabs_->selectedId();
  if (tab < 1 || tab > kLesCount) return;
  // The server being left keeps its tab until its name can be stored.
  if (!storable(true)) {
    // Tab ids are 1-based, so the server being left is reselected as currentLes_ + 1.
    tabs_->selectId(currentLes_ + 1);
    return;
  }
  switchTo_ = static_cast<std::int16_t>(tab - 1);
  store(currentLes_);
  show(switchTo_);
  currentLes_ = switchTo_;
  updateEnables();
}

template <class F>
void DConfigDlgLESPG::forEachTableRow(F f) {
  // Without the info query or an answer there are no rows, so callers see only the static clients.
  if (!info_) return;
  const std::uint8_t* rows = info_->getLecsTable();
  if (!rows) return;
  // Walk no further than the answer holds, whatever row count it claims.
  const req_param_t& h = *info_->header();
  // Only whole rows inside both the claimed size and the buffer are walked: if the header claims
  // 10 rows but the body holds 3 whole rows, n is 3. A size no larger than the header gives 0
  // rows.
  const std::size_t end = std::min<std::size_t>(h.size, info_->capacity());
  const std::size_t body = end > info_->headerSize() ? end - info_->headerSize() : 0;
  const std::size_t n = std::min<std::size_t>(h.nrows, body / LECS_TBL_ROW);
  for (std::size_t r = 0; r < n; ++r) {
    const std::uint8_t* row = rows + r * LECS_TBL_ROW;
    esiSelector client;
    // Each row starts with the client's ESI/selector bytes; byte 7 is passed as the server index
    // and byte 8 as the state.
    std::memcpy(client.bytes, row, ESI_SEL_BYTES);
    f(client, static_cast<int>(row[7]), row[8]);
  }
}

void DConfigDlgLESPG::fillClientList(int les) {
  clientList_->clear();
  int pos = 0;
  // The static clients come first, in stored order; driver rows are added only while the Enable
  // box is set.
  for (const esiSelector& c : server(les).clients) clientList_->insert(pos++, clientText(c) + "  PERM");
  if (info_ && enableBox_->check())
    forEachTableRow([&](const esiSelector& c, int rowLes, std::uint8_t state) {
      if (rowLes == les && state == kJoined) clientList_->insert(pos++, clientText(c) + "  TEMP");
    });
  clientList_->repaint();
  // After a refill, the row kept in selectedIndex_ is selected again.
  clientList_->select(selectedIndex_);
}

void DConfigDlgLESPG::addClient(const esiSelector& client, int les) {
  bool done = false;
  if (request_) {
    // The unit is set to the target server before the request is sent.
    request_->header()->unit = static_cast<std::uint8_t>(les);
    // Done only when the driver took it: otherwise the user is asked.
    done = request_->setAddr(client, static_cast<std::uint32_t>(les)) == 0 && request_->driverResult() == 0;
  }
  // A client the driver took is also added to the static list; a refused one is added only if the
  // user answers OK, and otherwise it is dropped.
  if (done || askStaticOnly(handle(), "Add", client)) server(les).clients.append(client);
  // The list is refilled only when the target server is the one shown.
  if (les == currentLes_) fillClientList(les);
}

// A server of -1 means the client is only in the driver's table, so there is nothing static to
// remove. The selection moves up one row and stays at 0 on the top row.
void DConfigDlgLESPG::dropStatic(const esiSelector& client, int les) {
  if (les != -1) server(les).clients.remove(client);
  if (selectedIndex_ > 0) --selectedIndex_;
  clientList_->select(selectedIndex_);
}

// The return value is true when the client counts as removed. A driver-only client (les -1) that
// the driver refuses gets a warning, and the result is false.
bool DConfigDlgLESPG::deleteClient(const esiSelector& client, int les) {
  // Done when the driver removed the mapping or no longer had it; one it
  // refused still runs, so the list keeps it unless the user says otherwise.
  const bool done = request_ && request_->delAddr(client) == 0 &&
                    (request_->driverResult() == DAI_SUCCESS || request_->driverResult() == DAI_LECS_NO_ENTRY);
  bool gone = true;
  if (done) {
    dropStatic(client, les);
  } else if (les == -1) {
    const std::string text = "Unable to Dynamically Delete " + clientText(client);
    MessageBoxA(handle(), text.c_str(), kCaption, MB_OK | MB_ICONWARNING);
    gone = false;
  } else if (askStaticOnly(handle(), "Delete", client)) {
    dropStatic(client, les);
  } else {
    gone = false;
  }
  if (les == currentLes_) fillClientList(les);
  return gone;
}

void DConfigDlgLESPG::refocus() {
  enable();
  setFocus();
}

void DConfigDlgLESPG::onAdd() {
  // The selection is -1 when no row is selected.
  selectedIndex_ = static_cast<std::int16_t>(clientList_->selection());
  // Propose the selected client; without one the last value stays.
  if (selectedIndex_ >= 0) parseEsiSelector(clientList_->itemText(selectedIndex_).c_str(), elanClientBuffer.bytes);
  bool accepted = false;
  {
    DElandlg dlg(this);
    accepted = dlg.modal() == 1;
  }
  // The shared buffer is added as it stands after the dialog.
  if (accepted) addClient(elanClientBuffer, currentLes_);
  refocus();
}

void DConfigDlgLESPG::onDelete() {
  selectedIndex_ = static_cast<std::int16_t>(clientList_->selection());
  if (selectedIndex_ < 0) return;
  esiSelector client;
  parseEsiSelector(clientList_->itemText(selectedIndex_).c_str(), client.bytes);
  // A client in the shown server's static list is deleted from it; any other is treated as
  // driver-only, with -1.
  deleteClient(client, server(currentLes_).clients.contains(client) ? currentLes_ : -1);
}

void DConfigDlgLESPG::onInsert() {
  // Static clients of the other servers are gathered with kind true and their server; joined
  // driver rows of other servers are gathered with kind false.
  ClientExchangeLists& x = clientExchange;
  x.clear();
  for (int les = 0; les < kLesCount; ++les) {
    if (les == currentLes_) continue;
    for (const esiSelector& c : server(les).clients) x.append(c, les, true);
  }
  forEachTableRow([&](const esiSelector& c, int rowLes, std::uint8_t state) {
    if (rowLes != currentLes_ && state == kJoined) x.append(c, rowLes, false);
  });
  bool accepted = false;
  {
    DMvClientDLG dlg(this);
    accepted = dlg.modal() == 1;
  }
  if (accepted) {
    for (std::size_t i = 0; i < x.clients.entries(); ++i) {
      const esiSelector client = x.clients.at(i);
      // A client whose old mapping stays is not mapped a second time here.
      if (deleteClient(client, x.kinds.at(i) ? x.lesIndexes.at(i) : -1)) addClient(client, currentLes_);
    }
  }
  // The page is enabled again and takes focus after the modal dialog.
  refocus();
}

// The ELAN name is checked first, so a name that cannot be stored stops the check before the base
// page's own rule runs.
bool DConfigDlgLESPG::storable(bool tell) { return elanNameStorable(nameEdit_, tell) && DConfigPage::storable(tell); }
