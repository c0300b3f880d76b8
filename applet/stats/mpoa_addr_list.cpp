// The address cross-reference: bisection, sorted insertion with growth in
// steps of 128, row look-up, and the per-tick reset.
#include "applet/stats/mpoa_addr_list.h"

#include <algorithm>
#include <cstring>

#include "applet/base/applet_log.h"

namespace {

// Maps a grid kind to the entry's row field for that grid. Any other value, such as 0 or 3, gives
// nullptr: insert then sets no row, and findByRow returns -1.
std::int32_t* rowOf(AtmAddrList::Entry& e, int kind) {
  switch (kind) {
    case MpoaMps: return &e.mpsRow;
    case MpoaIngress: return &e.ingressRow;
    case MpoaEgress: return &e.egressRow;
    case MpoaVcc: return &e.vccRow;
    default: return nullptr;
  }
}

// Rounds up to whole steps of kStep, with at least one step: 0 gives 128, 128 stays 128, and 129
// gives 256.
std::uint32_t roundedCapacity(std::uint32_t wanted) {
  const std::uint32_t steps = (wanted + AtmAddrList::kStep - 1) / AtmAddrList::kStep;
  return std::max<std::uint32_t>(steps, 1) * AtmAddrList::kStep;
}

}  // namespace

AtmAddrList::AtmAddrList() : slots_(defaultEntries(kStep)) {}

std::unique_ptr<AtmAddrList::Entry[]> AtmAddrList::defaultEntries(std::uint32_t n) {
  auto slots = std::make_unique<Entry[]>(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    // A digit text with no terminator: never equal to a real key's text
    // before insert gives the entry one.
    slots[i].addr[0] = '4';
    std::memset(slots[i].addr + 1, '0', kDigits);
    slots[i].vccRow = slots[i].mpsRow = slots[i].egressRow = slots[i].ingressRow = 0;
  }
  return slots;
}

// The bisection ends with pos at the lower bound of key. With entries a, c, e and key d, pos
// starts at 1; c < d moves it to 2; e > d drops n to 0 and leaves pos at 2. An empty list returns
// false with pos 0. A key past the last entry ends with pos equal to count_, which stops the loop.
// Only the first 40 bytes are compared, so key must hold at least that many.
bool AtmAddrList::find(const char* key, std::uint32_t& pos) const {
  std::int64_t n = count_;
  pos = count_ / 2;
  bool found = false;
  while (n > 0 && pos < count_ && !found) {
    const int c = std::memcmp(slots_[pos].addr, key, kDigits);
    if (c == 0) {
      found = true;
    } else if (c < 0) {
      n = (n - 1) / 2;
      pos += static_cast<std::uint32_t>((n + 2) / 2);
    } else {
      n = n / 2;
      pos -= static_cast<std::uint32_t>((n + 1) / 2);
    }
  }
  return found;
}

int AtmAddrList::insert(const char* key, std::int32_t row, int kind) {
  std::uint32_t pos = 0;
  if (!find(key, pos)) {
    // move_backward below needs a free slot past count_, so a full list grows first. The new size
    // is an eighth more plus one kStep, rounded down to a multiple of 128: 128 grows to 256, 2048
    // to 2432 and 3712 to 4224. Once the capacity exceeds 4097, a new key is refused, but a known
    // key is still updated.
    if (count_ >= capacity_) {
      if (capacity_ > kGrowthLimit) {
        appletLog << "*** Array maximum reached ***\n";
        return -1;
      }
      const std::uint32_t grown = (capacity_ / 8 + capacity_ + kStep) / kStep * kStep;
      auto slots = defaultEntries(grown);
      std::copy(slots_.get(), slots_.get() + count_, slots.get());
      slots_ = std::move(slots);
      capacity_ = grown;
    }
    std::move_backward(slots_.get() + pos, slots_.get() + count_, slots_.get() + count_ + 1);
    // Entry{} zeroes the whole entry, so the 40 copied digits keep a NUL after them and every grid
    // row starts at 0.
    slots_[pos] = Entry{};
    std::memcpy(slots_[pos].addr, key, kDigits);
    ++count_;
  }
  if (std::int32_t* r = rowOf(slots_[pos], kind)) *r = row;
  return static_cast<int>(pos);
}

int AtmAddrList::findByRow(std::int32_t row, int kind) const {
  // Rows count from 1, so 0 (no row) and negatives never match. The scan is linear, and an unknown
  // kind ends it with -1 at the first entry.
  if (row <= 0) return -1;
  for (std::uint32_t i = 0; i < count_; ++i) {
    const std::int32_t* r = rowOf(slots_[i], kind);
    if (!r) return -1;
    if (*r == row) return static_cast<int>(i);
  }
  return -1;
}

void AtmAddrList::reset(std::uint32_t wanted) {
  // Reallocates only when the rounded capacity differs; otherwise the existing slots are cleared
  // in place.
  const std::uint32_t capacity = roundedCapacity(wanted);
  if (capacity != capacity_) {
    slots_ = defaultEntries(capacity);
    capacity_ = capacity;
  }
  // A smaller array than the entries held: only what it has is cleared.
  std::fill(slots_.get(), slots_.get() + std::min(count_, capacity_), Entry{});
  count_ = 0;
}

// Twice the held count, capped by the current capacity: 100 entries in 512 slots give 256, and an
// empty list gives 128.
void AtmAddrList::shrink() { reset(std::min(capacity_, 2 * count_)); }
