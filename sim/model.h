// The simulated driver's state: up to eight adapters with their physical
// layer, redundant link, signalling, LAN emulation, classical IP and MPOA
// parts and the tables the driver reports. Counters are rates over a link's
// up time, so their values follow from the clock alone.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "dai/dai_api.h"

namespace sim {

using Mac = std::array<std::uint8_t, 6>;
using AtmAddr = std::array<std::uint8_t, 20>;
using EsiSel = std::array<std::uint8_t, 7>;

// base + rate * seconds of link up time, kept to 32 bits as the driver's are.
struct Counter {
  double base = 0;
  double rate = 0;
  std::uint32_t at(double up) const {
    double v = std::fmod(base + rate * up, 4294967296.0);  // wraps as the driver's words do
    return v > 0 ? static_cast<std::uint32_t>(v) : 0u;      // also NaN and negatives
  }
};

// A block of 32-bit words (statistics replies) whose named words count.
struct WordBlock {
  std::map<int, Counter> words;  // byte offset -> counter
};

struct Vc {
  std::uint16_t vci = 0;
  char kind = 'S';
  std::uint8_t svc = 1;  // 1 UBR, 2 VBR, 4 CBR, 8 ABR
  std::uint16_t timeout = 0;
  Counter tx, rx, crc, pte, ofl;
  AtmAddr remote{};
};

struct LeArpEntry {
  Mac mac{};
  AtmAddr atm{};
  std::uint16_t vci = 0;
  bool switched = true;
  bool remote = false;  // entry_type non-zero
  std::uint8_t svc = 1;
  Counter tx, rx;
};

// A client's LE-ARP cache: its entries in the order they were learnt (the
// order its table reads give), with an index in MAC order so that the MIB
// walk finds the entry after a MAC without reading the whole cache. MACs are
// changed only through erase and push_back, which keep the index.
class LeArpCache {
 public:
  using const_iterator = std::vector<LeArpEntry>::const_iterator;
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const LeArpEntry& operator[](std::size_t i) const { return entries_[i]; }

  void push_back(const LeArpEntry& e);
  void erase(const_iterator at);
  void clear() {
    entries_.clear();
    byMac_.clear();
  }
  // The entry of that MAC (the first learnt, should two share it), or null.
  LeArpEntry* find(const Mac& mac);
  // The first entry in MAC order at or above mac (strictly above when
  // `after`), or null.
  const LeArpEntry* from(const Mac& mac, bool after) const;

 private:
  std::vector<LeArpEntry> entries_;
  std::vector<std::uint32_t> byMac_;  // positions in entries_, ascending MAC, then learnt
};

struct BridgedPvc {
  Mac mac{};
  std::uint16_t vci = 0;
  std::uint8_t encap = 1, bcast = 0;
  std::uint32_t srvCls = 3, pcr = 0;
  bool isDefault = false;
  Counter tx, rx;
};

struct RoutedPvc {
  std::uint32_t ip = 0;  // as sent: network byte order
  std::uint16_t vci = 0;
  std::uint8_t encap = 1;
  std::uint32_t pcr = 0;
  Counter tx, rx;
};

struct MpsEntry {
  Mac mac{};
  AtmAddr atm{};
  std::uint16_t keepAlive = 0;
};

struct IngressEntry {
  std::array<std::uint8_t, 4> ip{};
  std::uint16_t state = 3, holdTime = 0, mpsIndex = 0, vci = 0;
  Counter framesSc, framesLane;
  AtmAddr egress{};
};

struct EgressEntry {
  AtmAddr ingress{};
  std::uint16_t state = 2, holdTime = 0, mpsIndex = 0;
  std::uint32_t cacheId = 0;
  Counter packets;
  std::vector<std::uint8_t> dll;
};

struct Mpoa {
  std::vector<MpsEntry> mps;
  std::vector<IngressEntry> ingress;
  std::vector<EgressEntry> egress;
  std::array<Counter, 10> counters{};
};

// Driver LEC states: 0 disabled, 2 initial, 3 configure, 4 join, 6 BUS
// connect, 7 operational (the MPOA page's "7 or 8").
// The frame size of a client's MTU code (1516, 4544, 9234, 18190, 1580 for
// codes 1 to 5; anything else counts as 1516).
constexpr std::uint32_t lecFrameBytes(int code) {
  constexpr std::uint32_t kBytes[] = {1516, 1516, 4544, 9234, 18190, 1580};
  return kBytes[code >= 0 && code <= 5 ? code : 0];
}

struct Lec {
  bool declared = false;  // has a network interface
  bool enabled = false;
  double since = 0;       // when it was last (re)initialised
  int holdState = -1;     // a state the scenario pins, -1 none
  bool useLecs = true, pvcOnly = false, enhanced = false;
  int mtu = 1, lanType = 1, version = 0;  // lanType: 1 Ethernet, 2 Token Ring
  std::string elan;
  AtmAddr atm{}, server{}, les{}, bus{}, lecsAddr{};
  std::uint16_t ctlDirectVci = 0, ctlDistributeVci = 0, mcastSendVci = 0;
  std::vector<std::pair<std::uint16_t, AtmAddr>> mcastForward;
  LeArpCache leArp;
  std::vector<BridgedPvc> pvcs;
  Mpoa mpoa;
  std::array<Counter, 7> stats{};  // objects 32..38
  std::map<int, std::uint32_t> mib;  // object number -> value, overrides
};

struct LesClient {
  Mac mac{};
  AtmAddr atm{};
  std::uint16_t lecid = 0, state = 3, cdVci = 0, msVci = 0;
  Counter cdTx, cdRx, msTx, msRx;
};

// LES states: 0 disabled, 2 starting, 1 operational.
struct Les {
  bool enabled = false;
  double since = 0;
  int holdState = -1;  // a state the scenario pins, -1 none
  std::string elan;
  int lanType = 1, mtu = 1;
  bool strictName = false, strictMtu = false;
  AtmAddr atm{}, bus{};
  std::vector<LesClient> clients;
};

struct LecsMapping {
  EsiSel esi{};
  std::uint8_t les = 0;
  std::uint8_t state = 1;  // 1 mapped, 2 joined
};

// LECS states: 0 disabled, 2 enabled, waiting for LECS_GO, 4 serving.
struct LecsServer {
  bool enabled = false, go = false;
  double since = 0;
  int holdState = -1;
  AtmAddr atm{};
  int elanType = 1, ethMtu = 1, trMtu = 1;
  bool registered = true;
  std::vector<LecsMapping> mappings;
  Counter valid, invalid, rejected, made;
  std::uint32_t open = 0;
};

struct IpArpEntry {
  std::uint16_t state = 2;
  bool switched = true;
  std::uint16_t vci = 0;
  Counter tx, rx;
  std::array<std::uint8_t, 4> ip{};
  AtmAddr atm{};
};

// Classical-IP states: 0 disabled, 3 waiting for the ATMARP server, 5 up.
struct IpClient {
  bool enabled = false, pvcOnly = false;
  double since = 0;
  int holdState = -1;
  std::uint32_t pcr = 0;
  std::vector<IpArpEntry> arp;
  std::vector<RoutedPvc> pvcs;
  WordBlock stats;
};

struct Signalling {
  bool portEnabled = true;
  double since = 0;  // when it last (re)started
  int holdIlmi = -1, holdSaal = -1, holdSig = -1;  // states the scenario pins
  bool addressReg = true;
  std::uint8_t uniRev = 1, cfgState = 1;
  AtmAddr atm{};
  std::vector<std::uint8_t> portCfg;  // last DaiSigPortCfg body, as sent
  std::array<std::uint8_t, 3> trace{};
  std::uint32_t neighborIp = 0;
  std::string neighborName;
};

// Redundant link. state: 0 active, 1 inactive/available, 2 down.
struct Rls {
  int boardType = 1;  // 1 primary, 0 backup
  int backup = -1;
  int autoSwitch = 0;
  std::int16_t state = 0;
  std::int16_t partner = -1;
};

struct Adapter {
  bool present = false;
  Mac mac{}, factoryMac{};
  std::uint32_t maxVc = 4096, bufMem = 1048576, chipType = 2, phyType = 2;
  std::uint32_t framing = 0, vpi = 0;
  Rls rls;
  bool linkUp = true;
  double upAcc = 0, upSince = 0;      // link up time: accumulated, and since when
  double downAcc = 0, downSince = 0;  // link down time, likewise
  double linkSince = -60;             // when the link last came up: what starts over after it
  Signalling sig;
  std::array<Lec, MAX_CLIENTS> lec{};
  std::array<Les, MAX_CLIENTS> les{};
  LecsServer lecs;
  IpClient ip;
  std::vector<Vc> vcs;
  WordBlock aal, suni;
  std::array<Counter, 10> mpcGlobal{};
  std::int32_t cardType = 2, zephRam = 131072, reassembly = 1;

  double up(double now) const { return upAcc + (linkUp ? now - upSince : 0); }
  double down(double now) const { return downAcc + (linkUp ? 0 : now - downSince); }
};

struct Model {
  std::string packageRev = "Kr7140 ATM driver 3.04";
  std::uint16_t brdsStatus = 0;
  std::array<Adapter, MAX_ADAPTERS> adapters{};
};

}  // namespace sim
