// The record rules, one table per record: each case names the input and the sentence it must
// fail with ("" when it must pass).

#include "vuruza_fixtures.h"

#include <diro/platform/errors.h>
#include <diro/vuruza/vuruza_records.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace diro::vuruza {
namespace {

using testing::experienceJson;
using testing::stepJson;
using testing::ultraTripJson;

template <class Action>
std::string failureOf(Action action) {
  try {
    action();
  } catch (const FormatError& error) {
    return error.what();
  }
  return "";
}

const std::string kPreferences = "Invalid Vuruza preferences.";

TEST(VuruzaPreferencesTest, FieldRules) {
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    VuruzaPreferencesFields fields;
    std::string failure;
  } cases[] = {
      {"defaults", {}, ""},
      {"radius 1", {.radiusKm = 1}, ""},
      {"radius 2000", {.radiusKm = 2000}, ""},
      {"radius 0", {.radiusKm = 0}, kPreferences},
      {"radius 2001", {.radiusKm = 2001}, kPreferences},
      {"no spending", {.maxSpend = 0.0}, ""},
      {"negative limit", {.maxSpend = -1.0}, kPreferences},
      {"infinite limit", {.maxSpend = infinity}, kPreferences},
      {"limit not a number", {.maxSpend = std::nan("")}, kPreferences},
      {"EUR", {.currency = "EUR"}, ""},
      {"usd", {.currency = "usd"}, kPreferences},
      {"US", {.currency = "US"}, kPreferences},
      {"USDX", {.currency = "USDX"}, kPreferences},
      {"blank interest", {.interests = {"music", "  \t"}}, kPreferences},
      {"cheap budget before a bad radius", {.budget = "cheap", .radiusKm = 0},
       "Invalid Vuruza budget."},
      {"once in a lifetime", {.budget = "onceInLifetime"}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf([&] { VuruzaPreferences preferences(c.fields); }), c.failure) << c.name;
  }
}

TEST(VuruzaPreferencesTest, DefaultsSpacesCopyAndJson) {
  VuruzaPreferences defaults;
  EXPECT_EQ(defaults.toJson().dump(),
            R"({"interests":[],"area":"","radiusKm":25,"budget":"inexpensive","maxSpend":null,)"
            R"("currency":"USD","travel":false})");

  VuruzaPreferences preferences({.interests = {" jazz "}, .area = "Oslo", .maxSpend = 80.0});
  EXPECT_EQ(preferences.interests().at(0), " jazz ");
  EXPECT_EQ(preferences.copyWith(true).maxSpend(), 80.0);
  EXPECT_FALSE(preferences.copyWith(true, std::nullopt, std::optional<double>()).maxSpend());
  VuruzaPreferences travelling = preferences.copyWith(true, "expensive", std::nullopt, 300);
  EXPECT_TRUE(travelling.travel());
  EXPECT_EQ(travelling.budget(), "expensive");
  EXPECT_EQ(travelling.radiusKm(), 300);
  EXPECT_EQ(travelling.area(), "Oslo");
  EXPECT_EQ(failureOf([&] { preferences.copyWith(false, std::nullopt, std::nullopt, 0); }),
            kPreferences);

  EXPECT_EQ(VuruzaPreferences::fromJson(travelling.toJson()), travelling);
  OrderedJson fractional = travelling.toJson();
  fractional["radiusKm"] = 300.0;
  EXPECT_EQ(failureOf([&] { VuruzaPreferences::fromJson(fractional); }), kPreferences);
  OrderedJson numberArea = travelling.toJson();
  numberArea["area"] = 5;
  EXPECT_EQ(failureOf([&] { VuruzaPreferences::fromJson(numberArea); }), "Invalid Vuruza area.");
}

TEST(VuruzaSourceLinkTest, OnlyPublicHttpsLinksPass) {
  const std::string refused = "Vuruza sources must be public HTTPS links.";
  struct Case {
    const char* link;
    bool passes;
  } cases[] = {
      {"https://visit.example.com/path/to?q=1&lang=en", true},
      {"HTTPS://Visit.Example.COM/", true},
      {"https://visit.example.com:443/", true},
      {"http://visit.example.com/", false},
      {"https://user:pass@visit.example.com/", false},
      {"https://intranet/", false},
      {"https://visit.example.com./", false},
      {"https://visit.example.com:8443/", false},
      {"https://192.168.1.20/", false},
      {"https://999.0.0.1/", false},
      {"https://[2001:db8::1]/", false},
      {"https://localhost/", false},
      {"https://printer.local/", false},
      {"https://wiki.corp.internal/", false},
      {"https://router.lan/", false},
      {"https://nas.home/", false},
      {"https://hidden.onion/", false},
      {"https://site.test/", false},
      {"https://example.c/", false},
      {"https://example.3com/", false},
      {"not a link", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf([&] { EXPECT_EQ(validateVuruzaSourceUrl(c.link), c.link); }),
              c.passes ? "" : refused)
        << c.link;
  }
}

TEST(VuruzaExperienceTest, ReaderAndConstructorRules) {
  const std::string timing = "Invalid Vuruza itinerary timing.";
  const std::string incomplete = "Incomplete Vuruza experience.";
  const std::string duration = "Invalid Vuruza duration or offset.";
  auto twoSteps = [](std::int64_t firstOffset, std::int64_t firstDuration, std::int64_t second) {
    return [=](OrderedJson& e) {
      e["durationMinutes"] = 180;
      e["steps"] = OrderedJson::array({stepJson(firstOffset, firstDuration), stepJson(second, 60)});
    };
  };
  struct Case {
    const char* name;
    std::function<void(OrderedJson&)> change;
    std::string failure;
  } cases[] = {
      {"as built", [](OrderedJson&) {}, ""},
      {"departure without offset",
       [](OrderedJson& e) { e["startsAt"] = "2026-10-17T09:00:00"; e["timeZone"] = "Europe/Oslo"; },
       "Vuruza departure needs an explicit time zone."},
      {"departure +02:00",
       [](OrderedJson& e) { e["startsAt"] = "2026-10-17T09:00:00+02:00"; e["timeZone"] = "Europe/Oslo"; },
       ""},
      {"departure Z",
       [](OrderedJson& e) { e["startsAt"] = "2026-10-17T09:00:00Z"; e["timeZone"] = "UTC"; }, ""},
      {"departure +0200",
       [](OrderedJson& e) { e["startsAt"] = "2026-10-17T09:00:00+0200"; e["timeZone"] = "Europe/Oslo"; },
       "Vuruza departure needs an explicit time zone."},
      {"departure without its zone name",
       [](OrderedJson& e) { e["startsAt"] = "2026-10-17T09:00:00Z"; }, incomplete},
      {"touching steps", twoSteps(0, 60, 60), ""},
      {"a gap between steps", twoSteps(0, 60, 90), ""},
      {"first step at 5", twoSteps(5, 60, 65), timing},
      {"overlapping steps", twoSteps(0, 60, 59), timing},
      {"last step past the end", twoSteps(0, 60, 121), timing},
      {"no steps", [](OrderedJson& e) { e["steps"] = OrderedJson::array(); }, ""},
      {"24 steps",
       [](OrderedJson& e) {
         e["durationMinutes"] = 24 * 10;
         e["steps"] = OrderedJson::array();
         for (int i = 0; i < 24; ++i) e["steps"].push_back(stepJson(i * 10, 10));
       },
       ""},
      {"25 steps",
       [](OrderedJson& e) {
         e["durationMinutes"] = 25 * 10;
         e["steps"] = OrderedJson::array();
         for (int i = 0; i < 25; ++i) e["steps"].push_back(stepJson(i * 10, 10));
       },
       incomplete},
      {"step without a role", [](OrderedJson& e) { e["steps"][0].erase("role"); }, ""},
      {"step role tour", [](OrderedJson& e) { e["steps"][0]["role"] = "tour"; },
       "Incomplete Vuruza step."},
      {"step budget lavish", [](OrderedJson& e) { e["steps"][0]["budget"] = "lavish"; },
       "Incomplete Vuruza step."},
      {"step cost blank", [](OrderedJson& e) { e["steps"][0]["cost"] = " "; }, "Invalid Vuruza cost."},
      {"step offset past a week", [](OrderedJson& e) { e["steps"][0]["offsetMinutes"] = 10081; },
       duration},
      {"duration 90.0", [](OrderedJson& e) { e["durationMinutes"] = 90.0; }, duration},
      {"duration as text", [](OrderedJson& e) { e["durationMinutes"] = "90"; }, duration},
      {"duration past a week", [](OrderedJson& e) { e["durationMinutes"] = 10081; }, duration},
      {"steps not a list", [](OrderedJson& e) { e["steps"] = "walk"; }, "Invalid Vuruza steps."},
      {"missing title", [](OrderedJson& e) { e.erase("title"); }, "Invalid Vuruza title."},
      {"blank why", [](OrderedJson& e) { e["why"] = "\n"; }, "Invalid Vuruza why."},
      {"budget cheap", [](OrderedJson& e) { e["budget"] = "cheap"; }, "Invalid Vuruza budget."},
      {"negative total", [](OrderedJson& e) { e["estimatedTotal"] = -1; },
       "Invalid Vuruza cost estimate."},
      {"total as text", [](OrderedJson& e) { e["estimatedTotal"] = "20"; },
       "Invalid Vuruza cost estimate."},
      {"private source", [](OrderedJson& e) { e["sourceUrl"] = "https://localhost/"; },
       "Vuruza sources must be public HTTPS links."},
  };
  for (const Case& c : cases) {
    OrderedJson json = experienceJson("e1");
    c.change(json);
    EXPECT_EQ(failureOf([&] { VuruzaExperience::fromJson(json); }), c.failure) << c.name;
  }
}

TEST(VuruzaExperienceTest, JsonRoundTrip) {
  OrderedJson withoutTotal = experienceJson("e1");
  withoutTotal.erase("estimatedTotal");
  VuruzaExperience plain = VuruzaExperience::fromJson(withoutTotal);
  OrderedJson written = plain.toJson();
  EXPECT_FALSE(written.contains("startsAt"));
  EXPECT_FALSE(written.contains("timeZone"));
  EXPECT_TRUE(written.at("estimatedTotal").is_null());
  EXPECT_EQ(written.begin().key(), "estimatedTotal");
  EXPECT_EQ(written.at("steps").at(0).dump(),
            R"({"role":"activity","title":"Harbour walk","location":"Aker Brygge",)"
            R"("sourceUrl":"https://visit.example.com/walk","offsetMinutes":0,)"
            R"("durationMinutes":90,"cost":"Free"})");
  EXPECT_EQ(VuruzaExperience::fromJson(written), plain);

  OrderedJson departing = experienceJson("e2");
  departing["startsAt"] = "2026-10-17T18:00:00+02:00";
  departing["timeZone"] = "Europe/Oslo";
  VuruzaExperience scheduled = VuruzaExperience::fromJson(departing);
  EXPECT_EQ(scheduled.toJson().at("startsAt"), "2026-10-17T16:00:00.000Z");
  EXPECT_EQ(scheduled.toJson().begin().key(), "startsAt");
  EXPECT_EQ(VuruzaExperience::fromJson(scheduled.toJson()), scheduled);
}

TEST(VuruzaUltraTripTest, CompletenessRules) {
  const auto now = std::chrono::sys_days(std::chrono::year(2026) / 6 / 1);
  const std::string itinerary = "Incomplete Vuruza Ultra destination itinerary.";
  const std::string costsOrOrder = "Incomplete Vuruza Ultra trip costs or order.";
  const std::string total = "Vuruza Ultra total does not include every trip step.";
  auto stepsWithout = [](const char* role) {
    return [role](OrderedJson& trip) {
      OrderedJson kept = OrderedJson::array();
      std::int64_t at = 0;
      for (OrderedJson step : trip["steps"]) {
        if (step["role"] == role) continue;
        step["offsetMinutes"] = at;
        at += 60;
        kept.push_back(step);
      }
      trip["steps"] = kept;
      double sum = 0;
      for (const OrderedJson& step : kept) sum += step["estimatedCost"].get<double>();
      trip["estimatedTotal"] = sum;
    };
  };
  struct Case {
    const char* name;
    std::function<void(OrderedJson&)> change;
    std::string failure;
  } cases[] = {
      {"complete", [](OrderedJson&) {}, ""},
      {"total off by 0.005",
       [](OrderedJson& t) { t["estimatedTotal"] = t["estimatedTotal"].get<double>() + 0.005; }, ""},
      {"total off by 0.02",
       [](OrderedJson& t) { t["estimatedTotal"] = t["estimatedTotal"].get<double>() + 0.02; }, total},
      {"no total", [](OrderedJson& t) { t["estimatedTotal"] = nullptr; }, total},
      {"1441 minutes without lodging",
       [&](OrderedJson& t) { stepsWithout("lodging")(t); t["durationMinutes"] = 1441; }, itinerary},
      {"1440 minutes without lodging",
       [&](OrderedJson& t) { stepsWithout("lodging")(t); t["durationMinutes"] = 1440; }, ""},
      {"departure in the past", [](OrderedJson& t) { t["startsAt"] = "2026-05-31T09:00:00Z"; },
       itinerary},
      {"two activities at one level", [](OrderedJson& t) { t["steps"][2]["budget"] = "free"; },
       itinerary},
      {"activity without a budget", [](OrderedJson& t) { t["steps"][2].erase("budget"); }, itinerary},
      {"first step not outbound", [](OrderedJson& t) { t["steps"][0]["role"] = "meal"; }, itinerary},
      {"no local activity after the return",
       [](OrderedJson& t) { t["steps"][11]["role"] = "meal"; t["steps"][10]["role"] = "localActivity"; },
       itinerary},
      {"meal after the return",
       [](OrderedJson& t) {
         // The last meal moves after the return, before the way home.
         t["steps"][8]["role"] = "lodging";
         t["steps"][12]["role"] = "meal";
         OrderedJson home = t["steps"][12];
         home["role"] = "home";
         home["offsetMinutes"] = 13 * 60;
         t["steps"].push_back(home);
       },
       costsOrOrder},
      {"step without a cost", [](OrderedJson& t) { t["steps"][3].erase("estimatedCost"); },
       costsOrOrder},
  };
  for (const Case& c : cases) {
    OrderedJson trip = ultraTripJson("u1", "2026-10-17T09:00:00+01:00");
    c.change(trip);
    EXPECT_EQ(failureOf([&] { validateVuruzaUltraTrip(VuruzaExperience::fromJson(trip), now); }),
              c.failure)
        << c.name;
  }
}

}  // namespace
}  // namespace diro::vuruza
