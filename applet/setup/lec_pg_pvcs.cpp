// The LEC page's PVC table: selection, and Add, Modify and Delete of a
// client's bridged PVCs, each sent to the driver at once on the notebook's
// handle and written into the client's list in xferBuffers; the user may
// change the list alone when the driver is missing or refuses. Also the
// default demotion that clearing "PVC Only" runs.
#include <cstdint>

#include "dai/dai_api.h"
#include "applet/driver/enabler.h"
#include "applet/model/xfer_buffers.h"
#include "applet/setup/dialogs/lec_pvc_dlg.h"
#include "applet/setup/dialogs/pvc_edit_records.h"
#include "applet/setup/lec_pg.h"
#include "applet/setup/lec_pvc_tbl.h"
#include "applet/base/applet_log.h"
#include "platform/kit/controls.h"
#include "platform/win32/msgbox.h"

namespace {

// A deletion is done when the driver removed the PVC or no longer had it.
bool deletionDone(int status) {
  return status == DAI_SUCCESS || status == DAI_LEC_MAC_NOT_FOUND || status == DAI_VCI_NOT_FOUND;
}

}  // namespace

void DConfigDlgLECPG::onPvcSelect() { selectedRow_ = static_cast<std::int16_t>(pvcTable_->currentCell().row); }

int DConfigDlgLECPG::deleteResult(const AtmBridgedPvc& pvc) {
  request_->deletePvc(pvc);
  return request_->header()->resp_status;
}

int DConfigDlgLECPG::demotionPair(const AtmBridgedPvc& pvc, bool& lost) {
  lost = false;
  const int del = deleteResult(pvc);
  if (del != DAI_SUCCESS) return del;
  const int add = request_->addPvc(pvc) == 0 ? request_->driverResult() : -1;
  if (add != 0) {
    AtmBridgedPvc asDefault = pvc;
    asDefault.Default = 1;
    lost = !restorePvc(asDefault);
  }
  return add;
}

bool DConfigDlgLECPG::restorePvc(const AtmBridgedPvc& pvc) {
  const int sent = pvc.Default ? request_->addDefaultPvc(pvc) : request_->addPvc(pvc);
  return sent == 0 && request_->driverResult() == 0;
}

void DConfigDlgLECPG::dropNotRestored(int k) {
  tellPvcNotRestored(xferBuffers.lec[currentClient_].pvcs.at(static_cast<std::size_t>(k)).VC);
  removePvc(k);
}

void DConfigDlgLECPG::removePvc(int k) {
  LECXferBuffer& x = xferBuffers.lec[currentClient_];
  if (x.defaultPvc == k) x.defaultPvc = -1;
  else if (k < x.defaultPvc) x.defaultPvc -= 1;
  x.pvcs.removeAt(static_cast<std::size_t>(k));
}

// Asked when an add did not reach the driver or the driver refused it: a
// list that claimed it would tell the user a PVC runs that does not.
int DConfigDlgLECPG::askStaticOnly(const char* verb) {
  const std::string text =
      std::string("Unable to Dynamically ") + verb + " PVC\nDo you still want to modify Static Configuration?";
  return MessageBoxA(handle(), text.c_str(), "PVC Error", MB_OKCANCEL | MB_ICONQUESTION);
}

void DConfigDlgLECPG::endPvcDialog() {
  enable();
  setFocus();
}

bool DConfigDlgLECPG::demoteDefaultInList() {
  LECXferBuffer& x = xferBuffers.lec[currentClient_];
  const int d = x.defaultPvc;
  if (d < 0 || d >= static_cast<int>(x.pvcs.entries())) return true;
  AtmBridgedPvc& pvc = x.pvcs.at(static_cast<std::size_t>(d));
  if (request_) {
    request_->setLinkUnit(request_->header()->link, static_cast<std::uint8_t>(currentClient_));
    bool lost = false;
    if (demotionPair(pvc, lost) != 0) {
      appletLog << "Error: modPVC from Default." << std::endl;
      // The list shows what the driver runs: nothing when the default could
      // not go back, else still the default unless the user says otherwise.
      if (lost) {
        dropNotRestored(d);
        pvcTable_->fill(currentClient_);
        return true;
      }
      if (askStaticOnly("Modify") != IDOK) return false;
    }
  }
  pvc.Default = 0;
  x.defaultPvc = -1;
  pvcTable_->fill(currentClient_);
  return true;
}

void DConfigDlgLECPG::onAddPvc() {
  {
    DLecPvcDLG dlg(this, DLecPvcDLG::ADD_PVC, pvcOnlyBox_->check() ? 1 : 0, v2Box_->check() ? 1 : 0);
    if (dlg.modal() != 1) {
      endPvcDialog();
      return;
    }
  }
  LECXferBuffer& x = xferBuffers.lec[currentClient_];
  const AtmBridgedPvc rec = lecPvcEditRecord;
  auto count = [&x] { return static_cast<std::int32_t>(x.pvcs.entries()); };
  // A default index that names no PVC is taken as none.
  auto currentDefault = [&x, &count] { return x.defaultPvc >= 0 && x.defaultPvc < count() ? x.defaultPvc : -1; };
  int result = -1;
  if (request_) {
    request_->setLinkUnit(request_->header()->link, static_cast<std::uint8_t>(currentClient_));
    if (rec.Default) {
      const int d = currentDefault();
      if (d >= 0) {
        // The old default stays the default in the list while the driver
        // keeps it so, and leaves the list when it runs nowhere.
        AtmBridgedPvc& old = x.pvcs.at(static_cast<std::size_t>(d));
        bool lost = false;
        result = demotionPair(old, lost);
        if (result == 0) {
          old.Default = 0;
          x.defaultPvc = -1;
        } else if (lost) {
          dropNotRestored(d);
          pvcTable_->fill(currentClient_);
        }
      } else {
        result = 0;
      }
      if (result == 0) {
        result = request_->addDefaultPvc(rec) == 0 ? request_->driverResult() : -1;
        if (result == 0) {
          x.pvcs.append(rec);
          pvcTable_->fill(currentClient_);
          x.defaultPvc = count() - 1;
        }
      }
    } else {
      result = request_->addPvc(rec) == 0 ? request_->driverResult() : -1;
      if (result == 0) {
        x.pvcs.append(rec);
        pvcTable_->fill(currentClient_);
      }
    }
  }
  if (result != 0 && askStaticOnly("Add") == IDOK) {
    x.pvcs.append(rec);
    // The new default takes over in the list whether or not a driver refused
    // it, so that the list never holds two defaults.
    if (rec.Default) {
      const int d = currentDefault();
      if (d >= 0) x.pvcs.at(static_cast<std::size_t>(d)).Default = 0;
      x.defaultPvc = count() - 1;
    }
    pvcTable_->fill(currentClient_);
  }
  endPvcDialog();
}

void DConfigDlgLECPG::onModifyPvc() {
  LECXferBuffer& x = xferBuffers.lec[currentClient_];
  const int r = selectedRow_;
  if (r < 1 || r > static_cast<int>(x.pvcs.entries())) return;
  const AtmBridgedPvc old = x.pvcs.at(static_cast<std::size_t>(r - 1));
  lecPvcEditRecord = old;
  {
    DLecPvcDLG dlg(this, DLecPvcDLG::MODIFY_PVC, pvcOnlyBox_->check() ? 1 : 0, v2Box_->check() ? 1 : 0);
    if (dlg.modal() != 1) {
      endPvcDialog();
      return;
    }
  }
  const AtmBridgedPvc rec = lecPvcEditRecord;
  int k = r - 1;  // moves down when a PVC above it leaves the list
  auto otherDefault = [&x, &k] {
    const int d = x.defaultPvc;
    return d >= 0 && d < static_cast<int>(x.pvcs.entries()) && d != k ? d : -1;
  };
  auto at = [&x](int i) -> AtmBridgedPvc& { return x.pvcs.at(static_cast<std::size_t>(i)); };
  int result = -1;
  bool changed = false;     // the grid shows the list again
  bool oldRemoved = false;  // the driver ran the old PVC and no longer does
  if (request_) {
    request_->setLinkUnit(request_->header()->link, static_cast<std::uint8_t>(currentClient_));
    result = deleteResult(old);
    oldRemoved = result == DAI_SUCCESS;
    if (deletionDone(result)) {
      if (rec.Default) {
        const int d = otherDefault();
        if (!old.Default && d >= 0) {
          bool lost = false;
          result = demotionPair(at(d), lost);
          if (result == 0) {
            at(d).Default = 0;
            x.defaultPvc = -1;
            changed = true;
          } else if (lost) {
            dropNotRestored(d);
            if (d < k) --k;
            changed = true;
          }
        }
        // Otherwise an old entry the driver no longer had (143, 177) is
        // left to the user's question.
        if (result == 0) {
          result = request_->addDefaultPvc(rec) == 0 ? request_->driverResult() : -1;
          if (result == 0) {
            at(k) = rec;
            x.defaultPvc = k;
            changed = true;
          }
        }
      } else {
        result = request_->addPvc(rec) == 0 ? request_->driverResult() : -1;
        if (result == 0) {
          if (x.defaultPvc == k) x.defaultPvc = -1;
          at(k) = rec;
          changed = true;
        }
      }
    }
  }
  if (result != 0) {
    if (askStaticOnly("Modify") == IDOK) {
      if (rec.Default) {
        const int d = otherDefault();
        if (!at(k).Default && d >= 0) at(d).Default = 0;
        x.defaultPvc = k;
      } else if (x.defaultPvc == k) {
        // A default made plain leaves no index behind that names it.
        x.defaultPvc = -1;
      }
      at(k) = rec;
      changed = true;
    } else if (oldRemoved && !restorePvc(old)) {
      // The list keeps only what the driver runs.
      dropNotRestored(k);
      changed = true;
    }
  }
  if (changed) pvcTable_->fill(currentClient_);
  endPvcDialog();
}

void DConfigDlgLECPG::onDeletePvc() {
  LECXferBuffer& x = xferBuffers.lec[currentClient_];
  const int r = selectedRow_;
  if (r < 1 || r > static_cast<int>(x.pvcs.entries())) return;
  const int k = r - 1;
  int result = -1;
  if (request_) {
    request_->setLinkUnit(request_->header()->link, static_cast<std::uint8_t>(currentClient_));
    result = deleteResult(x.pvcs.at(static_cast<std::size_t>(k)));
  }
  if (!deletionDone(result) && askStaticOnly("Delete") != IDOK) return;
  removePvc(k);
  pvcTable_->fill(currentClient_);
}
