// The transfer copies of one adapter that the Setup notebook edits: flat
// records whose fields match the dialogs' controls. `xferBuffers` is the
// working copy the pages bind to; `xferSnapshot` is taken at the same moment
// so the apply step can tell what changed. The converters are the model
// records' toXfer and fromXfer (atm_devices.h).
#pragma once
#include <cstdint>
#include "applet/model/atm_devices.h"
#include "platform/rw/cstring.h"

struct PhyXferBuffer {
  std::int32_t framing = 0;
  std::int32_t vpi = 0;
  std::int32_t boardType = 0;
  std::int32_t backupAdapter = 0;
  std::int32_t autoSwitchBack = 0;
  std::int16_t boardStatus = 0;
  std::int16_t partner = 0;
  std::int32_t interruptNumber = 0;
  BoardInfo boardInfo;
  macAddress newMac;
  macAddress currentMac;
  std::int32_t useFactoryMac = 0;
};

struct SigXferBuffer {
  std::int16_t enabled = 0;
  std::int16_t uniRevIndex = 0;  // 0 "3.0", 1 "3.1", 2 "4.0"
  std::int32_t lowestSvcVci = 0;
  std::int32_t highestSvcVci = 0;
  std::int16_t uniAutoConfig = 0;  // enableIlmiAutoConfig
  std::int16_t addressReg = 0;     // enableAddressReg
  std::int16_t portDetect = 0;     // enablePortDetect
  std::int16_t nonStdPrefix = 0;   // enableNonStdPrefixReg
  RWCString prefixText;            // 26 hexadecimal digits
};

struct LECXferBuffer {
  RWCString elanName;
  RWCString serverPrefix;  // 26 digits
  RWCString serverEsiSel;  // 14 digits
  RWCString macText;       // colon form, shown only
  RWCString secondPrefix;
  RWCString secondEsiSel;
  std::int16_t spare = 0;
  std::int16_t l3Mtu = 0;
  std::int16_t useLecs = 0;
  std::int16_t enabled = 0;
  std::int16_t pvcOnly = 0;
  std::int16_t version = 0;
  std::int16_t enhancedVc = 0;
  trafficParams svcTraffic;
  rateUnits Rate_Units;
  std::int16_t mtuCode = 0;  // 0 1516, 1 4544, 2 9234, 3 18190, 4 1580
  std::int16_t elanType = 0;
  BridgedPvcList pvcs;
  std::int32_t defaultPvc = 0;
};

struct LESXferBuffer {
  std::int16_t mtuIndex = 0;  // 0 1516, 1 4544, 2 9234, 3 18190
  std::int16_t enabled = 0;
  std::int16_t strictMtu = 0;
  std::int16_t strictElanName = 0;
  std::int16_t elanType = 0;
  RWCString elanName;
  EsiSelectorList clients;
};

struct LECSXferBuffer {
  std::int16_t etherMtuIndex = 0;
  std::int16_t trMtuIndex = 0;
  std::int16_t enabled = 0;
  std::int16_t elanType = 0;
  RWCString prefix;  // 26 digits
  RWCString esiSel;  // 14 digits
};

struct IP1577XferBuffer {
  std::int16_t enabled = 0;
  std::int16_t pvcOnly = 0;
  std::int16_t arpServerIsLocal = 0;  // set by toXfer, never stored back
  std::int32_t serverCount = 0;
  RWCString serverPrefix[MAX_ARP_SERVERS];
  RWCString serverEsiSel[MAX_ARP_SERVERS];
  RWCString serverIp[MAX_ARP_SERVERS];
  RWCString clientAddr[MAX_CLIENT_ADDRS];
  RWCString clientMask[MAX_CLIENT_ADDRS];
  trafficParams traffic;
  rateUnits Rate_Units;
  RoutedPvcList pvcs;

  IP1577XferBuffer() = default;
  IP1577XferBuffer(const IP1577XferBuffer&) = default;
  IP1577XferBuffer& operator=(const IP1577XferBuffer& other);
  // Every field but the PVC list.
  bool operator==(const IP1577XferBuffer& other) const;
};

struct XferBuffers {
  PhyXferBuffer phy;
  SigXferBuffer sig;
  LECXferBuffer lec[MAX_CLIENTS];
  LESXferBuffer les[MAX_CLIENTS];
  LECSXferBuffer lecs;
  IP1577XferBuffer ip1577;
};

// The working copy the Setup pages edit; built just before atmDevices.
extern XferBuffers xferBuffers;
// The copy taken with it, that the apply step compares against.
extern XferBuffers xferSnapshot;
