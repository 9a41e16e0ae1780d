#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ostrel::core {

namespace detail {

// Entries held in one sorted array, each key once; `KeyOf` gives an entry's key. The kernel
// library's sets and maps are small (a machine's CPUs) and are built and copied on every
// observation, so one allocation per container serves better than one per entry. Entries are
// read-only through iterators so the order always holds.
template <class Entry, class Key, class KeyOf>
class SortedEntries {
 protected:
  using Storage = std::vector<Entry>;

 public:
  using key_type = Key;
  using value_type = Entry;
  using size_type = std::size_t;
  using const_iterator = typename Storage::const_iterator;
  using iterator = const_iterator;
  using const_reverse_iterator = typename Storage::const_reverse_iterator;

  const_iterator begin() const noexcept { return entries_.begin(); }
  const_iterator end() const noexcept { return entries_.end(); }
  const_reverse_iterator rbegin() const noexcept { return entries_.rbegin(); }
  size_type size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  void clear() noexcept { entries_.clear(); }
  void reserve(size_type count) { entries_.reserve(count); }

  const_iterator find(const Key& key) const {
    const const_iterator at = LowerBound(entries_, key);
    return at != end() && !(key < KeyOf{}(*at)) ? at : end();
  }
  size_type count(const Key& key) const {
    return find(key) != end() ? 1 : 0;
  }

  bool operator==(const SortedEntries&) const = default;

 protected:
  // Puts `entry` in its place unless its key is there already, like std::set::insert.
  std::pair<typename Storage::iterator, bool> Place(Entry entry) {
    // Entries usually come in ascending order: the end is tried before a search.
    if (entries_.empty() || KeyOf{}(entries_.back()) < KeyOf{}(entry)) {
      entries_.push_back(std::move(entry));
      return {std::prev(entries_.end()), true};
    }
    const auto at = LowerBound(entries_, KeyOf{}(entry));
    if (!(KeyOf{}(entry) < KeyOf{}(*at))) return {at, false};
    return {entries_.insert(at, std::move(entry)), true};
  }

 private:
  template <class Entries>
  static auto LowerBound(Entries& entries, const Key& key) {
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const Entry& entry, const Key& wanted) { return KeyOf{}(entry) < wanted; });
  }

  Storage entries_;
};

struct SelfKey {
  template <class Entry>
  const Entry& operator()(const Entry& entry) const noexcept {
    return entry;
  }
};

struct FirstKey {
  template <class Pair>
  const auto& operator()(const Pair& entry) const noexcept {
    return entry.first;
  }
};

}  // namespace detail

// An ordered set in one sorted array.
template <class Key>
class FlatSet : public detail::SortedEntries<Key, Key, detail::SelfKey> {
 public:
  FlatSet() = default;
  FlatSet(std::initializer_list<Key> keys) {
    for (const Key& key : keys) insert(key);
  }

  std::pair<typename FlatSet::const_iterator, bool> insert(const Key& key) { return this->Place(key); }
};

// An ordered map in one sorted array of pairs. Keys are fixed once in; values may change in
// place.
template <class Key, class Value>
class FlatMap : public detail::SortedEntries<std::pair<Key, Value>, Key, detail::FirstKey> {
 public:
  using mapped_type = Value;

  FlatMap() = default;
  FlatMap(std::initializer_list<std::pair<Key, Value>> entries) {
    for (const auto& entry : entries) emplace(entry.first, entry.second);
  }

  // Puts `value` under `key` unless the key is already there, like std::map::emplace.
  std::pair<typename FlatMap::const_iterator, bool> emplace(const Key& key, const Value& value) {
    return this->Place({key, value});
  }

  const Value& at(const Key& key) const {
    const auto found = this->find(key);
    if (found == this->end()) throw std::out_of_range("FlatMap::at");
    return found->second;
  }
  Value& operator[](const Key& key) { return this->Place({key, Value{}}).first->second; }
};

}  // namespace ostrel::core
