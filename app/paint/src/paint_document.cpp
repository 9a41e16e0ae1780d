/*
 * Turns a painting into JSON text and back. Encoding writes the strokes through their own toJson
 * and adds the title, palette and canvas settings. Decoding checks the version first, reads the
 * whole stroke list, tests the stroke values, then the canvas size, texts and colour, and throws
 * at the first failure, so a caller gets a whole document or none.
 */
#include <diro/paint/paint_document.h>

#include <diro/platform/errors.h>
#include <diro/platform/json.h>

#include <cmath>

namespace diro::paint {
namespace {

using platform::OrderedJson;

// The failure of a stored text that is malformed in a way without a sentence of its own.
[[noreturn]] void malformed(const std::string& what) { throw FormatError("The paint document " + what + "."); }

// PaintStroke::fromJson checks types and not ranges, so this is where a zero size or an opacity of
// 1.2 is refused; opacities of exactly 0 and 1 pass.
bool validStroke(const PaintStroke& stroke) {
  return std::isfinite(stroke.start.x) && std::isfinite(stroke.start.y) && std::isfinite(stroke.end.x) &&
         std::isfinite(stroke.end.y) && std::isfinite(stroke.size) && stroke.size > 0 &&
         std::isfinite(stroke.opacity) && stroke.opacity >= 0 && stroke.opacity <= 1;
}

// A number member, or `fallback` when it is absent.
double numberOr(const OrderedJson& object, const char* name, double fallback) {
  auto found = object.find(name);
  if (found == object.end()) return fallback;
  // Absence alone earns the fallback; a null or a string is an error.
  if (!found->is_number()) malformed(std::string("has a \"") + name + "\" that is not a number");
  return found->get<double>();
}

// The reference points into the object and must not outlive it; decodePaintDocument copies the
// text at once.
const std::string& text(const OrderedJson& object, const char* name) {
  auto found = object.find(name);
  if (found == object.end() || !found->is_string()) malformed(std::string("has no \"") + name + "\" text");
  return found->get_ref<const std::string&>();
}

// Anything but a JSON false counts as true, including a missing member, null, 0 and the string
// "false".
bool falseOnlyWhenFalse(const OrderedJson& object, const char* name) {
  auto found = object.find(name);
  return !(found != object.end() && found->is_boolean() && !found->get<bool>());
}

}  // namespace

std::string encodePaintDocument(const DiroPaintDocument& document) {
  OrderedJson strokes = OrderedJson::array();
  for (const PaintStroke& stroke : document.strokes) strokes.push_back(stroke.toJson());
  OrderedJson object = OrderedJson::object();
  object["version"] = 1;
  object["title"] = document.title;
  object["paletteName"] = document.paletteName;
  object["canvasColor"] = document.canvasColor;
  object["canvasWidth"] = document.canvasSize.width;
  object["canvasHeight"] = document.canvasSize.height;
  object["pixelRatio"] = document.pixelRatio;
  object["glossyBrush"] = document.glossyBrush;
  object["canvasFrame"] = document.canvasFrame;
  object["strokes"] = std::move(strokes);
  // The dump throws a type_error on invalid UTF-8, and the title and palette name are the free
  // text in this object.
  try {
    return object.dump();
  } catch (const OrderedJson::type_error&) {
    throw ArgumentError("A painting's title and palette name must be valid UTF-8.");
  }
}

DiroPaintDocument decodePaintDocument(std::string_view stored) {
  // The text comes back from the preferences file, which other programs can change; its
  // nesting is bounded, since a value nested without bound overflows the stack when copied.
  OrderedJson object = platform::parseOrderedJsonOrDiscarded(stored);
  if (object.is_discarded()) malformed("is not JSON");
  if (!object.is_object()) malformed("is not an object");
  auto version = object.find("version");
  // Compared as a number, so 1.0 passes and the string "1" does not.
  if (version == object.end() || !version->is_number() || version->get<double>() != 1) {
    throw FormatError("Unknown paint document");
  }
  auto strokes = object.find("strokes");
  if (strokes == object.end() || !strokes->is_array()) malformed("has no stroke list");
  DiroPaintDocument document;
  document.strokes.reserve(strokes->size());
  for (const OrderedJson& stroke : *strokes) {
    if (!stroke.is_object()) malformed("has a stroke that is not an object");
    document.strokes.push_back(PaintStroke::fromJson(stroke));
  }
  for (const PaintStroke& stroke : document.strokes) {
    if (!validStroke(stroke)) throw FormatError("Invalid paint strokes");
  }
  const double width = numberOr(object, "canvasWidth", kDefaultPaintCanvas.width);
  const double height = numberOr(object, "canvasHeight", kDefaultPaintCanvas.height);
  const double ratio = numberOr(object, "pixelRatio", 1);
  // The limit is on device pixels, not logical ones: a width of 1000 at ratio 2 is tested as 2000.
  const bool valid = std::isfinite(width) && width > 0 && std::isfinite(height) && height > 0 &&
                     std::isfinite(ratio) && ratio > 0 && width * ratio <= kMaxPaintDevicePixels &&
                     height * ratio <= kMaxPaintDevicePixels;
  if (!valid) throw FormatError("Invalid canvas size");
  document.canvasSize = {width, height};
  document.pixelRatio = ratio;
  document.title = text(object, "title");
  document.paletteName = text(object, "paletteName");
  // An absent colour gets the default, but a number written with a fraction, even 1.0, is refused
  // because the parser holds it as a float.
  auto color = object.find("canvasColor");
  if (color == object.end()) {
    document.canvasColor = kDefaultCanvasColor;
  } else if (color->is_number_integer()) {
    document.canvasColor = paintColorOf(*color);
  } else {
    malformed("has a \"canvasColor\" that is not an integer");
  }
  document.glossyBrush = falseOnlyWhenFalse(object, "glossyBrush");
  document.canvasFrame = falseOnlyWhenFalse(object, "canvasFrame");
  return document;
}

}  // namespace diro::paint
