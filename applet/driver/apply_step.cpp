// The apply step after Setup, the writes after it and the Cancel path.
// Each part stores its transfer record into the model first, then compares
// the working record with the snapshot and sends only what changed; PVCs
// and ELAN-client mappings go again only where a client or the
// configuration server is initialised anew.
// Divisions: comparison helpers; the six parts; applyAdapter; after Setup.
#include "applet/driver/apply_step.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>

#include "applet/driver/enabler.h"
#include "applet/base/applet_log.h"

namespace {

constexpr UINT kWarning = MB_OK | MB_ICONEXCLAMATION;

// True when any of the listed fields differs between the two records.
template <class R, class... M>
bool differs(const R& a, const R& b, M R::*... fields) {
  return ((!(a.*fields == b.*fields)) || ...);
}

std::uint8_t u8(int v) { return static_cast<std::uint8_t>(v); }

bool sigOtherDiffers(const SigXferBuffer& w, const SigXferBuffer& s) {
  return differs(w, s, &SigXferBuffer::uniRevIndex, &SigXferBuffer::uniAutoConfig, &SigXferBuffer::addressReg,
                 &SigXferBuffer::portDetect, &SigXferBuffer::nonStdPrefix) ||
         differs(w, s, &SigXferBuffer::lowestSvcVci, &SigXferBuffer::highestSvcVci) ||
         differs(w, s, &SigXferBuffer::prefixText);
}

// The ILMI fields whose change makes the clients join again.
bool sigIlmiDiffers(const SigXferBuffer& w, const SigXferBuffer& s) {
  return differs(w, s, &SigXferBuffer::addressReg, &SigXferBuffer::portDetect, &SigXferBuffer::nonStdPrefix) ||
         differs(w, s, &SigXferBuffer::prefixText);
}

// Everything but the MAC text, the PVC list and the default-PVC index.
bool lecDiffers(const LECXferBuffer& w, const LECXferBuffer& s) {
  return differs(w, s, &LECXferBuffer::elanName, &LECXferBuffer::serverPrefix, &LECXferBuffer::serverEsiSel,
                 &LECXferBuffer::secondPrefix, &LECXferBuffer::secondEsiSel) ||
         differs(w, s, &LECXferBuffer::spare, &LECXferBuffer::l3Mtu, &LECXferBuffer::useLecs,
                 &LECXferBuffer::enabled, &LECXferBuffer::pvcOnly, &LECXferBuffer::version,
                 &LECXferBuffer::enhancedVc, &LECXferBuffer::mtuCode, &LECXferBuffer::elanType) ||
         differs(w, s, &LECXferBuffer::svcTraffic) || differs(w, s, &LECXferBuffer::Rate_Units);
}

// The client list is not compared: its changes reached the driver at once.
bool lesDiffers(const LESXferBuffer& w, const LESXferBuffer& s) {
  return differs(w, s, &LESXferBuffer::mtuIndex, &LESXferBuffer::enabled, &LESXferBuffer::strictMtu,
                 &LESXferBuffer::strictElanName, &LESXferBuffer::elanType) ||
         differs(w, s, &LESXferBuffer::elanName);
}

bool lecsDiffers(const LECSXferBuffer& w, const LECSXferBuffer& s) {
  return differs(w, s, &LECSXferBuffer::etherMtuIndex, &LECSXferBuffer::trMtuIndex, &LECSXferBuffer::enabled,
                 &LECSXferBuffer::elanType) ||
         differs(w, s, &LECSXferBuffer::prefix, &LECSXferBuffer::esiSel);
}

bool boardInfoDiffers(const BoardInfo& w, const BoardInfo& s) {
  return differs(w, s, &BoardInfo::max_vc, &BoardInfo::buf_mem_size, &BoardInfo::chip_type, &BoardInfo::phy_type,
                 &BoardInfo::abrCapable) ||
         w.lineRate.cells != s.lineRate.cells || w.lineRate.unit != s.lineRate.unit ||
         w.lineRate.kind != s.lineRate.kind;
}

bool phyDiffers(const PhyXferBuffer& w, const PhyXferBuffer& s) {
  return differs(w, s, &PhyXferBuffer::framing, &PhyXferBuffer::vpi, &PhyXferBuffer::boardType,
                 &PhyXferBuffer::backupAdapter, &PhyXferBuffer::autoSwitchBack, &PhyXferBuffer::interruptNumber,
                 &PhyXferBuffer::useFactoryMac) ||
         differs(w, s, &PhyXferBuffer::boardStatus, &PhyXferBuffer::partner) ||
         differs(w, s, &PhyXferBuffer::newMac, &PhyXferBuffer::currentMac) ||
         boardInfoDiffers(w.boardInfo, s.boardInfo);
}

// The message of a changed redundant-link role or backup, or null.
std::string redundantLinkMessage(const PhyXferBuffer& w, const PhyXferBuffer& s) {
  const std::string head = "Redundant Link Configuration changed!\n";
  const std::string tail = "\nYou must reboot for this change to take effect.";
  if (w.boardType != s.boardType)
    return head + (w.boardType != 0 ? "Board Type changed to Primary." : "Board Type changed to Backup.") + tail;
  if (w.backupAdapter < 0) return head + "Backup Board changed to `None'." + tail;
  return head + "Backup Board changed to Adapter " + std::to_string(w.backupAdapter + 1) + "." + tail;
}

template <class List>
bool listsDiffer(const List& a, const List& b) {
  if (a.entries() != b.entries()) return true;
  for (std::size_t k = 0; k < a.entries(); ++k)
    if (!(a.at(k) == b.at(k))) return true;
  return false;
}

}  // namespace

bool changedBySetup(const XferBuffers& w, const XferBuffers& s) {
  if (phyDiffers(w.phy, s.phy) || w.sig.enabled != s.sig.enabled || sigOtherDiffers(w.sig, s.sig) ||
      lecsDiffers(w.lecs, s.lecs) || !(w.ip1577 == s.ip1577) || listsDiffer(w.ip1577.pvcs, s.ip1577.pvcs))
    return true;
  for (int i = 0; i < MAX_CLIENTS; ++i) {
    if (lecDiffers(w.lec[i], s.lec[i]) || w.lec[i].defaultPvc != s.lec[i].defaultPvc ||
        listsDiffer(w.lec[i].pvcs, s.lec[i].pvcs))
      return true;
    if (lesDiffers(w.les[i], s.les[i]) || listsDiffer(w.les[i].clients, s.les[i].clients)) return true;
  }
  return false;
}

// -------------------------------------------------------- what was not taken

bool ApplyStep::taken(const reqParam& r, bool& part, const std::string& what) {
  std::string line = notTakenLine(r, what);
  if (line.empty()) return true;
  part = true;
  notTaken_.lines.push_back(std::move(line));
  return false;
}

void ApplyStep::notDelivered(bool& part, const std::string& what) {
  part = true;
  notTaken_.lines.push_back(what + ": not delivered, the driver cannot be reached");
}

void resendRefused(XferBuffers& snapshot, const XferBuffers& then, const NotTaken& refused) {
  if (refused.sig) snapshot.sig = then.sig;
  for (int i = 0; i < MAX_CLIENTS; ++i) {
    if (refused.lec[i]) {
      // The lists went to the driver as the pages changed them.
      auto pvcs = snapshot.lec[i].pvcs;
      const auto dflt = snapshot.lec[i].defaultPvc;
      snapshot.lec[i] = then.lec[i];
      snapshot.lec[i].pvcs = pvcs;
      snapshot.lec[i].defaultPvc = dflt;
    }
    if (refused.les[i]) {
      auto clients = snapshot.les[i].clients;
      snapshot.les[i] = then.les[i];
      snapshot.les[i].clients = clients;
    }
  }
  if (refused.lecs) snapshot.lecs = then.lecs;
  if (refused.ip) {
    auto pvcs = snapshot.ip1577.pvcs;
    snapshot.ip1577 = then.ip1577;
    snapshot.ip1577.pvcs = pvcs;
  }
  if (refused.framing) snapshot.phy.framing = then.phy.framing;
  if (refused.vpi) snapshot.phy.vpi = then.phy.vpi;
  if (refused.rls) snapshot.phy.autoSwitchBack = then.phy.autoSwitchBack;
  if (refused.mac) {
    snapshot.phy.newMac = then.phy.newMac;
    snapshot.phy.useFactoryMac = then.phy.useFactoryMac;
  }
}

ChangedAddresses changedClientAddresses(const IP1577XferBuffer& w, const IP1577XferBuffer& s) {
  ChangedAddresses changed;
  for (int j = 0; j < MAX_CLIENT_ADDRS; ++j) {
    if (!(w.clientAddr[j] == s.clientAddr[j])) changed.addr |= 1u << j;
    if (!(w.clientMask[j] == s.clientMask[j])) changed.mask |= 1u << j;
  }
  return changed;
}

// ------------------------------------------------------------- the six parts

int ApplyStep::clientCount(int a) const { return std::clamp(c_.model.clientCount[a], 0, MAX_CLIENTS); }

void ApplyStep::applySignalling(int a) {
  const SigXferBuffer& w = c_.working.sig;
  const SigXferBuffer& s = c_.snapshot.sig;
  AtmSig& sig = c_.model.sig[a];
  sig.fromXfer(w);

  const bool enableIsDiff = w.enabled != s.enabled;
  const bool otherIsDiff = sigOtherDiffers(w, s);
  if (!enableIsDiff && !otherIsDiff) return;
  appletLog << "Signalling data changed" << std::endl;
  appletLog << "  EnableIsDiff:" << int(enableIsDiff) << "  OtherIsDiff:" << int(otherIsDiff) << std::endl;

  if (!c_.deviceOpen) {
    MessageBoxA(c_.owner,
                "Signalling parameters changed!\nUnable to modify active Signalling,\nYou will need to manually "
                "restart signalling.",
                "Configuration Change", kWarning);
    return;
  }
  sigRequest request(own_, u8(a));
  const std::string what = "Signalling";
  if (!otherIsDiff) {
    request.portDisableEnable(sig.enabled ? 1 : 2);
    taken(request, notTaken_.sig, what);
    return;
  }
  appletLog << "SIG:PORTCFG:DAI(" << a << "): ";
  printSigPortCfg(appletLog, sig.portCfg);
  // A configuration the driver refused has not changed signalling.
  request.setPortCfg(sig.portCfg);
  if (const int r = request.driverResult(); r != 0) {
    appletLog << "Signalling:Update Config - DAI returned error(" << r << ")." << std::endl;
    taken(request, notTaken_.sig, what);
    return;
  }
  if (w.enabled == 0) {
    // Success is said only once the port is down as asked.
    request.portDisableEnable(2);
    if (taken(request, notTaken_.sig, what))
      MessageBoxA(c_.owner, "Signalling successfully changed!\n", "Information", kWarning);
  } else if (enableIsDiff) {
    // The configuration alone leaves a disabled port disabled.
    request.portDisableEnable(1);
    taken(request, notTaken_.sig, what);
  }
  if (!sigIlmiDiffers(w, s)) return;
  // The clients registered under the old ILMI settings: take them down and
  // mark them changed, so the client part initialises them again.
  for (int i = 0; i < clientCount(a); ++i) {
    if (!c_.snapshot.lec[i].enabled || !c_.working.lec[i].enabled) continue;
    lecRequest lec(own_, u8(a), u8(i));
    appletLog << "LEC_DISABLE" << std::endl;
    lec.disable();
    c_.snapshot.lec[i].enabled = 0;
  }
}

void ApplyStep::applyLecs(int a) {
  for (int i = 0; i < clientCount(a); ++i) {
    const LECXferBuffer& w = c_.working.lec[i];
    const LECXferBuffer& s = c_.snapshot.lec[i];
    AtmLEC& lec = c_.model.lec[a][i];
    lec.fromXfer(w);
    if (!lecDiffers(w, s)) continue;

    appletLog << "Lec" << i << " data changed" << std::endl;
    std::int32_t& once = c_.model.oncePvcOnly[a][i];
    if (s.pvcOnly) once = 1;
    if (w.pvcOnly) {
      once = 1;
    } else if (once) {
      // The driver cannot take a client out of PVC-only mode while it runs.
      c_.rebootNeeded = 1;
      appletLog << "NT: NOT issuing LEC_INIT" << std::endl;
      continue;
    }
    const std::string what = "LAN Emulation Client " + std::to_string(i + 1);
    if (!ownOpen_) {
      if (c_.deviceOpen) notDelivered(notTaken_.lec[i], what);
      continue;
    }

    lecRequest request(own_, u8(a), u8(i));
    if (!lec.enabled) {
      appletLog << "LEC_DISABLE" << std::endl;
      request.disable();
      taken(request, notTaken_.lec[i], what);
      continue;
    }
    // The driver's refusal (resp_status) counts as an error as a failed send does.
    request.enableLec(lec);
    if (const int r = request.driverResult(); r != 0) {
      appletLog << "LEC:Enable - DAI returned error(" << r << ")." << std::endl;
      taken(request, notTaken_.lec[i], what);
    }
    // A client initialised anew has no PVCs in the driver: all of them again.
    for (const AtmBridgedPvc& pvc : lec.pvcs) {
      pvc.Default ? request.addDefaultPvc(pvc) : request.addPvc(pvc);
      if (const int r = request.driverResult(); r != 0) {
        appletLog << "LEC:Add PVC - DAI returned error(" << r << ")." << std::endl;
        taken(request, notTaken_.lec[i], what + ", PVC " + std::to_string(pvc.VC));
      }
    }
    if (w.enhancedVc != s.enhancedVc) {
      request.setEnhanced(static_cast<std::uint32_t>(w.enhancedVc));
      taken(request, notTaken_.lec[i], what);
    }
  }
}

void ApplyStep::applyLesServers(int a) {
  for (int j = 0; j < MAX_CLIENTS; ++j) {
    const LESXferBuffer& w = c_.working.les[j];
    AtmLES& les = c_.model.les[a][j];
    les.fromXfer(w);
    if (!lesDiffers(w, c_.snapshot.les[j])) continue;

    appletLog << "Les " << j << " data changed" << std::endl;
    if (!c_.deviceOpen) continue;
    lesRequest request(own_, u8(a), u8(j));
    const std::string what = "LAN Emulation Server " + std::to_string(j + 1);
    appletLog << "LES_DISABLE" << std::endl;
    request.disable();
    // A server not running refuses its disable; that matters only when
    // disabling was the change.
    if (les.enabled) request.enableLes(les);
    taken(request, notTaken_.les[j], what);
  }
}

void ApplyStep::applyConfigServer(int a) {
  const LECSXferBuffer& w = c_.working.lecs;
  AtmLECS& lecs = c_.model.lecs[a];
  lecs.fromXfer(w);
  if (!lecsDiffers(w, c_.snapshot.lecs)) return;

  appletLog << "Lecs data changed" << std::endl;
  if (!c_.deviceOpen) return;
  lecsRequest request(own_, u8(a));
  const std::string what = "LAN Emulation Configuration Server";
  if (!lecs.enabled) {
    request.disableLecs();
    taken(request, notTaken_.lecs, what);
    return;
  }
  lecs_req config;
  lecs.toLecsConfig(config);
  request.enableLecs(config);
  taken(request, notTaken_.lecs, what);
  // A server enabled anew knows no mappings: every server's clients again.
  for (int j = 0; j < MAX_CLIENTS; ++j) {
    for (const esiSelector& client : c_.model.les[a][j].clients) {
      request.setLinkUnit(u8(a), u8(j));
      request.setAddr(client, static_cast<std::uint32_t>(j));
      if (const int r = request.driverResult(); r != 0) {
        appletLog << "LECS:Add Client - DAI returned error(" << r << ")." << std::endl;
        taken(request, notTaken_.lecs, what + ", ELAN client of server " + std::to_string(j + 1));
      }
    }
  }
}

void ApplyStep::applyClassicalIp(int a) {
  const IP1577XferBuffer& w = c_.working.ip1577;
  AtmIP1577& ip = c_.model.ip1577[a];
  ip.fromXfer(w);
  if (w == c_.snapshot.ip1577) return;

  appletLog << "IP1577 data changed" << std::endl;
  if (!c_.deviceOpen) return;
  ip1577Request request(own_, u8(a));
  const std::string what = "Classical IP client";
  if (!ip.enabled) {
    appletLog << "IPATM_DISABLE" << std::endl;
    request.disable();
    taken(request, notTaken_.ip, what);
    return;
  }
  request.enableIp(ip);
  taken(request, notTaken_.ip, what);
  for (const AtmRoutedPvc& pvc : ip.pvcs) {
    request.addPvc(pvc);
    if (const int r = request.driverResult(); r != 0) {
      appletLog << "IP1577:Add PVC - DAI returned error(" << r << ")." << std::endl;
      taken(request, notTaken_.ip, what + ", PVC " + std::to_string(pvc.VC));
    }
  }
}

void ApplyStep::applyPhysical(int a) {
  const PhyXferBuffer& w = c_.working.phy;
  const PhyXferBuffer& s = c_.snapshot.phy;
  c_.model.phy[a].fromXfer(w);
  if (!phyDiffers(w, s)) return;

  // The driver takes physical settings only at start-up.
  c_.rebootNeeded = 1;
  appletLog << "Physical data changed" << std::endl;
  if (c_.deviceOpen && c_.boardPresent[a]) {
    phyRequest request(own_, u8(a));
    if (w.framing != s.framing) {
      request.setSuniFraming(static_cast<std::uint32_t>(w.framing));
      taken(request, notTaken_.framing, "Framing");
    }
    if (w.vpi != s.vpi) {
      request.setVpi(static_cast<std::uint32_t>(w.vpi));
      taken(request, notTaken_.vpi, "VPI");
    }
    if (w.autoSwitchBack != s.autoSwitchBack) {
      request.setRls({w.boardType, w.backupAdapter, w.autoSwitchBack});
      taken(request, notTaken_.rls, "Automatically Switch Back");
    }
    if (w.boardType != s.boardType || w.backupAdapter != s.backupAdapter) {
      c_.rebootNeeded = 1;
      MessageBoxA(c_.owner, redundantLinkMessage(w, s).c_str(), "Configuration Change", kWarning);
    }
    if (s.boardInfo.chip_type != 0 && (!(w.newMac == s.newMac) || w.useFactoryMac != s.useFactoryMac)) {
      request.setBoardMacAddr(w.newMac.bytes, w.useFactoryMac != 0);
      if (taken(request, notTaken_.mac, "Board MAC Address"))
        MessageBoxA(c_.owner, "Changes to the board MAC Address will not take effect until after a system reboot.",
                    "Needs Reboot", kWarning);
    }
  }
  if (c_.refreshGrid) c_.refreshGrid();
}

// -------------------------------------------------------------- applyAdapter

int ApplyStep::applyAdapter(int a) {
  notTaken_ = {};
  ownOpen_ = dai_open(0, 2, &own_) == 0;
  applySignalling(a);
  applyLecs(a);
  applyLesServers(a);
  applyConfigServer(a);
  applyClassicalIp(a);
  applyPhysical(a);
  // One box for every change the driver did not take, after the others.
  if (notTaken_.any()) {
    std::string text = "The driver did not take these changes of adapter " + std::to_string(a + 1) + ":\n";
    for (const std::string& line : notTaken_.lines) text += "\n" + line;
    // The save runs after this box, and what is marked here lives only as
    // long as this applet.
    text += "\n\nThe next OK of Setup sends them again, until this applet is closed.";
    for (const std::string& line : notTaken_.lines) appletLog << "Not taken: " << line << std::endl;
    MessageBoxA(c_.owner, text.c_str(), "Configuration Change", kWarning);
  }
  // Closed whether or not it opened, as the caller expects its answer.
  return dai_close(0, own_);
}

// -------------------------------------------------------------- after Setup

bool writeAfterApply(int a, DriverRegEdit& reg, DriverPdfEdit& pdf) {
  reg.beginSave();
  appletLog << " w> calling WriteRegistry()." << std::endl;
  reg.WriteRegistry();
  appletLog << " w> WriteLink(" << a << ") to plconf" << std::endl;
  pdf.WriteLink(a);
  if (pdf.sectionOpen()) pdf.CloseKey();
  appletLog << " w> Writing Interrupt(s) to registry" << std::endl;
  reg.WriteInterrupts();
  reg.endSave();
  return !pdf.reportSaveFailure();
}

bool keepImmediateChanges(int a, AtmDevices& model, const XferBuffers& working, DriverPdfEdit* pdf) {
  for (int i = 0; i < MAX_CLIENTS; ++i) {
    model.lec[a][i].pvcs = working.lec[i].pvcs;
    // The index points into the list kept, so it goes with it.
    model.lec[a][i].defaultPvc = working.lec[i].defaultPvc;
  }
  model.ip1577[a].pvcs = working.ip1577.pvcs;
  for (int j = 0; j < MAX_CLIENTS; ++j) model.les[a][j].clients = working.les[j].clients;
  if (!pdf) return false;
  appletLog << " w> WriteRoutedPVCs(" << a << ") to plconf" << std::endl;
  appletLog << " w> WriteBridgedPVCs(" << a << ") to plconf" << std::endl;
  appletLog << " w> WriteMappedClients(" << a << ") to plconf" << std::endl;
  // The files are named as OK would name them, or a restart finds none.
  pdf->WriteSideFileNames(a);
  pdf->WriteRoutedPVCs(a);
  pdf->WriteBridgedPVCs(a);
  pdf->WriteMappedClients(a);
  return !pdf->reportSaveFailure();
}
