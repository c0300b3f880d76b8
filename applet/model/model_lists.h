// The element types of the model's variable-length collections (MAC
// addresses, ESI-and-selector keys, traffic descriptors, bridged and routed
// PVCs) and the four containers built on them. The containers are the rw
// stand-ins; what this module adds is layout, defaults, copy and equality.
#pragma once
#include <cstdint>
#include <cstring>
#include "applet/base/addr_text.h"
#include "platform/rw/tvdlist.h"
#include "platform/rw/tvhdict.h"

// Six bytes, first byte first.
struct macAddress {
  std::uint8_t bytes[MAC_BYTES] = {};
  bool operator==(const macAddress& o) const { return std::memcmp(bytes, o.bytes, MAC_BYTES) == 0; }
};

// The last 7 bytes of an ATM address: the 6-byte ESI, then the selector.
struct esiSelector {
  std::uint8_t bytes[ESI_SEL_BYTES] = {};
  bool operator==(const esiSelector& o) const { return std::memcmp(bytes, o.bytes, ESI_SEL_BYTES) == 0; }
};

// The hash of MacAddressTable: bytes 2..5 (from 0) as a little-endian word.
unsigned hashMacAddress(const macAddress& mac);

// Traffic descriptor of a PVC, and the default SVC traffic of a client.
// Field names are the configuration keys that carry them.
struct trafficParams {
  std::int32_t Srv_Cls = 3;  // 0 CBR, 1 VBR, 2 ABR, 3 UBR
  std::uint32_t PCR = 352768;
  std::uint32_t spare1 = 0;  // carried and compared, never shown
  std::uint32_t spare2 = 0;
  std::uint32_t MCR = 0;
  std::uint32_t ICR = 352768;
  std::uint32_t TBE = 16777215;
  std::uint32_t FRTT = 16777215;
  std::uint8_t NRM_n = 4;
  std::uint8_t TRM_n = 7;
  std::uint16_t ADTF_n = 50;  // hundredths of a second
  std::uint8_t CDF_n = 3;
  std::uint8_t RIF_n = 15;
  std::uint8_t RDF_n = 11;

  bool operator==(const trafficParams& o) const;
};

// Display units (RATE_BITS..RATE_MBITS) of PCR, MCR and ICR; fourth byte 0.
struct rateUnits {
  std::uint8_t u[4] = {1, 1, 1, 0};
  bool operator==(const rateUnits& o) const { return std::memcmp(u, o.u, 4) == 0; }
};

struct brdg_pvc_req;  // driver body, built from a bridged PVC
struct ip_pvc_req;    // driver body, built from a routed PVC

// One bridged PVC of a LAN Emulation Client.
struct AtmBridgedPvc {
  std::int32_t Default = 0;
  macAddress Addr;
  std::uint16_t VC = 0;
  std::uint8_t Encap = 0;  // 1 LLC/SNAP, 0 null
  std::uint8_t Bcast = 0;
  trafficParams traffic;
  rateUnits Rate_Units;
  char rateText[20] = {};  // the PVC-file writer's scratch; never copied or compared

  AtmBridgedPvc() = default;
  AtmBridgedPvc(const AtmBridgedPvc& o) { *this = o; }
  AtmBridgedPvc& operator=(const AtmBridgedPvc& o);
  bool operator==(const AtmBridgedPvc& o) const;
  // The body of the PVC requests; the bytes it leaves unset are zero.
  void toPvcEntry(brdg_pvc_req& out) const;
  // Driver body of the PVC requests (toPvcEntry) is built beside the requests.
};

// One routed PVC of the classical-IP client.
struct AtmRoutedPvc {
  ipv4Address Addr;
  std::uint16_t VC = 32;
  std::int32_t Encap = 0;  // 1 LLC/SNAP, 0 null
  std::int32_t Bcast = 0;
  trafficParams traffic;
  rateUnits Rate_Units;
  char rateText[20] = {};

  AtmRoutedPvc() = default;
  AtmRoutedPvc(const AtmRoutedPvc& o) { *this = o; }
  AtmRoutedPvc& operator=(const AtmRoutedPvc& o);
  // Compares the address octets only, not its text or error flag.
  bool operator==(const AtmRoutedPvc& o) const;
  void toPvcEntry(ip_pvc_req& out) const;
};

using BridgedPvcList = RWTValDlist<AtmBridgedPvc>;
using RoutedPvcList = RWTValDlist<AtmRoutedPvc>;
using EsiSelectorList = RWTValDlist<esiSelector>;

// Counter baselines of the LES statistics page, keyed by client MAC.
class MacAddressTable : public RWTValHashDictionary<macAddress, std::int32_t> {
 public:
  static constexpr std::size_t kBuckets = 64;
  MacAddressTable() : RWTValHashDictionary(hashMacAddress, kBuckets) {}
};
