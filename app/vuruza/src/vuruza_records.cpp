/*
 * Holds the checked value types for preferences, steps and experiences, and the stricter rules for
 * an ultra trip. The constructors validate and throw FormatError, so an object that exists has
 * passed their checks, whether code or fromJson built it. The fromJson functions look at presence
 * and JSON kind and leave many value rules to the constructors. An experience receives steps that
 * are already valid and checks what concerns them together. The ultra rules are not part of
 * construction: validateVuruzaUltraTrip has to be called for them.
 */
#include <diro/vuruza/vuruza_records.h>

#include "vuruza_json.h"
#include "vuruza_text.h"

#include <diro/platform/errors.h>

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <set>

namespace diro::vuruza {
namespace {

constexpr std::int64_t kMaxMinutes = 10080;  // one week
constexpr std::size_t kMaxSteps = 24;

const char* const kDurationOrOffset = "Invalid Vuruza duration or offset.";
const char* const kIncompleteStep = "Incomplete Vuruza step.";
const char* const kIncompleteExperience = "Incomplete Vuruza experience.";
const char* const kSourceRefused = "Vuruza sources must be public HTTPS links.";
const char* const kUltraItinerary = "Incomplete Vuruza Ultra destination itinerary.";

// The comparison is exact, so "Free" is not a level.
bool isBudgetLevel(std::string_view text) {
  const auto& levels = vuruzaBudgetLevels();
  return std::find(levels.begin(), levels.end(), text) != levels.end();
}

bool isStepRole(std::string_view text) {
  const auto& roles = vuruzaStepRoles();
  return std::find(roles.begin(), roles.end(), text) != roles.end();
}

// No amount is acceptable, while NaN, infinity and negative amounts are not. The JSON reader for
// costs refuses these already, but fields filled in code arrive here unchecked.
bool isMoney(const std::optional<double>& value) {
  return !value || (std::isfinite(*value) && *value >= 0);
}

// Tests the form only: "EUR" passes and "eur" does not, but three capitals that name no currency
// pass as well.
bool isCurrency(std::string_view text) {
  return text.size() == 3 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isDottedQuad(std::string_view host) {
  int runs = 0;
  std::size_t at = 0;
  while (true) {
    std::size_t start = at;
    while (at < host.size() && isDigit(host[at])) ++at;
    if (at == start) return false;
    ++runs;
    if (at == host.size()) return runs == 4;
    // After the fourth run even a dot ends the match, so "1.2.3.4." is not a quad.
    if (host[at] != '.' || runs == 4) return false;
    ++at;
  }
}

// Expects lower case, which the caller provides. The first character must be a letter, so a host
// whose last label is a number is refused.
bool isTopLevelLabel(std::string_view label) {
  if (label.size() < 2 || label.size() > 63) return false;
  if (label[0] < 'a' || label[0] > 'z') return false;
  return std::all_of(label.begin() + 1, label.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || isDigit(c) || c == '-'; });
}

bool endsWith(std::string_view text, std::string_view suffix) {
  // The length is compared first; otherwise the subtraction would wrap around for a short text and
  // substr would throw.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// "(Z|[+-]\d{2}:\d{2})$"
bool hasZoneSuffix(std::string_view text) {
  if (endsWith(text, "Z")) return true;
  if (text.size() < 6) return false;
  std::string_view tail = text.substr(text.size() - 6);
  return (tail[0] == '+' || tail[0] == '-') && isDigit(tail[1]) && isDigit(tail[2]) &&
         tail[3] == ':' && isDigit(tail[4]) && isDigit(tail[5]);
}

// ---- Reading helpers ----

using detail::absentOrNull;
using detail::integer;
using detail::member;
using detail::money;
using detail::text;

// The constructors call this for its exception and drop the returned text.
std::string budgetLevel(std::string text) {
  if (!isBudgetLevel(text)) throw FormatError("Invalid Vuruza budget.");
  return text;
}

// Callers pass 0 as lowest for offsets and 1 for durations. A missing member, a fraction, a string
// and a number out of range end in the same exception.
std::int64_t minutesIn(const OrderedJson& object, std::string_view key, std::int64_t lowest) {
  std::optional<std::int64_t> value = integer(member(object, key));
  if (!value || *value < lowest || *value > kMaxMinutes) throw FormatError(kDurationOrOffset);
  return *value;
}

platform::UtcTime scheduledStart(const OrderedJson& value) {
  // Without a zone the text would not name one instant, so the suffix is required before parsing.
  if (!value.is_string() || !hasZoneSuffix(value.get_ref<const std::string&>())) {
    throw FormatError("Vuruza departure needs an explicit time zone.");
  }
  return platform::parseIsoDateTime(value.get_ref<const std::string&>());
}

void requireObjectValue(const OrderedJson& value, const char* sentence) {
  if (!value.is_object()) throw FormatError(sentence);
}

// ---- Itinerary ----

bool itineraryTimingHolds(const std::vector<VuruzaStep>& steps, std::int64_t durationMinutes) {
  // The first step must start at 0, later ones not before the previous end; gaps are allowed.
  // Within 180 minutes, 0 to 60 and 90 to 180 hold, but a second step at 45 overlaps. No steps at
  // all hold too. The sums cannot overflow, as VuruzaStep limits both parts to 10080.
  std::int64_t previousEnd = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const VuruzaStep& step = steps[i];
    if (i == 0 ? step.offsetMinutes() != 0 : step.offsetMinutes() < previousEnd) return false;
    previousEnd = step.offsetMinutes() + step.durationMinutes();
    if (previousEnd > durationMinutes) return false;
  }
  return true;
}

}  // namespace

const std::vector<std::string>& vuruzaBudgetLevels() {
  // The ultra check compares its activities with the size of this list and asks for exactly five
  // of them, so a sixth level here would make that check impossible to pass.
  static const std::vector<std::string> levels = {"free", "inexpensive", "moderate", "expensive",
                                                  "onceInLifetime"};
  return levels;
}

const std::vector<std::string>& vuruzaStepRoles() {
  // Several of these names are spelled out again in validateVuruzaUltraTrip and must stay the same
  // there.
  static const std::vector<std::string> roles = {"activity", "outbound",      "meal", "lodging",
                                                 "return",   "localActivity", "home"};
  return roles;
}

// ---- Preferences ----

VuruzaPreferences::VuruzaPreferences(VuruzaPreferencesFields fields) : fields_(std::move(fields)) {
  budgetLevel(fields_.budget);
  // Both ends of the radius range, 1 and 2000, are allowed. The list of interests may be empty but
  // may not hold a blank entry. A blank area is accepted here.
  const bool valid =
      fields_.radiusKm >= 1 && fields_.radiusKm <= 2000 && isMoney(fields_.maxSpend) &&
      isCurrency(fields_.currency) &&
      std::none_of(fields_.interests.begin(), fields_.interests.end(),
                   [](const std::string& interest) { return detail::isBlank(interest); });
  if (!valid) throw FormatError("Invalid Vuruza preferences.");
}

// maxSpend has two levels: an empty outer optional keeps the current limit, an outer one holding
// an empty inner removes it. travel has no way to say "keep". The result goes through the
// constructor, so a bad value throws and the original stays unchanged.
VuruzaPreferences VuruzaPreferences::copyWith(bool travel, std::optional<std::string> budget,
                                              std::optional<std::optional<double>> maxSpend,
                                              std::optional<std::int64_t> radiusKm) const {
  VuruzaPreferencesFields next = fields_;
  next.travel = travel;
  if (budget) next.budget = std::move(*budget);
  if (maxSpend) next.maxSpend = *maxSpend;
  if (radiusKm) next.radiusKm = *radiusKm;
  return VuruzaPreferences(std::move(next));
}

OrderedJson VuruzaPreferences::toJson() const {
  OrderedJson object = OrderedJson::object();
  object["interests"] = fields_.interests;
  object["area"] = fields_.area;
  object["radiusKm"] = fields_.radiusKm;
  object["budget"] = fields_.budget;
  // The key is written even without a limit, as null, which fromJson reads back as no limit.
  object["maxSpend"] = fields_.maxSpend ? OrderedJson(*fields_.maxSpend) : OrderedJson(nullptr);
  object["currency"] = fields_.currency;
  object["travel"] = fields_.travel;
  return object;
}

VuruzaPreferences VuruzaPreferences::fromJson(const OrderedJson& object) {
  const char* const invalid = "Invalid Vuruza preferences.";
  requireObjectValue(object, invalid);
  VuruzaPreferencesFields fields;
  const OrderedJson* interests = member(object, "interests");
  if (interests == nullptr || !interests->is_array()) throw FormatError(invalid);
  for (const OrderedJson& interest : *interests) {
    if (!interest.is_string()) throw FormatError(invalid);
    fields.interests.push_back(interest.get<std::string>());
  }
  // The area has to be a string but may be empty.
  fields.area = text(object, "area", true);
  // Only the kind is settled here; a radius of 0 or 5000 gets through and is refused by the
  // constructor, and so is a negative maxSpend.
  std::optional<std::int64_t> radius = integer(member(object, "radiusKm"));
  if (!radius) throw FormatError(invalid);
  fields.radiusKm = *radius;
  fields.budget = text(object, "budget");
  const OrderedJson* maxSpend = member(object, "maxSpend");
  if (!absentOrNull(maxSpend)) {
    if (!maxSpend->is_number()) throw FormatError(invalid);
    fields.maxSpend = maxSpend->get<double>();
  }
  fields.currency = text(object, "currency");
  const OrderedJson* travel = member(object, "travel");
  if (travel == nullptr || !travel->is_boolean()) throw FormatError(invalid);
  fields.travel = travel->get<bool>();
  return VuruzaPreferences(std::move(fields));
}

// ---- Step ----

VuruzaStep::VuruzaStep(VuruzaStepFields fields) : fields_(std::move(fields)) {
  // Called for its exception only; the link is stored as given.
  validateVuruzaSourceUrl(fields_.sourceUrl);
  // An offset of 0 is valid, a duration of 0 is not, so each step takes up time.
  if (fields_.offsetMinutes < 0 || fields_.offsetMinutes > kMaxMinutes ||
      fields_.durationMinutes < 1 || fields_.durationMinutes > kMaxMinutes) {
    throw FormatError(kDurationOrOffset);
  }
  if (!isStepRole(fields_.role) || detail::isBlank(fields_.title) ||
      detail::isBlank(fields_.location) || detail::isBlank(fields_.cost)) {
    throw FormatError(kIncompleteStep);
  }
  if (fields_.budget && !isBudgetLevel(*fields_.budget)) throw FormatError(kIncompleteStep);
  if (!isMoney(fields_.estimatedCost)) throw FormatError(kIncompleteStep);
}

OrderedJson VuruzaStep::toJson() const {
  OrderedJson object = OrderedJson::object();
  object["role"] = fields_.role;
  // Missing budget and cost are left out, unlike the total of an experience, which is written as
  // null. fromJson takes an absent member and null alike.
  if (fields_.budget) object["budget"] = *fields_.budget;
  if (fields_.estimatedCost) object["estimatedCost"] = *fields_.estimatedCost;
  object["title"] = fields_.title;
  object["location"] = fields_.location;
  object["sourceUrl"] = fields_.sourceUrl;
  object["offsetMinutes"] = fields_.offsetMinutes;
  object["durationMinutes"] = fields_.durationMinutes;
  object["cost"] = fields_.cost;
  return object;
}

VuruzaStep VuruzaStep::fromJson(const OrderedJson& object) {
  requireObjectValue(object, "Invalid Vuruza steps.");
  VuruzaStepFields fields;
  // A missing or null role means "activity". A role that is present but unknown is refused later,
  // by the constructor.
  fields.role = absentOrNull(member(object, "role")) ? "activity" : text(object, "role");
  if (!absentOrNull(member(object, "budget"))) fields.budget = text(object, "budget");
  fields.estimatedCost = money(member(object, "estimatedCost"));
  fields.title = text(object, "title");
  fields.location = text(object, "location");
  fields.sourceUrl = text(object, "sourceUrl");
  fields.offsetMinutes = minutesIn(object, "offsetMinutes", 0);
  fields.durationMinutes = minutesIn(object, "durationMinutes", 1);
  fields.cost = text(object, "cost");
  return VuruzaStep(std::move(fields));
}

// ---- Experience ----

VuruzaExperience::VuruzaExperience(VuruzaExperienceFields fields) : fields_(std::move(fields)) {
  budgetLevel(fields_.budget);
  validateVuruzaSourceUrl(fields_.sourceUrl);
  if (fields_.durationMinutes < 1 || fields_.durationMinutes > kMaxMinutes) {
    throw FormatError(kDurationOrOffset);
  }
  const bool blank = detail::isBlank(fields_.id) || detail::isBlank(fields_.title) ||
                     detail::isBlank(fields_.description) || detail::isBlank(fields_.why) ||
                     detail::isBlank(fields_.location) || detail::isBlank(fields_.cost);
  // The time zone is needed only together with a start. Exactly 24 steps are allowed, and none at
  // all is valid too.
  if (blank || fields_.steps.size() > kMaxSteps ||
      (fields_.startsAt && detail::isBlank(fields_.timeZone))) {
    throw FormatError(kIncompleteExperience);
  }
  if (!isMoney(fields_.estimatedTotal)) throw FormatError(kIncompleteExperience);
  // Comes after the duration check, so the steps are measured against a duration already known to
  // be in range.
  if (!itineraryTimingHolds(fields_.steps, fields_.durationMinutes)) {
    throw FormatError("Invalid Vuruza itinerary timing.");
  }
}

OrderedJson VuruzaExperience::toJson() const {
  OrderedJson object = OrderedJson::object();
  // Start and zone are written together or not at all. The start goes out in UTC, and the zone's
  // name is what keeps the place's own time known.
  if (fields_.startsAt) {
    object["startsAt"] = platform::formatIsoUtc(*fields_.startsAt);
    object["timeZone"] = fields_.timeZone;
  }
  object["estimatedTotal"] =
      fields_.estimatedTotal ? OrderedJson(*fields_.estimatedTotal) : OrderedJson(nullptr);
  object["id"] = fields_.id;
  object["title"] = fields_.title;
  object["description"] = fields_.description;
  object["why"] = fields_.why;
  object["location"] = fields_.location;
  object["budget"] = fields_.budget;
  object["cost"] = fields_.cost;
  object["sourceUrl"] = fields_.sourceUrl;
  object["durationMinutes"] = fields_.durationMinutes;
  OrderedJson steps = OrderedJson::array();
  for (const VuruzaStep& step : fields_.steps) steps.push_back(step.toJson());
  object["steps"] = std::move(steps);
  return object;
}

VuruzaExperience VuruzaExperience::fromJson(const OrderedJson& object) {
  requireObjectValue(object, "Invalid Vuruza experience.");
  const OrderedJson* steps = member(object, "steps");
  if (steps == nullptr || !steps->is_array()) throw FormatError("Invalid Vuruza steps.");
  VuruzaExperienceFields fields;
  const OrderedJson* startsAt = member(object, "startsAt");
  if (!absentOrNull(startsAt)) fields.startsAt = scheduledStart(*startsAt);
  // May be an empty string here; the constructor refuses a blank zone once there is a start.
  if (!absentOrNull(member(object, "timeZone"))) fields.timeZone = text(object, "timeZone", true);
  fields.estimatedTotal = money(member(object, "estimatedTotal"));
  fields.id = text(object, "id");
  fields.title = text(object, "title");
  fields.description = text(object, "description");
  fields.why = text(object, "why");
  fields.location = text(object, "location");
  fields.budget = text(object, "budget");
  fields.cost = text(object, "cost");
  fields.sourceUrl = text(object, "sourceUrl");
  fields.durationMinutes = minutesIn(object, "durationMinutes", 1);
  // Each step is validated as it is built, so one bad step refuses the whole experience.
  for (const OrderedJson& step : *steps) fields.steps.push_back(VuruzaStep::fromJson(step));
  return VuruzaExperience(std::move(fields));
}

// ---- Links ----

bool InternetHostPolicy::isPrivate(std::string_view host) {
  // Address literals count as private, public ones too: a colon marks IPv6 and four runs of digits
  // IPv4. Names are judged by their text alone, without a lookup. The comparisons are exact, so
  // the host must come in lower case.
  if (host.find(':') != std::string_view::npos) return true;
  if (isDottedQuad(host)) return true;
  if (host == "localhost") return true;
  // The leading dot keeps the match to whole labels: "printer.local" ends in ".local", "mylocal"
  // does not.
  for (std::string_view suffix : {".localhost", ".local", ".internal", ".test", ".invalid",
                                  ".lan", ".home", ".onion"}) {
    if (endsWith(host, suffix)) return true;
  }
  return false;
}

std::string validateVuruzaSourceUrl(std::string_view text) {
  // GLib needs a terminated string, which a string_view does not promise.
  const std::string copy(text);
  std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(
      g_uri_parse(copy.c_str(), G_URI_FLAGS_NONE, nullptr), &g_uri_unref);
  if (!uri) throw FormatError(kSourceRefused);
  std::string scheme = g_uri_get_scheme(uri.get()) ? g_uri_get_scheme(uri.get()) : "";
  // Schemes and host names ignore case, so "HTTPS" passes as well.
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (scheme != "https") throw FormatError(kSourceRefused);
  const char* userInfo = g_uri_get_userinfo(uri.get());
  const char* rawHost = g_uri_get_host(uri.get());
  // A name placed before the host with an @ can make a link look as if it led elsewhere, so such
  // links are refused.
  if ((userInfo != nullptr && *userInfo != '\0') || rawHost == nullptr || *rawHost == '\0') {
    throw FormatError(kSourceRefused);
  }
  std::string host = rawHost;
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The dot at the end has to be refused before the suffix test, since "printer.local." does not
  // end in ".local".
  if (host.find('.') == std::string::npos || host.back() == '.') throw FormatError(kSourceRefused);
  const int port = g_uri_get_port(uri.get());
  // GLib reports -1 when the link names no port; 443 written out means the same for https.
  if (port != -1 && port != 443) throw FormatError(kSourceRefused);
  if (InternetHostPolicy::isPrivate(host)) throw FormatError(kSourceRefused);
  if (!isTopLevelLabel(std::string_view(host).substr(host.rfind('.') + 1))) {
    throw FormatError(kSourceRefused);
  }
  // Returns the text as given; the lower-case forms served only the checks.
  return copy;
}

// ---- Ultra ----

void validateVuruzaUltraTrip(const VuruzaExperience& experience,
                             std::chrono::system_clock::time_point now) {
  const std::vector<VuruzaStep>& steps = experience.steps();
  auto firstOf = [&](std::string_view role) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (steps[i].role() == role) return i;
    }
    return std::nullopt;
  };
  auto countOf = [&](std::string_view role) {
    return std::count_if(steps.begin(), steps.end(),
                         [&](const VuruzaStep& step) { return step.role() == role; });
  };

  // The start must lie strictly after now. The test for steps belongs before front() and back(),
  // which are undefined on an empty vector.
  const bool departs = experience.startsAt() && *experience.startsAt() > now &&
                       !experience.timeZone().empty() && !steps.empty();
  if (!departs) throw FormatError(kUltraItinerary);
  if (steps.front().role() != "outbound" || steps.back().role() != "home") {
    throw FormatError(kUltraItinerary);
  }
  const std::optional<std::size_t> firstReturn = firstOf("return");
  const std::optional<std::size_t> firstLocal = firstOf("localActivity");
  // Compares the first step of each role: with "return" at index 10, the first "localActivity"
  // must stand at 11 or later.
  if (!firstReturn || !firstLocal || *firstLocal <= *firstReturn) throw FormatError(kUltraItinerary);
  if (countOf("activity") != 5 || countOf("meal") != 3) throw FormatError(kUltraItinerary);
  std::set<std::string> activityBudgets;
  for (const VuruzaStep& step : steps) {
    if (step.role() != "activity") continue;
    if (!step.budget()) throw FormatError(kUltraItinerary);
    // The set has five entries only if the five activities have five different levels; two "free"
    // ones leave four, and the trip is refused.
    activityBudgets.insert(*step.budget());
  }
  if (activityBudgets.size() != vuruzaBudgetLevels().size()) throw FormatError(kUltraItinerary);
  // 1440 minutes are 24 hours: a trip of exactly that length needs no lodging, one of 1441 does.
  if (experience.durationMinutes() > 1440 && !firstOf("lodging")) throw FormatError(kUltraItinerary);

  double sum = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const VuruzaStep& step = steps[i];
    // After the first return, activities and meals are refused while "localActivity" is still
    // allowed. The index is known to exist from the test above.
    const bool plannedAfterReturn =
        i > *firstReturn && (step.role() == "activity" || step.role() == "meal");
    // A cost of 0 is fine, but a missing one is not, because the sum would then leave out a step.
    if (!step.estimatedCost() || plannedAfterReturn) {
      throw FormatError("Incomplete Vuruza Ultra trip costs or order.");
    }
    sum += *step.estimatedCost();
  }
  // Sums of doubles are rarely exact, hence the tolerance: 10.10 and 20.20 match a total of 30.30,
  // while 30.32 is refused.
  if (!experience.estimatedTotal() || std::fabs(*experience.estimatedTotal() - sum) > 0.01) {
    throw FormatError("Vuruza Ultra total does not include every trip step.");
  }
}

}  // namespace diro::vuruza
