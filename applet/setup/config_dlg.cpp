// The Setup notebook: its page table (which pages an adapter gets, in tab
// order), the store order of OK, and the opening and closing of the
// notebook's own device handle.
#include "applet/setup/config_dlg.h"

#include <QWidget>

#include "dai/dai_api.h"
#include "applet/model/xfer_buffers.h"
#include "applet/setup/cip_pg.h"
#include "applet/setup/lec_pg.h"
#include "applet/setup/lecs_pg.h"
#include "applet/setup/les_pg.h"
#include "applet/setup/physical_pg.h"
#include "applet/setup/setup_ids.h"
#include "applet/setup/signal_pg.h"
#include "applet/base/globals.h"
#include "applet/base/shell_globals.h"
#include "platform/kit/app.h"
#include "platform/kit/form.h"

namespace {

enum class When { Always, Primary, PrimaryAdvanced };

struct PageRow {
  DConfigDlg::Slot slot;
  int resourceId;
  When when;
  DConfigPage* (*make)(DConfigDlg*, int resourceId);
};

template <class Page>
DConfigPage* makePage(DConfigDlg* nb, int resourceId) {
  return new Page(nb, resourceId);  // the notebook's window tree owns it
}

// Tab order.
constexpr PageRow kPages[] = {
    {DConfigDlg::Physical, IDD_SETUP_PHYSICAL, When::Always, &makePage<DConfigDlgPhysicalPG>},
    {DConfigDlg::Signalling, IDD_SETUP_SIGNALLING, When::Primary, &makePage<DConfigDlgSignalPG>},
    {DConfigDlg::LEC, IDD_SETUP_LEC, When::Primary, &makePage<DConfigDlgLECPG>},
    {DConfigDlg::LES, IDD_SETUP_LES, When::PrimaryAdvanced, &makePage<DConfigDlgLESPG>},
    {DConfigDlg::LECS, IDD_SETUP_LECS, When::PrimaryAdvanced, &makePage<DConfigDlgLECSPG>},
    {DConfigDlg::CIP, IDD_SETUP_CIP, When::Primary, &makePage<DConfigDlgI1577PG>},
};

// OK stores in this order, which is not the tab order.
constexpr DConfigDlg::Slot kStoreOrder[] = {DConfigDlg::Physical, DConfigDlg::Signalling, DConfigDlg::LEC,
                                            DConfigDlg::CIP,      DConfigDlg::LES,        DConfigDlg::LECS};

bool wanted(When when, bool primary) {
  switch (when) {
    case When::Always: return true;
    case When::Primary: return primary;
    case When::PrimaryAdvanced: return primary && advancedSettingsFlag != 0;
  }
  return false;
}

bool rowWanted(DConfigDlg::Slot s, bool primary) {
  for (const PageRow& r : kPages)
    if (r.slot == s) return wanted(r.when, primary);
  return false;
}

}  // namespace

DConfigDlg::DConfigDlg(zWindow* parent) : zNotebookDialog(parent, "Setup", IDD_SETUP_PHYSICAL) {
  kit::setCursor(kit::Cursor::Wait);
  // Without the driver the pages work on the stored configuration alone;
  // the main dialog has already said so.
  setupDeviceOpen = dai_open(0, 0, &setupDevice) == -1 ? 0 : 1;

  // The working copy decides the page set: the model is untouched until
  // after the notebook.
  const bool primary = xferBuffers.phy.boardType != 0;
  for (const PageRow& r : kPages)
    if (wanted(r.when, primary)) pages_[r.slot] = r.make(this, r.resourceId);

  // A VPI typed on the Physical page shows on the page the user turns to,
  // even when no other control of the Physical page took the focus first.
  setTabSelectHandler([this] {
    followSetupVpi();
    return 0;
  });
  setBackColor({192, 192, 192});
  setIcon(IDI_SETUP);
  setCaption("Setup " + std::string(adapterTitle.data()));
  // Apply does nothing here (OK applies): greyed, so it does not look like a save.
  enableButton(ApplyId, false);
  accepted = 0;
  kit::setCursor(kit::Cursor::Arrow);
  centre();
  show();
}

DConfigDlg::~DConfigDlg() {
  if (setupDeviceOpen == 1) dai_close(0, setupDevice);
  setupDeviceOpen = 0;
  setupDevice = INVALID_HANDLE_VALUE;
}

int DConfigDlg::onCancel() {
  accepted = 0;
  return 0;  // the kit closes without storing any page
}

// The Apply button has no effect; answering 0 would have the kit validate
// and store the pages' bound controls.
int DConfigDlg::onApply() { return 1; }

int DConfigDlg::onOk() {
  // The model's board type is the one that chose the pages: a role changed
  // on the Physical page changes neither the pages nor what is stored.
  const bool primary = atmDevices.phy[currentAdapter].boardType != 0;
  auto stored = [&](Slot s) { return pages_[s] && (s == Physical || rowWanted(s, primary)); };
  // Nothing is stored altered: a page that cannot store what it shows keeps
  // the notebook open on itself.
  for (Slot s : kStoreOrder)
    if (stored(s) && !pages_[s]->storable(false)) {
      selectPage(pages_[s]);
      pages_[s]->storable(true);
      return 1;
    }
  accepted = 1;
  for (Slot s : kStoreOrder)
    if (stored(s)) pages_[s]->store();
  endDlg(1);
  return 1;
}

DConfigDlgPhysicalPG* DConfigDlg::physicalPage() const { return static_cast<DConfigDlgPhysicalPG*>(pages_[Physical]); }
DConfigDlgSignalPG* DConfigDlg::signalPage() const { return static_cast<DConfigDlgSignalPG*>(pages_[Signalling]); }

void DConfigDlg::followSetupVpi() {
  for (Slot s : {Signalling, LEC, CIP})
    if (pages_[s]) pages_[s]->followSetupVpi();
}
