// Registry access to the adapter driver's keys: RegEdit wraps one open key
// with its error report; DriverRegEdit finds the driver's adapters and
// client services at start-up, reads the debugging switches and the
// classical-IP addresses, and writes the values the clients start with.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "applet/model/atm_devices.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/registry.h"

// The signalling driver's debugging switches (registry values debugAPI,
// debugUME, debugQ93B of the signalling key); changed by the global settings.
extern DWORD debugApi;
extern DWORD debugUme;
extern DWORD debugQ93b;

// Entries 0..4 of a classical-IP client's address list, one bit each.
struct ChangedAddresses {
  unsigned addr = 0, mask = 0;
  bool any() const { return addr || mask; }
};

class RegEdit {
 public:
  RegEdit(HWND owner, bool showErrors) : owner_(owner), showErrors_(showErrors) {}
  virtual ~RegEdit();
  RegEdit(const RegEdit&) = delete;
  RegEdit& operator=(const RegEdit&) = delete;

  // Closes the open key and opens path under root. Reading needs no more
  // than KEY_READ, so a user who may only read the registry still sees the
  // adapters; the writers ask for kWriteAccess.
  static constexpr REGSAM kWriteAccess = KEY_QUERY_VALUE | KEY_SET_VALUE;
  bool OpenKey(HKEY root, const char* path, bool report, REGSAM access = KEY_READ);
  // Reads a value of the open key; *size in: the buffer's size, out: the
  // value's size.
  bool QueryValue(const char* name, void* buffer, DWORD* size, bool report);
  // A DWORD given in fewer than 4 bytes is widened (and logged).
  bool SetValue(const char* name, DWORD type, const void* data, DWORD size);
  // Whether the open key holds the value; quiet (no log line, no box).
  bool HasValue(const char* name) const;
  // Whether it holds exactly this type and data; quiet.
  bool holds(const char* name, DWORD type, const void* data, DWORD size) const;
  // "Registry Error On - <name>" and, below it, why the last call failed.
  // During a save a cause already told is only logged.
  void ShowError(const char* name);
  void CloseKey();
  // The writes of one OK. A cause that fails every write (a full disk, a
  // locked or read-only registry) is told once, and the writes after it are
  // not tried, so the OK waits out a lock once, not once per value.
  void beginSave();
  void endSave();

  LONG result() const { return result_; }
  bool showErrors() const { return showErrors_; }
  void setShowErrors(bool on) { showErrors_ = on; }

 private:
  // Whether a call that failed with rc failed for the whole registry.
  static bool storeWide(LONG rc);
  // During a save after a registry-wide failure: the call is skipped,
  // result_ keeps that failure and the name is logged.
  bool skipped(const char* what);

  HKEY key_ = nullptr;
  LONG result_ = ERROR_SUCCESS;
  LONG writeRefused_ = ERROR_SUCCESS;  // the open key was opened for reading only, for this reason
  bool saving_ = false;
  LONG storeDown_ = ERROR_SUCCESS;  // the registry-wide failure of this save
  std::vector<std::string> told_;   // the causes shown during this save
  HWND owner_;
  bool showErrors_;
};

// One adapter driver family the discovery looks for.
struct DriverFamily {
  const char* parameters;
  const char* linkage;
  const char* servicesRoot;
  const char* service;
};

class DriverRegEdit : public RegEdit {
 public:
  // Finds the adapters and clients (FindClients).
  DriverRegEdit(HWND owner, bool showErrors, AtmDevices& model = atmDevices);

  void FindClients();
  void ReadRegistry();
  void ReadDebugSwitches(int n);
  void ReadClientAddresses(int n);
  // WriteAdapter for every adapter below the count.
  void WriteRegistry();
  void WriteAdapter(int n);
  void WriteDebugSwitches(int n);
  void WriteLanClients(int n);
  void WriteIpClient(int n);
  void WriteInterrupts();
  // The client addresses and masks the user changed on adapter n's
  // classical-IP page in this OK: only they are written to its Tcpip key;
  // every other entry stays as the key holds it.
  void setChangedAddresses(int n, ChangedAddresses changed) { changedAddresses_[n] = changed; }

  static const DriverFamily kFamilies[4];

 private:
  // NetPrefix, Enabled, UniRev and the four ILMI switches of the adapter.
  void writeSignallingValues(const AtmSig& sig);
  void writeClientAddresses(const AtmIP1577& ip, ChangedAddresses changed);
  // The strings of a multi-string value of the open key; none when missing.
  std::vector<std::string> multiValue(const char* name);
  bool setDword(const char* name, DWORD value);

  AtmDevices& m_;
  ChangedAddresses changedAddresses_[MAX_ADAPTERS] = {};
};
