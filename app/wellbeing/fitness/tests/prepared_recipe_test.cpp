/*
 * Checks that a prepared recipe survives reading and writing, refuses bad members and compares by
 * content, along with the timestamp parsing behind preparedAt. The recipe tests start from the
 * valid document of recipeJson() and alter it or the recipe read from it. A timestamp is treated
 * as an instant plus a UTC or local flag, and both parts count.
 */
#include <diro/wellbeing/prepared_recipe.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace diro::wellbeing {
namespace {

using platform::OrderedJson;

// The ordered JSON type keeps members as inserted, which the exact text comparison below depends
// on.
OrderedJson recipeJson() {
  return OrderedJson::parse(R"({"id":"r1","title":"Oat bowl","mealType":"breakfast",
    "ingredients":["oats","  milk "],"body":"Cook the oats.","sourceBooks":[],
    "preparedAt":"2026-03-07T18:04:05.120Z"})");
}

TEST(PreparedRecipeTest, ReadsAndWritesItsSevenFieldsInOrder) {
  const DiroPreparedRecipe recipe = DiroPreparedRecipe::fromJson(recipeJson());
  // The spaces around "milk" are kept: text is tested for being blank but not trimmed.
  EXPECT_EQ(recipe.ingredients, (std::vector<std::string>{"oats", "  milk "}));
  EXPECT_TRUE(recipe.preparedAt.utc);
  EXPECT_EQ(recipe.toJson().dump(),
            R"({"id":"r1","title":"Oat bowl","mealType":"breakfast","ingredients":["oats","  milk "],)"
            R"("body":"Cook the oats.","sourceBooks":[],"preparedAt":"2026-03-07T18:04:05.120Z"})");
  EXPECT_EQ(DiroPreparedRecipe::fromJson(recipe.toJson()), recipe);
}

TEST(PreparedRecipeTest, RefusesBlankOrMistypedMembers) {
  struct Case {
    const char* name;
    const char* key;
    OrderedJson value;
  };
  const Case cases[] = {
      {"blank title", "title", "  \t"},
      {"title of no-break spaces", "title", "\u00a0\u3000"},
      {"id not text", "id", 7},
      {"body missing", "body", nullptr},
      {"ingredient of spaces", "ingredients", OrderedJson::array({"oats", "   "})},
      {"ingredients not a list", "ingredients", "oats"},
      {"source book not text", "sourceBooks", OrderedJson::array({1})},
      {"time that does not parse", "preparedAt", "yesterday"},
      {"time of a wrong type", "preparedAt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderedJson json = recipeJson();
    // A null in the table means the member is removed, not set to null.
    if (c.value.is_null()) {
      json.erase(c.key);
    } else {
      json[c.key] = c.value;
    }
    try {
      DiroPreparedRecipe::fromJson(json);
      // Reached only if the bad recipe was accepted. It records a failure without throwing, so the
      // remaining rows still run.
      ADD_FAILURE() << "read";
    } catch (const FormatError& error) {
      // The message is the same for every fault, including a time that does not parse.
      EXPECT_STREQ(error.what(), "Invalid prepared recipe.");
    }
  }
}

TEST(PreparedRecipeTest, EqualityAndHashFollowInstantAndZone) {
  const DiroPreparedRecipe utc = DiroPreparedRecipe::fromJson(recipeJson());
  DiroPreparedRecipe local = utc;
  // Same instant, but flagged as local instead of UTC.
  local.preparedAt = DiroTimestamp::localAt(utc.preparedAt.instant);
  EXPECT_NE(local, utc);
  EXPECT_NE(local.hash(), utc.hash());

  DiroPreparedRecipe copy = DiroPreparedRecipe::fromJson(recipeJson());
  EXPECT_EQ(copy, utc);
  EXPECT_EQ(std::hash<DiroPreparedRecipe>()(copy), std::hash<DiroPreparedRecipe>()(utc));

  // The same texts split differently between the lists are another recipe.
  DiroPreparedRecipe moved = utc;
  // Read end to end, the two lists still give "oats" and "  milk ", so the hash must also reflect
  // where one list ends. The copy comes before pop_back, which destroys the element.
  moved.sourceBooks.push_back(moved.ingredients.back());
  moved.ingredients.pop_back();
  EXPECT_NE(moved, utc);
  EXPECT_NE(moved.hash(), utc.hash());
}

TEST(PreparedRecipeTest, LocalTimesKeepTheirWallClockAndNoZoneLetter) {
  ::setenv("TZ", "America/New_York", 1);
  ::tzset();
  struct Case {
    const char* text;
    bool utc;
    const char* written;
  };
  // A time with an offset is converted to UTC: 18:04:05+01:00 becomes 17:04:05Z. Without a zone it
  // stays local, and a bare date means midnight. The fraction is written with three digits, or six
  // when there are microseconds beyond whole milliseconds.
  const Case cases[] = {
      {"2026-03-07T18:04:05.120", false, "2026-03-07T18:04:05.120"},
      {"2026-07-07 08:00:00.000001", false, "2026-07-07T08:00:00.000001"},
      {"2026-03-07", false, "2026-03-07T00:00:00.000"},
      {"2026-03-07T18:04:05+01:00", true, "2026-03-07T17:04:05.000Z"},
      {"2026-03-07T18:04:05.120001Z", true, "2026-03-07T18:04:05.120001Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const DiroTimestamp time = DiroTimestamp::parse(c.text);
    EXPECT_EQ(time.utc, c.utc);
    EXPECT_EQ(time.toIso8601(), c.written);
  }
  // New York is five hours behind UTC in March.
  EXPECT_EQ(DiroTimestamp::parse("2026-03-07T18:04:05.120").toUtc().toIso8601(), "2026-03-07T23:04:05.120Z");
  ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace diro::wellbeing
