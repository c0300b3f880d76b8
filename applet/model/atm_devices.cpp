// The adapter model's defaults, the board-capability derivation and the
// board-information log lines; holds the one model instance.
#include "applet/model/atm_devices.h"

#include <cstring>
#include <ostream>

// Static storage, so every member's default initializer and constructor runs before main.
AtmDevices atmDevices;

namespace {
// The rate of the signalling and ILMI channels: best effort at 2825660.
sigRateDef signallingVcRate() {
  // Value-initialized first, so every field not set below is zero.
  sigRateDef r{};
  r.serviceCat = 6;
  r.rate.peakCellRate_01 = 2825660;
  r.abr.useMask = 0xFFFF;
  r.bstEffortReq = 1;
  return r;
}

// Copies all ATM_TEXT_SIZE (41) bytes, including the terminator; every destination passed in is an
// ATM_TEXT_SIZE array.
void setDefaultAtmText(char* text) { std::memcpy(text, DEFAULT_ATM_TEXT, ATM_TEXT_SIZE); }
}  // namespace

// SVC range 32..1023 matches AtmSig's defaults: lowestSvcVci 32 and vciLimit 1024, which is one
// more than the highest SVC VCI.
q2931Def q2931Defaults() {
  q2931Def d{};
  d.uniRev = 2;
  d.svcRange = {32, 1023};
  d.pvcRange = {0, 0};
  d.sigVpci = 0;
  d.sigVci = 5;
  d.timers = {180, 4, 20, 30, 10, 4, 4, 90, 20, 5, 20, 120, 60, 60, 180, 4, 14, 60};
  d.sigVcRate = signallingVcRate();
  return d;
}

qsaalDef qsaalDefaults() {
  qsaalDef d{};
  d.maxCC = 4;
  d.maxPD = 25;
  d.maxSTAT = 67;
  d.timers = {7, 20, 70, 10, 150};
  return d;
}

ilmiDef ilmiDefaults() {
  ilmiDef d{};
  d.enableAddressReg = 1;
  d.enablePortDetect = 1;
  d.enableNonStdPrefixReg = 0;
  d.enableIlmiAutoConfig = 1;
  d.snmpRetries = 5;
  d.ilmiRev = 1;
  d.timers = {50, 100, 100};
  d.ilmiVci = 16;
  d.staticAddr.nmbPlan = 9;
  d.staticAddr.nmbDigits = 13;
  d.staticAddr.nmbStr[0] = 0x47;
  d.lmisigVcRate = signallingVcRate();
  return d;
}

// AtmSig's portCfg initializer calls this, so every adapter starts with these three sub-records.
sigPortCfg_s sigPortCfgDefaults() {
  sigPortCfg_s c{};
  c.rev = 1;
  c.type = 0;
  c.port = 0;
  c.adminStatus = 1;
  c.cfgstate = 0;
  c.q2931 = q2931Defaults();
  c.qSaal = qsaalDefaults();
  c.ilmi = ilmiDefaults();
  c.ipNMaddr = 0;
  return c;
}

// The address text arrays have no default initializer, so each constructor fills them with
// DEFAULT_ATM_TEXT.
AtmSig::AtmSig() { setDefaultAtmText(prefixText); }

AtmLEC::AtmLEC() {
  setDefaultAtmText(serverAddr);
  setDefaultAtmText(secondAddr);
}

AtmLECS::AtmLECS() { setDefaultAtmText(serverAddr); }

// All 16 server addresses get the default, whatever serverCount says.
AtmIP1577::AtmIP1577() {
  for (auto& addr : serverAtmAddr) setDefaultAtmText(addr);
}

void BoardInfo::deriveRates() {
  // With the defaults, chip_type 2 and phy_type 2, abrCapable is 1; chip_type 0 or 1, or phy_type
  // 1, gives 0.
  abrCapable = (chip_type != 0 && chip_type != 1 && phy_type != 1) ? 1 : 0;
  lineRate.cells = lineRateOf(phy_type);
  lineRate.kind = phy_type;
  // The cell rate is recomputed from phy_type, then converted into the unit the line rate already
  // carries.
  lineRate.toUnit(lineRate.cells, lineRate.unit, phy_type);
}

void printBoardInfo(std::ostream& log, const BoardInfo& info) {
  log << "max_vc:       " << info.max_vc << std::endl;
  log << "buf_mem_size: " << info.buf_mem_size << std::endl;
  log << "chip_type:    " << info.chip_type << std::endl;
  log << "phy_type:     " << info.phy_type << std::endl;
  log << "abrCapable:   " << info.abrCapable << std::endl;
  log << "lineRate:     ";
  // writeCellRate returns the stream, so the end-of-line chains onto it; each std::endl also
  // flushes the log.
  writeCellRate(log, info.lineRate) << std::endl;
}
