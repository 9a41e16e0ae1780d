/*
 * Holds the fixed settings of the six paint tools and builds their names and width labels from
 * that one table.
 */
#include <diro/paint/ostrel_paint_tool.h>

#include <cmath>

namespace diro::paint {

const OstrelPaintToolRule& ostrelPaintToolRule(OstrelPaintTool tool) {
  // Indexed by the tool's enum value, so the rows must stay in the order of the enumerators.
  static const std::array<OstrelPaintToolRule, 6> rules = {{
      {"pencil", "Colored pencil", 1, {1}, PaintStrokeFinish::pencil, false, false},
      {"crayon", "Crayon", 3, {3, 9}, PaintStrokeFinish::crayon, false, false},
      {"pen", "Pen", 2, {1, 2, 4, 8}, PaintStrokeFinish::ink, false, false},
      {"marker", "Marker", 8, {4, 8, 12, 18}, PaintStrokeFinish::marker, false, false},
      {"brush", "Paint brush", 8, {4, 8, 16, 24}, PaintStrokeFinish::ink, true, false},
      {"eraser", "Eraser", 18, {8, 18, 32}, PaintStrokeFinish::ink, false, true},
  }};
  return rules[static_cast<std::size_t>(tool)];
}

std::string toString(OstrelPaintTool tool) {
  return "OstrelPaintTool." + std::string(ostrelPaintToolRule(tool).name);
}

std::string ostrelPaintPresetLabel(OstrelPaintTool tool, double width) {
  if (tool == OstrelPaintTool::pencil) return "Fixed fine pencil";
  if (tool == OstrelPaintTool::crayon && width == 3) return "Thin crayon";
  if (tool == OstrelPaintTool::crayon && width == 9) return "Thick crayon";
  // A crayon width other than 3 or 9 lands here too, and the width is rounded to a whole number: a
  // marker at 8.4 reads "Marker · 8 px".
  return std::string(ostrelPaintToolRule(tool).label) + " \u00b7 " +
         std::to_string(static_cast<long long>(std::llround(width))) + " px";
}

}  // namespace diro::paint
