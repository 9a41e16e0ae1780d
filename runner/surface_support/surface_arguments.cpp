/*
 * Turns the loosely typed arguments of a channel call into plain C++ values and window rectangles.
 * Text and bool readers answer a missing key or wrong type with an empty optional, the number
 * reader with NaN. The rounding step refuses NaN, so coordinates can pass straight from one to the
 * other unchecked.
 */
#include "surface_arguments.h"

#include <cmath>
#include <limits>

namespace diro::runner {

using engine::EncodableValue;

double numberArgument(const EncodableValue& arguments, const char* key) {
  const EncodableValue* value = arguments.member(key);
  if (!value) return std::numeric_limits<double>::quiet_NaN();
  if (value->isInteger()) return static_cast<double>(value->integer());
  if (const auto* number = value->getIf<double>()) return *number;
  return std::numeric_limits<double>::quiet_NaN();
}

std::optional<std::string> stringArgument(const EncodableValue& arguments, const char* key) {
  const EncodableValue* value = arguments.member(key);
  if (!value) return std::nullopt;
  if (const auto* text = value->getIf<std::string>()) return *text;
  return std::nullopt;
}

std::optional<bool> boolArgument(const EncodableValue& arguments, const char* key) {
  const EncodableValue* value = arguments.member(key);
  if (!value) return std::nullopt;
  if (const auto* flag = value->getIf<bool>()) return *flag;
  return std::nullopt;
}

namespace {

std::optional<int32_t> roundedCoordinate(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double rounded = std::round(value);
  // Checked before the cast, because converting an out-of-range double is undefined. A double
  // holds both limits exactly: 2147483647.4 rounds to the maximum and passes, 2147483647.5 gives
  // nothing.
  if (rounded < std::numeric_limits<int32_t>::min() || rounded > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(rounded);
}

}  // namespace

std::optional<SurfaceRect> roundedRect(double x, double y, double width, double height) {
  const auto rx = roundedCoordinate(x);
  const auto ry = roundedCoordinate(y);
  const auto rw = roundedCoordinate(width);
  const auto rh = roundedCoordinate(height);
  // One refused value refuses the whole rectangle.
  if (!rx || !ry || !rw || !rh) return std::nullopt;
  return SurfaceRect{*rx, *ry, *rw, *rh};
}

}  // namespace diro::runner
