// An open registry key that closes itself when it goes out of scope, for
// every caller that opens keys (agents, tools, the SNMP service, `reg`).
#pragma once
#include <utility>
#include "platform/win32/registry.h"

namespace win32 {

class RegKey {
 public:
  RegKey() = default;
  ~RegKey() { reset(); }
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  // Where an open or create call writes the new handle; closes any held one first.
  HKEY* out() {
    reset();
    return &key_;
  }
  HKEY get() const { return key_; }
  void reset() {
    if (key_ != nullptr) RegCloseKey(key_);
    key_ = nullptr;
  }
  void swap(RegKey& other) { std::swap(key_, other.key_); }

 private:
  HKEY key_ = nullptr;
};

}  // namespace win32
