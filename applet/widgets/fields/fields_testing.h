// Test-only: the fields' limit checks count violations process-wide, so
// every case of a form with fields starts them at 0.
#pragma once
#include "applet/widgets/fields/limit_checks.h"

inline void resetLimitCounters() {
  rateHighCount = rateLowCount = rateCheckBusy = 0;
  numberHighCount = numberLowCount = numberCheckBusy = 0;
}
