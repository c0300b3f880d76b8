// Registry access to the adapter driver's keys: RegEdit wraps one open key
// with its error report; DriverRegEdit finds the driver's adapters and
// client services at start-up, reads the debugging switches and the
// classical-IP addresses, and writes the values the clients start with.
#pragma once
#include <cstdint>
#include "applet/model/atm_devices.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/registry.h"

// The signalling driver's debugging switches (registry values debugAPI,
// debugUME, debugQ93B of the signalling key); changed by the global settings.
extern DWORD debugApi;
extern DWORD debugUme;
extern DWORD debugQ93b;

class RegEdit {
 public:
  RegEdit(HWND owner, bool showErrors) : owner_(owner), showErrors_(showErrors) {}
  virtual ~RegEdit();
  RegEdit(const RegEdit&) = delete;
  RegEdit& operator=(const RegEdit&) = delete;

  // Closes the open key and opens path under root.
  bool OpenKey(HKEY root, const char* path, bool report, REGSAM access = KEY_ALL_ACCESS);
  // Reads a value of the open key; *size in: the buffer's size, out: the
  // value's size.
  bool QueryValue(const char* name, void* buffer, DWORD* size, bool report);
  // A DWORD given in fewer than 4 bytes is widened (and logged).
  bool SetValue(const char* name, DWORD type, const void* data, DWORD size);
  // Whether the open key holds the value; quiet (no log line, no box).
  bool HasValue(const char* name) const;
  void ShowError(const char* name);
  void CloseKey();

  LONG result() const { return result_; }
  bool showErrors() const { return showErrors_; }
  void setShowErrors(bool on) { showErrors_ = on; }

 private:
  HKEY key_ = nullptr;
  LONG result_ = ERROR_SUCCESS;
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

  static const DriverFamily kFamilies[4];

 private:
  // NetPrefix, Enabled, UniRev and the four ILMI switches of the adapter.
  void writeSignallingValues(const AtmSig& sig);
  void writeClientAddresses(const AtmIP1577& ip);
  bool setDword(const char* name, DWORD value);

  AtmDevices& m_;
};
