/*
 * Splits the text at its only colon, converts both halves and clamps the position to the length.
 */
#include "native_media_events.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace diro::media {
namespace {

// strtod needs a terminated string, hence the copy. It must consume everything: "12.5s" stops at
// the "s" and gives none.
std::optional<double> decimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::string owned(text);
  char* end = nullptr;
  const double value = std::strtod(owned.c_str(), &end);
  if (end != owned.c_str() + owned.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<NativeMediaPosition> nativeMediaPosition(std::string_view detail) {
  const std::size_t colon = detail.find(':');
  if (colon == std::string_view::npos || detail.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
  const std::optional<double> position = decimal(detail.substr(0, colon));
  const std::optional<double> length = decimal(detail.substr(colon + 1));
  if (!position || !length || !std::isfinite(*position) || !std::isfinite(*length) || *length <= 0) return std::nullopt;
  // "250:240" gives 240 and "-3:240" gives 0.
  return NativeMediaPosition{std::clamp(*position, 0.0, *length), *length};
}

}  // namespace diro::media
