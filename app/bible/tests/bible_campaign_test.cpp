/*
 * Checks how the chapter packs are joined to the story's own scenes to make one campaign, and what
 * happens when either is damaged. The first tests read the shipped campaign and check scene order,
 * choices and the list of encounters for a book. The table test changes fresh copies of the
 * shipped data one fault at a time and compares the exact error message. The last test loads
 * through an asset bundle in a temporary directory, where files can be broken without touching the
 * built ones.
 */
#include "story_fixture.h"

#include <diro/platform/asset_bundle.h>
#include <diro/platform/main_loop.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace diro::bible {
namespace {

using testing::formatErrorOf;
using testing::shippedCampaign;
using testing::shippedElvar;

// Finds an entry by its numbers, so the cases do not depend on where it stands in the pack.
// Throwing on a miss stops a case from changing the wrong entry.
std::size_t indexOf(const std::vector<platform::Json>& entries, std::int64_t book, std::int64_t chapter) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i]["book"] == book && entries[i]["chapter"] == chapter) return i;
  }
  throw std::logic_error("no such entry");
}

TEST(BibleCampaign, JoinsEveryChapterIntoOneRoad) {
  const BibleStory& story = *shippedCampaign();
  // The number of scenes the story brings itself, which is also the index at which the generated
  // scenes begin.
  const std::size_t own = testing::shippedStoryJson()["scenes"].size();
  ASSERT_TRUE(story.hasCompleteCampaign());
  EXPECT_EQ(story.scenes().size(), own + 2 * 1197 + 1);
  // Generated scenes follow the story's own: each chapter's scene, then its conversation, with the
  // journey's ending last of all.
  EXPECT_EQ(story.scenes()[own].id, "b01_c001");
  EXPECT_EQ(story.scenes()[own + 1].id, "b01_c001_talk");
  EXPECT_EQ(story.scenes().back().id, "journey_ending");
  // The key is book and chapter, "1:1" for Genesis 1, paired with the id of that chapter's scene.
  EXPECT_EQ(story.chapterScenes().front(), (std::pair<std::string, std::string>{"1:1", "b01_c001"}));
  EXPECT_EQ(story.chapterScenes().back(), (std::pair<std::string, std::string>{"66:22", "b66_c022"}));

  const BibleScene& start = story.scene(story.startSceneId());
  // The way into the campaign is put ahead of the choices the start scene already had.
  EXPECT_EQ(start.choices.front().id, "welcome-complete-road");
  EXPECT_EQ(start.choices.front().next, "b01_c001");

  const BibleScene& first = story.scene("b01_c001");
  // The order is fixed: first the next chapter, second the conversation, and last the personal
  // scene where a chapter has one. Genesis 1 has one and offers four choices, Genesis 4 has none
  // and offers three.
  ASSERT_EQ(first.choices.size(), 4u);
  EXPECT_EQ(first.choices[0].text, "Continue to Genesis 2");
  EXPECT_EQ(first.choices[1].next, "b01_c001_talk");
  EXPECT_EQ(first.choices[3].id, "b01_c001-personal");
  EXPECT_EQ(first.choices[3].text, "Stand beside Kaelo at the first light");
  EXPECT_EQ(first.choices[3].next, "creation");
  EXPECT_EQ(story.scene("b01_c004").choices.size(), 3u);
  EXPECT_EQ(story.scene("b09_c017").choices[3].text, "Face Goliath\u2019s challenge");

  // At the end of a book the road goes on to the first chapter of the next one, here from Genesis
  // 50 to Exodus 1.
  const BibleScene& lastOfGenesis = story.scene("b01_c050");
  EXPECT_EQ(lastOfGenesis.choices[0].text, "Continue to Exodus 1");
  EXPECT_EQ(lastOfGenesis.choices[0].next, "b02_c001");
  // Revelation 22 has no next chapter, so both its scene and its conversation must lead to the
  // ending.
  for (const char* id : {"b66_c022", "b66_c022_talk"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(story.scene(id).choices[0].next, "journey_ending");
    EXPECT_EQ(story.scene(id).choices[0].text, "Walk into the final promise");
  }
  const BibleScene& talk = story.scene("b43_c002_talk");
  EXPECT_EQ(talk.title, "A personal conversation");
  // The way back is named after the chapter scene's title, so the expected text is built from that
  // scene instead of being written out.
  EXPECT_EQ(talk.choices[1].text, "Stay with " + story.scene("b43_c002").title);
  EXPECT_EQ(talk.choices[1].next, "b43_c002");
  // The passage has to reach the last verse, which is taken here from the number of verses the
  // Bible text holds for John 2.
  EXPECT_EQ(talk.passage.endVerse, std::int64_t(shippedElvar()->chapter(43, 2).size()));
}

TEST(BibleCampaign, EncountersOfABookListTheOwnScenesThenEachChapterAndItsConversation) {
  const BibleStory& story = *shippedCampaign();
  std::vector<std::string> expected;
  // Held in a named variable because the loop below refers to a part of it, which must stay alive
  // until the loop ends.
  const platform::Json storyJson = testing::shippedStoryJson();
  for (const platform::Json& own : storyJson["scenes"]) {
    if (own["passage"]["book"] == 40) expected.push_back(own["id"]);
  }
  const std::size_t ownCount = expected.size();
  // Matthew has 28 chapters, and each adds its scene and then its conversation, 56 ids in all.
  for (std::int64_t chapter = 1; chapter <= 28; ++chapter) {
    expected.push_back(chapterSceneIdFor(40, chapter));
    expected.push_back(chapterSceneIdFor(40, chapter) + "_talk");
  }
  std::vector<std::string> ids;
  for (const BibleScene& scene : story.encounters(40)) ids.push_back(scene.id);
  // Comparing the whole lists checks the order as well as the contents.
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(ownCount, 0u) << "the stand-in story has no scene in Matthew";
  // Book 42 does have a scene of its own, and it must come before the generated chapter scenes,
  // which the list for book 40 cannot show.
  EXPECT_EQ(story.encounters(42).front().id, "mary");
}

TEST(BibleCampaign, BrokenPacksAndStoriesWithTheirMessages) {
  using Entries = std::vector<platform::Json>;
  // One fault each: the function may change the story, the chapter entries or both, and the
  // message is what the join must then report.
  struct Case {
    const char* name;
    std::function<void(platform::Json& story, Entries& entries)> change;
    std::string message;
  };
  // Returns a reference into the pack, so an assignment through it changes the entry. Each call
  // searches again by book and chapter, so a case that alters those keys must do it last.
  const auto at = [](Entries& entries, std::int64_t book, std::int64_t chapter) -> platform::Json& {
    return entries[indexOf(entries, book, chapter)];
  };
  // Most cases differ from good data in one detail, so that the message can be traced to it. The
  // portal cases cover the roads a chapter already offers: from Leviticus 4 neither chapter 4
  // itself nor chapter 5 is allowed, and from Genesis 50 Exodus 1 is refused, as it is the next
  // chapter across the book boundary.
  const Case cases[] = {
      {"1,196 chapters", [](platform::Json&, Entries& e) { e.pop_back(); }, "Campaign does not cover every Bible chapter"},
      {"a repeated chapter", [](platform::Json&, Entries& e) { e.push_back(e[5]); },
       "Duplicate, invalid, or incomplete chapter encounter"},
      {"a chapter the Bible lacks", [&](platform::Json&, Entries& e) { at(e, 1, 2)["chapter"] = 51; },
       "Duplicate, invalid, or incomplete chapter encounter"},
      {"an end verse one short", [&](platform::Json&, Entries& e) { at(e, 1, 2)["endVerse"] = at(e, 1, 2)["endVerse"].get<int>() - 1; },
       "Duplicate, invalid, or incomplete chapter encounter"},
      {"art of spaces", [&](platform::Json&, Entries& e) { at(e, 3, 4)["art"] = "   "; }, "Chapter encounter has no art"},
      {"no portal label", [&](platform::Json&, Entries& e) { at(e, 3, 4).erase("portalLabel"); },
       "Chapter encounter has no portalLabel"},
      {"a title that is a number", [&](platform::Json&, Entries& e) { at(e, 3, 4)["title"] = 4; }, "Chapter encounter has no title"},
      {"a response that names no traveller", [&](platform::Json&, Entries& e) { at(e, 3, 4)["responseDialogue"] = "Welcome."; },
       "Chapter conversation must address the named traveler"},
      {"a book written as a string", [&](platform::Json&, Entries& e) { at(e, 3, 4)["book"] = "3"; }, "Invalid chapter encounter data"},
      {"no portal book", [&](platform::Json&, Entries& e) { at(e, 3, 4).erase("portalBook"); }, "Invalid chapter encounter data"},
      {"an entry that is not an object", [](platform::Json&, Entries& e) { e[7] = 7; }, "Invalid chapter encounter data"},
      {"a portal to no chapter", [&](platform::Json&, Entries& e) { at(e, 3, 4)["portalChapter"] = 99; },
       "Chapter portal has no source destination"},
      {"a portal to its own chapter",
       [&](platform::Json&, Entries& e) { at(e, 3, 4)["portalBook"] = 3; at(e, 3, 4)["portalChapter"] = 4; },
       "A thematic choice must lead to a different Bible road"},
      {"a portal to the next chapter",
       [&](platform::Json&, Entries& e) { at(e, 3, 4)["portalBook"] = 3; at(e, 3, 4)["portalChapter"] = 5; },
       "A thematic choice must lead to a different Bible road"},
      {"a portal from a book's last chapter to the next book",
       [&](platform::Json&, Entries& e) { at(e, 1, 50)["portalBook"] = 2; at(e, 1, 50)["portalChapter"] = 1; },
       "A thematic choice must lead to a different Bible road"},
      {"a start scene that already has four choices",
       [](platform::Json& s, Entries&) {
         for (platform::Json& scene : s["scenes"]) {
           if (scene["id"] != s["startSceneId"]) continue;
           // Both added choices lead to "creation", a scene that exists, so the failure comes from
           // the number of choices and not from a bad destination.
           scene["choices"].push_back({{"id", "x"}, {"text", "Go"}, {"next", "creation"}});
           scene["choices"].push_back({{"id", "y"}, {"text", "Go"}, {"next", "creation"}});
         }
       },
       "Incomplete encounter"},
      {"an asset scene with a generated id",
       [](platform::Json& s, Entries&) { s["scenes"][1]["id"] = "b01_c001"; }, "Duplicate or empty scene"},
      {"a personal scene missing", [](platform::Json& s, Entries&) { s["scenes"][2]["id"] = "eden"; },
       "Invalid choice destination"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Story and entries are fetched anew for each case, so one case's damage does not reach the
    // next.
    platform::Json story = testing::shippedStoryJson();
    Entries entries = testing::shippedChapterEntries();
    c.change(story, entries);
    // Comparing the full message, and not just the type of the error, shows that the intended
    // check refused the data and not an earlier one.
    EXPECT_EQ(formatErrorOf([&] { BibleStory::withChapters(story, entries, *shippedElvar()); }), c.message);
  }
}

TEST(BibleCampaign, LoadsFromTheBundleAndFailsWholeWhenAnAssetIsMissing) {
  // The other story assets are expected in the same directory as this one.
  const std::filesystem::path built = std::filesystem::path(DIRO_ELVAR_ASSET).parent_path();
  diro::testing::TemporaryDirectory bundle("campaign-bundle");
  const std::filesystem::path target = bundle.path() / "assets/bible";
  std::filesystem::create_directories(target);
  // Copies are used because the test later cuts one of these files short and deletes it.
  for (const char* name : {"living_bible_story.json", "living_bible_books_01_18.json",
                           "living_bible_books_19_39.json", "living_bible_books_40_66.json"}) {
    std::filesystem::copy_file(built / name, target / name);
  }
  // From here on assets are looked up under the temporary directory, which repeats the
  // assets/bible path below its root.
  platform::AssetBundle::setRootForTesting(bundle.path());
  std::shared_ptr<const BibleStory> story = platform::runUntilComplete(BibleStory::load(shippedElvar()));
  EXPECT_TRUE(story->hasCompleteCampaign());

  // The stream is a temporary that closes at the end of the statement, so the cut-off JSON is on
  // disk before the load begins. Unreadable contents give a FormatError, while the missing file
  // below gives a StateError; one bad pack out of three is enough to fail the whole load.
  std::ofstream(target / "living_bible_books_19_39.json", std::ios::trunc) << "{\"chapters\": [";
  EXPECT_THROW(platform::runUntilComplete(BibleStory::load(shippedElvar())), FormatError);
  std::filesystem::remove(target / "living_bible_books_19_39.json");
  EXPECT_THROW(platform::runUntilComplete(BibleStory::load(shippedElvar())), StateError);
  // Puts the root back before the temporary directory is destroyed, so that later tests do not
  // look for assets there.
  platform::AssetBundle::setRootForTesting({});
}

}  // namespace
}  // namespace diro::bible
