// The driver bodies of the configuration requests, built from the model's
// records: LEC_INIT, LES_ENABLE, LECS_ENABLE, IPATM_INIT and the bridged and
// routed PVC entries. Builders change nothing in the model; the bytes a
// body leaves unset go out as zero, never as what an earlier request left.
#include <algorithm>
#include <cstring>
#include "dai/dai_records.h"
#include "applet/model/atm_devices.h"
#include "platform/win32/winsock.h"

namespace {
// The address as a number with the first octet in the most significant byte.
std::uint32_t ipWord(const char* text) { return win32::htonl(win32::inet_addr(text)); }

// Names go out with a limit of 32 characters, unterminated when 32 long.
void copyName(char (&out)[32], const char* name, std::size_t nameSize) {
  const std::size_t len = strnlen(name, nameSize);
  std::memset(out, 0, sizeof out);
  std::memcpy(out, name, std::min(len, sizeof out));
}
}  // namespace

void AtmLEC::toLecReq(lec_req& out) const {
  std::memset(&out, 0, sizeof out);
  out.lecs = useLecs;
  hexToAtmAddress(serverAddr, out.atm);
  out.mfs = mtuCode;
  copyName(out.lan_name, elanName, sizeof elanName);
  out.tokenring = elanType;
  out.conn_config = static_cast<std::uint32_t>(pvcOnly);
  out.l3_mtu = static_cast<std::uint32_t>(l3Mtu);
  out.dflt_UBR_pcr = svcTraffic.PCR;
  out.dflt_ABR_pcr = svcTraffic.PCR;
  out.v2_capable = version;
  out.sel_multcast = version;
}

void AtmLES::toLesEnable(les_req& out) const {
  std::memset(&out, 0, sizeof out);
  copyName(out.elan_name, elanName, sizeof elanName);
  out.strict_elan_name = static_cast<std::uint32_t>(strictElanName);
  out.mtu = static_cast<std::uint32_t>(mtuCode);
  out.strict_mtu = static_cast<std::uint32_t>(strictMtu);
  out.elan_type = static_cast<std::uint32_t>(elanType);
  out.reserved = 0;
}

void AtmLECS::toLecsConfig(lecs_req& out) const {
  std::memset(&out, 0, sizeof out);
  hexToAtmAddress(serverAddr, out.atm);
  out.dflt_elan_type = static_cast<std::uint32_t>(elanType);
  out.dflt_eth_mtu = static_cast<std::uint32_t>(etherMtuCode);
  out.dflt_tr_mtu = static_cast<std::uint32_t>(trMtuCode);
  std::memcpy(out.esi_sel, out.atm + 13, sizeof out.esi_sel);
  out.les_index = 0;
}

void AtmIP1577::toIpAtmInit(ip1577_req& out) const {
  std::memset(&out, 0, sizeof out);
  out.zero0 = 0;
  out.zero2 = 0;
  for (int i = 0; i < MAX_ARP_SERVERS; ++i) {
    out.arp_server_ip[i] = ipWord(serverIp[i]);
    hexToAtmAddress(serverAtmAddr[i], out.arp_server_atm[i]);
  }
  for (int j = 0; j < MAX_CLIENT_ADDRS; ++j) {
    out.client_ip[j] = ipWord(clientAddr[j]);
    out.subnet_mask[j] = ipWord(clientMask[j]);
  }
  out.pvc_only = static_cast<std::uint32_t>(pvcOnly);
  out.pcr = traffic.PCR;
}

void AtmBridgedPvc::toPvcEntry(brdg_pvc_req& out) const {
  std::memset(&out, 0, sizeof out);
  std::memcpy(out.Addr, Addr.bytes, sizeof out.Addr);
  out.VC = VC;
  out.Encap = Encap;
  out.Bcast = Bcast;
  out.Srv_Cls = static_cast<std::uint32_t>(traffic.Srv_Cls);
  out.PCR = traffic.PCR;
  out.MCR = traffic.MCR;
  out.ICR = traffic.ICR;
  out.TBE = traffic.TBE;
  out.FRTT = traffic.FRTT;
  out.NRM_n = traffic.NRM_n;
  out.TRM_n = traffic.TRM_n;
  out.ADTF_n = traffic.ADTF_n;
  out.CDF_n = traffic.CDF_n;
  out.RIF_n = traffic.RIF_n;
  out.RDF_n = traffic.RDF_n;
}

void AtmRoutedPvc::toPvcEntry(ip_pvc_req& out) const {
  std::memset(&out, 0, sizeof out);
  // Network byte order: the first octet in the first byte.
  std::memcpy(&out.ip, Addr.octets, sizeof out.ip);
  out.VC = VC;
  out.Encap = static_cast<std::uint8_t>(Encap);
  out.Srv_Cls = static_cast<std::uint32_t>(traffic.Srv_Cls);
  out.PCR = traffic.PCR;
  // The driver refuses a minimum above the peak or an initial rate outside them.
  const std::uint32_t mcr = std::min(traffic.PCR, traffic.MCR);
  out.MCR = mcr;
  out.ICR = std::max(std::min(traffic.PCR, traffic.ICR), mcr);
  out.TBE = traffic.TBE;
  out.FRTT = traffic.FRTT;
  out.NRM_n = traffic.NRM_n;
  out.TRM_n = traffic.TRM_n;
  out.ADTF_n = traffic.ADTF_n;
  out.CDF_n = traffic.CDF_n;
  out.RIF_n = traffic.RIF_n;
  out.RDF_n = traffic.RDF_n;
}
