// The configuration requests: `Enabler` switches a function of the driver
// on and off, and its six subclasses, one per family, carry the record
// sizes of their operations. The operations that fill and send the
// configuration bodies are declared with each class.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include "dai/dai_records.h"
#include "applet/driver/req_param.h"

// The model records the configuration operations build their bodies from
// (applet/model); their operations are defined in enabler_ops.cpp.
struct AtmLEC;
struct AtmLES;
struct AtmIP1577;
struct AtmBridgedPvc;
struct AtmRoutedPvc;
struct esiSelector;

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

  // reqParam::send, and a request the driver took but refused leaves its
  // name and resp_status in the log, whether or not the caller examines it.
  int send();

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
  int setSuniFraming(std::uint32_t framing);  // 0 SONET, 1 SDH
  int setVpi(std::uint32_t vpi);
  int setRls(const rls_req& rls);
  int rlsSwitch(std::uint8_t board);  // link := board
  // Six zero bytes go out in place of the MAC when the factory address is wanted.
  int setBoardMacAddr(const std::uint8_t mac[6], bool factory);
};

// Signalling configuration (0x22): a 320-byte signalling record.
class sigRequest : public Enabler {
 public:
  sigRequest(HANDLE device, std::uint8_t link, std::uint8_t unit = 0);
  // The signalling record in the buffer (the buffer never shrinks below it).
  daiMsg_s* msg() const { return reinterpret_cast<daiMsg_s*>(record()); }
  // Sent with type 1 and port = link, whatever the configuration holds there.
  int setPortCfg(const sigPortCfg_s& config);
  int portDisableEnable(std::uint8_t flag);  // 1 enable, 2 disable
  int setDbgTrace(std::uint8_t link, std::uint8_t layer, std::uint8_t level);
};

// LAN Emulation Clients and their bridged PVCs (0x11).
class lecRequest : public Enabler {
 public:
  lecRequest(HANDLE device, std::uint8_t link, std::uint8_t unit = 0);
  std::uint16_t pvcRequestSize() const { return pvcRequestSize_; }
  // LEC_INIT with the client's body ("LEC_INIT" is written here).
  int enableLec(const AtmLEC& client);
  // The PVC requests write their own name lines.
  int addPvc(const AtmBridgedPvc& pvc);         // BRDG_PVCADD
  int addDefaultPvc(const AtmBridgedPvc& pvc);  // BRDG_DFLT_PVCADD
  int deletePvc(const AtmBridgedPvc& pvc);      // BRDG_PVCDEL
  int setEnhanced(std::uint32_t flag);          // set_ENHANCED

 private:
  std::uint16_t pvcRequestSize_ = 76;
};

// LAN Emulation Servers (0x12).
class lesRequest : public Enabler {
 public:
  lesRequest(HANDLE device, std::uint8_t link, std::uint8_t unit = 0);
  // LES_ENABLE with the server's body ("LES_ENABLE" is written here).
  int enableLes(const AtmLES& server);
};

// The LAN Emulation Configuration Server and its ELAN-client mappings (0x13).
class lecsRequest : public Enabler {
 public:
  lecsRequest(HANDLE device, std::uint8_t link, std::uint8_t unit = 0);
  // LECS_DISABLE, LECS_ENABLE with the body, then LECS_GO when that worked.
  int enableLecs(const lecs_req& config);
  int disableLecs();
  int go();
  // An ELAN-client mapping: the ESI/selector and the LES index, all else zero.
  int setAddr(const esiSelector& client, std::uint32_t lesIndex);
  int delAddr(const esiSelector& client);
};

// The classical-IP client and its PVCs (0x41).
class ip1577Request : public Enabler {
 public:
  ip1577Request(HANDLE device, std::uint8_t link, std::uint8_t unit = 0);
  std::uint16_t pvcRequestSize() const { return pvcRequestSize_; }
  std::uint16_t initRequestSize() const { return initRequestSize_; }
  // IPATM_INIT with the client's body ("IPATM_INIT" is written here).
  int enableIp(const AtmIP1577& client);
  // Write "IPATM_PVCADD" / "IPATM_PVCDEL" and the entry bytes themselves.
  int addPvc(const AtmRoutedPvc& pvc);
  int deletePvc(const AtmRoutedPvc& pvc);

 private:
  std::uint16_t pvcRequestSize_ = 72;
  std::uint16_t initRequestSize_ = 452;
};

// The name of a request kind the applet sends, for its log lines and
// boxes; null for one it does not know.
const char* requestName(const req_param_t& header);

// Why the driver did not take the request last sent on r, as the user is
// told it: "<what> (<request>): refused by the driver, status N" or "...: not
// delivered to the driver"; empty when it took it.
std::string notTakenLine(const reqParam& r, const std::string& what);

// The log form of a signalling configuration, as the apply step writes it.
void printSigPortCfg(std::ostream& log, const sigPortCfg_s& config);
// Bytes as lower-case hex, right-aligned in 3 columns, ten a line.
void printEntryBytes(std::ostream& log, const std::uint8_t* bytes, std::size_t count);
