// The per-adapter Setup notebook DConfigDlg: builds the pages the adapter's
// role and the advanced settings call for, holds its own driver handle for
// the pages' immediate requests while it is open, and on OK has every page
// store its controls into the working transfer copy xferBuffers.
// Usage (the main dialog's Setup handler, after copying the adapter into
// xferBuffers and xferSnapshot):
//   { DConfigDlg nb(this); nb.modal(); if (nb.accepted == 1) ...apply... }
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "platform/kit/notebook.h"
#include "platform/win32/types.h"

class DConfigDlgPhysicalPG;
class DConfigDlgSignalPG;

// The notebook's own device handle, open while a notebook exists.
extern HANDLE setupDevice;
extern std::uint8_t setupDeviceOpen;

// What every Setup page offers the notebook and its sister pages.
class DConfigPage : public zDialogPage {
 public:
  using zDialogPage::zDialogPage;
  // Writes the controls into xferBuffers (for a tabbed page: the client or
  // server whose tab is current).
  virtual void store() = 0;
  // The Physical page's VPI (setupVpi) may have changed: show it again.
  virtual void followSetupVpi() {}
  // False when a control holds what could not be stored as it stands; with
  // tell, the page says why and puts the focus there (OK then stays open).
  // Every page refuses an address field (a picture field) that its
  // picture does not accept, e.g. one filled only in part.
  virtual bool storable(bool tell);

 protected:
  // How every page's enable logic switches its items: the control attached
  // to an id (a grid or group frame stands in for its template item), else
  // the template item itself (a label or radio button with no control).
  void enableItems(std::span<const int> ids, bool on);
  void enableItems(std::initializer_list<int> ids, bool on) {
    enableItems(std::span<const int>(ids.begin(), ids.size()), on);
  }
};

class DConfigDlg : public zNotebookDialog {
 public:
  enum Slot { Physical, Signalling, LEC, LES, LECS, CIP, SlotCount };

  explicit DConfigDlg(zWindow* parent);
  ~DConfigDlg() override;

  int onActivate(const zActivateEvt&) override { return 0; }
  int onCancel() override;
  int onApply() override;
  int onOk() override;

  // The page in a slot; null when the notebook did not build it.
  DConfigPage* page(Slot s) const { return pages_[s]; }
  DConfigDlgPhysicalPG* physicalPage() const;
  DConfigDlgSignalPG* signalPage() const;

  // 1 after OK, 0 otherwise; the main dialog reads it after the run.
  std::int32_t accepted = 0;

 private:
  std::array<DConfigPage*, SlotCount> pages_{};
};
