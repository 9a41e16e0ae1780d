#pragma once

#include <string_view>

namespace diro::wendril {

// Strict UTF-8: no overlong forms, no encoded surrogates, nothing above U+10FFFF, no cut-off
// sequence at the end. An empty text is valid.
bool IsStrictUtf8(std::string_view text);

}  // namespace diro::wendril
