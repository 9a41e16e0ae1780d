/*
 * Checks the figures behind the rewards page and the geometry of its clock. The service tests feed
 * a profile through a loader and compare the snapshot or the failure message, then lay the
 * reporter's daily progress over a snapshot. The clock tests turn usage intervals, times of day
 * and progress into fractions of a turn. They work in a named time zone, so days, noon and hands
 * follow local time and not UTC.
 */
#include <diro/platform/errors.h>
#include <diro/platform/task.h>
#include <diro/rings/rewards_clock_geometry.h>
#include <diro/rings/rewards_portal.h>
#include <diro/testing/failure_of.h>

#include <gtest/gtest.h>

#include <cmath>

namespace diro::rings {
namespace {

using platform::Json;
using platform::runUntilComplete;
using platform::Task;
using platform::UtcTime;
using diro::testing::failureOf;

// The loader keeps its own copy of the fields and can answer several loads. Its lambda has a
// capture and lives in the service, so the service must last until the load has finished; a
// temporary does within one full expression.
DiroRewardsPortalService serviceAnswering(Json fields) {
  return DiroRewardsPortalService([fields]() -> Task<Json> { co_return fields; });
}

TEST(RewardsPortalService, ProfileFiguresFollowTheIntegerRule) {
  struct Case {
    const char* label;
    Json fields;
    std::string failure;  // "" when it loads
    // Compared just for cases that load, so the failing ones leave it out.
    std::int64_t ringCount = 0;
  };
  // A figure must be whole, not negative and at most 2^53 - 1 = 9007199254740991, whether it is
  // stored as an integer or as a real. The two level cases carry a valid ringCount, because
  // otherwise the ring message would come instead.
  const std::vector<Case> cases = {
      {"whole number", {{"ringCount", 35}}, "", 35},
      {"integral real", {{"ringCount", 12.0}}, "", 12},
      {"largest safe integer", {{"ringCount", 9007199254740991LL}}, "", 9007199254740991LL},
      {"fraction", {{"ringCount", 12.5}}, "Ring balance is unavailable."},
      {"negative", {{"ringCount", -1}}, "Ring balance is unavailable."},
      {"2^53 as integer", {{"ringCount", 9007199254740992LL}}, "Ring balance is unavailable."},
      {"2^53 as real", {{"ringCount", 9007199254740992.0}}, "Ring balance is unavailable."},
      {"text", {{"ringCount", "12"}}, "Ring balance is unavailable."},
      {"missing", Json::object(), "Ring balance is unavailable."},
      {"null", {{"ringCount", nullptr}}, "Ring balance is unavailable."},
      {"not a map", Json::array(), "Ring balance is unavailable."},
      {"bad altar level", {{"ringCount", 1}, {"altarLevel", 1.5}}, "Altar level is unavailable."},
      {"bad reward level", {{"ringCount", 1}, {"rewardLevel", -2}}, "Reward level is unavailable."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    DiroRewardsPortalService service = serviceAnswering(c.fields);
    // The expected text is empty when the load succeeds, so one comparison covers both outcomes.
    EXPECT_EQ(failureOf(service.load()), c.failure);
    if (c.failure.empty()) EXPECT_EQ(runUntilComplete(service.load()).ringCount, c.ringCount);
  }
}

TEST(RewardsPortalService, MissingLevelsAreZeroAndTheRestIsTheStartingPackage) {
  DiroRewardsPortalSnapshot loaded =
      runUntilComplete(serviceAnswering({{"ringCount", 35}, {"altarLevel", nullptr}}).load());
  // altarLevel is null and rewardLevel is missing, and both become 0, whereas a missing ringCount
  // fails. The daily goal starts at 5'400'000 ms, which is 90 minutes, and the total earned stays
  // unknown instead of 0.
  EXPECT_EQ(loaded, (DiroRewardsPortalSnapshot{.ringCount = 35,
                                               .altarLevel = 0,
                                               .totalRingsEarned = std::nullopt,
                                               .activeMilliseconds = 0,
                                               .goalMilliseconds = 5'400'000,
                                               .rewardLevel = 0,
                                               .maxRewardLevel = 10'000}));
  EXPECT_EQ(runUntilComplete(serviceAnswering({{"ringCount", 1}, {"altarLevel", 7}, {"rewardLevel", 3.0}}).load())
                .altarLevel,
            7);

  // The loader's own failure reaches the page as it came.
  DiroRewardsPortalService failing([]() -> Task<Json> {
    // The co_return after the throw is never reached, but it makes the lambda a coroutine: the
    // error then travels through the task and is not thrown while the task is being made.
    throw StateError("Kaelo Online account changed. Reopen the community.");
    co_return Json();
  });
  EXPECT_EQ(failureOf(failing.load()), "Kaelo Online account changed. Reopen the community.");
}

TEST(RewardsPortalService, TheReportersProgressReplacesTheDailyFigures) {
  const DiroRewardsPortalSnapshot profile{.ringCount = 35, .altarLevel = 4, .totalRingsEarned = 90, .rewardLevel = 1};
  // Without a report the snapshot comes back unchanged.
  EXPECT_EQ(profile.withDailyProgress(std::nullopt), profile);
  DiroDailyRewardProgress progress{.activeMilliseconds = 60'000,
                                   .goalMilliseconds = 120'000,
                                   .ringCount = 40,
                                   .rewardLevel = 2,
                                   .maxRewardLevel = 50};
  // The five daily figures come from the report, so the ring count goes from 35 to 40. The altar
  // level and the total earned are not part of it and keep the profile's values.
  EXPECT_EQ(profile.withDailyProgress(progress), (DiroRewardsPortalSnapshot{.ringCount = 40,
                                                                            .altarLevel = 4,
                                                                            .totalRingsEarned = 90,
                                                                            .activeMilliseconds = 60'000,
                                                                            .goalMilliseconds = 120'000,
                                                                            .rewardLevel = 2,
                                                                            .maxRewardLevel = 50}));
}

// Berlin is an hour ahead of UTC in January, so mixing up UTC and local time would shift the
// expected slices by 60 minutes.
class RewardsClockGeometry : public ::testing::Test {
 protected:
  UtcTime at(const char* local) const { return zone.parse(local).value(); }
  DiroUsageInterval interval(const char* from, const char* to) const { return {at(from), at(to)}; }
  // A turn is 12 hours or 720 minutes: 11:50 is minute 710, or about 0.986 of the morning turn.
  static double minutes(double m) { return m / 720.0; }  // of a half-day turn

  platform::DiroLocalTimeZone zone{"Europe/Berlin"};
  // Built with at(), which needs `zone`, so it must stay declared after it.
  DiroRewardsDayBounds today = DiroRewardsDayBounds::of(at("2026-01-15T14:00:00"), zone);
};

TEST_F(RewardsClockGeometry, SlicesAreCutToTodayAndSplitAtNoon) {
  struct Case {
    const char* label;
    DiroUsageInterval interval;
    std::vector<DiroRewardsClockSlice> slices;
  };
  using H = DiroRewardsClockHalf;
  // A slice's start counts from the beginning of its own half, so 12:00 is 0 in the afternoon and
  // 23:30 is minute 690. Parts outside today are cut off: 23:00 to 01:00 leaves the 60 minutes
  // after midnight. An interval that ends exactly at noon gives no empty afternoon slice, and one
  // without length gives none at all.
  const std::vector<Case> cases = {
      {"across noon",
       interval("2026-01-15T11:50:00", "2026-01-15T12:10:00"),
       {{H::morning, at("2026-01-15T11:50:00"), at("2026-01-15T12:00:00"), minutes(710), minutes(10)},
        {H::afternoon, at("2026-01-15T12:00:00"), at("2026-01-15T12:10:00"), 0, minutes(10)}}},
      {"from yesterday",
       interval("2026-01-14T23:00:00", "2026-01-15T01:00:00"),
       {{H::morning, at("2026-01-15T00:00:00"), at("2026-01-15T01:00:00"), 0, minutes(60)}}},
      {"into tomorrow",
       interval("2026-01-15T23:30:00", "2026-01-16T00:30:00"),
       {{H::afternoon, at("2026-01-15T23:30:00"), at("2026-01-16T00:00:00"), minutes(690), minutes(30)}}},
      {"yesterday only", interval("2026-01-14T09:00:00", "2026-01-14T10:00:00"), {}},
      {"empty", interval("2026-01-15T09:00:00", "2026-01-15T09:00:00"), {}},
      {"ends at noon",
       interval("2026-01-15T11:00:00", "2026-01-15T12:00:00"),
       {{H::morning, at("2026-01-15T11:00:00"), at("2026-01-15T12:00:00"), minutes(660), minutes(60)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<DiroRewardsClockSlice> slices = diroRewardsClockSlices({c.interval}, today);
    // Stops the test on a wrong count, since the loop below uses the same index in both lists.
    ASSERT_EQ(slices.size(), c.slices.size());
    for (std::size_t i = 0; i < slices.size(); ++i) {
      EXPECT_EQ(slices[i].half, c.slices[i].half);
      EXPECT_EQ(slices[i].from, c.slices[i].from);
      EXPECT_EQ(slices[i].to, c.slices[i].to);
      // Start and sweep are floating-point fractions and get a tolerance; the instants above must
      // match exactly.
      EXPECT_NEAR(slices[i].start, c.slices[i].start, 1e-12);
      EXPECT_NEAR(slices[i].sweep, c.slices[i].sweep, 1e-12);
    }
  }
}

TEST_F(RewardsClockGeometry, HandsReadTheLocalTimeAndProgressIsClamped) {
  DiroRewardsClockHands hands = diroRewardsClockHands(at("2026-01-15T15:30:15.500"), zone);
  // The hour hand moves with the minutes but not with the seconds: 3 + 30 / 60 = 3.5. The minute
  // hand counts whole seconds, 30 + 15 / 60 = 30.25, and the half second shows on the second hand
  // alone.
  EXPECT_NEAR(hands.hour, 3.5 / 12, 1e-12);
  EXPECT_NEAR(hands.minute, 30.25 / 60, 1e-12);
  EXPECT_NEAR(hands.second, 15.5 / 60, 1e-12);
  EXPECT_NEAR(diroRewardsClockHands(at("2026-01-15T00:00:00"), zone).hour, 0, 1e-12);

  // Turn 0 points straight up and a quarter turn points right, where the angle is 0, so the angle
  // is 2 pi times the turn, less pi / 2.
  EXPECT_NEAR(diroRewardsClockAngle(0), -M_PI / 2, 1e-12);
  EXPECT_NEAR(diroRewardsClockAngle(0.25), 0, 1e-12);

  // The sweep is active time over goal, held between 0 and 1: 2'700'000 of 5'400'000 is half. A
  // goal of 0 gives 0 instead of a division by zero.
  EXPECT_EQ(diroRewardsPackageSweep(2'700'000, 5'400'000), 0.5);
  EXPECT_EQ(diroRewardsPackageSweep(9'000'000, 5'400'000), 1.0);
  EXPECT_EQ(diroRewardsPackageSweep(-5, 5'400'000), 0.0);
  EXPECT_EQ(diroRewardsPackageSweep(10, 0), 0.0);
}

}  // namespace
}  // namespace diro::rings
