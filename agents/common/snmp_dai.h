// The agents' driver requests: make_dai_req (one device handle per request),
// the wrappers the MIB modules call, and dai_reqerr, the text that names a
// failed request. A LEC index n is sent as link n / 16, unit n % 16.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "dai/dai_api.h"
#include "dai/dai_records.h"
#include "dai/dai_replies.h"

constexpr int VCI_COUNT = 4096;  // per-VCI counter tables

// The link and unit of LEC index lec.
inline int lecLink(int lec) { return lec / MAX_CLIENTS; }
inline int lecUnit(int lec) { return lec % MAX_CLIENTS; }

extern cardproperties cardProperties[MAX_ADAPTERS];

// Opens the driver, fills the header of record (size bytes, zeroed by the
// caller), sends it and closes the driver: 0, or -1 when the device cannot
// be opened or the request fails. resp_status is not examined here; the
// per-VCI counter and PVC-table readers below, and the requests that change
// the driver, count a refusal in it as a failure.
int make_dai_req(void* record, int primitive, int type, int link, int unit, int size,
                 int sizeInOut, int nrows);

// Bridged PVCs of (link, LEC unit) and routed PVCs of a link: the whole
// second record (header, then *rows rows), or empty when the rows' read is
// refused or the table is empty; empty with *rows -1 when a request failed
// at the call (late, no driver), which tells nothing of the table.
std::vector<std::uint8_t> Bpvc_table(int link, int unit, int* rows);
std::vector<std::uint8_t> Rpvc_table(int link, int* rows);

// Per-VCI counters of a link (VCI_COUNT values); 1, or -1 (also when refused).
int get_rzeph_cer_stat(int link, std::uint32_t* out);
int get_rzeph_pte_stat(int link, std::uint32_t* out);
int get_rzeph_ofl_stat(int link, std::uint32_t* out);
// The framer block of a link; 1 or -1 (a refusal, as for a board missing
// between two others, is not a failure).
int get_sonet_stat(int link, suni_stats* out);
// GET_BRDS_STATE's board count, or -1.
int get_numInterfaces();
// Fills cardProperties for links 0 to links-1; 1 or -1.
int get_cardProperties(int links);

// LEC objects, mapped to MIB values; -1 on failure.
int get_lec_rowstatus(int lec);
int get_lec_configmode(int lec);
int get_lec_maxdatafrsz(int lec, int object);
int get_lec_lantype(int lec, int object);
int get_lec_state(int lec, int object);
int get_lastfailure_respcode(int lec);
int get_topo_chng(int lec);
int get_lec_proxyclient(int lec);
// 20-byte ATM address / 6-byte MAC address of a LEC; 1 or -1.
int get_atm_address(std::uint8_t* out, int lec, int object);
int get_mac_address(std::uint8_t* out, int lec);

// The columns of leArpTable.
constexpr std::int32_t LEARPMACADDRESS = 1;
constexpr std::int32_t LEARPATMADDRESS = 2;
constexpr std::int32_t LEARPISREMOTEADDRESS = 3;
constexpr std::int32_t LEARPENTRYTYPE = 4;
constexpr std::int32_t LEARPROWSTATUS = 5;

// LE-ARP entry (lec, mac) or, with getnext 1, the one after it; on success
// *lec and mac name the entry found, and out holds the column's value
// (LEARPATMADDRESS: the 20-byte ATM address; the others a 32-bit number).
// 1 or -1.
int get_learp_entry(unsigned char* out, int* lec, std::uint8_t* mac, int getnext, int column);
// The request of get_learp_entry for (*lec, body->mac_addr): on success
// *body is the driver's entry and *lec its client. 1; -1 when the driver
// failed the call, which is how it says it has no such entry (or no entry
// after it), or the link has no board; LEARP_FAILED when it refused the
// request otherwise, answered late or is not there, which tells nothing of
// its entries.
constexpr int LEARP_FAILED = -2;
int read_learp_entry(learpentry* body, int* lec, int getnext);
// A column's value of a driver entry, as get_learp_entry answers it: 1, or
// -1 for another column.
int learp_column(const learpentry& body, int column, unsigned char* out);
// Creates (status 1) or deletes (2) an LE-ARP entry; 1 or -1.
int set_learp_entry(int lec, const std::uint8_t* mac, const std::uint8_t* atm, int status);

// Brings LEC index lec up (status 1: LEC_INIT from its "/Adapter<n>/LEC<i>"
// section, which must exist with Enabled non-zero) or down (2: LEC_DISABLE);
// any other status sends nothing. 1, or -1.
int lec_modify_status(int lec, int status);

// Reads SonetMibIntervals of "/Adapter<n>" for links 0 to links-1 (4 to 96,
// else 32) and gives link 0's value in *intervals; always 1.
int get_sonet_intervals(int* intervals, int links);

// Writes "<kind>: <result>" for a failed record into text (256 bytes) and
// answers the result entry's second number (0), or 0 for an unknown kind or
// code ("Bad DAI request: ..." / " unknown error: 0x...").
int dai_reqerr(const void* record, char* text);
