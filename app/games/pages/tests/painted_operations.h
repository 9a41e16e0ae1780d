#pragma once

// What a painter drew, read back from a cairo recording surface: the recording is replayed
// into cairo's script form, and each fill, stroke and paint is noted with the device-space
// box of its path, its source (a solid colour or a gradient) and its line width. Tests ask
// which shapes were drawn where, without comparing pixels.
//
//   PaintedOperations drawn = recordPainting(600, 400, [&](auto& cr) { painter.paint(cr, 600, 400); });
//   EXPECT_EQ(drawn.count([](const PaintedOperation& op) { return op.isStroke(); }), 3);

#include <cairo-script.h>
#include <cairomm/context.h>
#include <cairomm/surface.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace diro::games::test {

struct PaintedOperation {
  std::string kind;  // "fill", "stroke", "paint", "text"
  // The box of the path, device space (empty for paint and text).
  double left = 0, top = 0, right = 0, bottom = 0;
  bool gradient = false;
  // A solid source as red, green, blue, alpha in 0..1.
  double red = 0, green = 0, blue = 0, alpha = 1;
  // A gradient's last stop's alpha (0: a soft edge, as a blur paints).
  double lastStopAlpha = 1;
  double lineWidth = 2;

  bool isStroke() const { return kind == "stroke"; }
  bool isFill() const { return kind == "fill"; }
  double centerX() const { return (left + right) / 2; }
  double centerY() const { return (top + bottom) / 2; }
  double halfWidth() const { return (right - left) / 2; }
  double halfHeight() const { return (bottom - top) / 2; }
  // A solid source of this colour (0xRRGGBB), whatever its alpha.
  bool hasColour(unsigned rgb) const {
    if (gradient) return false;
    auto near = [](double value, unsigned byte) { return std::abs(value * 255 - byte) < 1.5; };
    return near(red, (rgb >> 16) & 0xFF) && near(green, (rgb >> 8) & 0xFF) && near(blue, rgb & 0xFF);
  }
  // A circle-like path centred at (x, y) with radius `radius`, within `tolerance`.
  bool isCircle(double x, double y, double radius, double tolerance = 0.6) const {
    return std::abs(centerX() - x) < tolerance && std::abs(centerY() - y) < tolerance &&
           std::abs(halfWidth() - radius) < tolerance && std::abs(halfHeight() - radius) < tolerance;
  }
};

class PaintedOperations {
 public:
  std::vector<PaintedOperation> all;

  int count(const std::function<bool(const PaintedOperation&)>& which) const {
    return static_cast<int>(std::count_if(all.begin(), all.end(), which));
  }
  std::optional<PaintedOperation> first(const std::function<bool(const PaintedOperation&)>& which) const {
    for (const PaintedOperation& op : all) {
      if (which(op)) return op;
    }
    return std::nullopt;
  }
};

namespace detail {

inline cairo_status_t appendScript(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Reads the script's operators; what it does not need (fonts, matrices, groups) it skips.
inline PaintedOperations parseScript(const std::string& script) {
  PaintedOperations result;
  std::vector<double> numbers;
  double left = 0, top = 0, right = 0, bottom = 0;
  bool hasPath = false;
  PaintedOperation source;  // the current source and line width
  PaintedOperation pending;  // a pattern being built
  double lastX = 0, lastY = 0;
  auto addPoint = [&](double x, double y) {
    lastX = x;
    lastY = y;
    if (!hasPath) {
      left = right = x;
      top = bottom = y;
      hasPath = true;
    }
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  };
  auto take = [&](std::size_t n) {
    std::vector<double> values(n, 0);
    if (numbers.size() >= n) std::copy(numbers.end() - static_cast<std::ptrdiff_t>(n), numbers.end(), values.begin());
    numbers.clear();
    return values;
  };
  auto emit = [&](const std::string& kind, bool keepPath) {
    PaintedOperation op = source;
    op.kind = kind;
    if (hasPath) {
      op.left = left;
      op.top = top;
      op.right = right;
      op.bottom = bottom;
    }
    result.all.push_back(op);
    if (!keepPath) hasPath = false;
  };

  std::size_t at = 0;
  while (at < script.size()) {
    const char c = script[at];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++at;
      continue;
    }
    // Strings and data: (...), <~...~>, <|...~>.
    if (c == '(') {
      int depth = 0;
      for (; at < script.size(); ++at) {
        if (script[at] == '\\') {
          ++at;
        } else if (script[at] == '(') {
          ++depth;
        } else if (script[at] == ')' && --depth == 0) {
          break;
        }
      }
      ++at;
      continue;
    }
    if (c == '<' && at + 1 < script.size() && (script[at + 1] == '~' || script[at + 1] == '|')) {
      const std::size_t end = script.find("~>", at);
      at = end == std::string::npos ? script.size() : end + 2;
      continue;
    }
    std::size_t end = at;
    while (end < script.size() && !std::isspace(static_cast<unsigned char>(script[end]))) ++end;
    const std::string token = script.substr(at, end - at);
    at = end;
    char* parsed = nullptr;
    const double value = std::strtod(token.c_str(), &parsed);
    if (!token.empty() && parsed == token.c_str() + token.size()) {
      numbers.push_back(value);
      continue;
    }
    if (token == "n") {
      hasPath = false;
      numbers.clear();
    } else if (token == "m" || token == "l") {
      const auto p = take(2);
      addPoint(p[0], p[1]);
    } else if (token == "c") {
      // The curve itself, sampled: its control points may lie outside it.
      const auto p = take(6);
      for (int step = 1; step <= 16; ++step) {
        const double t = step / 16.0;
        const double u = 1 - t;
        auto along = [&](double from, double a, double b, double to) {
          return u * u * u * from + 3 * u * u * t * a + 3 * u * t * t * b + t * t * t * to;
        };
        addPoint(along(lastX, p[0], p[2], p[4]), along(lastY, p[1], p[3], p[5]));
      }
    } else if (token == "rectangle") {
      const auto p = take(4);
      addPoint(p[0], p[1]);
      addPoint(p[0] + p[2], p[1] + p[3]);
    } else if (token == "rgba" || token == "rgb" || token == "g") {
      const std::size_t n = token == "rgba" ? 4 : token == "rgb" ? 3 : 1;
      const auto p = take(n);
      pending = PaintedOperation{};
      pending.red = p[0];
      pending.green = n == 1 ? p[0] : p[1];
      pending.blue = n == 1 ? p[0] : p[2];
      pending.alpha = n == 4 ? p[3] : 1;
    } else if (token == "radial" || token == "linear") {
      numbers.clear();
      pending = PaintedOperation{};
      pending.gradient = true;
    } else if (token == "add-color-stop") {
      const auto p = take(5);
      pending.lastStopAlpha = p[4];
    } else if (token == "set-source") {
      const double width = source.lineWidth;
      source = pending;
      source.lineWidth = width;
      numbers.clear();
    } else if (token == "set-line-width") {
      source.lineWidth = take(1)[0];
    } else if (token == "fill" || token == "fill+") {
      emit("fill", token == "fill+");
      numbers.clear();
    } else if (token == "stroke" || token == "stroke+") {
      emit("stroke", token == "stroke+");
      numbers.clear();
    } else if (token == "paint") {
      hasPath = false;
      emit("paint", false);
      numbers.clear();
    } else if (token == "show-text-glyphs" || token == "show-glyphs") {
      const bool kept = hasPath;
      hasPath = false;
      emit("text", false);
      hasPath = kept;
      numbers.clear();
    } else if (token == "clip" || token == "clip+") {
      if (token == "clip") hasPath = false;
      numbers.clear();
    } else {
      numbers.clear();
    }
  }
  return result;
}

}  // namespace detail

// Paints with `paint` onto a recording surface of width x height and reads back what it drew.
inline PaintedOperations recordPainting(double width, double height,
                                        const std::function<void(const Cairo::RefPtr<Cairo::Context>&)>& paint) {
  cairo_rectangle_t extents{0, 0, width, height};
  cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
  {
    auto surface = Cairo::RefPtr<Cairo::Surface>(new Cairo::Surface(recording, false));
    paint(Cairo::Context::create(surface));
  }
  std::string script;
  cairo_device_t* device = cairo_script_create_for_stream(&detail::appendScript, &script);
  cairo_script_from_recording_surface(device, recording);
  cairo_device_finish(device);
  cairo_device_destroy(device);
  cairo_surface_destroy(recording);
  return detail::parseScript(script);
}

}  // namespace diro::games::test
