// The statistics pages' refresh period: the period a page timer is built
// with, changed only by the global settings.
#pragma once
#include <cstdint>

// Milliseconds, 1000 at start.
extern std::int32_t statRefreshPeriod;
