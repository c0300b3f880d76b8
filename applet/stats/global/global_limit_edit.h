// A read-only number field over an unsigned 32-bit value, shown as a digit
// picture of '#' positions shows it: in decimal, its leading digits only
// when it has more than the picture. Stands in for the bound unsigned
// number edit where a page only displays a value.
#pragma once
#include <cstdint>
#include <string>

#include "platform/kit/edit.h"

class GlobalLimitEdit : public zEditBase {
 public:
  GlobalLimitEdit(zWindow* parent, int id, std::uint32_t* bound, const std::string& picture);
  bool load() override;
  // The user cannot change the field, so nothing it shows can be refused.
  bool validate() override { return true; }
  bool store() override { return true; }

 private:
  std::uint32_t* bound_;
  std::size_t digits_;
};
