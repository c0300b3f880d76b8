// A program's named settings: the bounds of its waits on a peer (the
// driver, snmpd) and the like. Each is the environment variable of its name
// when that holds a whole number within the setting's range, else its
// default; tests set short bounds through them.
#pragma once

namespace win32 {
struct Setting {
  const char* name;  // the environment variable
  int value;         // the default
  int least, most;
};

// The setting's value now. A value that is not a whole number within the
// range is said on standard error, once per setting, and the default kept.
int setting(const Setting& s);

// Each wait of a device call (connecting, sending, the answer), in seconds.
inline constexpr Setting kDeviceWaitSeconds{"PELORA_DEVICE_WAIT_SECONDS", 5, 1, 3600};
}  // namespace win32
