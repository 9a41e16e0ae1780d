#pragma once

// The paint page's tools and their rules: the width a tool starts with when chosen, the width
// presets its menu offers, and how its segments are drawn.

#include <diro/paint/paint_stroke.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace diro::paint {

enum class OstrelPaintTool { pencil, crayon, pen, marker, brush, eraser };

inline constexpr std::array<OstrelPaintTool, 6> kOstrelPaintTools = {
    OstrelPaintTool::pencil, OstrelPaintTool::crayon, OstrelPaintTool::pen,
    OstrelPaintTool::marker, OstrelPaintTool::brush,  OstrelPaintTool::eraser};

struct OstrelPaintToolRule {
  std::string_view name;   // "pencil" ... "eraser", as control keys carry it
  std::string_view label;  // "Colored pencil" ... "Eraser"
  double widthWhenChosen;
  std::vector<double> widthPresets;
  PaintStrokeFinish finish;
  bool glossy;
  bool eraser;
};

const OstrelPaintToolRule& ostrelPaintToolRule(OstrelPaintTool tool);

// "OstrelPaintTool." followed by the tool's name.
std::string toString(OstrelPaintTool tool);

// What a tool's menu calls one of its width presets: "Fixed fine pencil", "Thin crayon" and
// "Thick crayon", else the label, " · ", the whole width and " px" ("Marker · 12 px").
std::string ostrelPaintPresetLabel(OstrelPaintTool tool, double width);

}  // namespace diro::paint
