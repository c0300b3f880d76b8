/*
 * An LE-ARP cache keeps entries_ in learnt order and byMac_ as positions into it, sorted by MAC
 * with ties in learnt order; push_back and erase keep the two in step, and find and from
 * binary-search byMac_.
 */
#include "sim/model.h"

#include <algorithm>

namespace sim {

void LeArpCache::push_back(const LeArpEntry& e) {
  // After every entry of an equal MAC, so the first learnt stays first.
  auto at = std::upper_bound(byMac_.begin(), byMac_.end(), e.mac,
                             [&](const Mac& m, std::uint32_t i) { return m < entries_[i].mac; });
  byMac_.insert(at, static_cast<std::uint32_t>(entries_.size()));
  entries_.push_back(e);
}

void LeArpCache::erase(const_iterator at) {
  const auto gone = static_cast<std::uint32_t>(at - entries_.begin());
  std::erase(byMac_, gone);
  // entries_.erase moves every later entry down one slot, so positions above the erased one drop
  // by one. For example, erasing position 1 from {0,2,1} leaves {0,1}.
  for (std::uint32_t& i : byMac_)
    if (i > gone) --i;
  entries_.erase(at);
}

LeArpEntry* LeArpCache::find(const Mac& mac) {
  const LeArpEntry* e = from(mac, false);
  return e && e->mac == mac ? &entries_[static_cast<std::size_t>(e - entries_.data())] : nullptr;
}

const LeArpEntry* LeArpCache::from(const Mac& mac, bool after) const {
  auto below = [&](std::uint32_t i, const Mac& m) {
    // With `after`, entries equal to mac also count as below, so lower_bound stops at the first
    // MAC strictly above it.
    return after ? !(m < entries_[i].mac) : entries_[i].mac < m;
  };
  auto at = std::lower_bound(byMac_.begin(), byMac_.end(), mac, below);
  return at == byMac_.end() ? nullptr : &entries_[*at];
}

}  // namespace sim
