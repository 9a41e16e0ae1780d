#pragma once

// One painting: its segments and canvas settings, and its JSON text as the slot store keeps it.

#include <diro/paint/paint_stroke.h>

#include <string>
#include <string_view>
#include <vector>

namespace diro::paint {

// The canvas of a document that says nothing about it, and the colour of one without a
// "canvasColor".
inline constexpr PaintSize kDefaultPaintCanvas{300, 225};
inline constexpr PaintColor kDefaultCanvasColor = 0xFF1C1814;
// The longest side, in device pixels, that a stored painting may export to.
inline constexpr double kMaxPaintDevicePixels = 4096;

struct DiroPaintDocument {
  std::string title;
  // The artwork palette the painting was made with, or "Ostrel RGB".
  std::string paletteName;
  std::vector<PaintStroke> strokes;
  PaintColor canvasColor = kDefaultCanvasColor;
  PaintSize canvasSize = kDefaultPaintCanvas;
  // Device pixels per logical pixel of the PNG export.
  double pixelRatio = 1;
  // Every segment but the erasers drawn glossy, whatever its own flag.
  bool glossyBrush = true;
  bool canvasFrame = true;

  bool operator==(const DiroPaintDocument&) const = default;
};

// The document as JSON text without white space (version 1; members in the stored order).
std::string encodePaintDocument(const DiroPaintDocument& document);

// Reads a stored text. Throws FormatError: "Unknown paint document" unless its version is 1,
// "Invalid paint strokes" when a segment has a coordinate, size or opacity out of bounds,
// "Invalid canvas size" when the canvas is empty, not finite or over 4096 device pixels on a
// side; a FormatError without a sentence of its own for anything else malformed.
DiroPaintDocument decodePaintDocument(std::string_view text);

}  // namespace diro::paint
