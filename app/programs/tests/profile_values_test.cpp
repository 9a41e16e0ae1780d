// The profile document as the profile program reads it: which fields a load may replace, and
// the texts of the four stat tiles.

#include <diro/platform/errors.h>
#include <diro/programs/profile_values.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace diro::programs {
namespace {

using platform::Json;

// The load compares each field with the text loaded last at the same position: an equal field
// takes the new value, a different one is left to the user. The record of what was loaded moves on
// in both cases.
TEST(ProfileValuesTest, ALoadReplacesOnlyTheFieldsTheUserHasNotEdited) {
  DiroProfileTexts fields;
  DiroProfileTexts last;
  diroTakeLoadedProfile({{"displayName", "Ada"}, {"templeName", "Salem"}, {"handle", "ada"}, {"aboutMe", "Hi"}},
                        fields, last);
  EXPECT_EQ(fields, (DiroProfileTexts{"Ada", "Salem", "ada", "Hi"}));

  // The name is edited and the handle emptied by the user; the next load brings the same
  // handle, a new name and a document without "aboutMe".
  fields[0] = "Ada L";
  // An emptied field counts as edited, because "" differs from the loaded "ada".
  fields[2] = "";
  // Field by field: "Ada L" differs from the last "Ada" and stays, while "Ada K" still goes into
  // the record. "Salem" equals its record and becomes "Zion". "Hi" equals its record too, and the
  // missing key reads as an empty text, so the field is cleared.
  diroTakeLoadedProfile({{"displayName", "Ada K"}, {"templeName", "Zion"}, {"handle", "ada"}}, fields, last);
  EXPECT_EQ(fields, (DiroProfileTexts{"Ada L", "Zion", "", ""}));
  EXPECT_EQ(last, (DiroProfileTexts{"Ada K", "Zion", "ada", ""}));

  // Back to what was loaded last: the field follows loads again.
  fields[0] = "Ada K";
  diroTakeLoadedProfile({{"displayName", "Ada M"}}, fields, last);
  EXPECT_EQ(fields[0], "Ada M");
}

// The fields are taken in the order name, temple name, handle, about. The number 7 stops the load
// at the third, and nothing rolls back the first two.
TEST(ProfileValuesTest, AValueThatIsNotATextFailsAfterTheKeysBeforeIt) {
  DiroProfileTexts fields{"", "", "", "typed"};
  DiroProfileTexts last;
  EXPECT_THROW(diroTakeLoadedProfile({{"displayName", "Ada"}, {"templeName", "Salem"}, {"handle", 7}, {"aboutMe", "x"}},
                                     fields, last),
               FormatError);
  EXPECT_EQ(fields, (DiroProfileTexts{"Ada", "Salem", "", "typed"}));
  // The record keeps step with the fields, so a later load still sees these two as unedited.
  EXPECT_EQ(last[1], "Salem");
  EXPECT_EQ(last[2], "") << "the refused value is not taken as loaded";

  // A document that is no object is refused before the first field is touched.
  for (const Json& refused : {Json(nullptr), Json::array({"Ada"}), Json("Ada")}) {
    DiroProfileTexts untouched{"a", "b", "c", "d"};
    EXPECT_THROW(diroTakeLoadedProfile(refused, untouched, last), FormatError) << refused.dump();
    EXPECT_EQ(untouched, (DiroProfileTexts{"a", "b", "c", "d"}));
  }
}

// The text keeps the kind of number: the integer 12 has no decimals, while 2.0 keeps its ".0". A
// text that looks like a number is not converted.
TEST(ProfileValuesTest, OnlyFiniteNumbersHaveAText) {
  struct Case {
    Json value;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {12, "12"},
      {-3, "-3"},
      {2.0, "2.0"},
      {36.6, "36.6"},
      {0.1, "0.1"},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
      {"12", std::nullopt},
      {true, std::nullopt},
      {nullptr, std::nullopt},
      {Json::object(), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(diroProfileNumberText(c.value), c.text) << c.value.dump();
}

// The choice goes by the presence of the key, not by its value. Either source may be null.
TEST(ProfileValuesTest, TheRewardStatsComeBeforeTheDocument) {
  const Json document = {{"ringCount", 12}, {"rewardLevel", 3}, {"altarLevel", "high"}};
  const Json rewards = {{"ringCount", 40}};
  EXPECT_EQ(diroProfileStatText(&rewards, &document, "ringCount"), "40");
  EXPECT_EQ(diroProfileStatText(&rewards, &document, "rewardLevel"), "3") << "a key the rewards lack";
  EXPECT_EQ(diroProfileStatText(nullptr, &document, "ringCount"), "12");
  EXPECT_EQ(diroProfileStatText(&rewards, &document, "altarLevel"), "Not available") << "a text";
  EXPECT_EQ(diroProfileStatText(nullptr, nullptr, "ringCount"), "Not available");
  const Json emptyRewards = Json::object();
  EXPECT_EQ(diroProfileStatText(&emptyRewards, nullptr, "rewardLevel"), "Not available");
  const Json textRewards = {{"ringCount", "40"}};
  EXPECT_EQ(diroProfileStatText(&textRewards, &document, "ringCount"), "Not available")
      << "an entry the rewards hold is the one shown, even when it is no number";
}

// A number under "templeTemperature" wins. Failing that, the active milliseconds are shown as a
// time, and without those the tile has nothing to show.
TEST(ProfileValuesTest, TheTemperatureFallsBackToTodaysActiveTime) {
  struct Case {
    const char* name;
    Json document;
    // Zero and nullopt differ: 0 reads as "0:00:00 used today", nullopt as "Not available".
    std::optional<std::int64_t> active;
    std::string text;
  };
  // Milliseconds are cut to whole seconds, so 59'999 gives 59. 3'725'000 is 3725 seconds: 1 hour,
  // 2 minutes, 5 seconds. Hours do not wrap at 24, and a negative count is shown as zero.
  const Case cases[] = {
      {"a temperature", {{"templeTemperature", 36.6}}, 5000, "36.6"},
      {"none, no time yet", Json::object(), 0, "0:00:00 used today"},
      {"just under a second", Json::object(), 999, "0:00:00 used today"},
      {"a minute less a millisecond", Json::object(), 59'999, "0:00:59 used today"},
      {"an hour and a bit", Json::object(), 3'725'000, "1:02:05 used today"},
      {"more than a day", Json::object(), 90'000'000, "25:00:00 used today"},
      {"a negative count", Json::object(), -5000, "0:00:00 used today"},
      {"a text", {{"templeTemperature", "warm"}}, 61'000, "0:01:01 used today"},
      {"nothing known", Json::object(), std::nullopt, "Not available"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(diroProfileTemperatureText(nullptr, &c.document, c.active), c.text) << c.name;
  }
  const Json rewards = {{"templeTemperature", 37}};
  const Json document = {{"templeTemperature", 36.6}};
  EXPECT_EQ(diroProfileTemperatureText(&rewards, &document, std::nullopt), "37");
}

}  // namespace
}  // namespace diro::programs
