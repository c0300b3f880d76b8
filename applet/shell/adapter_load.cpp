// Start-up board load, the console-mode samples (a table) and the status
// poll; every line they write goes to appletLog.
#include "applet/shell/adapter_load.h"

#include <algorithm>
#include <cstring>
#include <ostream>

#include "applet/base/addr_text.h"
#include "applet/base/applet_log.h"

namespace {

// A board reporting 32 VCs gets a limit of 1024; one reporting 33 keeps 33.
constexpr int kSmallestVcLimit = 32;  // at or below it the board's answer is not believed
constexpr int kDefaultVcLimit = 1024;

// One MAC is copied to the board's own and current addresses, to every LEC of that adapter and to
// its classical-IP client.
void setBoardMac(AtmDevices& m, int n, const std::uint8_t mac[MAC_BYTES]) {
  std::memcpy(m.phy[n].macAddr.bytes, mac, MAC_BYTES);
  std::memcpy(m.phy[n].currentMacAddr.bytes, mac, MAC_BYTES);
  for (auto& lec : m.lec[n]) std::memcpy(lec.macAddr.bytes, mac, MAC_BYTES);
  std::memcpy(m.ip1577[n].macAddr.bytes, mac, MAC_BYTES);
}

// Without vcs or board info, max_vc, memory size and chip type keep their earlier values; the phy
// type comes from the SUNI statistics of port 0. deriveRates runs again at the end so the rates
// follow whatever phy type was read.
void loadBoard(aalInfo& boards, vccInfo* vcs, AtmDevices& m, int n) {
  BoardInfo& info = m.phy[n].boardInfo;
  if (vcs) {
    if (brd_info* bi = vcs->getBoardInfo(static_cast<std::uint8_t>(n))) {
      info.max_vc = static_cast<std::int32_t>(bi->max_vcs);
      info.buf_mem_size = static_cast<std::int32_t>(bi->buf_mem_size);
      info.chip_type = static_cast<std::int32_t>(bi->chip_type);
      info.deriveRates();
      std::int32_t& limit = m.sig[n].vciLimit;
      limit = info.max_vc;
      appletLog << "Board Info: ";
      printBoardInfo(appletLog, info);
      // The log shows the board's figure before the lower bound replaces it.
      appletLog << " Board Max VC == " << limit << std::endl;
      if (limit <= kSmallestVcLimit) limit = kDefaultVcLimit;
    }
  }
  if (suni_stats* s = boards.getSuniStats(static_cast<std::uint8_t>(n), 0))
    info.phy_type = static_cast<std::int32_t>(s->phy_type);
  info.deriveRates();
}

struct SampleAdapter {
  int adapter;
  bool present;
  int state;  // -1: left as it is
  BoardInfo board;
  bool hasBoard;
  const char* mac;  // also the description; null: none
};
// max_vc, buf_mem_size, chip_type, phy_type.
constexpr BoardInfo sampleBoard(int vcs, int mem, int chip, int phy) {
  BoardInfo b;
  b.max_vc = vcs;
  b.buf_mem_size = mem;
  b.chip_type = chip;
  b.phy_type = phy;
  return b;
}
// One entry per adapter index 0 to 7; a null MAC leaves that adapter's description as it was.
const SampleAdapter kSamples[] = {
    {0, true, -1, sampleBoard(4096, 0x100000, 2, 2), true, "BB:CC:DD:EE:FF:00"},
    {1, false, 1, {}, false, nullptr},
    {2, false, 2, {}, false, nullptr},
    {3, false, -1, sampleBoard(1024, 0x20000, 2, 1), true, nullptr},
    {4, false, -1, sampleBoard(1024, 0x80000, 0, 4), true, nullptr},
    {5, true, 2, sampleBoard(1024, 0x20000, 2, 2), true, nullptr},
    {6, false, -1, sampleBoard(1024, 0x100000, 2, 6), true, nullptr},
    {7, true, -1, sampleBoard(4096, 0x100000, 2, 5), true, "56:78:9A:BC:DE:F0"},
};
// Driver client counts of the samples; 16 for the others.
constexpr int kSampleClients[MAX_ADAPTERS] = {16, 7, 8, 9, 2, 16, 16, 16};

}  // namespace

// With boards null, nothing is read and driverBoards stays 0. A board absent from the mask gets
// "-" and its present flag is left as it was; a present board whose MAC cannot be read is marked
// absent and "Not Installed".
BoardLoad loadDriverBoards(aalInfo* boards, vccInfo* vcs, AtmDevices& m, std::uint8_t present[MAX_ADAPTERS],
                           bool consoleMode) {
  BoardLoad load;
  brds_state* state = nullptr;
  if (boards) {
    if (package_rev* rev = boards->getPackageRev()) {
      load.version.assign(rev->text, strnlen(rev->text, sizeof rev->text));
      load.versionRead = true;
    }
    state = boards->getBoardsState();
  }
  if (state) {
    // Copied at once: the next request through the object reuses the buffer.
    const brds_state answer = *state;
    load.driverBoards = answer.nbrds;
    appletLog << "NumBoards  - " << answer.nbrds << std::endl;
    appletLog << "Board Mask - 0x" << std::hex << answer.brds_present << std::dec << std::endl;
    for (int n = 0; n < MAX_ADAPTERS; ++n) {
      AtmPhy& phy = m.phy[n];
      if (!(answer.brds_present & (1u << n))) {
        phy.description = "-";
        continue;
      }
      brds_macaddr* mac = boards->getBoardMacAddr(static_cast<std::uint8_t>(n));
      if (!mac) {
        present[n] = 0;
        phy.description = "Not Installed";
        continue;
      }
      setBoardMac(m, n, mac->mac);
      phy.description = formatMacAddress(phy.currentMacAddr.bytes);
      present[n] = 1;
      loadBoard(*boards, vcs, m, n);
    }
  }
  appletLog << "Registry NumBoards - " << m.adapterCount << std::endl;
  // Samples appear only in console mode when the driver reported no boards; the adapter count is
  // then forced to all eight.
  const bool samples = consoleMode && load.driverBoards == 0;
  if (samples) m.adapterCount = MAX_ADAPTERS;
  // Indices from the driver's board count up to the adapter count get a description from their
  // present flag: nbrds 2 with 4 adapters sets indices 2 and 3.
  for (int n = std::clamp(load.driverBoards, 0, MAX_ADAPTERS); n < std::min<int>(m.adapterCount, MAX_ADAPTERS); ++n)
    m.phy[n].description = present[n] ? "" : "Not Installed";
  // Runs after the loop, so sample MACs replace the descriptions it just wrote.
  if (samples) loadSampleAdapters(m, present);
  return load;
}

// Present flags are only ever set here, never cleared; a state of -1 becomes 0.
void loadSampleAdapters(AtmDevices& m, std::uint8_t present[MAX_ADAPTERS]) {
  std::copy(std::begin(kSampleClients), std::end(kSampleClients), m.clientCount);
  for (const SampleAdapter& s : kSamples) {
    AtmPhy& phy = m.phy[s.adapter];
    if (s.present) present[s.adapter] = 1;
    // The samples stand in for a driver, which gives every board a state.
    phy.boardStatus = static_cast<std::int16_t>(s.state >= 0 ? s.state : 0);
    if (s.hasBoard) {
      phy.boardInfo.max_vc = s.board.max_vc;
      phy.boardInfo.buf_mem_size = s.board.buf_mem_size;
      phy.boardInfo.chip_type = s.board.chip_type;
      phy.boardInfo.phy_type = s.board.phy_type;
      phy.boardInfo.deriveRates();
    }
    if (s.mac) {
      std::uint8_t mac[MAC_BYTES];
      parseMacAddress(s.mac, mac);
      std::memcpy(phy.macAddr.bytes, mac, MAC_BYTES);
      std::memcpy(phy.currentMacAddr.bytes, mac, MAC_BYTES);
      phy.description = s.mac;
    }
  }
}

// Absent adapters are skipped; the first adapter whose status cannot be read ends the poll for all
// higher ones. True when any polled board's status or partner changed.
bool pollBoardStatus(aalInfo& boards, AtmDevices& m, const std::uint8_t present[MAX_ADAPTERS]) {
  bool changed = false;
  for (int n = 0; n < MAX_ADAPTERS; ++n) {
    if (!present[n]) continue;
    AtmPhy& phy = m.phy[n];
    const std::int16_t status = phy.boardStatus, partner = phy.partner;
    rls_status* rls = boards.getRlsStatus(static_cast<std::uint8_t>(n));
    if (!rls) break;
    phy.setRlsStatus(rls->state, rls->partner);
    changed |= phy.boardStatus != status || phy.partner != partner;
  }
  return changed;
}
