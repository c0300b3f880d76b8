// The adapter model's defaults (what every adapter shows without a file,
// registry or driver), the board-capability derivation and its log lines.
#include "applet/model/atm_devices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace {
// Every one of the MAX_ADAPTERS slots must show the same values, and SCOPED_TRACE(n) names the
// failing slot in each message.
TEST(AtmDevicesDefaults, EveryAdapterStartsFromTheSameDefaults) {
  // A fresh model, not the process-wide one other tests may change.
  auto model = std::make_unique<AtmDevices>();
  // No adapter is counted yet, even though every slot already holds its defaults.
  EXPECT_EQ(model->adapterCount, 0);
  for (int n = 0; n < MAX_ADAPTERS; ++n) {
    SCOPED_TRACE(n);
    const AtmPhy& phy = model->phy[n];
    EXPECT_EQ(phy.boardType, 1);
    EXPECT_EQ(phy.backupAdapter, -1);
    EXPECT_EQ(phy.rlPrimaryRead, 1);
    EXPECT_EQ(phy.rlBackupRead, -1);
    EXPECT_EQ(phy.partner, -1);
    EXPECT_EQ(phy.interruptNumber, -1);
    EXPECT_EQ(phy.description, RWCString("-"));
    EXPECT_EQ(phy.boardInfo.max_vc, 4096);
    EXPECT_EQ(phy.boardInfo.buf_mem_size, 1048576);
    // The line rate starts in cell units, which is why PrintsSixLabelledLines shows this same
    // 352768 followed by Cell/s.
    EXPECT_EQ(phy.boardInfo.lineRate.cells, 352768u);
    EXPECT_EQ(phy.boardInfo.lineRate.unit, RATE_CELLS);

    const AtmSig& sig = model->sig[n];
    EXPECT_EQ(sig.enabled, 1);
    EXPECT_EQ(sig.uniRevIndex, 1);  // UNI 3.1
    EXPECT_EQ(sig.lowestSvcVci, 32);
    EXPECT_EQ(sig.vciLimit, 1024);
    const sigPortCfg_s& cfg = sig.portCfg;
    EXPECT_EQ(cfg.rev, 1);
    EXPECT_EQ(cfg.adminStatus, 1);
    EXPECT_EQ(cfg.q2931.uniRev, 2);
    EXPECT_EQ(cfg.q2931.svcRange.startVci, 32);
    // The SVC range ends at 1023, one below vciLimit 1024. AtmSig::toXfer uses the same relation
    // when it fills highestSvcVci.
    EXPECT_EQ(cfg.q2931.svcRange.endVci, 1023);
    EXPECT_EQ(cfg.q2931.sigVci, 5);
    EXPECT_EQ(cfg.q2931.timers.t301, 180u);
    EXPECT_EQ(cfg.q2931.timers.t331, 60u);
    EXPECT_EQ(cfg.q2931.sigVcRate.serviceCat, 6);
    EXPECT_EQ(cfg.q2931.sigVcRate.rate.peakCellRate_01, 2825660u);
    EXPECT_EQ(cfg.q2931.sigVcRate.abr.useMask, 0xFFFF);
    EXPECT_EQ(cfg.q2931.sigVcRate.bstEffortReq, 1);
    EXPECT_EQ(cfg.qSaal.maxSTAT, 67u);
    EXPECT_EQ(cfg.qSaal.timers.timerIdle, 150u);
    EXPECT_EQ(cfg.ilmi.enableAddressReg, 1);
    EXPECT_EQ(cfg.ilmi.enablePortDetect, 1);
    EXPECT_EQ(cfg.ilmi.enableNonStdPrefixReg, 0);
    EXPECT_EQ(cfg.ilmi.enableIlmiAutoConfig, 1);
    EXPECT_EQ(cfg.ilmi.ilmiVci, 16);
    EXPECT_EQ(cfg.ilmi.timers.NoNetPrefixSet, 100u);
    EXPECT_EQ(cfg.ilmi.staticAddr.nmbPlan, 9);
    EXPECT_EQ(cfg.ilmi.staticAddr.nmbDigits, 13);
    // Only the first byte of the 13-byte prefix is set; aggregate initialisation leaves the other
    // twelve bytes zero.
    const std::uint8_t prefix[13] = {0x47};
    EXPECT_EQ(std::memcmp(cfg.ilmi.staticAddr.nmbStr, prefix, 13), 0);
    // The ILMI signalling VC rate must match the Q.2931 one byte for byte.
    EXPECT_EQ(std::memcmp(&cfg.ilmi.lmisigVcRate, &cfg.q2931.sigVcRate, sizeof(sigRateDef)), 0);

    for (int i = 0; i < MAX_CLIENTS; ++i) {
      const AtmLEC& lec = model->lec[n][i];
      EXPECT_EQ(lec.enabled, 0);
      // mtuCode counts from 1, so toXfer shows this default as notebook index 0.
      EXPECT_EQ(lec.mtuCode, 1);
      EXPECT_EQ(lec.useLecs, 1);
      EXPECT_EQ(lec.defaultPvc, -1);
      EXPECT_STREQ(lec.serverAddr, DEFAULT_ATM_TEXT);
      EXPECT_STREQ(lec.secondAddr, DEFAULT_ATM_TEXT);
      // The client's SVC traffic must equal a default trafficParams, compared field by field
      // through its operator==.
      EXPECT_EQ(lec.svcTraffic, trafficParams{});
      EXPECT_EQ(lec.pvcs.entries(), 0u);
      EXPECT_EQ(model->les[n][i].enabled, 0);
      EXPECT_EQ(model->les[n][i].elanType, 1);
      EXPECT_EQ(model->oncePvcOnly[n][i], 0);
    }
    EXPECT_EQ(model->lecs[n].enabled, 0);
    EXPECT_STREQ(model->lecs[n].serverAddr, DEFAULT_ATM_TEXT);
    const AtmIP1577& ip = model->ip1577[n];
    EXPECT_EQ(ip.enabled, 0);
    EXPECT_EQ(ip.serverCount, 1);
    EXPECT_EQ(ip.clientAddrCount, 1);
    EXPECT_EQ(ip.mtuCode, 3);
    // Slot 15 is the last ARP server address, so the default text reaches the end of the array.
    EXPECT_STREQ(ip.serverAtmAddr[15], DEFAULT_ATM_TEXT);
    EXPECT_STREQ(ip.serverIp[0], "");
  }
  EXPECT_EQ(model->sigGlobal.MaxUsersPerPort, 32);
  EXPECT_EQ(model->sigGlobal.PtToPt, 1024u);
  EXPECT_EQ(model->sigGlobal.PtToMpt, 24u);
  EXPECT_EQ(model->sigGlobal.EndPtsOnptTompt, 256u);
  // Forty characters are the 26 prefix digits plus the 14 ESI-and-selector digits that the Setup
  // conversion splits an address into.
  EXPECT_EQ(std::strlen(DEFAULT_ATM_TEXT), 40u);
}

// deriveRates fills abrCapable and the line rate from chip_type and phy_type. The unit is set
// beforehand to show that it is kept. Chip 2 with kind 1 gives 59200 cells and no ABR, while chip
// 2 with kind 3 gives 352768 and ABR, so the kind affects both results.
TEST(BoardInfo, DeriveRatesFromChipAndKind) {
  struct Case {
    std::int32_t chip, phy, abr;
    std::uint32_t line;
  };
  const Case cases[] = {
      {0, 2, 0, 352768}, {1, 3, 0, 352768}, {2, 1, 0, 59200},
      {2, 3, 1, 352768}, {3, 5, 1, 104269}, {2, 6, 1, 80000},
  };
  for (const Case& c : cases) {
    BoardInfo b;
    b.chip_type = c.chip;
    b.phy_type = c.phy;
    b.lineRate.unit = RATE_KBITS;
    b.deriveRates();
    EXPECT_EQ(b.abrCapable, c.abr) << c.chip << "/" << c.phy;
    EXPECT_EQ(b.lineRate.cells, c.line);
    EXPECT_EQ(b.lineRate.kind, c.phy);
    EXPECT_EQ(b.lineRate.unit, RATE_KBITS);  // the unit it already had
    cellRate shown;
    // The shown value must equal what a separate cellRate computes from the same cells, unit and
    // kind.
    EXPECT_EQ(b.lineRate.shown, shown.toUnit(c.line, RATE_KBITS, c.phy));
  }
}

// A default BoardInfo prints six lines with their labels padded to one column. The rate is still
// in cells, so that line ends in Cell/s.
TEST(BoardInfo, PrintsSixLabelledLines) {
  BoardInfo b;
  std::ostringstream log;
  printBoardInfo(log, b);
  EXPECT_EQ(log.str(),
            "max_vc:       4096\n"
            "buf_mem_size: 1048576\n"
            "chip_type:    2\n"
            "phy_type:     2\n"
            "abrCapable:   0\n"
            "lineRate:     352768 Cell/s\n");
}

// The status poll stores the driver's reply as it stands, out-of-range
// values too; what they mean is the main window's business, shown through
// the real poll in AppletMachine.ThePollShowsTheStatusTheDriverReports.
TEST(AtmPhy, SetRlsStatusStoresWhatItIsGiven) {
  // The cases include zero, negatives and both ends of std::int16_t, and each must be stored
  // exactly as passed.
  const struct {
    std::int16_t status, partner;
  } cases[] = {{2, 7}, {1, 0}, {0, -1}, {-5, -1}, {7, 9}, {32767, -32768}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + "/" + std::to_string(c.partner));
    AtmPhy phy;
    // The role, backup and description are set away from their defaults, so any change made by
    // setRlsStatus would show.
    phy.boardType = 0;
    phy.backupAdapter = 3;
    phy.description = "00:a0:3e:00:00:01";
    phy.setRlsStatus(c.status, c.partner);
    EXPECT_EQ(phy.boardStatus, c.status);
    EXPECT_EQ(phy.partner, c.partner);
    // The configured role and backup are not the run-time status.
    EXPECT_EQ(phy.boardType, 0);
    EXPECT_EQ(phy.backupAdapter, 3);
    EXPECT_EQ(phy.description.str(), "00:a0:3e:00:00:01");
  }
}
}  // namespace
