/*
 * Feeds DiroOfferingProgress::fromMap a table of JSON values and checks that each one gives either
 * the exact figures or a FormatError with one fixed sentence.
 */
#include <diro/church/offering_progress.h>

#include <diro/platform/errors.h>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace diro::church {
namespace {

using platform::Json;

// Rings stop at 999999 below level 10000, and at level 10000 they must be 0. A double passes if it
// is whole, so 7.0 reads as 7 while 7.5 is refused.
TEST(OfferingProgressTest, EveryFigureIsAWholeSafeNumberWithinTheAltarsRange) {
  struct Case {
    Json map;
    std::optional<DiroOfferingProgress> progress;  // none: refused
  };
  const double infinity = std::numeric_limits<double>::infinity();
  const double notANumber = std::numeric_limits<double>::quiet_NaN();
  // This is 2^53 - 1. From 2^53 on, a double can no longer tell every whole number from its
  // neighbour, so 2^53 is refused both as an integer and as a double.
  const std::int64_t safe = 9007199254740991;
  auto offered = [](Json level, Json rings, Json value) {
    return Json{{"altarLevel", std::move(level)}, {"altarRings", std::move(rings)}, {"offeringValue", std::move(value)}};
  };
  const Case cases[] = {
      {offered(10000, 0, 5), DiroOfferingProgress{10000, 0, 5}},
      {offered(10000, 1, 5), std::nullopt},
      {offered(10001, 0, 5), std::nullopt},
      {offered(3, 1000000, 5), std::nullopt},
      {offered(3, 999999, 5), DiroOfferingProgress{3, 999999, 5}},
      {offered(7.0, 0, 5), DiroOfferingProgress{7, 0, 5}},
      {offered(7.5, 0, 5), std::nullopt},
      {offered(-1, 0, 5), std::nullopt},
      {offered(infinity, 0, 5), std::nullopt},
      {offered(notANumber, 0, 5), std::nullopt},
      {offered("7", 0, 5), std::nullopt},
      {offered(1, 0, safe), DiroOfferingProgress{1, 0, safe}},
      {offered(1, 0, safe + 1), std::nullopt},
      {offered(1, 0, 9007199254740992.0), std::nullopt},
      {Json{{"altarLevel", 1}, {"altarRings", 0}}, std::nullopt},
      {Json::array({1, 0, 5}), std::nullopt},
  };
  for (const Case& c : cases) {
    if (c.progress) {
      EXPECT_EQ(DiroOfferingProgress::fromMap(c.map), *c.progress) << c.map.dump();
      continue;
    }
    try {
      DiroOfferingProgress::fromMap(c.map);
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "accepted " << c.map.dump();
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), "Offering progress was not confirmed.") << c.map.dump();
    }
  }
}

}  // namespace
}  // namespace diro::church
