#pragma once

// JSON text nested `depth` deep, lists and objects in turn ([{"a":[{"a":...}]}]), with `inside`
// at the bottom. A few hundred thousand levels are more than any stack takes once a value that
// deep is copied, compared or written out: readers of outside text must refuse it.

#include <cstddef>
#include <string>
#include <string_view>

namespace diro::testing {

inline std::string nestedJson(std::size_t depth, std::string_view inside = "1") {
  std::string text;
  text.reserve(depth * 6 + inside.size());
  for (std::size_t level = 0; level < depth; ++level) text += level % 2 == 0 ? "[" : "{\"a\":";
  text += inside;
  for (std::size_t level = depth; level-- > 0;) text += level % 2 == 0 ? "]" : "}";
  return text;
}

}  // namespace diro::testing
