// The ATM module of Dunmore: the interface configuration, TC sublayer, VCL
// and AAL5 VCC tables of the ATM MIB for every link the TCP/IP stack knows
// as an "atm" interface. Everything is read from the driver per request;
// the module keeps only the links' interface indexes found at start-up.
#pragma once
#include <cstdint>
#include <vector>
#include "agents/common/common.h"
#include "agents/common/snmp_dai.h"

// Magic numbers: the column numbers within each table.
// atmInterfaceConfTable
constexpr std::int32_t ATMINTERFACEMAXVPCS = 1;
constexpr std::int32_t ATMINTERFACEMAXVCCS = 2;
constexpr std::int32_t ATMINTERFACECONFVPCS = 3;
constexpr std::int32_t ATMINTERFACECONFVCCS = 4;
constexpr std::int32_t ATMINTERFACEMAXACTIVEVPIBITS = 5;
constexpr std::int32_t ATMINTERFACEMAXACTIVEVCIBITS = 6;
constexpr std::int32_t ATMINTERFACEILMIVPI = 7;
constexpr std::int32_t ATMINTERFACEILMIVCI = 8;
constexpr std::int32_t ATMINTERFACEADDRESSTYPE = 9;
constexpr std::int32_t ATMINTERFACEADMINADDRESS = 10;
constexpr std::int32_t ATMINTERFACEMYNEIGHBORIPADDRESS = 11;
constexpr std::int32_t ATMINTERFACEMYNEIGHBORIFNAME = 12;
// atmInterfaceTCTable
constexpr std::int32_t ATMINTERFACEOCDEVENTS = 1;
constexpr std::int32_t ATMINTERFACETCALARMSTATE = 2;
// atmVclTable
constexpr std::int32_t ATMVCLVPI = 1;
constexpr std::int32_t ATMVCLVCI = 2;
constexpr std::int32_t ATMVCLADMINSTATUS = 3;
constexpr std::int32_t ATMVCLOPERSTATUS = 4;
constexpr std::int32_t ATMVCLLASTCHANGE = 5;
constexpr std::int32_t ATMVCLRECEIVETRAFFICDESCRINDEX = 6;
constexpr std::int32_t ATMVCLTRANSMITTRAFFICDESCRINDEX = 7;
constexpr std::int32_t ATMVCCAALTYPE = 8;
constexpr std::int32_t ATMVCCAAL5CPCSTRANSMITSDUSIZE = 9;
constexpr std::int32_t ATMVCCAAL5CPCSRECEIVESDUSIZE = 10;
constexpr std::int32_t ATMVCCAAL5ENCAPSTYPE = 11;
constexpr std::int32_t ATMVCLCROSSCONNECTIDENTIFIER = 12;
constexpr std::int32_t ATMVCLROWSTATUS = 13;
// aal5VccTable
constexpr std::int32_t AAL5VCCCRCERRORS = 3;
constexpr std::int32_t AAL5VCCSARTIMEOUTS = 4;
constexpr std::int32_t AAL5VCCOVERSIZEDSDUS = 5;

constexpr int ATM_VARIABLES = 30;
// The CPCS SDU size answered for every VC (the MIB's default for AAL5).
constexpr std::int32_t ATM_CPCS_SDU_SIZE = 9188;
// Encapsulations of a link's VCs (atmVccAal5EncapsType).
constexpr std::int32_t ENCAPS_ROUTED = 1;
constexpr std::int32_t ENCAPS_BRIDGED_8023 = 2;
constexpr std::int32_t ENCAPS_BRIDGED_8025 = 3;
constexpr int MAX_LINK_VCS = 4096;

// One configuration row, from the signalling driver's ATM-MIB block.
struct atm_conf_tbl_t {
  std::int32_t atmInterfaceMaxVpcs;
  std::int32_t atmInterfaceMaxVccs;
  std::int32_t atmInterfaceConfVpcs;
  std::int32_t atmInterfaceConfVccs;
  std::int32_t atmInterfaceMaxActiveVpiBits;
  std::int32_t atmInterfaceMaxActiveVciBits;
  std::int32_t atmInterfaceIlmiVpi;
  std::int32_t atmInterfaceIlmiVci;
  std::int32_t atmInterfaceAddressType;  // the driver's code
  std::uint8_t atmInterfaceAdminAddress[20];
  std::uint32_t atmInterfaceMyNeighborIpAddress;  // as the driver gives it
  char atmInterfaceMyNeighborIfName[32];
};

// One VC of a link's VC list; the module fills vci and the encapsulation.
struct atm_vcl_tbl_t {
  std::int32_t ifindex, vpi, vci, atmvcladminstatus, atmvcloperstatus, atmvcllastchange,
      atmvclrecievetrafficdescrindex, atmvcltransmitdescrindex, atmvccaaltype,
      atmvccaal5cpcstxsdusize, atmvccaal5cpcsrxsdusize, atmvccaal5encapstype,
      atmvclcrossconnectid, atmvclrowstatus;
};
static_assert(sizeof(atm_vcl_tbl_t) == 56);

// The three AAL5 error counters of one VCI.
struct atm_aal5vcc_tbl_t {
  std::uint32_t crc, pte, ofl;
};

extern const variable Atm_variables[ATM_VARIABLES];
extern std::int32_t atmindex[MAX_ADAPTERS];  // ifIndex of link n's atm interface, -1 for none
extern int active_atm_interfaces;         // links 0 to this minus 1 may have one
extern int ifinterfaces;                  // entries seen by the start-up walk

int init_atm();
// The link's configuration row; 1, or -1 when the read fails or the driver
// answers a status other than 0.
int get_atmconfig_table(int link, atm_conf_tbl_t* row);
// The AAL5 error counters of one VCI of a link; 1 or -1.
int get_aal5_vcc_stats(int vci, int link, atm_aal5vcc_tbl_t* out);
// The link's VCs: the bridged PVCs of its LEC units, then its routed PVCs;
// *failed set when a table read told nothing (the list is then not whole).
std::vector<atm_vcl_tbl_t> atm_link_vcs(int link, bool* failed);

const unsigned char* var_AtmConfig(const variable* vp, UINT* name, std::size_t* length, int exact,
                                   std::size_t* var_len, WriteMethod* write_method);
const unsigned char* var_AtmTcSublayer(const variable* vp, UINT* name, std::size_t* length,
                                       int exact, std::size_t* var_len,
                                       WriteMethod* write_method);
const unsigned char* var_AtmVclTbl(const variable* vp, UINT* name, std::size_t* length, int exact,
                                   std::size_t* var_len, WriteMethod* write_method);
const unsigned char* var_AtmAal5VccTbl(const variable* vp, UINT* name, std::size_t* length,
                                       int exact, std::size_t* var_len,
                                       WriteMethod* write_method);
