#pragma once

// The value records every Vuruza part passes around: what the user wants
// (VuruzaPreferences), a suggested experience (VuruzaExperience) and a timed step of its
// itinerary (VuruzaStep), with the rules that guard them. Every record is immutable; its
// constructor checks all its fields and throws FormatError with one sentence, and each
// fromJson checks the JSON types before the constructor runs, so service replies, stored files
// and records built on the device obey the same rules.
//
//   VuruzaPreferences preferences({.interests = {"music"}, .area = "Oslo", .radiusKm = 40});
//   VuruzaExperience experience = VuruzaExperience::fromJson(reply.at("experiences").at(0));

#include <diro/platform/iso_time.h>
#include <diro/platform/json.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::vuruza {

using platform::OrderedJson;

// "free", "inexpensive", "moderate", "expensive", "onceInLifetime", in this order.
const std::vector<std::string>& vuruzaBudgetLevels();
// "activity", "outbound", "meal", "lodging", "return", "localActivity", "home".
const std::vector<std::string>& vuruzaStepRoles();

struct VuruzaPreferencesFields {
  std::vector<std::string> interests;
  std::string area;
  std::string budget = "inexpensive";
  std::string currency = "USD";
  std::int64_t radiusKm = 25;
  std::optional<double> maxSpend;
  bool travel = false;

  bool operator==(const VuruzaPreferencesFields&) const = default;
};

class VuruzaPreferences {
 public:
  // FormatError "Invalid Vuruza budget." or "Invalid Vuruza preferences.".
  explicit VuruzaPreferences(VuruzaPreferencesFields fields = {});

  const std::vector<std::string>& interests() const { return fields_.interests; }
  const std::string& area() const { return fields_.area; }
  const std::string& budget() const { return fields_.budget; }
  const std::string& currency() const { return fields_.currency; }
  std::int64_t radiusKm() const { return fields_.radiusKm; }
  const std::optional<double>& maxSpend() const { return fields_.maxSpend; }
  bool travel() const { return fields_.travel; }

  // Interests, area and currency are kept; the others are replaced when given. For maxSpend an
  // explicitly given none clears the limit.
  VuruzaPreferences copyWith(bool travel, std::optional<std::string> budget = std::nullopt,
                             std::optional<std::optional<double>> maxSpend = std::nullopt,
                             std::optional<std::int64_t> radiusKm = std::nullopt) const;

  OrderedJson toJson() const;
  static VuruzaPreferences fromJson(const OrderedJson& object);

  bool operator==(const VuruzaPreferences&) const = default;

 private:
  VuruzaPreferencesFields fields_;
};

struct VuruzaStepFields {
  std::string title;
  std::string location;
  std::string sourceUrl;
  std::string cost;
  std::int64_t offsetMinutes = 0;
  std::int64_t durationMinutes = 0;
  std::string role = "activity";
  std::optional<std::string> budget;
  std::optional<double> estimatedCost;

  bool operator==(const VuruzaStepFields&) const = default;
};

class VuruzaStep {
 public:
  explicit VuruzaStep(VuruzaStepFields fields);

  const std::string& title() const { return fields_.title; }
  const std::string& location() const { return fields_.location; }
  const std::string& sourceUrl() const { return fields_.sourceUrl; }
  const std::string& cost() const { return fields_.cost; }
  std::int64_t offsetMinutes() const { return fields_.offsetMinutes; }
  std::int64_t durationMinutes() const { return fields_.durationMinutes; }
  const std::string& role() const { return fields_.role; }
  const std::optional<std::string>& budget() const { return fields_.budget; }
  const std::optional<double>& estimatedCost() const { return fields_.estimatedCost; }

  OrderedJson toJson() const;
  static VuruzaStep fromJson(const OrderedJson& object);

  bool operator==(const VuruzaStep&) const = default;

 private:
  VuruzaStepFields fields_;
};

struct VuruzaExperienceFields {
  std::string id;
  std::string title;
  std::string description;
  std::string why;
  std::string location;
  std::string budget;
  std::string cost;
  std::string sourceUrl;
  std::int64_t durationMinutes = 0;
  std::vector<VuruzaStep> steps;
  std::optional<platform::UtcTime> startsAt;
  std::string timeZone;
  std::optional<double> estimatedTotal;

  bool operator==(const VuruzaExperienceFields&) const = default;
};

class VuruzaExperience {
 public:
  explicit VuruzaExperience(VuruzaExperienceFields fields);

  const std::string& id() const { return fields_.id; }
  const std::string& title() const { return fields_.title; }
  const std::string& description() const { return fields_.description; }
  const std::string& why() const { return fields_.why; }
  const std::string& location() const { return fields_.location; }
  const std::string& budget() const { return fields_.budget; }
  const std::string& cost() const { return fields_.cost; }
  const std::string& sourceUrl() const { return fields_.sourceUrl; }
  std::int64_t durationMinutes() const { return fields_.durationMinutes; }
  const std::vector<VuruzaStep>& steps() const { return fields_.steps; }
  const std::optional<platform::UtcTime>& startsAt() const { return fields_.startsAt; }
  const std::string& timeZone() const { return fields_.timeZone; }
  const std::optional<double>& estimatedTotal() const { return fields_.estimatedTotal; }

  OrderedJson toJson() const;
  static VuruzaExperience fromJson(const OrderedJson& object);

  bool operator==(const VuruzaExperience&) const = default;

 private:
  VuruzaExperienceFields fields_;
};

// Returns the text unchanged when it is a public HTTPS link; otherwise FormatError "Vuruza
// sources must be public HTTPS links.".
std::string validateVuruzaSourceUrl(std::string_view text);

struct InternetHostPolicy {
  // Hosts that never name a public site: IPv6 and dotted-quad literals, localhost and the
  // private or special-use suffixes. `host` is already in lower case.
  static bool isPrivate(std::string_view host);
};

// The completeness rules of an Ultra trip as of `now`; FormatError with the rule's sentence.
void validateVuruzaUltraTrip(const VuruzaExperience& experience,
                             std::chrono::system_clock::time_point now);

}  // namespace diro::vuruza
