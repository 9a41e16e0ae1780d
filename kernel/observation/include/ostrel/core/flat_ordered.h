#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ostrel::core {

// An ordered set held in one sorted array. The kernel library's sets are small (a machine's
// CPUs) and are built and copied on every observation, so one allocation per set serves
// better than one per member. Members are read-only in place so the order always holds.
template <class Key>
class FlatSet {
 public:
  using value_type = Key;
  using size_type = std::size_t;
  using const_iterator = typename std::vector<Key>::const_iterator;
  using iterator = const_iterator;
  using const_reverse_iterator = typename std::vector<Key>::const_reverse_iterator;

  FlatSet() = default;
  FlatSet(std::initializer_list<Key> keys) { insert(keys.begin(), keys.end()); }
  template <class Iterator>
  FlatSet(Iterator first, Iterator last) {
    insert(first, last);
  }

  const_iterator begin() const noexcept { return keys_.begin(); }
  const_iterator end() const noexcept { return keys_.end(); }
  const_reverse_iterator rbegin() const noexcept { return keys_.rbegin(); }
  size_type size() const noexcept { return keys_.size(); }
  bool empty() const noexcept { return keys_.empty(); }
  void clear() noexcept { keys_.clear(); }
  void reserve(size_type count) { keys_.reserve(count); }

  const_iterator find(const Key& key) const {
    const const_iterator at = std::lower_bound(begin(), end(), key);
    return at != end() && !(key < *at) ? at : end();
  }
  size_type count(const Key& key) const { return find(key) != end() ? 1 : 0; }

  std::pair<iterator, bool> insert(const Key& key) {
    // Keys usually come in ascending order: the end is tried before a search.
    if (keys_.empty() || keys_.back() < key) {
      keys_.push_back(key);
      return {std::prev(keys_.cend()), true};
    }
    const auto at = std::lower_bound(keys_.begin(), keys_.end(), key);
    if (!(key < *at)) return {at, false};
    return {keys_.insert(at, key), true};
  }
  template <class Iterator>
  void insert(Iterator first, Iterator last) {
    for (; first != last; ++first) insert(*first);
  }

  bool operator==(const FlatSet&) const = default;

 private:
  std::vector<Key> keys_;
};

// An ordered map held in one sorted array of pairs, for the same reason as FlatSet. Keys are
// fixed once in; values may change in place.
template <class Key, class Value>
class FlatMap {
  using Storage = std::vector<std::pair<Key, Value>>;

 public:
  using key_type = Key;
  using mapped_type = Value;
  using value_type = std::pair<Key, Value>;
  using size_type = std::size_t;
  using const_iterator = typename Storage::const_iterator;

  FlatMap() = default;
  FlatMap(std::initializer_list<value_type> entries) {
    for (const value_type& entry : entries) emplace(entry.first, entry.second);
  }

  const_iterator begin() const noexcept { return entries_.begin(); }
  const_iterator end() const noexcept { return entries_.end(); }
  size_type size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  void clear() noexcept { entries_.clear(); }
  void reserve(size_type count) { entries_.reserve(count); }

  const_iterator find(const Key& key) const {
    const const_iterator at = LowerBound(entries_, key);
    return at != end() && !(key < at->first) ? at : end();
  }
  size_type count(const Key& key) const { return find(key) != end() ? 1 : 0; }

  const Value& at(const Key& key) const {
    const const_iterator found = find(key);
    if (found == end()) throw std::out_of_range("FlatMap::at");
    return found->second;
  }
  Value& at(const Key& key) { return const_cast<Value&>(std::as_const(*this).at(key)); }
  Value& operator[](const Key& key) { return Place(key, Value{}).first->second; }

  // Puts `value` under `key` unless the key is already there, like std::map::emplace.
  std::pair<const_iterator, bool> emplace(const Key& key, const Value& value) { return Place(key, value); }

  bool operator==(const FlatMap&) const = default;

 private:
  template <class Entries>
  static auto LowerBound(Entries& entries, const Key& key) {
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const value_type& entry, const Key& wanted) { return entry.first < wanted; });
  }

  std::pair<typename Storage::iterator, bool> Place(const Key& key, const Value& value) {
    // Keys usually come in ascending order: the end is tried before a search.
    if (entries_.empty() || entries_.back().first < key) {
      entries_.emplace_back(key, value);
      return {std::prev(entries_.end()), true};
    }
    const auto at = LowerBound(entries_, key);
    if (!(key < at->first)) return {at, false};
    return {entries_.insert(at, value_type(key, value)), true};
  }

  Storage entries_;
};

}  // namespace ostrel::core
