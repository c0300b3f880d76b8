// The LAN Emulation Client module of Calder: the LEC MIB tables for every
// client the TCP/IP stack knows as a network interface, read from the
// driver; the LE-ARP table, which SETs also change; and the 60-second timer
// that brings a client up or down when its interface's admin status changes.
#pragma once
#include <chrono>
#include <cstdint>
#include <forward_list>
#include "agents/common/common.h"
#include "agents/common/snmp_dai.h"
#include "platform/mmtimer/mmtimer.h"

constexpr int MAX_LECS = MAX_CLIENT_NUMBERS;  // LEC index n: lecLink(n), lecUnit(n) throughout
// Pending LE-ARP rows in all buckets together.
constexpr std::size_t MAX_PENDING_LEARP_ROWS = 1024;
// A pending row that no SET has changed for this long goes (RowStatus's
// advice for rows left not ready), so abandoned rows never fill the limit.
constexpr int LEARP_PENDING_SECONDS = 300;
constexpr int LEC_VARIABLES = 79;
constexpr UINT LEC_TIMER_MS = 60000;

// Magic numbers: the column numbers within each table.
// lecConfigTable
constexpr std::int32_t LECCONFIGINDEX = 1;
constexpr std::int32_t LECCONFIGROWSTATUS = 2;
constexpr std::int32_t LECOWNER = 3;
constexpr std::int32_t LECCONFIGMODE = 4;
constexpr std::int32_t LECCONFIGLANTYPE = 5;
constexpr std::int32_t LECCONFIGMAXDATAFRAMESIZE = 6;
constexpr std::int32_t LECCONFIGLANNAME = 7;
constexpr std::int32_t LECCONFIGLESATMADDRESS = 8;
constexpr std::int32_t LECCONTROLTIMEOUT = 9;
constexpr std::int32_t LECMAXUNKNOWNFRAMECOUNT = 10;
constexpr std::int32_t LECMAXUNKNOWNFRAMETIME = 11;
constexpr std::int32_t LECVCCTIMEOUTPERIOD = 12;
constexpr std::int32_t LECMAXRETRYCOUNT = 13;
constexpr std::int32_t LECAGINGTIME = 14;
constexpr std::int32_t LECFORWARDDELAYTIME = 15;
constexpr std::int32_t LECEXPECTEDARPRESPONSETIME = 16;
constexpr std::int32_t LECFLUSHTIMEOUT = 17;
constexpr std::int32_t LECPATHSWITCHINGDELAY = 18;
constexpr std::int32_t LECLOCALSEGMENTID = 19;
constexpr std::int32_t LECMULTICASTSENDTYPE = 20;
constexpr std::int32_t LECMULTICASTSENDAVGRATE = 21;
constexpr std::int32_t LECMULTICASTSENDPEAKRATE = 22;
constexpr std::int32_t LECCONNECTIONCOMPLETETIMER = 23;
// lecStatusTable
constexpr std::int32_t LECIFINDEX = 1;
constexpr std::int32_t LECPRIMARYATMADDRESS = 2;
constexpr std::int32_t LECID = 3;
constexpr std::int32_t LECINTERFACESTATE = 4;
constexpr std::int32_t LECLASTFAILURERESPCODE = 5;
constexpr std::int32_t LECLASTFAILURESTATE = 6;
constexpr std::int32_t LECPROTOCOL = 7;
constexpr std::int32_t LECVERSION = 8;
constexpr std::int32_t LECTOPOLOGYCHANGE = 9;
constexpr std::int32_t LECCONFIGSERVERATMADDRESS = 10;
constexpr std::int32_t LECCONFIGSOURCE = 11;
constexpr std::int32_t LECACTUALLANTYPE = 12;
constexpr std::int32_t LECACTUALMAXDATAFRAMESIZE = 13;
constexpr std::int32_t LECACTUALLANNAME = 14;
constexpr std::int32_t LECACTUALLESATMADDRESS = 15;
constexpr std::int32_t LECPROXYCLIENT = 16;
// lecMappingTable
constexpr std::int32_t LECMAPPINGINDEX = 1;
// lecStatisticsTable: 1 to 7, lecArpRequestsOut to lecSvcFailures
constexpr std::int32_t LECARPREQUESTSOUT = 1;
constexpr std::int32_t LECSVCFAILURES = 7;
// lecServerVccTable: per VCC (config direct, control direct, control
// distribute, multicast send, multicast forward) its interface, VPI and VCI
constexpr std::int32_t LECCONFIGDIRECTINTERFACE = 1;
constexpr std::int32_t LECMULTICASTFORWARDVCI = 15;
// lecAtmAddressTable
constexpr std::int32_t LECATMADDRESS = 1;
constexpr std::int32_t LECATMADDRESSSTATUS = 2;
// lecMACAddressTable
constexpr std::int32_t LECMACADDRESS = 1;
constexpr std::int32_t LECMACADDRESSATMBINDING = 2;
// lecRouteDescrTable
constexpr std::int32_t LECROUTEDESCRSEGMENTID = 1;
constexpr std::int32_t LECROUTEDESCRBRIDGENUMBER = 2;
constexpr std::int32_t LECROUTEDESCRATMBINDING = 3;
// leArpTable: its columns are named with the driver's LE-ARP read
// (agents/common/snmp_dai.h), which answers by column.
// leRDArpTable
constexpr std::int32_t LERDARPSEGMENTID = 1;
constexpr std::int32_t LERDARPBRIDGENUMBER = 2;
constexpr std::int32_t LERDARPATMADDRESS = 3;
constexpr std::int32_t LERDARPENTRYTYPE = 4;
constexpr std::int32_t LERDARPROWSTATUS = 5;

// A pending LE-ARP row that a manager is building with SETs.
struct learptable {
  std::int32_t lecindex = 0;
  std::uint8_t leArpMacAddress[6] = {};
  std::uint8_t leArpAtmAddress[21] = {};  // 20 bytes and a terminating zero
  std::int32_t leArpIsRemoteAddress = 0;
  std::int32_t leArpEntryType = 0;
  std::int32_t leArpRowStatus = 0;
  bool hasAddress = false;  // a SET gave the address: a creation needs one
  std::chrono::steady_clock::time_point changed{};  // the last SET of it
};

extern const variable lec_variables[LEC_VARIABLES];
extern std::int32_t lecMapping[MAX_LECS];  // ifIndex of LEC n, -1 for none
extern std::int32_t laststatus[MAX_LECS];  // last if_adminstatus seen (timer only)
extern int active_lec_interfaces;          // highest LEC index found plus 1
extern int ifNumber;                       // interface entries the start-up walk saw
// Pending rows by LEC index, newest first.
extern std::forward_list<learptable> leArpTable[MAX_LECS];

int init_lec();
int get_lec_mapping_entry();
// Fills status[n] (MAX_LECS entries, cleared first) with the admin status of
// each LEC interface; 1 or -1.
int get_ifadminstatus(std::int32_t* status);
// The 60-second timer's callback.
void Timefunc(UINT timerId, UINT msg, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);
bool start_lec_timer();

// What get_dai_resp answers of the reply's body: its 32-bit value (kinds 1
// and 2) or its 16-bit value (kind 3).
enum class RespKind { Word = 1, Half = 3 };
// This module's LEC object readers: one value of the body (of bodySize
// bytes) as the kind says, or the text of object 5 or 8 (at most 32
// characters into text, its length in *len). 1 or -1.
int get_dai_resp(int bodySize, int lec, int object, RespKind kind, std::int32_t* value);
int get_lec_configname(int lec, int object, int size, char* text, std::size_t* len);

// The write method of leArpTable.
LONG set_learp(RFC1157VarBind* binding, const unsigned char* found);
// Pending LE-ARP rows in all buckets together.
std::size_t pending_learp_rows();
// Drops the pending rows no SET has changed for LEARP_PENDING_SECONDS.
void expire_learp_rows();
// The pending row of (lec, mac), made at its bucket's head when missing
// (*added then set); null when memory runs out or MAX_PENDING_LEARP_ROWS
// rows are pending already.
learptable* get_learp_index(int lec, const std::uint8_t* mac, bool* added = nullptr);

#define LEC_HANDLER(fn)                                                               \
  const unsigned char* fn(const variable* vp, UINT* name, std::size_t* length, int exact, \
                          std::size_t* var_len, WriteMethod* write_method)
LEC_HANDLER(var_lecConfig);
LEC_HANDLER(var_lecStatus);
LEC_HANDLER(var_lecMapping);
LEC_HANDLER(var_lecStatistics);
LEC_HANDLER(var_lecServervcc);
LEC_HANDLER(var_lecAtmaddr);
LEC_HANDLER(var_lecMacaddr);
LEC_HANDLER(var_lecRD);
LEC_HANDLER(var_lecArptbl);
LEC_HANDLER(var_lecArpRDtbl);
#undef LEC_HANDLER
