// REG_MULTI_SZ append: the existing strings are kept, the new one follows
// them, and the list ends in a double NUL whatever shape it had before.
#include "tools/update/multi_sz.h"

namespace update {

namespace {
// The bytes of the list's strings up to and with the last string's NUL;
// trailing NULs beyond that belong to the list's end.
std::size_t stringsEnd(const std::vector<BYTE>& list) {
  std::size_t end = list.size();
  while (end > 0 && list[end - 1] == 0) --end;
  return end;  // the last string's characters end here
}
}  // namespace

std::size_t appendOffset(const std::vector<BYTE>& list) {
  const std::size_t end = stringsEnd(list);
  return end == 0 ? 0 : end + 1;
}

std::vector<BYTE> appendToList(const std::vector<BYTE>& list, std::string_view text) {
  const std::size_t at = appendOffset(list);
  std::vector<BYTE> out;
  out.reserve(at + text.size() + 2);
  out.assign(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(at == 0 ? 0 : at - 1));
  if (at != 0) out.push_back(0);  // the last old string's NUL
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
  out.push_back(0);
  return out;
}

}  // namespace update
