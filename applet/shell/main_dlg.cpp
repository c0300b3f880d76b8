// The main dialog: construction in the order the applet starts in, the
// start-up load, the grid selection and switch button, the status poll and
// its timer, De-Activate, and the actions around Setup, Stats and Global.
#include "applet/shell/main_dlg.h"

#include <algorithm>
#include <ostream>

#include "applet/driver/enabler.h"
#include "applet/model/xfer_buffers.h"
#include "applet/resources/pelora_ids.h"
#include "applet/setup/config_dlg.h"
#include "applet/stats/stats_dlg.h"
#include "applet/stats/global/global_dlg.h"
#include "applet/shell/adapter_load.h"
#include "applet/model/adapter_status.h"
#include "applet/base/applet_log.h"
#include "applet/driver/apply_step.h"
#include "applet/base/globals.h"
#include "applet/widgets/my_controls.h"
#include "applet/base/shell_globals.h"
#include "platform/kit/app.h"
#include "platform/win32/msgbox.h"

namespace {

// Each row builds one bitmap button in the constructor: its picture, text, optional tip and
// command handler. The row's position is also the index into buttons_, which is how button() finds
// it.
struct ButtonRow {
  int id;
  int bitmap;
  const char* text;
  const char* tip;  // null: none
  int (DMainDlg::*handler)();
};
const ButtonRow kButtons[] = {
    {IDC_MAIN_SETUP, IDB_SETUP, " Setup", "Setup Selected Adapter", &DMainDlg::onSetup},
    {IDC_MAIN_STATS, IDB_STATS, " Stats", "Display Stats on Selected Adapter", &DMainDlg::onStats},
    {IDC_MAIN_SWITCH, IDB_SWITCH, "De-Activate", "Switch Between the Primary and Backup Adapters",
     &DMainDlg::onDeactivate},
    {IDC_MAIN_GLOBAL, IDB_GLOBAL, " Global", "Configure Global Settings", &DMainDlg::onGlobal},
    {IDC_MAIN_CLOSE, IDB_CLOSE, "Close", "Close Pelora", &DMainDlg::onClose},
    {IDC_MAIN_BANNER, IDB_BANNER, " ", nullptr, &DMainDlg::onBanner},
};
// There are six rows here, matching buttons_[6] in the header, so a new row needs that array grown
// too.
constexpr int kButtonCount = sizeof kButtons / sizeof kButtons[0];
}  // namespace

// The order matters: the driver is opened first, then the editors, the driver queries, the
// controls and the grid. Only then do the load, title, refresh, first poll and timer start run,
// because each of these reads what the steps before it set.
DMainDlg::DMainDlg(zWindow* owner) : zFormDialog(owner, IDD_MAIN) {
  gridFont = zFontSpec::fromPoints("Arial", 8, 400, 2);
  std::fill(std::begin(boardPresent), std::end(boardPresent), 0);
  // If dai_open returns -1, deviceOpen stays 0. The queries below are then never made, so
  // loadDriverBoards gets two nulls and pollBoardStatus returns at once.
  deviceOpen = dai_open(0, 0, &hDevice) == -1 ? 0 : 1;

  regEdit_ = std::make_unique<DriverRegEdit>(nullptr, true);
  // The configuration file's editor never shows its boxes.
  pdfEdit_ = std::make_unique<DriverPdfEdit>(handle(), false);
  if (deviceOpen) {
    boardQuery_ = std::make_unique<aalInfo>(hDevice, 0);
    vcQuery_ = std::make_unique<vccInfo>(hDevice, 0);
  }
  rebootNeeded = 0;

  setBackColor(kit::kFaceColor);
  label_ = new zStaticText(this, IDC_MAIN_LABEL);
  frame_ = new zStaticText(this, IDC_MAIN_FRAME);
  versionLabel_ = new zStaticText(this, IDC_MAIN_VERSION_LABEL);
  actions_ = new zGroupBox(this, IDC_MAIN_ACTIONS);
  version_ = new myEdit(this, IDC_MAIN_VERSION, &versionText_);
  for (zWindow* w : std::initializer_list<zWindow*>{label_, frame_, versionLabel_, actions_, version_})
    w->setBackColor(kit::kFaceColor);
  setIcon(IDI_PELORA);
  status_ = new zStatusLineEZ(this, IDC_MAIN_STATUS, 1);
  tips_ = new zToolTipCtrl(this);
  for (const ButtonRow& b : kButtons)
    if (b.tip) tips_->addTool(b.id, b.tip);

  // The model is owned here, while the grid is a raw pointer that the destructor deletes before
  // model_ itself is destroyed.
  model_ = std::make_unique<zTableSmallModel>(MainDlgAdapterInfoTBL::kCols, MainDlgAdapterInfoTBL::kRows);
  grid_ = new MainDlgAdapterInfoTBL(this, IDC_MAIN_GRID, model_.get());
  // The callback is set before setCurrentCell below, so that call can already run onAdapterSelect.
  grid_->on_select = [this] { onAdapterSelect(); };
  for (int i = 0; i < kButtonCount; ++i) {
    const ButtonRow& b = kButtons[i];
    buttons_[i] = new zBitmapButton(this, b.id, b.bitmap);
    buttons_[i]->setText(b.text);
    auto handler = b.handler;
    // The member pointer is copied into each lambda, so each button calls its own row's handler
    // and returns that handler's int.
    setCommandHandler(b.id, [this, handler] { return (this->*handler)(); });
  }
  // The close box and Esc close the applet as Close does.
  setCommandHandler(IDCANCEL, [this] { return onClose(); });
  // Enter away from a button is IDOK, which this window has no button for:
  // the applet ends only through Close, with its reboot warning.
  setCommandHandler(IDOK, [] { return 1; });
  // The banner is only a picture. The switch stays hidden until updateSwitchButton picks a face
  // for the selected adapter.
  button(IDC_MAIN_BANNER)->disable();
  button(IDC_MAIN_SWITCH)->hide();

  currentAdapter = 0;
  // The model must be loaded before the title, the grid refresh and the first poll read it.
  loadAdapters();
  buildAdapterTitle();
  grid_->refresh(atmDevices);
  grid_->setCurrentCell({1, 1});
  // One poll runs now, so the link states show before the first period ends (6000 ms with the
  // default mainPollPeriod).
  onTimer();
  startPollTimer(mainPollPeriod);

  centre();
  show();
  grid_->setFocus();
}

// The timer stops first, so no onTimer can run against the device handle closed below.
DMainDlg::~DMainDlg() {
  stopPollTimer();
  if (deviceOpen) dai_close(0, hDevice);
  deviceOpen = 0;
  hDevice = INVALID_HANDLE_VALUE;
  // The grid goes before the model it shows.
  delete grid_;
  grid_ = nullptr;
}

// This is a linear search of kButtons. It returns null for an id not in the table, and callers
// dereference the result, so pass only ids from kButtons.
zBitmapButton* DMainDlg::button(int id) const {
  for (int i = 0; i < kButtonCount; ++i)
    if (kButtons[i].id == id) return buttons_[i];
  return nullptr;
}

// ---------------------------------------------------------------- start-up

void DMainDlg::loadAdapters() {
  // The configuration file is read first, then the registry, then the driver.
  appletLog << " r> ReadPdf() from plconf" << std::endl;
  pdfEdit_->ReadPdf();
  // A side file the reader could not take whole is kept; told once, here.
  if (const std::string& unread = pdfEdit_->unreadFiles(); !unread.empty()) {
    const std::string text = "These files of the configuration folder hold lines that could not be read:\n\n" + unread +
                             "\nThey are kept as they are; changes to their lists are not saved.";
    MessageBoxA(handle(), text.c_str(), "Pdf Error", MB_OK | MB_ICONEXCLAMATION);
  }
  regEdit_->ReadRegistry();
  const BoardLoad load =
      loadDriverBoards(boardQuery_.get(), vcQuery_.get(), atmDevices, boardPresent, consoleLogFlag != 0);
  // Without a driver answer the version field, the global revision text and the editor's revision
  // keep whatever they held.
  if (load.versionRead) {
    versionText_ = load.version;
    version_->setText(versionText_);
    driverRevisionText = load.version;
    pdfEdit_->driverRevision = load.version;
  }
  // Grid rows start at 1, so row n + 1 shows phy[n]; column 4 gets its physical description.
  for (int n = 0; n < MainDlgAdapterInfoTBL::kRows; ++n)
    grid_->setCellText({4, n + 1}, atmDevices.phy[n].description.str());
}

void DMainDlg::buildAdapterTitle() { adapterTitle = adapterTitleFor(atmDevices, currentAdapter); }

// ---------------------------------------------------------------- selection

int DMainDlg::onAdapterSelect() {
  const zTableCellPos cell = grid_->currentCell();
  // Grid row 1 is adapter 0. The title row 0 clamps to 0, and a row past the last adapter clamps
  // to MAX_ADAPTERS - 1.
  currentAdapter = std::clamp(cell.row - 1, 0, MAX_ADAPTERS - 1);
  // On the title row (row 0) the cursor is not moved, and the rest of the selection runs at once.
  if (cell.row >= 1 && cell.col < MainDlgAdapterInfoTBL::kCursorCol) {
    // Moving the cursor selects again, and that pass does the rest.
    grid_->setCurrentCell({MainDlgAdapterInfoTBL::kCursorCol, cell.row});
    return 0;
  }
  grid_->markRow(cell.row);
  // Stats is enabled only for a board marked present.
  button(IDC_MAIN_STATS)->enable(boardPresent[currentAdapter] != 0);
  buildAdapterTitle();
  updateSwitchButton();
  return 0;
}

void DMainDlg::updateSwitchButton() {
  zBitmapButton* sw = button(IDC_MAIN_SWITCH);
  switch (switchButtonFace(atmDevices, currentAdapter)) {
    case SwitchFace::DeActivate:
      sw->setText("De-Activate");
      sw->setCheck(true);
      sw->show();
      break;
    case SwitchFace::Activate:
      sw->setText("Activate");
      sw->setCheck(false);
      sw->show();
      break;
    case SwitchFace::Hidden:
      sw->hide();
      break;
  }
  // The status line follows the selected adapter whatever face the switch shows.
  status_->setItemText(0, atmDevices.phy[currentAdapter].statusSentence.str());
}

// ---------------------------------------------------------------- status poll

void DMainDlg::startPollTimer(long periodMs) {
  appletLog << "Starting main timer." << std::endl;
  // Assigning timer_ destroys any timer still held, so callers stop the old one first for its log
  // line.
  timer_ = std::make_unique<zTimer>(this, [this] { return onTimer(); }, periodMs);
}

void DMainDlg::stopPollTimer() {
  // With no timer this only logs. So stopping twice, as Close and then the destructor do, is
  // harmless.
  if (!timer_) {
    appletLog << "Main timer is disabled." << std::endl;
    return;
  }
  appletLog << "Stopping main timer." << std::endl;
  timer_.reset();
}

int DMainDlg::onTimer() {
  if (deviceOpen) pollBoardStatus();
  return 0;
}

void DMainDlg::pollBoardStatus() {
  if (!boardQuery_) return;
  if (::pollBoardStatus(*boardQuery_, atmDevices, boardPresent)) {
    grid_->refresh(atmDevices);
    updateSwitchButton();
  }
}

int DMainDlg::onActivate(const zActivateEvt& e) {
  // Setup and Global drop the timer across their modal loops. Activation changes seen there must
  // not start it early.
  if (!timer_) return 0;  // a stopped timer (Setup, Global) stays stopped
  stopPollTimer();
  appletLog << "Re-";
  // An inactive window polls at twice the period, for example 6000 ms becomes 12000 ms.
  startPollTimer(e.active ? mainPollPeriod : 2L * mainPollPeriod);
  return 0;
}

// ---------------------------------------------------------------- actions

int DMainDlg::onDeactivate() {
  const int a = currentAdapter;
  const SwitchTarget target = switchTarget(atmDevices, a);
  // A negative board means the switch is refused. The reason is only logged, and no request is
  // sent.
  if (target.board < 0) {
    appletLog << target.refusal << std::endl;
    return 0;
  }
  if (!deviceOpen) {
    appletLog << "Atm Driver Not Loaded: no switch request for adapter " << (a + 1) << "." << std::endl;
    return 0;
  }
  // A switch done shows at the next poll; one refused or lost is told.
  phyRequest request(hDevice, static_cast<std::uint8_t>(a));
  request.rlsSwitch(static_cast<std::uint8_t>(target.board));
  // A nonzero lastResult means the request failed on its way. Otherwise the driver answered and
  // refused, and its resp_status is shown.
  if (request.driverResult() != 0) {
    const std::string why = request.lastResult() != 0
                                ? "the request did not reach the driver."
                                : "the driver refused it, status " + std::to_string(request.header()->resp_status) + ".";
    // Adapters are shown counted from 1.
    const std::string text = "Unable to De-Activate adapter " + std::to_string(a + 1) + ":\n" + why;
    MessageBoxA(handle(), text.c_str(), "De-Activate", MB_OK | MB_ICONEXCLAMATION);
  }
  return 0;
}

// The working copy and the snapshot get the same model values. Setup edits xferBuffers, and its OK
// compares that against xferSnapshot to find changes.
void DMainDlg::snapshotAdapter(int n) {
  for (XferBuffers* x : {&xferBuffers, &xferSnapshot}) {
    atmDevices.phy[n].toXfer(x->phy);
    atmDevices.sig[n].toXfer(x->sig);
    for (int i = 0; i < MAX_CLIENTS; ++i) {
      atmDevices.lec[n][i].toXfer(x->lec[i]);
      atmDevices.les[n][i].toXfer(x->les[i]);
    }
    atmDevices.lecs[n].toXfer(x->lecs);
    atmDevices.ip1577[n].toXfer(x->ip1577);
  }
  // saved_ is filled only at an adapter's first Setup. After that, only a successful save or a
  // cancel that kept list changes updates it.
  if (!saved_[n]) saved_[n] = std::make_unique<XferBuffers>(xferSnapshot);
  // When the last OK left changes untaken, resendRefused gets the fresh snapshot, the snapshot of
  // that OK and the untaken set.
  if (refusedFrom_[n]) resendRefused(xferSnapshot, *refusedFrom_[n], refused_[n]);
}

bool DMainDlg::differsFromSaved(int a) const {
  // Before any Setup of this adapter there is nothing to differ from.
  if (!saved_[a]) return false;
  // What the driver reports of the board is no setting of the files.
  XferBuffers held = *saved_[a];
  held.phy.boardStatus = xferBuffers.phy.boardStatus;
  held.phy.partner = xferBuffers.phy.partner;
  held.phy.boardInfo = xferBuffers.phy.boardInfo;
  held.phy.currentMac = xferBuffers.phy.currentMac;
  return changedBySetup(xferBuffers, held);
}

int DMainDlg::onSetup() {
  // Without the driver, Setup still opens after the warning. Only the dynamic apply is missing.
  if (!deviceOpen)
    MessageBoxA(handle(), "Atm Driver Not Loaded. \nNo dynamic configuration available!", "Driver Error",
                MB_OK | MB_ICONEXCLAMATION);
  // The snapshot is taken before the notebook opens, so it holds the values the notebook starts
  // from.
  snapshotAdapter(currentAdapter);
  stopPollTimer();
  // The notebook's result flag, 1 after OK; its destructor closes the
  // notebook's own device handle before the apply step opens another.
  int accepted = 0;
  {
    DConfigDlg notebook(this);
    notebook.modal();
    accepted = notebook.accepted;
  }
  kit::setCursor(kit::Cursor::Wait);
  const int a = currentAdapter;
  // Only a result of exactly 1 counts as OK. Any other result goes to the cancel path.
  if (accepted == 1) {
    ApplyStep step({atmDevices, xferBuffers, xferSnapshot, rebootNeeded, deviceOpen != 0,
                    std::span<const std::uint8_t, MAX_ADAPTERS>(boardPresent), handle(), [this] {
                      grid_->refresh(atmDevices);
                      updateSwitchButton();
                    }});
    // An OK that changed nothing leaves the registry and plconf as they are.
    const bool changed = changedBySetup(xferBuffers, xferSnapshot) || differsFromSaved(a);
    // The changed client addresses are handed to the registry editor before the apply and the
    // write that may use them.
    regEdit_->setChangedAddresses(a, changedClientAddresses(xferBuffers.ip1577, xferSnapshot.ip1577));
    step.applyAdapter(a);
    // The untaken set is kept with the snapshot it was sent against. An empty set clears that
    // snapshot, so the next Setup resends nothing.
    refused_[a] = step.notTaken();
    refusedFrom_[a] = refused_[a].any() ? std::make_unique<XferBuffers>(xferSnapshot) : nullptr;
    // saved_[a] exists here because snapshotAdapter made it. It moves forward only when the write
    // succeeds, so a failed save is retried at the next OK.
    if (changed && writeAfterApply(a, *regEdit_, *pdfEdit_)) *saved_[a] = xferBuffers;
  } else if (keepImmediateChanges(a, atmDevices, xferBuffers, pdfEdit_.get())) {
    for (int i = 0; i < MAX_CLIENTS; ++i) {
      saved_[a]->lec[i].pvcs = xferBuffers.lec[i].pvcs;
      saved_[a]->lec[i].defaultPvc = xferBuffers.lec[i].defaultPvc;
      saved_[a]->les[i].clients = xferBuffers.les[i].clients;
    }
    saved_[a]->ip1577.pvcs = xferBuffers.ip1577.pvcs;
  }
  kit::setCursor(kit::Cursor::Arrow);
  // The timer restarts at the active period whatever period it had before Setup.
  startPollTimer(mainPollPeriod);
  return 0;
}

int DMainDlg::onStats() {
  // Modeless: it shows itself and deletes itself when its window goes.
  new DStatsDlg(this, currentAdapter);
  return 0;
}

int DMainDlg::onGlobal() {
  stopPollTimer();
  {
    DGlobalDlg notebook(this);
    notebook.modal();
    if (notebook.accepted == 1) {
      // The debug switches of the selected adapter are the only registry values written, inside
      // the editor's save bracket.
      regEdit_->beginSave();
      regEdit_->WriteDebugSwitches(currentAdapter);
      regEdit_->endSave();
    }
  }
  startPollTimer(mainPollPeriod);
  return 0;
}

int DMainDlg::onClose() {
  // The timer stops before the reboot box, so no poll runs while the box is up.
  stopPollTimer();
  if (rebootNeeded)
    MessageBoxA(handle(), "ATM parameters changed!\nYou will need to reboot your system.", "Configuration Change",
                MB_OK | MB_ICONEXCLAMATION);
  endDlg(0);
  destroyWindow();
  return 0;
}
