// The read-only number field of the global connection limits.
#include "applet/stats/global/global_limit_edit.h"

GlobalLimitEdit::GlobalLimitEdit(zWindow* parent, int id, std::uint32_t* bound, const std::string& format)
    : zUnsignedLongEdit(parent, id, bound, format, 0) {
  setReadOnly(true);
}
