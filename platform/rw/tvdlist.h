// RWTValDlist: a doubly linked list holding copies of its elements, indexed
// from 0 in insertion order. References from at() stay valid until that
// element is removed, as the pages that edit records in place rely on.
#pragma once
#include <cstddef>
#include <iterator>
#include <list>

template <class T>
class RWTValDlist {
 public:
  RWTValDlist() = default;
  RWTValDlist(const RWTValDlist&) = default;
  // Empties this list and appends copies of the other's elements; a list
  // assigned to itself is left as it is.
  RWTValDlist& operator=(const RWTValDlist& other) {
    if (this != &other) items_ = other.items_;
    return *this;
  }
  ~RWTValDlist() = default;

  void append(const T& v) { items_.push_back(v); }
  void insert(const T& v) { items_.push_back(v); }
  void prepend(const T& v) { items_.push_front(v); }
  std::size_t entries() const { return items_.size(); }
  bool isEmpty() const { return items_.empty(); }

  T& at(std::size_t i) { return *std::next(items_.begin(), static_cast<std::ptrdiff_t>(i)); }
  const T& at(std::size_t i) const { return *std::next(items_.begin(), static_cast<std::ptrdiff_t>(i)); }
  T& operator[](std::size_t i) { return at(i); }
  const T& operator[](std::size_t i) const { return at(i); }
  T& first() { return items_.front(); }
  T& last() { return items_.back(); }

  // Unlinks the i-th element and answers it; the others keep their order.
  T removeAt(std::size_t i) {
    auto it = std::next(items_.begin(), static_cast<std::ptrdiff_t>(i));
    T v = std::move(*it);
    items_.erase(it);
    return v;
  }
  T removeFirst() { return removeAt(0); }
  T removeLast() { return removeAt(items_.size() - 1); }
  bool contains(const T& v) const {
    for (const T& x : items_) if (x == v) return true;
    return false;
  }
  // Index of the first equal element, or npos.
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::size_t index(const T& v) const {
    std::size_t i = 0;
    for (const T& x : items_) { if (x == v) return i; ++i; }
    return npos;
  }
  // Removes the first equal element from the head; answers whether one was.
  bool remove(const T& v) {
    for (auto it = items_.begin(); it != items_.end(); ++it)
      if (*it == v) { items_.erase(it); return true; }
    return false;
  }
  void clear() { items_.clear(); }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::list<T> items_;
};
