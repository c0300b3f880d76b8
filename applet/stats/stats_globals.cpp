// The statistics refresh period with its start value.
#include "applet/stats/stats_globals.h"

std::int32_t statRefreshPeriod = 1000;
