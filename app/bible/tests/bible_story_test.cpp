/*
 * Checks how a story is read, validated and queried. Validation cases start from a valid ring of
 * scenes, break it in one spot and compare the message, where an empty one means acceptance.
 * Reading is tested without validate, since fromJson has refusals of its own. Key lookups that
 * need a chapter index use the shipped campaign.
 */
#include "story_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace diro::bible {
namespace {

using testing::formatErrorOf;
using testing::shippedElvar;

platform::Json choice(const std::string& id, const std::string& next, const std::string& text = "Go on") {
  return {{"id", id}, {"text", text}, {"next", next}};
}

// Everything but the choices passed in is already valid: verses 1 to 3 exist in Genesis 1 and
// {playerName} is a known token. A case can change one member and know which rule answered.
platform::Json scene(const std::string& id, std::vector<platform::Json> choices) {
  return {{"id", id},
          {"title", "T"},
          {"location", "L"},
          {"speaker", "Kaelo"},
          {"narration", "You arrive, {playerName}."},
          {"dialogue", "Welcome."},
          {"art", "garden"},
          {"passage", {{"book", 1}, {"chapter", 1}, {"verse", 1}, {"endVerse", 3}}},
          {"choices", std::move(choices)}};
}

// Three scenes in a ring: a -> b -> c -> a, each with a way back to a.
platform::Json ring() {
  return {{"version", 1},
          {"startSceneId", "a"},
          {"scenes",
           {scene("a", {choice("1", "b"), choice("2", "a")}), scene("b", {choice("1", "c"), choice("2", "a")}),
            scene("c", {choice("1", "a"), choice("2", "b")})}}};
}

// Reading and validating both run inside the lambda, so a refusal from either is returned. An
// exception other than FormatError gives "(another exception)", which fails a case that expects no
// message.
std::string validationOf(const std::function<void(platform::Json&)>& change) {
  platform::Json story = ring();
  change(story);
  return formatErrorOf([&] { BibleStory::fromJson(story).validate(*shippedElvar()); });
}

platform::Json& sceneB(platform::Json& story) { return story["scenes"][1]; }

TEST(BibleStoryValidation, EachRuleWithItsMessage) {
  // Taken from the text, so the boundary cases below stay exact: lastVerse is accepted as an end
  // and lastVerse + 1 is refused.
  const std::int64_t lastVerse = std::int64_t(shippedElvar()->chapter(1, 1).size());
  struct Case {
    const char* name;
    std::function<void(platform::Json&)> change;
    std::string message;
  };
  // The accepted cases mark the edges of the rules: two to four choices pass while one and five
  // fail, a title may be empty while a speaker may not be blank, and {} is plain text, not a
  // token.
  const Case cases[] = {
      {"a valid ring", [](platform::Json&) {}, ""},
      {"version 2", [](platform::Json& s) { s["version"] = 2; }, "Invalid story entry"},
      {"a start naming no scene", [](platform::Json& s) { s["startSceneId"] = "z"; }, "Invalid story entry"},
      {"verse 5 to 4", [](platform::Json& s) { sceneB(s)["passage"]["verse"] = 5; sceneB(s)["passage"]["endVerse"] = 4; },
       "Reversed passage"},
      {"a last verse past the chapter", [&](platform::Json& s) { sceneB(s)["passage"]["endVerse"] = lastVerse + 1; },
       "Invalid source reference"},
      {"the chapter's own last verse", [&](platform::Json& s) { sceneB(s)["passage"]["endVerse"] = lastVerse; }, ""},
      {"one choice", [](platform::Json& s) { sceneB(s)["choices"] = {choice("1", "c")}; }, "Incomplete encounter"},
      {"three choices", [](platform::Json& s) { sceneB(s)["choices"].push_back(choice("3", "b")); }, ""},
      {"four choices",
       [](platform::Json& s) { sceneB(s)["choices"].push_back(choice("3", "b")); sceneB(s)["choices"].push_back(choice("4", "b")); },
       ""},
      {"five choices",
       [](platform::Json& s) {
         // The ring already gives this scene choices 1 and 2, so three more with distinct ids make
         // five and break nothing but the count.
         for (const char* id : {"3", "4", "5"}) sceneB(s)["choices"].push_back(choice(id, "b"));
       },
       "Incomplete encounter"},
      {"a dialogue of three spaces", [](platform::Json& s) { sceneB(s)["dialogue"] = "   "; }, "Incomplete encounter"},
      {"a blank speaker", [](platform::Json& s) { sceneB(s)["speaker"] = "\u00a0\t"; }, "Incomplete encounter"},
      {"an empty title", [](platform::Json& s) { sceneB(s)["title"] = ""; }, ""},
      {"a repeated choice id", [](platform::Json& s) { sceneB(s)["choices"][1]["id"] = "1"; }, "Invalid choice destination"},
      {"an empty choice id", [](platform::Json& s) { sceneB(s)["choices"][1]["id"] = ""; }, "Invalid choice destination"},
      {"an empty choice text", [](platform::Json& s) { sceneB(s)["choices"][1]["text"] = ""; }, "Invalid choice destination"},
      {"a choice to no scene", [](platform::Json& s) { sceneB(s)["choices"][1]["next"] = "nowhere"; }, "Invalid choice destination"},
      {"{player} in a narration", [](platform::Json& s) { sceneB(s)["narration"] = "Hello {player}"; }, "Unknown dialogue token"},
      {"an unknown token in a choice", [](platform::Json& s) { sceneB(s)["choices"][0]["text"] = "Go {there}"; },
       "Unknown dialogue token"},
      {"the token in a second pair of braces", [](platform::Json& s) { sceneB(s)["dialogue"] = "{{playerName}}"; }, ""},
      {"a lone brace and {}", [](platform::Json& s) { sceneB(s)["dialogue"] = "a { lone brace and {} c"; }, ""},
      {"a scene reached only from an unreachable one",
       [](platform::Json& s) {
         // Scene a now leads only to itself, while b and c point at each other. Both have an
         // incoming link, so counting links would not notice; a walk from the start visits a
         // alone.
         s["scenes"][0]["choices"] = {choice("1", "a"), choice("2", "a")};
         s["scenes"][2]["choices"] = {choice("1", "b"), choice("2", "b")};
         s["scenes"][1]["choices"] = {choice("1", "a"), choice("2", "c")};
       },
       "Unreachable encounters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(validationOf(c.change), c.message);
  }
}

TEST(BibleStoryReading, RefusesRepeatedOrEmptyIdsAndMalformedMembers) {
  platform::Json repeated = ring();
  repeated["scenes"][2]["id"] = "a";
  EXPECT_EQ(formatErrorOf([&] { BibleStory::fromJson(repeated); }), "Duplicate or empty scene");
  platform::Json empty = ring();
  empty["scenes"][0]["id"] = "";
  EXPECT_EQ(formatErrorOf([&] { BibleStory::fromJson(empty); }), "Duplicate or empty scene");
  platform::Json numeric = ring();
  numeric["scenes"][0]["passage"]["book"] = "1";
  EXPECT_NE(formatErrorOf([&] { BibleStory::fromJson(numeric); }), "");
  platform::Json flagged = ring();
  flagged["scenes"][0]["choices"][0]["flag"] = "met-kaelo";
  flagged["scenes"][0]["choices"][1]["flag"] = nullptr;
  BibleStory story = BibleStory::fromJson(flagged);
  EXPECT_EQ(story.scene("a").choices[0].flag, "met-kaelo");
  EXPECT_EQ(story.scene("a").choices[1].flag, std::nullopt);
  EXPECT_TRUE(story.chapterScenes().empty());
  // Both scene() and chapterSceneId() throw for what they cannot find, whereas
  // chapterKeyForScene() answers with nullopt, so callers must handle them differently.
  EXPECT_EQ(formatErrorOf([&] { story.scene("zz"); }), "Encounter unavailable: zz");
  EXPECT_EQ(formatErrorOf([&] { story.chapterSceneId(1, 1); }), "Chapter encounter unavailable");
  EXPECT_EQ(story.chapterKeyForScene("b01_c001"), std::nullopt) << "no chapter index";
}

TEST(BibleStoryLookups, PassageLabelsAndChapterKeysOfScenes) {
  const ElvarBible& bible = *shippedElvar();
  // The extra parentheses keep the commas of the braced value from splitting the macro's
  // arguments. A passage that ends on its first verse is labelled without a range.
  EXPECT_EQ((BiblePassage{ElvarReference(1, 1, 1), 1}.label(bible)), "Genesis 1:1");
  // The escape takes exactly four hex digits, so this is an en dash followed by 31.
  EXPECT_EQ((BiblePassage{ElvarReference(1, 1, 1), 31}.label(bible)), "Genesis 1:1\u201331");

  const BibleStory& story = *testing::shippedCampaign();
  struct Case {
    const char* id;
    std::optional<std::string> key;
  };
  // An id needs two digits for the book, three for the chapter and at most one _talk suffix;
  // b09_c017 gives 9:17 without the zeros. A well-formed id still gives nullopt when its chapter
  // or book does not exist.
  for (const Case& c : {Case{"b01_c001", "1:1"}, Case{"b01_c001_talk", "1:1"}, Case{"b09_c017", "9:17"},
                        Case{"b66_c022_talk", "66:22"}, Case{"b1_c1", std::nullopt},
                        Case{"b01_c001_talk_talk", std::nullopt}, Case{"creation", std::nullopt},
                        Case{"b01_c051", std::nullopt}, Case{"b67_c001", std::nullopt}}) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(story.chapterKeyForScene(c.id), c.key);
  }
  EXPECT_EQ(story.chapterSceneId(43, 2), "b43_c002");
}

}  // namespace
}  // namespace diro::bible
