// AtmAddrList, the MPOA page's cross-reference of ATM addresses: a sorted
// array of 40-digit address texts, each with the row it has in the MPS,
// ingress, egress and VCC grids; searched by bisection, grown in steps of
// 128 entries up to a limit, emptied and resized at every tick.
#pragma once
#include <cstdint>
#include <memory>

// The grids, as the list names them.
enum MpoaGridKind : int { MpoaMps = 1, MpoaIngress = 2, MpoaEgress = 4, MpoaVcc = 8 };

class AtmAddrList {
 public:
  static constexpr std::uint32_t kStep = 128;
  // A full list of more entries than this never grows again.
  static constexpr std::uint32_t kGrowthLimit = 4097;
  static constexpr int kDigits = 40;

  struct Entry {
    char addr[kDigits + 1];
    std::int32_t vccRow, mpsRow, egressRow, ingressRow;  // from 1; 0: none
  };

  AtmAddrList();
  AtmAddrList(const AtmAddrList&) = delete;
  AtmAddrList& operator=(const AtmAddrList&) = delete;

  // Whether key (its first 40 characters) is present, and its position or
  // the position that keeps the list sorted.
  bool find(const char* key, std::uint32_t& pos) const;
  // Records row as the key's row in that grid, adding the key when new;
  // the key's position, or -1 when the list is full.
  int insert(const char* key, std::int32_t row, int kind);
  // The first entry whose row in that grid is row; -1 when none.
  int findByRow(std::int32_t row, int kind) const;
  // Empties the list; its capacity becomes wanted rounded up to a
  // multiple of 128, at least 128.
  void reset(std::uint32_t wanted);
  // Empties the list and fits it to twice the entries it held.
  void shrink();

  std::uint32_t capacity() const { return capacity_; }
  std::uint32_t count() const { return count_; }
  const Entry& entry(std::uint32_t i) const { return slots_[i]; }

 private:
  static std::unique_ptr<Entry[]> defaultEntries(std::uint32_t n);

  std::unique_ptr<Entry[]> slots_;
  std::uint32_t capacity_ = kStep;
  std::uint32_t count_ = 0;
};
