#pragma once

// The compact indentation-based text some provider tools answer with instead of JSON. Only a
// strict subset is understood; anything else, or anything beyond the limits, gives nothing,
// never a partial object:
//   key: scalar            nested:            (one more indentation level per object)
//   tags[3]: a,b,c         tags[3|]: a|b|c    items[2]{id,name}:  then one indented row each
// Limits: 1,048,576 UTF-16 units of text, 10,000 non-blank lines, 31 object levels, 5,000
// items declared per array. No tabs, dash lists, quoted keys or JSON lists.

#include <diro/platform/json.h>

#include <optional>
#include <string_view>

namespace diro::rings {

// The decoded object (keys in the order written), or nothing.
std::optional<platform::OrderedJson> decodeBitrefillToon(std::string_view text);

}  // namespace diro::rings
