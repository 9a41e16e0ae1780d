#pragma once

// A pass over raw JSON text before it is decoded: a decoder keeps the last of two equal keys
// silently, so a manifest that names an event twice would be read as something its author
// did not write. Throws FormatError on a key repeated within one object, and on anything that
// is not one JSON value surrounded by optional whitespace.

#include <string_view>

namespace diro::sound::detail {

void scanForDuplicateKeys(std::string_view text);

}  // namespace diro::sound::detail
