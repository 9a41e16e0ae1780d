#include <diro/finance/zu_vaderezuz_json.h>

#include <diro/platform/errors.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace diro::finance {

namespace {

void requireStorable(const OrderedJson& value) {
  switch (value.type()) {
    case OrderedJson::value_t::number_float:
      if (!std::isfinite(value.get<double>())) {
        throw FormatError("The value cannot be stored as JSON.");
      }
      return;
    case OrderedJson::value_t::object:
    case OrderedJson::value_t::array:
      for (const auto& item : value) requireStorable(item);
      return;
    case OrderedJson::value_t::binary:
    case OrderedJson::value_t::discarded:
      throw FormatError("The value cannot be stored as JSON.");
    default:
      return;
  }
}

// The next code point of UTF-8 `text` at `at` (a stray byte stands for itself).
std::uint32_t nextCodePoint(const std::string& text, std::size_t& at) {
  auto byte = static_cast<unsigned char>(text[at]);
  int length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
  if (at + length > text.size()) length = 1;
  std::uint32_t point = length == 1 ? byte : byte & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    point = (point << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  }
  at += length;
  return point;
}

// The first UTF-16 unit of a code point is all the order needs: for points outside the
// basic plane the high surrogate (0xD800..0xDBFF) already decides against any other unit,
// and two such points compare the same way by their code points.
std::uint32_t orderUnit(std::uint32_t point) {
  return point >= 0x10000 ? 0xD800 + ((point - 0x10000) >> 10) : point;
}

void writeCanonical(const OrderedJson& value, std::string& out) {
  if (value.is_object()) {
    std::vector<OrderedJson::const_iterator> members;
    members.reserve(value.size());
    for (auto it = value.begin(); it != value.end(); ++it) members.push_back(it);
    std::sort(members.begin(), members.end(),
              [](const auto& a, const auto& b) { return zuVaderezuzUtf16Less(a.key(), b.key()); });
    out.push_back('{');
    bool first = true;
    for (const auto& member : members) {
      if (!first) out.push_back(',');
      first = false;
      out += OrderedJson(member.key()).dump();
      out.push_back(':');
      writeCanonical(member.value(), out);
    }
    out.push_back('}');
  } else if (value.is_array()) {
    out.push_back('[');
    bool first = true;
    for (const auto& item : value) {
      if (!first) out.push_back(',');
      first = false;
      writeCanonical(item, out);
    }
    out.push_back(']');
  } else {
    out += value.dump();
  }
}

}  // namespace

bool zuVaderezuzUtf16Less(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    std::uint32_t left = nextCodePoint(a, i);
    std::uint32_t right = nextCodePoint(b, j);
    if (left == right) continue;
    std::uint32_t leftUnit = orderUnit(left);
    std::uint32_t rightUnit = orderUnit(right);
    if (leftUnit != rightUnit) return leftUnit < rightUnit;
    return left < right;  // both outside the basic plane with the same high surrogate
  }
  return i == a.size() && j < b.size();
}

const OrderedJson& zuVaderezuzMember(const OrderedJson& object, std::string_view key) {
  static const OrderedJson kNull;
  if (!object.is_object()) return kNull;
  auto found = object.find(key);
  return found == object.end() ? kNull : *found;
}

OrderedJson zuVaderezuzCopy(const OrderedJson& value) {
  requireStorable(value);
  return value;
}

std::string zuVaderezuzCanonical(const OrderedJson& value) {
  std::string out;
  writeCanonical(value, out);
  return out;
}

bool zuVaderezuzSame(const OrderedJson& a, const OrderedJson& b) {
  return zuVaderezuzCanonical(a) == zuVaderezuzCanonical(b);
}

}  // namespace diro::finance
