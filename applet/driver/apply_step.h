// What follows the Setup notebook for one adapter: the apply step, which
// stores the working transfer copy into the model part by part and sends
// every changed part to the driver on a handle of its own; the writes of
// the registry and the configuration file after it; and the Cancel path,
// which keeps only the lists the Setup pages had already sent.
#pragma once
#include <cstdint>
#include <functional>
#include <span>

#include "applet/config/driver_pdf_edit.h"
#include "applet/config/reg_edit.h"
#include "applet/model/atm_devices.h"
#include "applet/model/xfer_buffers.h"
#include "platform/win32/msgbox.h"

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

 private:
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
};

// Whether the notebook changed anything of the adapter: a part the apply
// step compares, or a PVC list or ELAN-client mapping the pages sent. Taken
// before the apply step, which may clear the snapshot's enabled fields.
bool changedBySetup(const XferBuffers& working, const XferBuffers& snapshot);

// After an accepted Setup and applyAdapter: the registry values of every
// adapter, adapter a's sections and side files, then the interrupt settings.
void writeAfterApply(int a, DriverRegEdit& reg, DriverPdfEdit& pdf);

// After a cancelled Setup: adapter a's PVC lists and ELAN-client mappings
// go from the working copy into the model (they already reached the driver)
// and their side files are rewritten when pdf is given; every other change
// is dropped and nothing is sent.
void keepImmediateChanges(int a, AtmDevices& model, const XferBuffers& working, DriverPdfEdit* pdf);
