// The PVC edit records and their start-up values.
#include "applet/setup/dialogs/pvc_edit_records.h"

AtmBridgedPvc lecPvcEditRecord;
AtmRoutedPvc ipPvcEditRecord;

// A bridged PVC starts as the model's default: not default, zero MAC and
// VCI, null encapsulation, UBR at the OC3c line rate, the ATM Forum ABR
// defaults and cells/s for all three rates.
void initLecPvcEditRecord() { lecPvcEditRecord = AtmBridgedPvc(); }

// A routed PVC starts the same, on VCI 32 and a cleared address.
void initIpPvcEditRecord() {
  ipPvcEditRecord = AtmRoutedPvc();
  ipPvcEditRecord.VC = 32;
  ipPvcEditRecord.Encap = 0;
  ipPvcEditRecord.Bcast = 0;
}

namespace {
// The records take their start-up values when the module loads.
const bool recordsReady = (initLecPvcEditRecord(), initIpPvcEditRecord(), true);
}  // namespace
