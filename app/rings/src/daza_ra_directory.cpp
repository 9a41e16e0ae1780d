/*
 * Reads two packaged JSON assets, the country directory and the world shapes, and turns them into
 * checked objects. Each load() reads its asset, parses it and hands it to the fromJson chain,
 * where the first bad record throws FormatError and no partial result comes back. Finished objects
 * are shared as pointers to const through one SharedLoad per asset. Countries are also sorted by
 * name, and search() works on that sorted list.
 */
#include <diro/rings/daza_ra_directory.h>

#include "shared_load.h"
#include "unicode_text.h"

#include <diro/platform/asset_bundle.h>

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <set>
#include <string>

namespace diro::rings {
namespace {

using platform::Json;

// A missing key, a value that is not a string and a string of blanks all end in the same error, so
// a returned text is trimmed and not empty.
std::string text(const Json& object, std::string_view key, std::string_view label) {
  auto found = object.find(key);
  if (found != object.end() && found->is_string()) {
    std::string_view trimmed = detail::trimText(found->get_ref<const std::string&>());
    if (!trimmed.empty()) return std::string(trimmed);
  }
  throw FormatError("Missing " + std::string(label) + ".");
}

bool isHttpsWithHost(const std::string& address) {
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  // Scheme and host point into the parsed URI, so the answer must be worked out before the unref.
  // The scheme may be in capitals, but an address without a host fails.
  bool ok = scheme && g_ascii_strcasecmp(scheme, "https") == 0 && host && *host;
  g_uri_unref(uri);
  return ok;
}

// Both ends count: with a limit of 180, 180 and -180 pass. The type check comes first because
// get<double>() on a string throws the JSON library's own exception instead of letting the caller
// raise FormatError.
bool finiteWithin(const Json& value, double limit) {
  if (!value.is_number()) return false;
  double number = value.get<double>();
  return std::isfinite(number) && std::fabs(number) <= limit;
}

// Comparison of the names' UTF-16 code units: UTF-8 byte order agrees with it except
// between supplementary characters and U+E000..U+FFFF, so compare units where needed.
std::u16string utf16(const std::string& text) {
  std::unique_ptr<gunichar2, decltype(&g_free)> units(
      g_utf8_to_utf16(text.c_str(), static_cast<glong>(text.size()), nullptr, nullptr, nullptr),
      &g_free);
  // Text that is not valid UTF-8 converts to null and becomes an empty string, which sorts ahead
  // of other names.
  return units ? std::u16string(reinterpret_cast<const char16_t*>(units.get())) : u"";
}

[[noreturn]] void wrongType() {
  throw FormatError("The world shapes hold a value of the wrong type.");
}

// Returns the same reference it was given, so a check can sit inside the expression that uses the
// value.
const Json& expect(const Json& value, bool ok) {
  if (!ok) wrongType();
  return value;
}

const Json& member(const Json& object, std::string_view key) {
  if (!object.is_object()) wrongType();
  auto found = object.find(key);
  if (found == object.end()) wrongType();
  return *found;
}

detail::SharedLoad<DazaRaDirectory>& directoryLoad() {
  // The function-local static gives load() and forgetLoadForTesting() the same object, created on
  // first use.
  static detail::SharedLoad<DazaRaDirectory> load;
  return load;
}

detail::SharedLoad<std::vector<DazaRaShape>>& shapesLoad() {
  static detail::SharedLoad<std::vector<DazaRaShape>> load;
  return load;
}

platform::Task<Json> readAssetObject(std::string_view name) {
  std::string bytes = co_await platform::AssetBundle::read(std::string(name));
  co_return platform::parseJsonObject(bytes, "The packaged world-giving data");
}

}  // namespace

DazaRaOrganization DazaRaOrganization::fromJson(const Json& object) {
  static const std::regex email(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)");
  DazaRaOrganization organization;
  organization.name = text(object, "name", "organization name");
  organization.email = text(object, "email", "contact email");
  if (!std::regex_match(organization.email, email)) {
    throw FormatError("A published contact email is required.");
  }
  organization.sourceUrl = text(object, "sourceUrl", "contact source");
  if (!isHttpsWithHost(organization.sourceUrl)) {
    throw FormatError("A public HTTPS contact source is required.");
  }
  auto status = object.find("acceptanceStatus");
  if (status == object.end() || !status->is_string() || *status != "unconfirmed") {
    throw FormatError("Discovery data cannot certify gift acceptance.");
  }
  // The website is optional: a missing or non-string value is passed over without an error.
  auto website = object.find("website");
  if (website != object.end() && website->is_string()) {
    organization.website = std::string(detail::trimText(website->get_ref<const std::string&>()));
  }
  organization.notes = text(object, "notes", "contact qualification");
  organization.contactCheckedOn = text(object, "contactCheckedOn", "contact research date");
  return organization;
}

DazaRaCountry DazaRaCountry::fromJson(const Json& object) {
  static const std::regex code("^[A-Z]{2}$");
  DazaRaCountry country;
  country.code = text(object, "code", "country code");
  if (!std::regex_match(country.code, code)) throw FormatError("Invalid country identity.");
  auto coordinates = object.find("coordinates");
  // The order is longitude, then latitude. The pair 139.7, 35.7 passes, but swapped it fails
  // because 139.7 exceeds the latitude limit of 90. A swapped pair with both values within 90 goes
  // unnoticed.
  if (coordinates == object.end() || !coordinates->is_array() || coordinates->size() != 2 ||
      !finiteWithin((*coordinates)[0], 180) || !finiteWithin((*coordinates)[1], 90)) {
    throw FormatError("Invalid country map coordinates.");
  }
  country.longitude = (*coordinates)[0].get<double>();
  country.latitude = (*coordinates)[1].get<double>();
  auto organization = object.find("organization");
  if (organization == object.end() || !organization->is_object()) {
    throw FormatError("A researched organization is required.");
  }
  country.name = text(object, "name", "country name");
  country.organization = DazaRaOrganization::fromJson(*organization);
  return country;
}

DazaRaDirectory::DazaRaDirectory(std::vector<DazaRaCountry> countries)
    : countries_(std::move(countries)) {}

DazaRaDirectory DazaRaDirectory::fromJson(const Json& object) {
  auto list = object.find("countries");
  if (list == object.end() || !list->is_array() || list->empty()) {
    throw FormatError("Country directory is unavailable.");
  }
  std::vector<DazaRaCountry> countries;
  std::set<std::string> codes;
  for (const Json& entry : *list) {
    if (!entry.is_object()) throw FormatError("Invalid recipient record.");
    DazaRaCountry country = DazaRaCountry::fromJson(entry);
    // Codes are already trimmed and known to be two capitals, so plain text comparison finds
    // duplicates. One repeated code rejects the whole directory.
    if (!codes.insert(country.code).second) throw FormatError("Duplicate country recipient.");
    countries.push_back(std::move(country));
  }
  // Countries with equal names keep the order they have in the asset.
  std::stable_sort(countries.begin(), countries.end(),
                   [](const DazaRaCountry& a, const DazaRaCountry& b) {
                     return utf16(a.name) < utf16(b.name);
                   });
  return DazaRaDirectory(std::move(countries));
}

// An exact code match wins over names: if the directory holds the code IN, "in" returns that
// country alone, although "China" contains the letters too. Without a code match, the query is
// looked for anywhere in the names. A blank query matches no code but is found in every name, so
// it returns the whole directory.
std::vector<DazaRaCountry> DazaRaDirectory::search(std::string_view query) const {
  const std::string q = detail::lowerCase(detail::trimText(query));
  std::vector<DazaRaCountry> found;
  for (const DazaRaCountry& country : countries_) {
    if (detail::lowerCase(country.code) == q) found.push_back(country);
  }
  if (!found.empty()) return found;
  for (const DazaRaCountry& country : countries_) {
    if (detail::lowerCase(country.name).find(q) != std::string::npos) found.push_back(country);
  }
  return found;
}

platform::Task<std::shared_ptr<const DazaRaDirectory>> DazaRaDirectory::load() {
  // The lambda captures nothing, so its coroutine does not depend on a closure object that might
  // be gone after a suspension.
  return directoryLoad().get([]() -> platform::Task<std::shared_ptr<const DazaRaDirectory>> {
    Json object = co_await readAssetObject(kDazaRaDirectoryAsset);
    co_return std::make_shared<const DazaRaDirectory>(fromJson(object));
  });
}

void DazaRaDirectory::forgetLoadForTesting() { directoryLoad().forget(); }

DazaRaShape DazaRaShape::fromJson(const Json& object) {
  DazaRaShape shape;
  const Json& polygons = member(object, "polygons");
  expect(polygons, polygons.is_array());
  for (const Json& polygon : polygons) {
    expect(polygon, polygon.is_array());
    // Rings of all polygons go into one path and the grouping is lost: two polygons with two rings
    // and one ring give three rings in a row.
    for (const Json& ring : polygon) {
      expect(ring, ring.is_array());
      std::vector<DazaRaPoint> points;
      for (const Json& point : ring) {
        // Numbers after the first two are ignored, and no range is checked here, unlike the
        // country coordinates.
        if (!point.is_array() || point.size() < 2 || !point[0].is_number() ||
            !point[1].is_number()) {
          wrongType();
        }
        points.push_back({point[0].get<double>(), point[1].get<double>()});
      }
      shape.path.rings.push_back(std::move(points));
    }
  }
  const Json& code = member(object, "code");
  shape.code = expect(code, code.is_string()).get<std::string>();
  return shape;
}

std::vector<DazaRaShape> DazaRaShape::listFromJson(const Json& object) {
  const Json& list = member(object, "shapes");
  expect(list, list.is_array());
  std::vector<DazaRaShape> shapes;
  // An empty list is accepted and gives no shapes, whereas an empty country list is an error.
  for (const Json& entry : list) shapes.push_back(fromJson(expect(entry, entry.is_object())));
  return shapes;
}

platform::Task<std::shared_ptr<const std::vector<DazaRaShape>>> DazaRaShape::load() {
  return shapesLoad().get([]() -> platform::Task<std::shared_ptr<const std::vector<DazaRaShape>>> {
    Json object = co_await readAssetObject(kDazaRaWorldAsset);
    co_return std::make_shared<const std::vector<DazaRaShape>>(listFromJson(object));
  });
}

void DazaRaShape::forgetLoadForTesting() { shapesLoad().forget(); }

}  // namespace diro::rings
