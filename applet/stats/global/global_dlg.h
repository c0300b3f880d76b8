// DGlobalDlg, the modal "Global Settings" notebook: sets the statistics
// refresh period, the advanced settings, the table font and the signalling
// driver's debugging switches, which it sends to the driver when changed.
// It saves nothing: after an accepted run the caller writes the switches.
// Usage (the main dialog's Global handler, its poll timer stopped):
//   { DGlobalDlg nb(this); nb.modal();
//     if (nb.accepted == 1) regEdit().WriteDebugSwitches(currentAdapter); }
#pragma once
#include <cstdint>
#include <memory>

#include "applet/driver/enabler.h"
#include "platform/kit/notebook.h"

class DGlobalDlgAppPG;
class DGlobalDlgConnectPG;
class DGlobalDlgDebugPG;

// The signalling configuration request the notebook sends the debugging
// switches on, one DaiSigDbgTrace record per switch.
class GlobalSigRequest : public sigRequest {
 public:
  explicit GlobalSigRequest(HANDLE device) : sigRequest(device, 0, 0) {}
  // The record keeps its full 320-byte size; only the header and the
  // 3-byte body are input.
  int sendDbgTrace(std::uint8_t layer, std::uint8_t level);
};

class DGlobalDlg : public zNotebookDialog {
 public:
  explicit DGlobalDlg(zWindow* owner);
  ~DGlobalDlg() override;

  int onCancel() override { return 0; }  // the kit closes, storing nothing
  // Apply does nothing: storing the pages there would let a later Cancel
  // keep switches the driver and the registry never get.
  int onApply() override { return 1; }
  int onOk() override;

  DGlobalDlgAppPG* appPage() const { return app_; }
  DGlobalDlgConnectPG* connectPage() const { return connect_; }
  DGlobalDlgDebugPG* debugPage() const { return debug_; }
  // Null while the driver is not open.
  GlobalSigRequest* request() const { return sigReq_.get(); }

  // 1 after OK, 0 otherwise; the main dialog reads it after the run.
  std::int32_t accepted = 0;

 private:
  DGlobalDlgAppPG* app_ = nullptr;
  DGlobalDlgConnectPG* connect_ = nullptr;
  DGlobalDlgDebugPG* debug_ = nullptr;
  std::unique_ptr<GlobalSigRequest> sigReq_;
};
