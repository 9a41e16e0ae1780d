#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "diro_engine/encodable_value.h"

namespace diro::runner {

// A rectangle in logical pixels of the window, as the application last sent it.
struct SurfaceRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// A numeric argument of a channel call: an integer or a float of `arguments` (a map) under
// `key`. A missing key, another type or arguments that are not a map give NaN, which every
// range check then refuses.
double numberArgument(const engine::EncodableValue& arguments, const char* key);

// The text under `key`, or nothing when it is missing or not a string.
std::optional<std::string> stringArgument(const engine::EncodableValue& arguments, const char* key);

// The bool under `key`, or nothing when it is missing or not a bool.
std::optional<bool> boolArgument(const engine::EncodableValue& arguments, const char* key);

// Rounds each value to the nearest integer, halves away from zero. Values that do not fit a
// 32-bit integer give nothing: they cannot be a place in a window.
std::optional<SurfaceRect> roundedRect(double x, double y, double width, double height);

}  // namespace diro::runner
