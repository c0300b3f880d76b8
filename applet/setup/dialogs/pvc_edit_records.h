// The two process-wide PVC records the PVC dialogs edit: one bridged PVC
// for the LEC PVC dialog and one routed PVC for the classical-IP PVC
// dialog. Each keeps what the last accepted dialog (or a page's prefill)
// put into it, so the next Add starts from those values.
#pragma once
#include "applet/model/model_lists.h"

extern AtmBridgedPvc lecPvcEditRecord;
extern AtmRoutedPvc ipPvcEditRecord;

// The start-up values (run at module load; tests run them to start afresh).
void initLecPvcEditRecord();
void initIpPvcEditRecord();
