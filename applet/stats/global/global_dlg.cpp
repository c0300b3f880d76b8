// The global settings notebook: its pages and request object, and OK, which
// sets the refresh period and sends changed debugging switches.
#include "applet/stats/global/global_dlg.h"

#include <cstdlib>
#include <ostream>
#include <iterator>
#include <string>

#include "dai/dai_records.h"
#include "applet/base/applet_log.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/global_ids.h"
#include "applet/stats/global/global_pages.h"
#include "applet/stats/stats_globals.h"
#include "platform/win32/msgbox.h"

int GlobalSigRequest::sendDbgTrace(std::uint8_t layer, std::uint8_t level) {
  header()->size = sizeof(daiMsg_s);
  header()->sizeInOut = sizeof(SigDaiMsgHdr) + sizeof(sigDbgTrace_s);
  if (capacity() < sizeof(daiMsg_s)) {
    appletLog << "*** Increasing Size! ***" << std::endl;
    growKeeping(sizeof(daiMsg_s));
  }
  header()->type = 3;
  msg()->body.sigDbgTrace = {0, layer, level};
  appletLog << "DaiSigDbgTrace" << std::endl;
  return send();
}

DGlobalDlg::DGlobalDlg(zWindow* owner) : zNotebookDialog(owner, "Global Settings", IDD_GLOBAL_CONNECT) {
  app_ = new DGlobalDlgAppPG(this);  // the notebook's window tree owns the pages
  connect_ = new DGlobalDlgConnectPG(this);
  debug_ = new DGlobalDlgDebugPG(this);
  if (deviceOpen) sigReq_ = std::make_unique<GlobalSigRequest>(hDevice);
  setIcon(IDI_GLOBAL);
  setBackColor({192, 192, 192});
  accepted = 0;
  centre();
  show();
}

DGlobalDlg::~DGlobalDlg() = default;

int DGlobalDlg::onOk() {
  statRefreshPeriod = static_cast<std::int32_t>(std::strtol(app_->rateText().c_str(), nullptr, 10));
  // Without the driver the switches still reach the registry afterwards.
  if (debug_->changed() && sigReq_) {
    constexpr int kSwitches = static_cast<int>(std::size(kGlobalDebugSwitches));
    DWORD before[kSwitches];
    for (int i = 0; i < kSwitches; ++i) before[i] = *kGlobalDebugSwitches[i].value;
    debug_->store();
    // Every switch goes, changed or not. One the driver did not take stays
    // as the driver runs it, in the box and in the registry written after,
    // and the user is told.
    std::string told;
    for (int i = 0; i < kSwitches; ++i) {
      const GlobalDebugSwitch& s = kGlobalDebugSwitches[i];
      sigReq_->sendDbgTrace(s.layer, static_cast<std::uint8_t>(*s.value & 0xFF));
      const std::string line = notTakenLine(*sigReq_, s.name);
      if (line.empty()) continue;
      *s.value = before[i];
      debug_->showSwitch(i);
      appletLog << "Not taken: " << line << std::endl;
      told += "\n" + line;
    }
    if (!told.empty()) {
      const std::string text = "The driver did not take these debugging switches:\n" + told +
                               "\n\nThey keep their previous values.";
      MessageBoxA(handle(), text.c_str(), "Configuration Change", MB_OK | MB_ICONEXCLAMATION);
    }
  }
  accepted = 1;
  return 0;  // the kit stores every page's bound controls and closes
}
