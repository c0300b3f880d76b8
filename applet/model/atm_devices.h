// The adapter model: up to eight adapters, each with its physical layer,
// signalling, 16 LAN Emulation Clients, 16 LAN Emulation Servers, the
// configuration server and the classical-IP client, every field built with
// its default. One process-wide instance, `atmDevices`.
// Divisions: board information; per-adapter records; AtmDevices.
#pragma once
#include <cstdint>
#include <iosfwd>
#include "dai/dai_api.h"
#include "applet/model/model_lists.h"
#include "applet/base/cell_rate.h"
#include "platform/rw/cstring.h"

constexpr int MAX_ARP_SERVERS = 16;
constexpr int MAX_CLIENT_ADDRS = 5;
constexpr std::size_t ATM_TEXT_SIZE = ATM_ADDR_DIGITS + 1;

// "4" followed by 39 "0": the address 0x40 and 19 zero bytes.
inline constexpr char DEFAULT_ATM_TEXT[ATM_TEXT_SIZE] = "4000000000000000000000000000000000000000";
static_assert(sizeof(DEFAULT_ATM_TEXT) == 41);

// The transfer records (xfer_buffers.h) and driver bodies (dai_records.h)
// that the records' converters and body builders fill.
struct PhyXferBuffer;
struct SigXferBuffer;
struct LECXferBuffer;
struct LESXferBuffer;
struct LECSXferBuffer;
struct IP1577XferBuffer;
struct lec_req;
struct les_req;
struct lecs_req;
struct ip1577_req;

// --------------------------------------------------------- board information

struct BoardInfo {
  std::int32_t max_vc = 4096;
  std::int32_t buf_mem_size = 1048576;
  std::int32_t chip_type = 2;
  std::int32_t phy_type = 2;   // 1 "25 Mb/s", 2 "OC3c MM", ... 6 "E3"
  std::int32_t abrCapable = 0;  // derived
  cellRate lineRate{352768, 352768, RATE_CELLS, 2, 0};  // derived

  // abrCapable and lineRate from chip_type and phy_type; the line rate keeps
  // its display unit.
  void deriveRates();
};

// Six labelled lines: max_vc, buf_mem_size, chip_type, phy_type, abrCapable, lineRate.
void printBoardInfo(std::ostream& log, const BoardInfo& info);

// --------------------------------------------------------- per-adapter records

// Connection limits shared by all adapters (section /GlobalSigParams0).
struct sigGlobalCfg_s {
  std::uint8_t rev = 1;
  std::uint8_t type = 0;
  std::uint16_t MaxUsersPerPort = 32;
  std::uint32_t PtToPt = 1024;
  std::uint32_t PtToMpt = 24;
  std::uint32_t EndPtsOnptTompt = 256;
};
static_assert(sizeof(sigGlobalCfg_s) == 16);

// A board whose state the driver has not given (no driver, or one that
// does not answer): shown as unknown, never taken for one of its states.
inline constexpr std::int16_t kBoardStateUnknown = -1;

struct AtmPhy {
  std::int32_t framing = 0;  // 0 SONET, 1 SDH (`Framing`, registry `SUNIMode`)
  std::int32_t vpi = 0;      // `VPI`
  BoardInfo boardInfo;
  // The redundant-link values as last read from the configuration file.
  std::int32_t rlPrimaryRead = 1;
  std::int32_t rlBackupRead = -1;
  std::int32_t rlAutoSwitchRead = 0;
  // The redundant-link values Setup edits and the writers save.
  std::int32_t boardType = 1;       // 1 Primary, 0 Backup (`RLPrimary`)
  std::int32_t backupAdapter = -1;  // -1 none (`RLBackup`)
  std::int32_t autoSwitchBack = 0;  // `RLAutoSwitch`
  // From the driver: 0 active, 1 inactive, 2 down; unknown until it answers.
  std::int16_t boardStatus = kBoardStateUnknown;
  std::int16_t partner = -1;        // redundant-link partner, -1 none
  macAddress macAddr;               // configured
  macAddress currentMacAddr;        // as the driver reports it
  std::int32_t useFactoryMac = 0;
  RWCString description = "-";  // MAC in colon form, "Not Installed" or "-"
  RWCString statusSentence;
  std::int32_t interruptNumber = -1;  // `InterruptNumber`, -1 automatic

  void setRlsStatus(std::int16_t status, std::int16_t partnerBoard) {
    boardStatus = status;
    partner = partnerBoard;
  }
  void toXfer(PhyXferBuffer& x) const;
  void fromXfer(const PhyXferBuffer& x);
};

// The default sub-records of the signalling port configuration.
q2931Def q2931Defaults();
qsaalDef qsaalDefaults();
ilmiDef ilmiDefaults();
sigPortCfg_s sigPortCfgDefaults();

struct AtmSig {
  std::int32_t enabled = 1;      // `Enabled`
  std::int32_t uniRevIndex = 1;  // 0 UNI 3.0, 1 UNI 3.1, 2 UNI 4.0 (`UniRev`)
  sigPortCfg_s portCfg = sigPortCfgDefaults();
  RWCString sigRegKey;             // the signalling driver's parameters key
  std::int32_t lowestSvcVci = 32;
  std::int32_t vciLimit = 1024;    // one more than the highest SVC VCI
  char prefixText[ATM_TEXT_SIZE];  // scratch for the static prefix as hex digits

  AtmSig();
  void toXfer(SigXferBuffer& x) const;
  void fromXfer(const SigXferBuffer& x);
};

struct AtmLEC {
  std::int32_t enabled = 0;     // `Enabled`
  std::int32_t pvcOnly = 0;     // `Config`
  std::int32_t version = 0;     // 0 LANE v1, 1 v2 capable, 2 MPOA (`V2_Capable`)
  std::int32_t enhancedVc = 0;  // `EnhancedVC`
  trafficParams svcTraffic;     // default SVC traffic
  rateUnits Rate_Units;         // `Rate_Units`
  char elanName[32] = {};       // `ElanName`
  std::int32_t mtuCode = 1;     // `Mfs`: 1 1516, 2 4544, 3 9234, 4 18190, 5 1580
  std::int32_t l3Mtu = 0;       // `L3Mtu`
  std::int32_t useLecs = 1;     // `Lecs`: 1 join through the LECS, 0 the given LES
  std::int32_t elanType = 0;    // 0 Ethernet, else Token Ring (`ElanType`)
  char serverAddr[ATM_TEXT_SIZE];  // LECS or LES (`AtmPrefix`, `AtmEsiSel`)
  macAddress macAddr;
  char pvcFile[256] = {};  // `PvcConfFile`
  std::int32_t spare = 0;  // carried to the transfer copy and compared, nothing sets it
  char secondAddr[ATM_TEXT_SIZE];  // memory only
  BridgedPvcList pvcs;
  std::int32_t defaultPvc = -1;  // index in pvcs, -1 none
  RWCString clientRegKey;

  AtmLEC();
  void toXfer(LECXferBuffer& x) const;
  void fromXfer(const LECXferBuffer& x);
  void toLecReq(lec_req& out) const;  // body of LEC_INIT
};

struct AtmLES {
  std::int32_t enabled = 0;         // `Enabled`
  char elanName[32] = {};           // `ElanName`
  std::int32_t mtuCode = 1;         // `Mfs`
  std::int32_t elanType = 1;        // 1 Ethernet, 2 Token Ring
  std::int32_t strictMtu = 0;       // `MfsStrict`
  std::int32_t strictElanName = 0;  // `ElanNameStrict`
  char clientTableFile[256] = {};   // `ElanTbl`
  EsiSelectorList clients;          // static ELAN-client mappings

  void toXfer(LESXferBuffer& x) const;
  void fromXfer(const LESXferBuffer& x);
  void toLesEnable(les_req& out) const;  // body of LES_ENABLE
};

struct AtmLECS {
  std::int32_t enabled = 0;       // `Enabled`
  std::int32_t elanType = 1;      // default ELAN type (`ElanType`)
  std::int32_t etherMtuCode = 1;  // `EtherMfs`
  std::int32_t trMtuCode = 1;     // `TRMfs`
  char serverAddr[ATM_TEXT_SIZE];  // `AtmPrefix`, `AtmEsiSel`

  AtmLECS();
  void toXfer(LECSXferBuffer& x) const;
  void fromXfer(const LECSXferBuffer& x);
  void toLecsConfig(lecs_req& out) const;  // body of LECS_ENABLE
};

struct AtmIP1577 {
  std::int32_t enabled = 0;          // `Enabled`
  std::int32_t pvcOnly = 0;          // `Config`
  std::int32_t serverCount = 1;      // 1..16 (`NumServers`)
  std::int32_t clientAddrCount = 1;  // 1..5 (`NumClientAddrs`)
  char serverIp[MAX_ARP_SERVERS][18] = {};     // `ServerIPAddress<i>`
  char clientMask[MAX_CLIENT_ADDRS][18] = {};  // `ServerIPMask<i>`
  char clientAddr[MAX_CLIENT_ADDRS][18] = {};  // `IPAddress<i>`
  char serverAtmAddr[MAX_ARP_SERVERS][ATM_TEXT_SIZE];  // `AtmPrefix<i>`, `AtmEsiSel<i>`
  macAddress macAddr;
  char pvcFile[256] = {};  // `PvcConfFile`
  RoutedPvcList pvcs;
  RWCString clientRegKey;
  std::int32_t mtuCode = 3;  // registry `MaxMTU`
  trafficParams traffic;     // default traffic
  rateUnits Rate_Units;      // `Rate_Units`

  AtmIP1577();
  void toXfer(IP1577XferBuffer& x) const;
  void fromXfer(const IP1577XferBuffer& x);
  void toIpAtmInit(ip1577_req& out) const;  // body of IPATM_INIT
};

// --------------------------------------------------------------- AtmDevices

struct AtmDevices {
  AtmPhy phy[MAX_ADAPTERS];
  AtmSig sig[MAX_ADAPTERS];
  sigGlobalCfg_s sigGlobal;
  AtmLEC lec[MAX_ADAPTERS][MAX_CLIENTS];
  AtmLES les[MAX_ADAPTERS][MAX_CLIENTS];
  AtmLECS lecs[MAX_ADAPTERS];
  AtmIP1577 ip1577[MAX_ADAPTERS];
  std::int32_t adapterCount = 0;  // registry `NumberOfAdapter`
  std::int32_t clientCount[MAX_ADAPTERS] = {};  // registry `NumOfClientsOnAdapter<n>`
  std::int32_t oncePvcOnly[MAX_ADAPTERS][MAX_CLIENTS] = {};  // set by the apply step, never cleared
};

// The one model of the applet, built with every default at module load.
extern AtmDevices atmDevices;
