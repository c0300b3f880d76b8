// The read-only number field of the global connection limits: the bound
// unsigned number field, which the user cannot change and whose value the
// notebook's OK therefore never refuses.
#pragma once
#include <cstdint>
#include <string>

#include "applet/widgets/fields/formatted_edit.h"

class GlobalLimitEdit : public zUnsignedLongEdit {
 public:
  GlobalLimitEdit(zWindow* parent, int id, std::uint32_t* bound, const std::string& format);
  // A limit of 0 read from the configuration file must not hold up OK.
  bool validate() override { return true; }
};
