#pragma once

// One straight segment of a painting. A line drawn by hand is stored as a run of consecutive
// segments; each is immutable once made, so lists of them are shared freely.

#include <diro/platform/json.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace diro::paint {

// The drawing rule of a segment. The order is the renderer's; the JSON form is the name.
enum class PaintStrokeFinish { ink, pencil, crayon, marker };

// "ink", "pencil", "crayon" or "marker".
std::string_view paintStrokeFinishName(PaintStrokeFinish finish);

// 0xAARRGGBB.
using PaintColor = std::uint32_t;

// The low 32 bits of a JSON integer as a colour, whether its writer stored it signed or not.
PaintColor paintColorOf(const platform::OrderedJson& integer);

struct PaintPoint {
  double x = 0;
  double y = 0;
  bool operator==(const PaintPoint&) const = default;
};

struct PaintSize {
  double width = 0;
  double height = 0;
  bool operator==(const PaintSize&) const = default;
};

struct PaintStroke {
  PaintPoint start;
  PaintPoint end;
  // Its alpha is not drawn: the renderer takes the alpha from `opacity`.
  PaintColor color = 0;
  double size = 0;
  double opacity = 1;
  // Painted in the canvas colour, with the ink rule.
  bool isEraser = false;
  bool glossy = false;
  PaintStrokeFinish finish = PaintStrokeFinish::ink;

  bool operator==(const PaintStroke&) const = default;

  // {"sx","sy","ex","ey","color","size","opacity","isEraser","glossy","finish"}, in this order.
  platform::OrderedJson toJson() const;
  // Reads the object toJson writes: the six numbers and the integer colour must be there
  // (FormatError otherwise); the flags are true only when exactly true; an unknown finish is
  // ink.
  static PaintStroke fromJson(const platform::OrderedJson& object);
};

}  // namespace diro::paint
