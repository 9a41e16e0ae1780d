/*
 * Covers the progress made by repeating verses and its storage as one JSON text per scope in the
 * preferences. The record tests work on values: select, update and confirmSpoken return new ones,
 * and toJson and fromJson carry a state to the stored object and back. Reading forgives odd
 * repetitions and levels but rejects the whole object with FormatError when a verse is malformed.
 * The store tests build on that: load answers an unreadable text with an empty state, and the
 * first save after it copies that text aside before writing.
 */
#include <diro/bible/verse_memory.h>
#include <diro/bible/verse_memory_store.h>

#include <diro/platform/main_loop.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/file_size_limit.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace diro::bible {
namespace {

using platform::OrderedJson;

// Its id is "John:3:16", the form in which progress records and the active verse refer to it
// below.
RememberedVerse john316() { return {"John", 3, 16, "For God so loved the world."}; }

// Goes through fromJson, so tests can begin at any repetition count without confirming each one.
VerseMemoryProgress progressAt(const std::string& id, int repetitions, const OrderedJson& claimed = OrderedJson::array()) {
  return VerseMemoryProgress::fromJson({{"verseId", id}, {"repetitions", repetitions}, {"claimedLevels", claimed}});
}

std::vector<std::string> names(const std::vector<VerseMemoryLevel>& levels) {
  std::vector<std::string> out;
  for (VerseMemoryLevel level : levels) out.emplace_back(memberName(level));
  return out;
}

TEST(VerseMemoryRecords, GoalsAndRemainingFollowTheMilestones) {
  struct Case {
    int repetitions;
    const char* goal;
    // The milestones lie at 100, 250, 500 and 1000, and reaching one moves the goal on to the
    // next. At 99 one repetition is left to Novice; at 100 the goal is Apprentice with 250 - 100 =
    // 150 to go. At 1000 there is no further level, so Master stays the goal with nothing left.
    int remaining;
  } cases[] = {
      {0, "Verse Novice", 100},     {99, "Verse Novice", 1},    {100, "Verse Apprentice", 150},
      {250, "Verse Expert", 250},   {499, "Verse Expert", 1},   {500, "Verse Master", 500},
      {999, "Verse Master", 1},     {1000, "Verse Master", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.repetitions);
    VerseMemoryProgress progress = progressAt("John:3:16", c.repetitions);
    EXPECT_EQ(label(progress.selectedGoal()), c.goal);
    EXPECT_EQ(progress.remaining(), c.remaining);
  }
  // One more repetition at the top is accepted without an error and changes nothing in the count.
  VerseMemoryProgress capped = progressAt("John:3:16", 1000).confirmSpoken();
  EXPECT_EQ(capped.repetitions(), 1000) << "the cap holds";
  EXPECT_EQ(progressAt("John:3:16", 99, {"novice"}).confirmSpoken().claimedLevels().size(), 1u)
      << "a repetition carries the claimed levels over";
}

TEST(VerseMemoryRecords, UnclaimedLevelsAreReachedOnesInLevelOrder) {
  // 300 repetitions have passed the milestones at 100 and 250. Novice is claimed already, so
  // apprentice is the one left.
  EXPECT_EQ(names(progressAt("a", 300, {"novice"}).unclaimedLevels()), (std::vector<std::string>{"apprentice"}));
  EXPECT_EQ(names(progressAt("a", 1000).unclaimedLevels()),
            (std::vector<std::string>{"novice", "apprentice", "expert", "master"}));
  // The claimed levels are given out of order, and the rest still comes back from the lowest to
  // the highest.
  EXPECT_EQ(names(progressAt("a", 1000, {"master", "novice"}).unclaimedLevels()),
            (std::vector<std::string>{"apprentice", "expert"}));
  // 99 is one short of the first milestone, so there is nothing to claim.
  EXPECT_TRUE(progressAt("a", 99).unclaimedLevels().empty());
  EXPECT_EQ(progressAt("a", 300, {"novice", "apprentice"}), progressAt("a", 300, {"apprentice", "novice"}))
      << "claimed levels compare as a set";
  // Both hold one claimed level, so this fails if only the number of levels is compared.
  EXPECT_NE(progressAt("a", 300, {"novice"}), progressAt("a", 300, {"apprentice"}));
}

TEST(VerseMemoryRecords, StoredProgressIsReadLeniently) {
  // Integers are brought into the range 0 to 1000, and any other type reads as 0, including 12.0,
  // which JSON holds as a floating-point number. The huge value is the largest unsigned 64-bit
  // integer: forced into a signed one it would turn into -1 and end at 0, not at the cap. Among
  // the levels the first mention of each known name stays, in the order given, and the rest is
  // dropped.
  struct Case {
    const char* name;
    OrderedJson repetitions;
    OrderedJson claimed;
    int expectedRepetitions;
    std::vector<std::string> expectedClaimed;
  } cases[] = {
      {"above the cap", 1500, OrderedJson::array(), 1000, {}},
      {"below zero", -3, OrderedJson::array(), 0, {}},
      {"a string", "12", OrderedJson::array(), 0, {}},
      {"a fraction form", 12.0, OrderedJson::array(), 0, {}},
      {"huge", 18446744073709551615ull, OrderedJson::array(), 1000, {}},
      {"levels repeated, unknown and not strings", 12, {"expert", "novice", "expert", "grand", 7}, 12, {"expert", "novice"}},
      {"levels not a list", 12, "novice", 12, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VerseMemoryProgress progress =
        VerseMemoryProgress::fromJson({{"verseId", "a"}, {"repetitions", c.repetitions}, {"claimedLevels", c.claimed}});
    EXPECT_EQ(progress.repetitions(), c.expectedRepetitions);
    EXPECT_EQ(names(progress.claimedLevels()), c.expectedClaimed);
  }
  EXPECT_EQ(VerseMemoryProgress::fromJson({{"verseId", "a"}}).repetitions(), 0) << "missing repetitions";
}

TEST(VerseMemoryRecords, SelectingKeepsPlaceAndProgress) {
  RememberedVerse psalm{"Psalm", 23, 1, "The Lord is my shepherd."};
  // The psalm is selected last and so becomes the active verse; updating the progress of the other
  // verse does not change that.
  RememberThatVerseState state = RememberThatVerseState().select(john316()).select(psalm);
  state = state.update(progressAt(john316().id(), 40));
  // The id is made of book, chapter and verse, so a new wording is still the same verse and must
  // not add a third entry.
  RememberedVerse reworded = john316();
  reworded.text = "For God so loved.";
  RememberThatVerseState again = state.select(reworded);
  ASSERT_EQ(again.verses().size(), 2u);
  EXPECT_EQ(again.verses()[0].text, "For God so loved.") << "the saved verse takes the new text in its place";
  EXPECT_EQ(again.progressOf("John:3:16")->repetitions(), 40);
  EXPECT_EQ(again.activeVerse()->id(), "John:3:16");
  EXPECT_EQ(state.activeVerse()->id(), "Psalm:23:1") << "the earlier state is unchanged";
  EXPECT_EQ(psalm.reference(), "Psalm 23:1");
}

TEST(VerseMemoryRecords, TheStoredObjectRoundTripsInOrder) {
  // The first verse is never practised, yet selecting it already creates a progress entry with 0
  // repetitions, which the expected text includes.
  RememberThatVerseState state = RememberThatVerseState()
                                     .select({"Song Of Zarizud", 2, 4, "Banner."})
                                     .select(john316())
                                     .update(progressAt("John:3:16", 301, {"apprentice", "novice"}));
  OrderedJson json = state.toJson();
  EXPECT_EQ(json.dump(),
            R"({"verses":[{"book":"Song Of Zarizud","chapter":2,"verse":4,"text":"Banner."},)"
            R"({"book":"John","chapter":3,"verse":16,"text":"For God so loved the world."}],)"
            R"("progress":[{"verseId":"Song Of Zarizud:2:4","repetitions":0,"claimedLevels":[]},)"
            R"({"verseId":"John:3:16","repetitions":301,"claimedLevels":["apprentice","novice"]}],)"
            R"("activeVerseId":"John:3:16"})");
  RememberThatVerseState back = RememberThatVerseState::fromJson(json);
  EXPECT_EQ(back, state);
  // Needs its own check, because the comparison of states above ignores the order of claimed
  // levels and would not notice if it were lost.
  EXPECT_EQ(names(back.progressOf("John:3:16")->claimedLevels()), (std::vector<std::string>{"apprentice", "novice"}));
  EXPECT_EQ(RememberThatVerseState().toJson().dump(), R"({"verses":[],"progress":[],"activeVerseId":null})");
}

TEST(VerseMemoryRecords, AStoredObjectIsReadByItsRules) {
  const OrderedJson verse = john316().toJson();
  // List items that are not objects are skipped, but an object with a missing or mistyped required
  // member rejects everything, as does a list member of another type. Null counts as missing. An
  // active id that names no saved verse is dropped without an error. Reading adds no progress of
  // its own: a verse stored without any has none afterwards, unlike one that was just selected.
  // For rejected cases the expected counts are not looked at.
  struct Case {
    const char* name;
    OrderedJson object;
    std::size_t verses, progress;
    std::optional<std::string> active;
    bool rejected = false;
  } cases[] = {
      {"members missing", OrderedJson::object(), 0, 0, std::nullopt},
      {"members null", {{"verses", nullptr}, {"progress", nullptr}, {"activeVerseId", nullptr}}, 0, 0, std::nullopt},
      {"items that are not objects skipped", {{"verses", {1, verse, "x"}}, {"progress", {2}}}, 1, 0, std::nullopt},
      {"progress of an unsaved verse dropped",
       {{"verses", {verse}}, {"progress", {{{"verseId", "Ruth:1:1"}}, {{"verseId", "John:3:16"}}}}}, 1, 1, std::nullopt},
      {"an active id naming no saved verse", {{"verses", {verse}}, {"activeVerseId", "Ruth:1:1"}}, 1, 0, std::nullopt},
      {"an active id that is not a string", {{"verses", {verse}}, {"activeVerseId", 3}}, 1, 0, std::nullopt},
      {"an active saved verse", {{"verses", {verse}}, {"activeVerseId", "John:3:16"}}, 1, 0, "John:3:16"},
      {"the same verse twice", {{"verses", {verse, verse}}}, 1, 0, std::nullopt},
      {"a chapter given as text", {{"verses", {{{"book", "John"}, {"chapter", "3"}, {"verse", 16}, {"text", "x"}}}}}, 0, 0,
       std::nullopt, true},
      {"a verse without its text", {{"verses", {{{"book", "John"}, {"chapter", 3}, {"verse", 16}}}}}, 0, 0, std::nullopt, true},
      {"progress without a verse id", {{"verses", {verse}}, {"progress", {{{"repetitions", 3}}}}}, 0, 0, std::nullopt, true},
      {"verses that are not a list", {{"verses", "John:3:16"}}, 0, 0, std::nullopt, true},
      {"progress that is an object", {{"progress", OrderedJson::object()}}, 0, 0, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.rejected) {
      EXPECT_THROW(RememberThatVerseState::fromJson(c.object), FormatError);
      continue;
    }
    RememberThatVerseState state = RememberThatVerseState::fromJson(c.object);
    EXPECT_EQ(state.verses().size(), c.verses);
    EXPECT_EQ(state.progress().size(), c.progress);
    EXPECT_EQ(state.activeVerseId(), c.active);
  }
  // Two progress entries for one verse do not add up to 5 + 7 = 12; one replaces the other.
  OrderedJson twice = {{"verses", {verse}},
                       {"progress", {progressAt("John:3:16", 5).toJson(), progressAt("John:3:16", 7).toJson()}}};
  EXPECT_EQ(RememberThatVerseState::fromJson(twice).progressOf("John:3:16")->repetitions(), 7) << "the later value";
}

class VerseMemoryStoreTest : public ::testing::Test {
 protected:
  // Reads the raw text past the store, so a test can tell what was written from what load makes of
  // it.
  std::optional<std::string> stored(const std::string& key) { return preferences_.getString(key); }

  testing::TemporaryDirectory directory_;
  // Declared after directory_, whose path it needs when it is built.
  platform::PreferenceStore preferences_{directory_.path() / "preferences.json"};
};

TEST_F(VerseMemoryStoreTest, KeysAreTheScopeMadeSafe) {
  struct Case {
    // Letters, digits, the underscore and the hyphen stay, and each other UTF-16 unit becomes one
    // underscore. The last case has three such units, which with the underscore that ends the
    // prefix makes four in a row. An empty scope leaves the bare prefix.
    std::string scope, key;
  } cases[] = {
      {"signed-out", "diro_remember_that_verse_v1_signed-out"},
      {"ab/c d", "diro_remember_that_verse_v1_ab_c_d"},
      {"", "diro_remember_that_verse_v1_"},
      {"Uid_09-z", "diro_remember_that_verse_v1_Uid_09-z"},
      {"\xC3\xA9\xF0\x9F\x98\x80", "diro_remember_that_verse_v1____"},  // é is one unit, an emoji two
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scope);
    EXPECT_EQ(RememberThatVerseStore::keyFor(c.scope), c.key);
  }
}

TEST_F(VerseMemoryStoreTest, SavedStatesComeBackAndNothingSavedIsEmpty) {
  RememberThatVerseStore store("user-1", &preferences_);
  // Nothing has been saved under this scope yet, which gives an empty state and not a failure.
  EXPECT_EQ(platform::runUntilComplete(store.load()), RememberThatVerseState());
  RememberThatVerseState state = RememberThatVerseState().select(john316()).update(progressAt("John:3:16", 12));
  ASSERT_EQ(testing::failureOf(store.save(state)), "");
  // A new store object is used for reading, so the state must come from the preferences and not
  // from what the saving object remembers.
  EXPECT_EQ(platform::runUntilComplete(RememberThatVerseStore("user-1", &preferences_).load()), state);
  EXPECT_EQ(platform::runUntilComplete(RememberThatVerseStore("user-2", &preferences_).load()), RememberThatVerseState())
      << "scopes keep apart";
}

TEST_F(VerseMemoryStoreTest, AnUnreadableTextIsKeptAsideBeforeTheFirstSave) {
  const std::string key = RememberThatVerseStore::keyFor("user-1");
  // This is valid JSON that fromJson rejects because the chapter is a text. It carries 480
  // repetitions that a plain overwrite would lose, which is why the text has to be kept.
  const std::string damaged =
      R"({"verses":[{"book":"John","chapter":"3","verse":16,"text":"x"}],"progress":[{"verseId":"John:3:16","repetitions":480,"claimedLevels":["novice"]}]})";
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {{"a chapter as text", damaged}, {"not JSON", "{\"verses\": ["}, {"JSON that is no object", "[1, 2]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the copy made by the previous case; otherwise the check that loading makes no copy
    // would find it.
    preferences_.remove(key + ".unreadable");
    preferences_.setString(key, c.text);
    RememberThatVerseStore store("user-1", &preferences_);
    EXPECT_EQ(platform::runUntilComplete(store.load()), RememberThatVerseState());
    EXPECT_EQ(stored(key), c.text) << "loading writes nothing back";
    EXPECT_FALSE(stored(key + ".unreadable"));
    // The first save does two things in turn: it puts the unreadable text under the second key and
    // then writes the new state under the first.
    RememberThatVerseState fresh = RememberThatVerseState().select(john316());
    ASSERT_EQ(testing::failureOf(store.save(fresh)), "");
    EXPECT_EQ(stored(key + ".unreadable"), c.text);
    EXPECT_EQ(platform::runUntilComplete(RememberThatVerseStore("user-1", &preferences_).load()), fresh);
    // By now the main key holds a readable text. A second save that copied again would overwrite
    // the only remaining copy of the damaged one.
    ASSERT_EQ(testing::failureOf(store.save(fresh.update(progressAt("John:3:16", 1)))), "");
    EXPECT_EQ(stored(key + ".unreadable"), c.text) << "copied once, not replaced by a readable text";
  }
}

TEST_F(VerseMemoryStoreTest, ARefusedWriteFailsAndKeepsTheStoredText) {
  RememberThatVerseStore store("user-1", &preferences_);
  RememberThatVerseState first = RememberThatVerseState().select(john316());
  ASSERT_EQ(testing::failureOf(store.save(first)), "");
  const std::optional<std::string> before = stored(store.key());
  std::string failure;
  {
    // Leaves room for 8 more bytes, while the added psalm needs far more, so the write cannot
    // succeed. The block ends the limit before the preferences are used again.
    testing::FileSizeLimit limit(std::filesystem::file_size(preferences_.file()) + 8);
    failure = testing::failureOf(store.save(first.select({"Psalm", 23, 1, "The Lord is my shepherd."})));
  }
  EXPECT_EQ(failure, "Verse progress could not be saved.");
  // Reads the file anew, so the comparison is with what is on disk and not with values still held
  // in memory.
  preferences_.reload();
  EXPECT_EQ(stored(store.key()), before);

  // Now the stored text is unreadable, so the next save has to make its copy first, and under the
  // limit that is the write that fails.
  preferences_.setString(store.key(), "not json");
  RememberThatVerseStore damaged("user-1", &preferences_);
  EXPECT_EQ(platform::runUntilComplete(damaged.load()), RememberThatVerseState());
  {
    testing::FileSizeLimit limit(std::filesystem::file_size(preferences_.file()) + 8);
    failure = testing::failureOf(damaged.save(first));
  }
  EXPECT_EQ(failure, "Verse progress could not be saved.") << "the copy aside failed, so nothing is replaced";
  preferences_.reload();
  EXPECT_EQ(stored(store.key()), "not json");

  // Only a text can be set aside as unreadable. For a number the load fails instead of answering
  // with an empty state.
  preferences_.setInt(store.key(), 3);
  EXPECT_NE(testing::failureOf(RememberThatVerseStore("user-1", &preferences_).load()), "")
      << "a value of another type is the caller's error";
}

}  // namespace
}  // namespace diro::bible
