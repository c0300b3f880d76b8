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

#include "applet/setup/config_page.h"
#include "platform/kit/notebook.h"

class DConfigDlgPhysicalPG;
class DConfigDlgSignalPG;

class DConfigDlg : public zNotebookDialog, public DConfigBook {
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
  void followSetupVpi() override;

  // 1 after OK, 0 otherwise; the main dialog reads it after the run.
  std::int32_t accepted = 0;

 private:
  std::array<DConfigPage*, SlotCount> pages_{};
};
