// The configuration requests: `Enabler` switches a function of the driver
// on and off, and its six subclasses, one per family, carry the record
// sizes of their operations. The operations that fill and send the
// configuration bodies are declared with each class.
#pragma once
#include <cstdint>
#include "applet/driver/req_param.h"

class Enabler : public reqParam {
 public:
  Enabler(HANDLE device, std::uint16_t primitive, std::uint8_t link, std::uint8_t unit,
          std::uint16_t enableType, std::uint16_t disableType, std::uint16_t enableSize);
  virtual ~Enabler() = default;

  // Sends the enable request over the body the caller filled.
  virtual int enable();
  // Sends the header alone with the disable type.
  virtual int disable();

  std::uint16_t enableType() const { return enableType_; }
  std::uint16_t disableType() const { return disableType_; }
  std::uint16_t enableSize() const { return enableSize_; }

 protected:
  // size := sizeInOut := n; a buffer too small for n grows, keeping what it
  // holds, with the line "*** Increasing Size! ***".
  void setRecordLength(std::uint16_t n);

 private:
  std::uint16_t enableType_;
  std::uint16_t disableType_;
  std::uint16_t enableSize_;
};

// Physical layer and redundant link (0x82).
class phyRequest : public Enabler {
 public:
  phyRequest(HANDLE device, std::uint8_t link, std::uint8_t unit = 0);
};

// Signalling configuration (0x22): a 320-byte signalling record.
class sigRequest : public Enabler {
 public:
  sigRequest(HANDLE device, std::uint8_t link, std::uint8_t unit = 0);
  // The signalling record in the buffer (the buffer never shrinks below it).
  daiMsg_s* msg() const { return reinterpret_cast<daiMsg_s*>(record()); }
};

// LAN Emulation Clients and their bridged PVCs (0x11).
class lecRequest : public Enabler {
 public:
  lecRequest(HANDLE device, std::uint8_t link, std::uint8_t unit = 0);
  std::uint16_t pvcRequestSize() const { return pvcRequestSize_; }

 private:
  std::uint16_t pvcRequestSize_ = 76;
};

// LAN Emulation Servers (0x12).
class lesRequest : public Enabler {
 public:
  lesRequest(HANDLE device, std::uint8_t link, std::uint8_t unit = 0);
};

// The LAN Emulation Configuration Server and its ELAN-client mappings (0x13).
class lecsRequest : public Enabler {
 public:
  lecsRequest(HANDLE device, std::uint8_t link, std::uint8_t unit = 0);
};

// The classical-IP client and its PVCs (0x41).
class ip1577Request : public Enabler {
 public:
  ip1577Request(HANDLE device, std::uint8_t link, std::uint8_t unit = 0);
  std::uint16_t pvcRequestSize() const { return pvcRequestSize_; }
  std::uint16_t initRequestSize() const { return initRequestSize_; }

 private:
  std::uint16_t pvcRequestSize_ = 72;
  std::uint16_t initRequestSize_ = 452;
};
