/*
 * Checks the built-in mission list and the small functions that turn missions, places and mission
 * counts into display text. Expected values are literals, so any edit to the list or its wording
 * must be matched here.
 */
#include <diro/boost/mission_templates.h>

#include <gtest/gtest.h>

namespace diro::boost {
namespace {

TEST(MissionTemplatesTest, ThirteenMissionsInTheirOrderEachWithinTheArrivalRadius) {
  const std::vector<DiroNativeMissionTemplate>& missions = diroNativeMissionTemplates();
  std::vector<std::string> ids;
  for (const DiroNativeMissionTemplate& mission : missions) {
    ids.push_back(mission.id);
    // An exact comparison of doubles works because the radius is a stored constant, not a computed
    // value.
    EXPECT_EQ(mission.arrivalRadiusMeters, 120.0) << mission.id;
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"share-verse", "photo-sign-verse", "handwritten-light", "prayer-anointing",
                                           "prayer-explorer", "invite-os", "cup-kindness", "bread-mercy", "give-bible",
                                           "healing-prayer", "family-blessing", "testimony", "care-pack"}));
  const DiroNativeMissionTemplate& care = missions.back();
  EXPECT_EQ(care.title, "Care Pack Mission");
  EXPECT_EQ(care.placeType, "grocery_store");
  EXPECT_EQ(care.difficulty, DiroNativeMissionDifficulty::legendary);
  EXPECT_EQ(care.rings, 1300000);
  EXPECT_EQ(care.xp, 500);
  EXPECT_EQ(care.crowns, 2);
  // Index 8 is "give-bible" in the order checked above.
  EXPECT_EQ(missions[8].instructions, "Give someone a Bible if the opportunity is right.");
}

TEST(MissionTemplatesTest, TextsShowPlainDigitsAndCrownsOnlyWhenThereAreAny) {
  const std::vector<DiroNativeMissionTemplate>& missions = diroNativeMissionTemplates();
  EXPECT_EQ(diroMissionTileSubtitle(missions[0]), "Share a Scripture somewhere nearby. \u2022 100000 Rings \u2022 restaurant");
  EXPECT_EQ(diroMissionRewardText(missions[0]), "Reward: 100000 Rings \u2022 50 XP");
  // "Crowns" stays plural even for one, and missions[0] above shows the whole part left out.
  EXPECT_EQ(diroMissionRewardText(missions[8]), "Reward: 900000 Rings \u2022 300 XP \u2022 1 Crowns");
}

TEST(MissionTemplatesTest, APlaceShowsItsRatingAfterTheAddress) {
  struct Case {
    std::optional<double> rating;
    const char* subtitle;
  };
  // A rating keeps at least one decimal, so 4.0 isn't shortened to "4", and 3.25 isn't rounded.
  // Without a rating the bullet goes too.
  for (const Case& c : {Case{4.5, "1 Main St \u2022 4.5"}, Case{4.0, "1 Main St \u2022 4.0"},
                        Case{3.25, "1 Main St \u2022 3.25"}, Case{std::nullopt, "1 Main St"}}) {
    const DiroNativeMissionPlace place{.id = "p", .name = "Chapel", .address = "1 Main St", .rating = c.rating};
    EXPECT_EQ(diroMissionPlaceSubtitle(place), c.subtitle);
  }
}

TEST(MissionTemplatesTest, TheLevelRisesAtEachThreshold) {
  struct Case {
    int missions;
    const char* level;
  };
  // Each threshold is tested from both sides: 24 missions still give "Pilgrim" and 25 give
  // "Traveler", so a slip between > and >= would show.
  for (const Case& c : {Case{0, "Pilgrim"}, Case{24, "Pilgrim"}, Case{25, "Traveler"}, Case{99, "Traveler"},
                        Case{100, "Messenger"}, Case{249, "Messenger"}, Case{250, "Ambassador"}, Case{499, "Ambassador"},
                        Case{500, "Kingdom Builder"}, Case{999, "Kingdom Builder"}, Case{1000, "Master Missionary"}}) {
    EXPECT_EQ(diroMissionaryLevel(c.missions), c.level) << c.missions;
  }
}

}  // namespace
}  // namespace diro::boost
