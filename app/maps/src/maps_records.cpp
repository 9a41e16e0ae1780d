/*
 * Turns saved places and directions into JSON and back, and reads a coordinate from typed text.
 * All checking happens on the way in: fromJson throws FormatError for a missing, mistyped,
 * overlong or out-of-range member, so a record it returns is trimmed and within limits. toJson
 * writes the fields as they are, without checking them. Directions reuse the place reader for both
 * ends, and every coordinate, typed or stored, has to pass the same isValid.
 */
#include <diro/maps/maps_records.h>

#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/utf16_text.h>

#include <charconv>
#include <cmath>

namespace diro::maps {

using platform::Json;
using platform::OrderedJson;

namespace {

// Optional sign, digits with at most one decimal point (at least one digit), optional
// exponent; nothing else.
std::optional<double> parseDecimal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // from_chars takes a minus but no plus.
  const std::size_t numberStart = i == 1 && text[0] == '+' ? 1 : 0;
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // A lone sign or a lone point ends here: "-" and "." contain no digit.
  if (!digits) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponentStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    // An exponent mark needs digits after it, so "1e" and "1e+" are refused.
    if (i == exponentStart) return std::nullopt;
  }
  // Text left over means the scan stopped early. In "1.2.3" the second point ends the loop at
  // index 3 of 5, so the text is refused; "inf" and "nan" already failed for want of a digit.
  if (i != text.size()) return std::nullopt;
  double value = 0;
  const char* begin = text.data() + numberStart;
  const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
  // The scan checks only the shape. A well-formed value too large for a double, such as "1e999",
  // gives a range error here and is refused.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool isNumber(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_number();
}

// A string member that is not blank and at most `maxUnits` UTF-16 units before trimming.
bool isNamedText(const Json& object, const char* key, int maxUnits) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return false;
  const std::string& text = found->get_ref<const std::string&>();
  return !platform::diroIsBlank(text) && platform::utf16Length(text) <= maxUnits;
}

// Zero passes. The finite test is needed because infinity would satisfy value >= 0.
bool isFiniteNotNegative(const Json& object, const char* key) {
  if (!isNumber(object, key)) return false;
  const double value = object.at(key).get<double>();
  return std::isfinite(value) && value >= 0;
}

// Does no checking of its own: at() throws when a member is absent, so callers run isNumber on
// both members first and test isValid on the result.
DiroMapCoordinate coordinateOf(const Json& object) {
  return DiroMapCoordinate{object.at("latitude").get<double>(), object.at("longitude").get<double>()};
}

OrderedJson pointJson(const DiroMapCoordinate& point) {
  OrderedJson json;
  json["latitude"] = point.latitude;
  json["longitude"] = point.longitude;
  return json;
}

}  // namespace

std::string diroMapsTrimmed(std::string_view text) {
  return std::string(platform::diroTrimSpaceAndMark(text));
}

// Both limits are inclusive, so longitudes 180 and -180 are each valid.
bool DiroMapCoordinate::isValid() const {
  return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= kMaxLatitude &&
         std::abs(longitude) <= 180;
}

// Needs exactly one comma, with a decimal point inside the numbers. "48.2, 16.37" splits into
// "48.2" and " 16.37", which is trimmed, giving latitude 48.2 and longitude 16.37. "48,2,16,37"
// has more than one comma and is refused, and "10,200" parses but fails the longitude limit.
std::optional<DiroMapCoordinate> DiroMapCoordinate::tryParse(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  const auto latitude = parseDecimal(platform::diroTrimSpaceAndMark(text.substr(0, comma)));
  const auto longitude = parseDecimal(platform::diroTrimSpaceAndMark(text.substr(comma + 1)));
  if (!latitude || !longitude) return std::nullopt;
  const DiroMapCoordinate coordinate{*latitude, *longitude};
  if (!coordinate.isValid()) return std::nullopt;
  return coordinate;
}

// Types are checked before any value is read, and is_object comes first so that the member lookups
// run on an object.
DiroMapPlace DiroMapPlace::fromJson(const Json& object) {
  if (!object.is_object() || !isNamedText(object, "name", kMaxName) || !isNumber(object, "latitude") ||
      !isNumber(object, "longitude")) {
    throw FormatError("Invalid saved place");
  }
  const auto address = object.find("address");
  // An absent address and a null one mean the same: the place keeps an empty address. An address
  // of any other type than text is an error.
  const bool hasAddress = address != object.end() && !address->is_null();
  // The length is measured before trimming, as for the name, but a blank address is accepted and
  // ends up empty.
  if (hasAddress && (!address->is_string() ||
                     platform::utf16Length(address->get_ref<const std::string&>()) > kMaxAddress)) {
    throw FormatError("Invalid saved place");
  }
  DiroMapPlace place;
  place.coordinate = coordinateOf(object);
  if (!place.coordinate.isValid()) throw FormatError("Invalid coordinate");
  place.name = diroMapsTrimmed(object.at("name").get_ref<const std::string&>());
  if (hasAddress) place.address = diroMapsTrimmed(address->get_ref<const std::string&>());
  return place;
}

OrderedJson DiroMapPlace::toJson() const {
  OrderedJson json;
  json["name"] = name;
  // An empty address is left out, and fromJson reads the missing member back as empty, so the
  // round trip keeps the place unchanged.
  if (!address.empty()) json["address"] = address;
  json["latitude"] = coordinate.latitude;
  json["longitude"] = coordinate.longitude;
  return json;
}

DiroSavedDirections DiroSavedDirections::fromJson(const Json& object) {
  // Called only after object.is_object() has passed in the condition below, because || stops at
  // the first failure.
  const auto isObject = [&](const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_object();
  };
  if (!object.is_object() || !isNamedText(object, "id", kMaxId) ||
      !isNamedText(object, "name", DiroMapPlace::kMaxName) || !isObject("origin") ||
      !isObject("destination") || !isObject("route")) {
    throw FormatError("Invalid saved directions");
  }
  const Json& route = object.at("route");
  const auto path = route.find("path");
  const auto steps = route.find("steps");
  // The order matters: path and steps are compared with end() before they are dereferenced. The
  // path has a lower and an upper size limit, while steps has only an upper one and may be empty.
  if (!isFiniteNotNegative(route, "distanceMeters") || !isFiniteNotNegative(route, "durationSeconds") ||
      path == route.end() || !path->is_array() || path->size() < DiroVuduvavionRoute::kMinPath ||
      path->size() > DiroVuduvavionRoute::kMaxPath || steps == route.end() || !steps->is_array() ||
      steps->size() > DiroVuduvavionRoute::kMaxSteps) {
    throw FormatError("Invalid saved route");
  }
  DiroSavedDirections directions;
  directions.route.distanceMeters = route.at("distanceMeters").get<double>();
  directions.route.durationSeconds = route.at("durationSeconds").get<double>();
  // The size was checked against kMaxPath above, so a huge array cannot drive this allocation.
  directions.route.path.reserve(path->size());
  for (const Json& point : *path) {
    // One bad point rejects the whole route; dropping it instead would silently change the shape
    // of the path.
    if (!point.is_object() || !isNumber(point, "latitude") || !isNumber(point, "longitude") ||
        !coordinateOf(point).isValid()) {
      throw FormatError("Invalid route point");
    }
    directions.route.path.push_back(coordinateOf(point));
  }
  for (const Json& step : *steps) {
    if (!step.is_object() || !isNamedText(step, "instruction", 500) ||
        !isFiniteNotNegative(step, "distanceMeters")) {
      throw FormatError("Invalid route step");
    }
    directions.route.steps.push_back(DiroVuduvavionStep{
        diroMapsTrimmed(step.at("instruction").get_ref<const std::string&>()),
        step.at("distanceMeters").get<double>()});
  }
  // Each end goes through the full place check and may throw its own message, such as "Invalid
  // coordinate".
  directions.origin = DiroMapPlace::fromJson(object.at("origin"));
  directions.destination = DiroMapPlace::fromJson(object.at("destination"));
  directions.id = diroMapsTrimmed(object.at("id").get_ref<const std::string&>());
  directions.name = diroMapsTrimmed(object.at("name").get_ref<const std::string&>());
  return directions;
}

// Writes the same member names that fromJson requires. saveDirections depends on this, since it
// reads the output straight back to check it, so the two must change together.
OrderedJson DiroSavedDirections::toJson() const {
  OrderedJson path = OrderedJson::array();
  for (const DiroMapCoordinate& point : route.path) path.push_back(pointJson(point));
  OrderedJson steps = OrderedJson::array();
  for (const DiroVuduvavionStep& step : route.steps) {
    OrderedJson json;
    json["instruction"] = step.instruction;
    json["distanceMeters"] = step.distanceMeters;
    steps.push_back(std::move(json));
  }
  OrderedJson routeJson;
  routeJson["distanceMeters"] = route.distanceMeters;
  routeJson["durationSeconds"] = route.durationSeconds;
  routeJson["path"] = std::move(path);
  routeJson["steps"] = std::move(steps);
  OrderedJson json;
  json["id"] = id;
  json["name"] = name;
  json["origin"] = origin.toJson();
  json["destination"] = destination.toJson();
  json["route"] = std::move(routeJson);
  return json;
}

DiroMapsStoreResult DiroMapsStoreResult::success(std::vector<DiroMapPlace> places) {
  return DiroMapsStoreResult{true, std::nullopt, std::move(places)};
}

// The list is empty on failure too, so callers must look at the success flag to tell a failure
// from having nothing saved.
DiroMapsStoreResult DiroMapsStoreResult::failure(std::string message) {
  return DiroMapsStoreResult{false, std::move(message), {}};
}

DiroSavedDirectionsResult DiroSavedDirectionsResult::success(std::vector<DiroSavedDirections> directions) {
  return DiroSavedDirectionsResult{true, std::nullopt, std::move(directions)};
}

DiroSavedDirectionsResult DiroSavedDirectionsResult::failure(std::string message) {
  return DiroSavedDirectionsResult{false, std::move(message), {}};
}

}  // namespace diro::maps
