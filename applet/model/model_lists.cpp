// Copy and equality of the model's list elements: the scratch texts and an
// address's display text never take part.
#include "applet/model/model_lists.h"

// Forwards to the byte-array overload, so a macAddress and its raw bytes hash alike.
unsigned hashMacAddress(const macAddress& mac) { return hashMacAddress(mac.bytes); }

// Compares all fourteen fields one by one, spares included. Padding bytes between the narrow
// fields therefore never affect the result.
bool trafficParams::operator==(const trafficParams& o) const {
  return Srv_Cls == o.Srv_Cls && PCR == o.PCR && spare1 == o.spare1 && spare2 == o.spare2 &&
         MCR == o.MCR && ICR == o.ICR && TBE == o.TBE && FRTT == o.FRTT && NRM_n == o.NRM_n &&
         TRM_n == o.TRM_n && ADTF_n == o.ADTF_n && CDF_n == o.CDF_n && RIF_n == o.RIF_n &&
         RDF_n == o.RDF_n;
}

// Copies every field but rateText. The copy constructor runs this on a fresh object, so a copy's
// scratch text starts empty.
AtmBridgedPvc& AtmBridgedPvc::operator=(const AtmBridgedPvc& o) {
  Default = o.Default;
  Addr = o.Addr;
  VC = o.VC;
  Encap = o.Encap;
  Bcast = o.Bcast;
  traffic = o.traffic;
  Rate_Units = o.Rate_Units;
  return *this;
}

bool AtmBridgedPvc::operator==(const AtmBridgedPvc& o) const {
  return Default == o.Default && Addr == o.Addr && VC == o.VC && Encap == o.Encap &&
         Bcast == o.Bcast && Rate_Units == o.Rate_Units && traffic == o.traffic;
}

// Only the address octets are copied, so the target keeps its own address text and error flag.
AtmRoutedPvc& AtmRoutedPvc::operator=(const AtmRoutedPvc& o) {
  std::memcpy(Addr.octets, o.Addr.octets, sizeof Addr.octets);
  VC = o.VC;
  Encap = o.Encap;
  Bcast = o.Bcast;
  traffic = o.traffic;
  Rate_Units = o.Rate_Units;
  return *this;
}

bool AtmRoutedPvc::operator==(const AtmRoutedPvc& o) const {
  return std::memcmp(Addr.octets, o.Addr.octets, sizeof Addr.octets) == 0 && VC == o.VC &&
         Encap == o.Encap && Bcast == o.Bcast && Rate_Units == o.Rate_Units && traffic == o.traffic;
}
