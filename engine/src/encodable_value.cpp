/*
 * Keeps map entries in a vector searched front to back, so the first entry with a matching key
 * answers a lookup or takes an update.
 */
#include "diro_engine/encodable_value.h"

namespace diro::engine {

EncodableMap::EncodableMap(std::initializer_list<Entry> entries) {
  // Going through set, a repeated key keeps its first position and takes its last value: {a:1,
  // b:2, a:3} becomes a:3, b:2.
  for (const auto& entry : entries) set(entry.first, entry.second);
}

void EncodableMap::set(EncodableValue key, EncodableValue value) {
  for (auto& entry : entries_) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::move(key), std::move(value));
}

void EncodableMap::append(EncodableValue key, EncodableValue value) {
  entries_.emplace_back(std::move(key), std::move(value));
}

const EncodableValue* EncodableMap::find(const EncodableValue& key) const {
  for (const auto& entry : entries_) {
    // The variant's type counts too: an int32_t 5 does not match an int64_t 5.
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

const EncodableValue* EncodableMap::find(const std::string& key) const {
  for (const auto& entry : entries_) {
    if (const auto* text = entry.first.getIf<std::string>(); text && *text == key) return &entry.second;
  }
  return nullptr;
}

// Order matters: the same pairs inserted in another order compare unequal.
bool operator==(const EncodableMap& a, const EncodableMap& b) { return a.entries_ == b.entries_; }

const EncodableValue* EncodableValue::member(const std::string& key) const {
  const auto* map = getIf<EncodableMap>();
  return map ? map->find(key) : nullptr;
}

}  // namespace diro::engine
