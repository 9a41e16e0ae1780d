/*
 * Converts a paint stroke to and from a JSON object with short member names. Coordinates, colour,
 * size and opacity are required and checked for type, while the flags and the finish fall back to
 * defaults, so a stroke without them still loads. Ranges are left to the caller.
 */
#include <diro/paint/paint_stroke.h>

#include <diro/platform/errors.h>

#include <array>
#include <utility>

namespace diro::paint {
namespace {

// Used for writing and for reading, so a changed name would make strokes stored under the old one
// load as ink.
constexpr std::array<std::pair<PaintStrokeFinish, std::string_view>, 4> kFinishNames{{
    {PaintStrokeFinish::ink, "ink"},
    {PaintStrokeFinish::pencil, "pencil"},
    {PaintStrokeFinish::crayon, "crayon"},
    {PaintStrokeFinish::marker, "marker"},
}};

const platform::OrderedJson& member(const platform::OrderedJson& object, const char* name) {
  auto found = object.find(name);
  if (found == object.end()) throw FormatError("A paint stroke lacks \"" + std::string(name) + "\".");
  return *found;
}

double number(const platform::OrderedJson& object, const char* name) {
  const platform::OrderedJson& value = member(object, name);
  if (!value.is_number()) throw FormatError("A paint stroke's \"" + std::string(name) + "\" is not a number.");
  return value.get<double>();
}

// A missing or non-boolean flag reads as false, the opposite of how falseOnlyWhenFalse treats the
// document's flags.
bool exactlyTrue(const platform::OrderedJson& object, const char* name) {
  auto found = object.find(name);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

PaintColor paintColorOf(const platform::OrderedJson& integer) {
  // Tested first because a value above the signed 64-bit maximum fits the unsigned type alone. A
  // negative number wraps, and the cast to PaintColor keeps the low bits.
  if (integer.is_number_unsigned()) return static_cast<PaintColor>(integer.get<std::uint64_t>());
  return static_cast<PaintColor>(static_cast<std::uint64_t>(integer.get<std::int64_t>()));
}

std::string_view paintStrokeFinishName(PaintStrokeFinish finish) {
  for (const auto& [value, name] : kFinishNames) {
    if (value == finish) return name;
  }
  return "ink";
}

platform::OrderedJson PaintStroke::toJson() const {
  platform::OrderedJson object = platform::OrderedJson::object();
  object["sx"] = start.x;
  object["sy"] = start.y;
  object["ex"] = end.x;
  object["ey"] = end.y;
  object["color"] = color;
  object["size"] = size;
  object["opacity"] = opacity;
  object["isEraser"] = isEraser;
  object["glossy"] = glossy;
  object["finish"] = paintStrokeFinishName(finish);
  return object;
}

PaintStroke PaintStroke::fromJson(const platform::OrderedJson& object) {
  if (!object.is_object()) throw FormatError("A paint stroke is not an object.");
  PaintStroke stroke;
  stroke.start = {number(object, "sx"), number(object, "sy")};
  stroke.end = {number(object, "ex"), number(object, "ey")};
  const platform::OrderedJson& color = member(object, "color");
  if (!color.is_number_integer()) throw FormatError("A paint stroke's \"color\" is not an integer.");
  stroke.color = paintColorOf(color);
  stroke.size = number(object, "size");
  stroke.opacity = number(object, "opacity");
  stroke.isEraser = exactlyTrue(object, "isEraser");
  stroke.glossy = exactlyTrue(object, "glossy");
  // An absent, non-string or unknown finish is no error: the stroke keeps ink.
  stroke.finish = PaintStrokeFinish::ink;
  auto finish = object.find("finish");
  if (finish != object.end() && finish->is_string()) {
    const std::string& name = finish->get_ref<const std::string&>();
    for (const auto& [value, known] : kFinishNames) {
      if (known == name) stroke.finish = value;
    }
  }
  return stroke;
}

}  // namespace diro::paint
