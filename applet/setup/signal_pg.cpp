// The Signalling page: load and store of the signalling record, and the
// one function that derives every control's enabled state from the
// check boxes.
#include "applet/setup/signal_pg.h"

#include <cstdio>

#include "applet/model/xfer_buffers.h"
#include "applet/setup/page_store.h"
#include "applet/setup/physical_pg.h"
#include "applet/setup/setup_ids.h"
#include "applet/widgets/fields/formatted_edit.h"
#include "applet/widgets/fields/pictures.h"
#include "platform/kit/controls.h"
#include "platform/kit/tooltip.h"

namespace {

// White background for the two controls the user types into or picks from, set apart from the
// face-coloured read-only VPI/VCI edits.
constexpr zColor kWhite{255, 255, 255};

// What runs only with signalling on: the revision and the SVC range.
constexpr int kSignallingItems[] = {IDC_SIG_UNI_LABEL, IDC_SIG_SVC_LABEL, IDC_SIG_VPI_LABEL, IDC_SIG_VPI,
                                    IDC_SIG_VCI_LABEL, IDC_SIG_VCI_LOW,   IDC_SIG_THRU,      IDC_SIG_VCI_HIGH};

}  // namespace

// load() runs before any control is built, so each page variable a control is bound to by pointer
// already holds the record's value when that control is created around it.
DConfigDlgSignalPG::DConfigDlgSignalPG(zNotebookDialog* notebook, int resourceId) : DConfigPage(notebook, resourceId) {
  load();
  setBackColor(kit::kFaceColor);
  for (int id : {IDC_SIG_GROUP, IDC_SIG_ILMI_GROUP}) new zGroupBox3d(this, id);
  for (int id : {IDC_SIG_UNI_LABEL, IDC_SIG_SVC_LABEL, IDC_SIG_VPI_LABEL, IDC_SIG_VCI_LABEL, IDC_SIG_THRU,
                 IDC_SIG_PREFIX_LABEL})
    new zStaticText(this, id);

  enabledBox_ = new zCheckBox(this, IDC_SIG_ENABLED, &enabled_);
  uniList_ = new zComboBoxStatic(this, IDC_SIG_UNI, &uniRevIndex_);
  vpiEdit_ = new zUnsignedIntEdit(this, IDC_SIG_VPI, &vpi_, "###", 0);
  lowestEdit_ = new zUnsignedIntEdit(this, IDC_SIG_VCI_LOW, &lowestVci_, "####", 0);
  highestEdit_ = new zUnsignedIntEdit(this, IDC_SIG_VCI_HIGH, &highestVci_, "####", 0);
  // The VPI and the two VCI edits only display values; derive still pulls the VCI pair back
  // through store(), while the VPI is never written back to the record.
  for (zUnsignedIntEdit* e : {vpiEdit_, lowestEdit_, highestEdit_}) {
    e->setReadOnly(true);
    e->setBackColor(kit::kFaceColor);
  }
  addressRegBox_ = new zCheckBox(this, IDC_SIG_ADDRESS_REG, &addressReg_);
  prefixEdit_ = new zStringEdit(this, IDC_SIG_PREFIX, &prefixText_, picture::kPrefix,
                                FMT_PLACEHOLDERS | FMT_ALL_FILLED | FMT_NO_LITERALS);
  prefixEdit_->setBackColor(kWhite);
  autoConfigBox_ = new zCheckBox(this, IDC_SIG_AUTO_CONFIG, &autoConfig_);
  portDetectBox_ = new zCheckBox(this, IDC_SIG_PORT_DETECT, &portDetect_);
  nonStdPrefixBox_ = new zCheckBox(this, IDC_SIG_NONSTD_PREFIX, &nonStdPrefix_);

  // Only three of the check boxes get tips; the revision list, the prefix and the
  // auto-configuration box get none.
  tips_ = new zToolTipCtrl(this);
  tips_->setTips({{IDC_SIG_ENABLED, "Enable Signalling for this adapter"},
                  {IDC_SIG_ADDRESS_REG, "Enable Registration with Switch"},
                  {IDC_SIG_PORT_DETECT, "Only disable for compatablity with some Switches"}});

  // The entries must be in the list before the loaded index can be selected.
  uniList_->addResStrings(IDR_UNI_REVISIONS);
  uniList_->setBackColor(kWhite);
  uniList_->select(uniRevIndex_);
  // Runs once so the starting enables match the loaded boxes; after that only these three boxes
  // rerun it, because the port-detect and non-standard-prefix boxes change no other control's
  // state.
  updateEnables();
  for (zCheckBox* b : {addressRegBox_, enabledBox_, autoConfigBox_}) b->on_click = [this] { updateEnables(); };
  // The baseline is the record as the freshly loaded controls give it back, not the raw record, so
  // a field whose control returns it in another form does not look edited. Fields derive leaves
  // alone keep their values from xferBuffers.sig.
  untouched_ = xferBuffers.sig;
  derive(untouched_);
}

// Copies the record into the page variables; the VPI comes from setupVpi, not from the signalling
// record.
void DConfigDlgSignalPG::load() {
  const SigXferBuffer& x = xferBuffers.sig;
  enabled_ = x.enabled;
  uniRevIndex_ = x.uniRevIndex;
  vpi_ = setupVpi;
  lowestVci_ = static_cast<std::uint32_t>(x.lowestSvcVci);
  highestVci_ = static_cast<std::uint32_t>(x.highestSvcVci);
  autoConfig_ = x.uniAutoConfig;
  addressReg_ = x.addressReg;
  portDetect_ = x.portDetect;
  nonStdPrefix_ = x.nonStdPrefix;
  prefixText_ = x.prefixText.str();
}

// Worked case: signalling on, registration off, auto-configuration still ticked: the revision list
// is first disabled at the auto-configuration check, then enabled again in the no-registration
// branch, and the auto-configuration box is greyed with its tick kept.
void DConfigDlgSignalPG::updateEnables() {
  enabledBox_->enable();  // disabled in the resource
  if (enabledBox_->check()) {
    enableItems({IDC_SIG_ILMI_GROUP}, true);
    uniList_->enable(!autoConfigBox_->check());
    addressRegBox_->enable();
    // With registration on, the static prefix is greyed and the three registration options open.
    if (addressRegBox_->check()) {
      enableItems({IDC_SIG_PREFIX, IDC_SIG_PREFIX_LABEL}, false);
      enableItems({IDC_SIG_AUTO_CONFIG, IDC_SIG_PORT_DETECT, IDC_SIG_NONSTD_PREFIX}, true);
    } else {
      // Without registration there is no auto-configuration, so the
      // revision is the user's again, whatever that box still holds.
      enableItems({IDC_SIG_PREFIX, IDC_SIG_PREFIX_LABEL}, true);
      autoConfigBox_->disable();
      uniList_->enable();
      enableItems({IDC_SIG_PORT_DETECT, IDC_SIG_NONSTD_PREFIX}, false);
    }
    // The revision labels and the SVC range follow the signalling box alone, whatever the
    // registration box holds.
    enableItems(kSignallingItems, true);
  } else {
    // Signalling off greys every control on the page except the signalling box itself.
    enableItems({IDC_SIG_PREFIX, IDC_SIG_PREFIX_LABEL, IDC_SIG_PORT_DETECT, IDC_SIG_NONSTD_PREFIX, IDC_SIG_UNI}, false);
    enableItems(kSignallingItems, false);
    enableItems({IDC_SIG_ADDRESS_REG, IDC_SIG_AUTO_CONFIG, IDC_SIG_ILMI_GROUP}, false);
  }
  repaint();
}

// Writes only the shown text; vpi_ is left as loaded, and the 16-byte buffer holds any int in
// decimal.
void DConfigDlgSignalPG::followSetupVpi() {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", static_cast<int>(setupVpi));
  vpiEdit_->setText(buf);
  vpiEdit_->repaint();
}

// edited starts as a copy of the current record so fields derive does not set pass through
// unchanged; the PAGE_FIELD list names exactly the nine fields derive fills, and the VPI is not
// among them.
void DConfigDlgSignalPG::store() {
  SigXferBuffer& x = xferBuffers.sig;
  SigXferBuffer edited = x;
  derive(edited);
  storeChanged(x, edited, untouched_, PAGE_FIELD(enabled), PAGE_FIELD(uniRevIndex), PAGE_FIELD(lowestSvcVci),
               PAGE_FIELD(highestSvcVci), PAGE_FIELD(uniAutoConfig), PAGE_FIELD(addressReg),
               PAGE_FIELD(prefixText), PAGE_FIELD(portDetect), PAGE_FIELD(nonStdPrefix));
}

// Check states are read from the boxes themselves; the edits first store() their text into the
// bound page variables, which are then copied.
void DConfigDlgSignalPG::derive(SigXferBuffer& x) {
  x.enabled = enabledBox_->check() ? 1 : 0;
  x.uniRevIndex = static_cast<std::int16_t>(uniList_->selection());
  lowestEdit_->store();
  highestEdit_->store();
  x.lowestSvcVci = static_cast<std::int32_t>(lowestVci_);
  x.highestSvcVci = static_cast<std::int32_t>(highestVci_);
  x.uniAutoConfig = autoConfigBox_->check() ? 1 : 0;
  x.addressReg = addressRegBox_->check() ? 1 : 0;
  prefixEdit_->store();
  x.prefixText = prefixText_;
  x.portDetect = portDetectBox_->check() ? 1 : 0;
  x.nonStdPrefix = nonStdPrefixBox_->check() ? 1 : 0;
}
