#pragma once

// A small map that keeps its entries in the order they were first inserted (a replaced value
// keeps its place), for the calendar's days and slots, which are written back in the order
// they were read. Lookups are linear: a calendar holds a handful of slots per day.

#include <algorithm>
#include <utility>
#include <vector>

namespace diro::vuruza {

template <class Key, class Value>
class InsertionOrderedMap {
 public:
  using Entry = std::pair<Key, Value>;
  using iterator = typename std::vector<Entry>::iterator;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  iterator find(const Key& key) {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const Entry& entry) { return entry.first == key; });
  }
  const_iterator find(const Key& key) const {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const Entry& entry) { return entry.first == key; });
  }
  bool contains(const Key& key) const { return find(key) != end(); }

  // The value of `key`, appended (default-constructed) when missing.
  Value& operator[](const Key& key) {
    iterator found = find(key);
    if (found != end()) return found->second;
    entries_.emplace_back(key, Value());
    return entries_.back().second;
  }

  // Removes the entry of `key`; the others keep their order.
  bool erase(const Key& key) {
    iterator found = find(key);
    if (found == end()) return false;
    entries_.erase(found);
    return true;
  }

  bool operator==(const InsertionOrderedMap&) const = default;

 private:
  std::vector<Entry> entries_;
};

}  // namespace diro::vuruza
