#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace diro::engine {

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;

// A map that keeps its entries in insertion order, as the standard codec's peer does.
// Lookups are linear: channel maps hold a handful of entries.
class EncodableMap {
 public:
  using Entry = std::pair<EncodableValue, EncodableValue>;

  EncodableMap() = default;
  EncodableMap(std::initializer_list<Entry> entries);

  // Replaces the value of an existing key or appends a new entry.
  void set(EncodableValue key, EncodableValue value);
  const EncodableValue* find(const EncodableValue& key) const;
  const EncodableValue* find(const std::string& key) const;
  bool contains(const std::string& key) const { return find(key) != nullptr; }

  using const_iterator = std::vector<Entry>::const_iterator;
  const std::vector<Entry>& entries() const { return entries_; }
  std::size_t size() const;
  bool empty() const;
  const_iterator begin() const;
  const_iterator end() const;

  // Appends without looking for an existing key (used by the decoder, which keeps what the
  // sender wrote).
  void append(EncodableValue key, EncodableValue value);

  friend bool operator==(const EncodableMap& a, const EncodableMap& b);

 private:
  std::vector<Entry> entries_;
};

using EncodableVariant =
    std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, std::vector<uint8_t>,
                 std::vector<int32_t>, std::vector<int64_t>, std::vector<float>, std::vector<double>,
                 EncodableList, EncodableMap>;

// One value of the standard codec: null, bool, 32/64-bit int, double, string, byte and number
// lists, list and map.
class EncodableValue : public EncodableVariant {
 public:
  using EncodableVariant::EncodableVariant;
  using EncodableVariant::operator=;

  EncodableValue() = default;
  EncodableValue(const char* text) : EncodableVariant(std::string(text)) {}
  // Without these, an int literal or a size_t would pick bool or fail to convert.
  EncodableValue(int value) : EncodableVariant(static_cast<int32_t>(value)) {}
  EncodableValue(long value) : EncodableVariant(static_cast<int64_t>(value)) {}
  EncodableValue(long long value) : EncodableVariant(static_cast<int64_t>(value)) {}
  EncodableValue(unsigned value) : EncodableVariant(static_cast<int64_t>(value)) {}
  EncodableValue(unsigned long value) : EncodableVariant(static_cast<int64_t>(value)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(*this); }
  template <typename T>
  bool is() const { return std::holds_alternative<T>(*this); }
  template <typename T>
  const T* getIf() const { return std::get_if<T>(this); }
  template <typename T>
  const T& get() const { return std::get<T>(*this); }

  // Either integer width, widened; nullptr-like empty optional is avoided for brevity: the
  // caller checks isInteger() first.
  bool isInteger() const { return is<int32_t>() || is<int64_t>(); }
  int64_t integer() const { return is<int32_t>() ? get<int32_t>() : get<int64_t>(); }

  // Member lookup when this is a map with a string key; nullptr otherwise.
  const EncodableValue* member(const std::string& key) const;
};

// Defined here, where EncodableValue is complete.
inline std::size_t EncodableMap::size() const { return entries_.size(); }
inline bool EncodableMap::empty() const { return entries_.empty(); }
inline EncodableMap::const_iterator EncodableMap::begin() const { return entries_.begin(); }
inline EncodableMap::const_iterator EncodableMap::end() const { return entries_.end(); }

}  // namespace diro::engine
