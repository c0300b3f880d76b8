// The SONET module of Brevik: the medium, current and 15-minute interval
// tables of the SONET MIB for every link the TCP/IP stack knows as a SONET
// line and path interface. The module keeps the completed intervals itself,
// in one ring per link that a periodic multimedia timer closes.
#pragma once
#include <cstdint>
#include "agents/common/common.h"
#include "agents/common/snmp_dai.h"
#include "platform/mmtimer/mmtimer.h"

// Magic numbers: the column numbers within each table.
// sonetMediumTable
constexpr std::int32_t SONETMEDIUMTYPE = 1;
constexpr std::int32_t SONETMEDIUMTIMEELAPSED = 2;
constexpr std::int32_t SONETMEDIUMVALIDINTERVALS = 3;
constexpr std::int32_t SONETMEDIUMLINECODING = 4;
constexpr std::int32_t SONETMEDIUMLINETYPE = 5;
constexpr std::int32_t SONETMEDIUMCIRCUITIDENTIFIER = 6;
// sonetSectionCurrentTable, sonetLineCurrentTable
constexpr std::int32_t SONETCURRENTSTATUS = 1;
constexpr std::int32_t SONETCURRENTESS = 2;
constexpr std::int32_t SONETCURRENTSESS = 3;
constexpr std::int32_t SONETSECTIONCURRENTSEFSS = 4;
constexpr std::int32_t SONETSECTIONCURRENTCVS = 5;
constexpr std::int32_t SONETLINECURRENTCVS = 4;
constexpr std::int32_t SONETLINECURRENTUASS = 5;
// the interval tables (column 1 is the interval number)
constexpr std::int32_t SONETINTERVALNUMBER = 1;
constexpr std::int32_t SONETINTERVALESS = 2;
constexpr std::int32_t SONETINTERVALSESS = 3;
constexpr std::int32_t SONETSECTIONINTERVALSEFSS = 4;
constexpr std::int32_t SONETSECTIONINTERVALCVS = 5;
constexpr std::int32_t SONETINTERVALCVS = 4;
constexpr std::int32_t SONETINTERVALUASS = 5;
// sonetFarEndLineCurrentTable, sonetFarEndPathCurrentTable
constexpr std::int32_t SONETFARENDCURRENTESS = 1;
constexpr std::int32_t SONETFARENDCURRENTSESS = 2;
constexpr std::int32_t SONETFARENDCURRENTCVS = 3;
constexpr std::int32_t SONETFARENDCURRENTUASS = 4;
// sonetPathCurrentTable
constexpr std::int32_t SONETPATHCURRENTWIDTH = 1;
constexpr std::int32_t SONETPATHCURRENTSTATUS = 2;
constexpr std::int32_t SONETPATHCURRENTESS = 3;
constexpr std::int32_t SONETPATHCURRENTSESS = 4;
constexpr std::int32_t SONETPATHCURRENTCVS = 5;
constexpr std::int32_t SONETPATHCURRENTUASS = 6;

constexpr int SONET_VARIABLES = 54;
constexpr UINT SONET_INTERVAL_MS = 900000;  // 15 minutes
constexpr int SONET_PHYS_DS3 = 5;           // a DS3 link has no SONET tables

// One completed interval of one link: the growth of each counter.
struct interval_stats {
  std::uint32_t sectionESs, sectionSESs, sectionSEFSs, sectionCVs;
  std::uint32_t lineESs, lineSESs, lineCVs, lineUASs;
  std::uint32_t flESs, flSESs, flCVs, flUASs;
  std::uint32_t pathESs, pathSESs, pathCVs, pathUASs;
  std::uint32_t fpESs, fpSESs, fpCVs, fpUASs;
};
static_assert(sizeof(interval_stats) == 80);

extern const variable Sonet_variables[SONET_VARIABLES];
// ifIndex of link n's SONET line and path interface; -1 for none or excluded.
extern std::int32_t sonetlineindex[MAX_ADAPTERS];
extern std::int32_t sonetpathindex[MAX_ADAPTERS];
extern int active_sonetline_interfaces;  // links 0 to this minus 1 are served
extern int active_sonetpath_interfaces;
extern int ifinterfaces;
extern int valid_intervals;         // ring size N, 4 to 96
extern int sonet_medium_intervals;  // completed intervals held, 0 to N
extern int current;                 // ring slot the next completed interval goes to

int init_sonet();
int init_sonet_interval_stats();
// Closes the interval for every link; 1, or -1 at the first link whose
// statistics cannot be read.
int update_sonet_interval_stats();
// The 15-minute timer's callback: closes one interval.
void Timefunc(UINT timerId, UINT msg, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);
// Starts the periodic interval timer; false when it cannot be made.
bool start_sonet_timer();

// Interval k (1 the most recent) of a link, under the module's lock; false
// when k is not a completed interval.
bool sonet_interval(int link, int k, interval_stats* out);

const unsigned char* var_SonetMedium(const variable* vp, UINT* name, std::size_t* length,
                                     int exact, std::size_t* var_len, WriteMethod* write_method);
const unsigned char* var_SonetSectionCurrent(const variable* vp, UINT* name, std::size_t* length,
                                             int exact, std::size_t* var_len,
                                             WriteMethod* write_method);
const unsigned char* var_SonetSectionInterval(const variable* vp, UINT* name, std::size_t* length,
                                              int exact, std::size_t* var_len,
                                              WriteMethod* write_method);
const unsigned char* var_SonetLineCurrent(const variable* vp, UINT* name, std::size_t* length,
                                          int exact, std::size_t* var_len,
                                          WriteMethod* write_method);
const unsigned char* var_SonetLineInterval(const variable* vp, UINT* name, std::size_t* length,
                                           int exact, std::size_t* var_len,
                                           WriteMethod* write_method);
const unsigned char* var_SonetFarEndLineCurrent(const variable* vp, UINT* name,
                                                std::size_t* length, int exact,
                                                std::size_t* var_len, WriteMethod* write_method);
const unsigned char* var_SonetFarEndLineInterval(const variable* vp, UINT* name,
                                                 std::size_t* length, int exact,
                                                 std::size_t* var_len, WriteMethod* write_method);
const unsigned char* var_SonetPathCurrent(const variable* vp, UINT* name, std::size_t* length,
                                          int exact, std::size_t* var_len,
                                          WriteMethod* write_method);
const unsigned char* var_SonetPathInterval(const variable* vp, UINT* name, std::size_t* length,
                                           int exact, std::size_t* var_len,
                                           WriteMethod* write_method);
const unsigned char* var_SonetFarEndPathCurrent(const variable* vp, UINT* name,
                                                std::size_t* length, int exact,
                                                std::size_t* var_len, WriteMethod* write_method);
const unsigned char* var_SonetFarEndPathInterval(const variable* vp, UINT* name,
                                                 std::size_t* length, int exact,
                                                 std::size_t* var_len, WriteMethod* write_method);
