// The read-only number field of the global connection limits.
#include "applet/stats/global/global_limit_edit.h"

#include <algorithm>

GlobalLimitEdit::GlobalLimitEdit(zWindow* parent, int id, std::uint32_t* bound, const std::string& picture)
    : zEditBase(parent, id), bound_(bound), digits_(std::count(picture.begin(), picture.end(), '#')) {
  setReadOnly(true);
  load();
}

bool GlobalLimitEdit::load() {
  std::string text = std::to_string(bound_ ? *bound_ : 0u);
  if (text.size() > digits_) text.resize(digits_);
  setText(text);
  return true;
}
