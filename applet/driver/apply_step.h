// What follows the Setup notebook for one adapter: the apply step, which
// stores the working transfer copy into the model part by part and sends
// every changed part to the driver on a handle of its own; the writes of
// the registry and the configuration file after it; and the Cancel path,
// which keeps only the lists the Setup pages had already sent.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "applet/config/driver_pdf_edit.h"
#include "applet/config/reg_edit.h"
#include "applet/driver/req_param.h"
#include "applet/model/atm_devices.h"
#include "applet/model/xfer_buffers.h"
#include "platform/win32/msgbox.h"

// The changes of one OK the driver refused or never received: the parts
// they belong to, and a line for each request, for the box at the end.
struct NotTaken {
  bool sig = false;
  bool lec[MAX_CLIENTS] = {};
  bool les[MAX_CLIENTS] = {};
  bool lecs = false;
  bool ip = false;
  bool framing = false, vpi = false, rls = false, mac = false;
  std::vector<std::string> lines;
  bool any() const { return !lines.empty(); }
};

// The parts of `refused` go from `then` (the snapshot of the OK that sent
// them) into `snapshot`, lists aside: the notebook keeps the user's values,
// and the next OK, seeing them differ from what the driver runs, sends them
// again.
void resendRefused(XferBuffers& snapshot, const XferBuffers& then, const NotTaken& refused);

// One run of the apply step after an accepted notebook. Everything it reads
// or writes of the main dialog is handed over here.
class ApplyStep {
 public:
  struct Context {
    AtmDevices& model;                              // atmDevices
    const XferBuffers& working;                     // xferBuffers
    XferBuffers& snapshot;                          // xferSnapshot (its LEC enabled fields may be cleared)
    std::uint8_t& rebootNeeded;                     // the main dialog's flag, read by Close
    bool deviceOpen;                                // the main dialog's device opened
    std::span<const std::uint8_t, MAX_ADAPTERS> boardPresent;
    HWND owner = nullptr;                           // of the message boxes
    std::function<void()> refreshGrid = {};         // grid and switch button, after a physical change
  };

  explicit ApplyStep(Context context) : c_(std::move(context)) {}

  // Adapter a (0..7): stores, compares and sends signalling, the LAN
  // Emulation Clients, the LAN Emulation Servers, the configuration server,
  // classical IP and the physical layer, in that order. Answers the result
  // of closing its own handle.
  int applyAdapter(int a);
  // What the driver did not take in the last applyAdapter; the user was
  // told in one box at its end.
  const NotTaken& notTaken() const { return notTaken_; }

 private:
  // Whether the driver took the request last sent on r; otherwise the part
  // is marked and a line naming `what` and why is kept.
  bool taken(const reqParam& r, bool& part, const std::string& what);
  // A part that had requests to send and no handle to send them on.
  void notDelivered(bool& part, const std::string& what);
  void applySignalling(int a);
  void applyLecs(int a);
  void applyLesServers(int a);
  void applyConfigServer(int a);
  void applyClassicalIp(int a);
  void applyPhysical(int a);
  // Clients below the adapter's driver client count.
  int clientCount(int a) const;

  Context c_;
  HANDLE own_ = nullptr;
  bool ownOpen_ = false;
  NotTaken notTaken_;
};

// Whether the notebook changed anything of the adapter: a part the apply
// step compares, or a PVC list or ELAN-client mapping the pages sent. Taken
// before the apply step, which may clear the snapshot's enabled fields.
bool changedBySetup(const XferBuffers& working, const XferBuffers& snapshot);

// The classical-IP client addresses and masks the notebook changed.
ChangedAddresses changedClientAddresses(const IP1577XferBuffer& working, const IP1577XferBuffer& snapshot);

// After an accepted Setup and applyAdapter: the registry values of every
// adapter, adapter a's sections and side files, then the interrupt settings.
// False when a file was not saved (the user was told).
bool writeAfterApply(int a, DriverRegEdit& reg, DriverPdfEdit& pdf);

// After a cancelled Setup: adapter a's PVC lists and ELAN-client mappings
// go from the working copy into the model (they already reached the driver)
// and their side files are rewritten when pdf is given; every other change
// is dropped and nothing is sent. True when the files were written.
bool keepImmediateChanges(int a, AtmDevices& model, const XferBuffers& working, DriverPdfEdit* pdf);
