// The pages of the global settings notebook.
// Divisions: Application page; Connections page; Debugging page.
#include "applet/stats/global/global_pages.h"

#include <string>

#include "applet/config/reg_edit.h"
#include "applet/model/atm_devices.h"
#include "applet/base/globals.h"
#include "applet/widgets/my_table.h"
#include "applet/stats/global_ids.h"
#include "applet/stats/global/global_limit_edit.h"
#include "applet/stats/stats_globals.h"
#include "platform/kit/controls.h"
#include "platform/kit/font.h"
#include "platform/kit/tooltip.h"

const GlobalDebugSwitch kGlobalDebugSwitches[3] = {
    {IDC_GLOBAL_DEBUG_API, &debugApi, 1, "API"},
    {IDC_GLOBAL_DEBUG_UME, &debugUme, 2, "Signalling"},
    {IDC_GLOBAL_DEBUG_Q93B, &debugQ93b, 4, "ILMI"},
};

namespace {
constexpr zColor kWhite{255, 255, 255};
constexpr const char* kBuildNumber = "1999102512";
}  // namespace

// ------------------------------------------------------- Application page

DGlobalDlgAppPG::DGlobalDlgAppPG(zNotebookDialog* notebook) : zDialogPage(notebook, IDD_GLOBAL_APP) {
  tips_ = new zToolTipCtrl(this);
  tips_->setTips({{IDC_GLOBAL_RATE, "Sets data refresh rate in milliseconds"},
                  {IDC_GLOBAL_ADVANCED, "Enables LES/LECS tabs"}});
  new zGroupBox3d(this, IDC_GLOBAL_GROUP);

  rate_ = new zComboBoxStatic(this, IDC_GLOBAL_RATE, &rateText_);
  rate_->setBackColor(kWhite);
  rate_->addResStrings(IDR_REFRESH_RATES);
  rate_->select(0);
  // The period in force shows selected, and stays the period unless the
  // user picks another rate.
  rateText_ = std::to_string(statRefreshPeriod);
  rate_->selectPrefix(rateText_);
  rate_->on_select = [this] { onRateSelect(); };

  advanced_ = new zCheckBox(this, IDC_GLOBAL_ADVANCED, &advancedSettingsFlag);
  advanced_->setText(" ");

  new zPushButton(this, IDC_GLOBAL_FONTS);
  setCommandHandler(IDC_GLOBAL_FONTS, [this] { return onFonts(); });
}

int DGlobalDlgAppPG::onRateSelect() {
  rateText_ = rate_->text();
  return 0;
}

// A font accepted here is the table font at once, whatever the notebook's
// end: grids built from now on take it.
int DGlobalDlgAppPG::onFonts() {
  zFontSpec copy = gridFont;
  zFontSelForm form(this, &copy);
  if (form.completed()) gridFont = copy;
  return 0;
}

// ------------------------------------------------------- Connections page

DGlobalDlgConnectPG::DGlobalDlgConnectPG(zNotebookDialog* notebook)
    : zDialogPage(notebook, IDD_GLOBAL_CONNECT),
      ptToPt_(atmDevices.sigGlobal.PtToPt),
      ptToMpt_(atmDevices.sigGlobal.PtToMpt),
      endPtsOnPtToMpt_(atmDevices.sigGlobal.EndPtsOnptTompt) {
  new zGroupBox3d(this, IDC_GLOBAL_GROUP);
  // Ten digit positions hold any 32-bit limit: a four-digit format would cut
  // 12345 to 1234, and nobody can edit these fields to see the rest.
  constexpr const char* kLimitFormat = "##########";
  new GlobalLimitEdit(this, IDC_GLOBAL_PT_TO_PT, &ptToPt_, kLimitFormat);
  new GlobalLimitEdit(this, IDC_GLOBAL_PT_TO_MPT, &ptToMpt_, kLimitFormat);
  new GlobalLimitEdit(this, IDC_GLOBAL_END_PTS, &endPtsOnPtToMpt_, kLimitFormat);
}

// --------------------------------------------------------- Debugging page

DGlobalDlgDebugPG::DGlobalDlgDebugPG(zNotebookDialog* notebook) : zDialogPage(notebook, IDD_GLOBAL_DEBUG) {
  for (int i = 0; i < 3; ++i) {
    switches_[i] = new zCheckBox(this, kGlobalDebugSwitches[i].id, kGlobalDebugSwitches[i].value);
    switches_[i]->on_click = [this] { onSwitchClick(); };
  }
  // The request trace is offered in console mode only, where its lines show.
  auto* trace = new zCheckBox(this, IDC_GLOBAL_DAI_CALLS, &traceDaiCalls);
  trace->show(consoleActive ? 1 : 0);
  auto* build = new zStaticText(this, IDC_GLOBAL_BUILD);
  build->setText(kBuildNumber);
  changed_ = 0;
}

int DGlobalDlgDebugPG::onSwitchClick() {
  changed_ = 1;
  return 0;
}

void DGlobalDlgDebugPG::store() {
  for (zCheckBox* box : switches_) box->store();
}

void DGlobalDlgDebugPG::showSwitch(int i) { switches_[i]->setCheck(*kGlobalDebugSwitches[i].value != 0); }
