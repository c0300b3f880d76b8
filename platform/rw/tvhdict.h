// RWTValHashDictionary: a chained hash table from keys to values, built with
// the caller's hash function and bucket count; keys within a bucket are
// matched by equality. operator[] inserts a value-initialised entry.
#pragma once
#include <cstddef>
#include <list>
#include <utility>
#include <vector>

template <class K, class V>
class RWTValHashDictionary {
 public:
  using HashFunction = unsigned (*)(const K&);

  explicit RWTValHashDictionary(HashFunction hash, std::size_t buckets = 64)
      : hash_(hash), buckets_(buckets ? buckets : 1) {}

  // The value of key, inserting the key with a value-initialised V when absent.
  V& operator[](const K& key) {
    auto& chain = bucketOf(key);
    for (auto& kv : chain) if (kv.first == key) return kv.second;
    chain.emplace_back(key, V{});
    ++entries_;
    return chain.back().second;
  }
  bool contains(const K& key) const {
    for (const auto& kv : bucketOf(key)) if (kv.first == key) return true;
    return false;
  }
  // Copies the value of key into value; false (value untouched) when absent.
  bool findValue(const K& key, V& value) const {
    for (const auto& kv : bucketOf(key)) if (kv.first == key) { value = kv.second; return true; }
    return false;
  }
  void insertKeyAndValue(const K& key, const V& value) { (*this)[key] = value; }
  bool remove(const K& key) {
    auto& chain = bucketOf(key);
    for (auto it = chain.begin(); it != chain.end(); ++it)
      if (it->first == key) { chain.erase(it); --entries_; return true; }
    return false;
  }
  std::size_t entries() const { return entries_; }
  bool isEmpty() const { return entries_ == 0; }
  void clear() {
    for (auto& chain : buckets_) chain.clear();
    entries_ = 0;
  }
  std::size_t buckets() const { return buckets_.size(); }
  // The bucket a key falls in: its hash modulo the bucket count, unsigned.
  std::size_t bucketIndex(const K& key) const { return static_cast<unsigned>(hash_(key)) % buckets_.size(); }
  std::size_t bucketEntries(std::size_t bucket) const { return buckets_.at(bucket).size(); }

 private:
  std::list<std::pair<K, V>>& bucketOf(const K& key) { return buckets_[bucketIndex(key)]; }
  const std::list<std::pair<K, V>>& bucketOf(const K& key) const { return buckets_[bucketIndex(key)]; }

  HashFunction hash_;
  std::vector<std::list<std::pair<K, V>>> buckets_;
  std::size_t entries_ = 0;
};
