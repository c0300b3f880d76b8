// RWTPtrSlist: a singly linked list of pointers it does not own (until
// clearAndDestroy); comparisons look at the pointed-to values.
#pragma once
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

template <class T>
class RWTPtrSlist {
 public:
  void append(T* p) { items_.push_back(p); }
  void insert(T* p) { items_.push_back(p); }
  void prepend(T* p) { items_.insert(items_.begin(), p); }
  std::size_t entries() const { return items_.size(); }
  bool isEmpty() const { return items_.empty(); }
  T* at(std::size_t i) const { return items_.at(i); }
  T* operator[](std::size_t i) const { return items_.at(i); }
  T* first() const { return items_.empty() ? nullptr : items_.front(); }
  T* last() const { return items_.empty() ? nullptr : items_.back(); }
  // Removes and answers the first pointer (null on an empty list).
  T* get() {
    if (items_.empty()) return nullptr;
    T* p = items_.front();
    items_.erase(items_.begin());
    return p;
  }
  T* removeAt(std::size_t i) {
    T* p = items_.at(i);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    return p;
  }
  // Finds the first element whose value equals *value.
  T* find(const T* value) const {
    for (T* p : items_) if (*p == *value) return p;
    return nullptr;
  }
  bool contains(const T* value) const { return find(value) != nullptr; }
  // Removes the first element equal in value; answers it (null when none).
  T* remove(const T* value) {
    for (auto it = items_.begin(); it != items_.end(); ++it)
      if (**it == *value) { T* p = *it; items_.erase(it); return p; }
    return nullptr;
  }
  void clear() { items_.clear(); }
  // Deletes every element, then empties the list.
  void clearAndDestroy() {
    for (T* p : items_) std::default_delete<T>{}(p);
    items_.clear();
  }

 private:
  // A vector keeps index access cheap; the singly linked semantics (order,
  // head removal) are all callers see.
  std::vector<T*> items_;
};
