#pragma once

// Member reads that never fail: a value that is not an object, or has no such member, reads
// as null, so the rules can test types on what they get.

#include <diro/platform/json.h>

namespace diro::finance::detail {

inline const platform::OrderedJson& memberOr(const platform::OrderedJson& object,
                                             std::string_view key) {
  static const platform::OrderedJson kNull;
  if (!object.is_object()) return kNull;
  auto found = object.find(key);
  return found == object.end() ? kNull : *found;
}

}  // namespace diro::finance::detail
