/*
 * Runs the store against real files and compares what it returns, what it writes and the texts of
 * the exceptions it throws. Each fixture test has its own temporary directory, in which the walk
 * lies in journey.json and the reader's settings in reader.json. Store calls give tasks that
 * runUntilComplete drives to their end, and messageOf turns a refusal into a string. Several tests
 * save through the store, edit the JSON on disk and read it again, to show what is recomputed,
 * checked or refused. The last test needs no store and works on environment variables instead.
 */
#include "story_fixture.h"

#include <diro/bible/living_bible_store.h>
#include <diro/platform/main_loop.h>
#include <diro/testing/read_file.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace diro::bible {
namespace {

using platform::runUntilComplete;

using diro::testing::readFile;

// Creates the parent first, since a test may write before the store has saved anything. The old
// content is truncated, so a shorter text leaves no tail behind, and the temporary stream closes
// at the end of its statement, so the bytes can be read back at once.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Gives an empty string when run ends normally, so one string comparison covers both success and
// the exact refusal. An exception that does not derive from std::exception passes through to the
// test framework.
template <class Fn>
std::string messageOf(Fn run) {
  try {
    run();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

struct StoreFixture : ::testing::Test {
  // The flush replacement reads flushFails at the time of each call, not at construction, so a
  // test can switch the failure on and off. It answers -1 with errno set to ENOSPC, as a system
  // call on a full disk would.
  StoreFixture() : store(directory.path(), {.flush = [this](int fd) { return flushFails ? (errno = ENOSPC, -1) : 0; }}) {}

  const BibleStory& story() { return *testing::shippedCampaign(); }
  BibleJourney start(const std::string& name = "Ruth") { return runUntilComplete(store.start(name, story())); }
  BibleJourney choose(const BibleJourney& journey, const std::string& choice) {
    return runUntilComplete(store.choose(journey, story(), choice));
  }
  // Tests read and overwrite this file directly, so they see what is on disk and not what the
  // store may remember.
  std::filesystem::path journeyFile() const { return directory / "journey.json"; }
  platform::Json journeyJson() const { return platform::parseJson(readFile(journeyFile())); }
  std::string readJourneyFailure() {
    return messageOf([&] { runUntilComplete(store.readJourney(story())); });
  }

  // Must stay above store: members are built in the order of declaration, and the store is given
  // this path in the constructor. Destruction runs backwards, so the store goes before its
  // directory does.
  diro::testing::TemporaryDirectory directory{"living-bible"};
  bool flushFails = false;
  LivingBibleStore store;
};

TEST_F(StoreFixture, StartTrimsTheNameAndRefusesBadOnes) {
  const std::string emoji = "\U0001F54A";  // one code point, four bytes
  struct Case {
    std::string name;
    bool accepted;
  };
  // The limit counts code points, not bytes: 79 letters and the emoji make 80 characters in 83
  // bytes and pass, while 80 letters and the emoji make 81 and fail. Trimming comes before the
  // check for control characters, so the newline that ends "Ruth\n" is gone by then, but the one
  // inside "Ru\nth" is refused. The byte 0x7f is a control character that trimming leaves in
  // place.
  const Case cases[] = {
      {"  Ruth  ", true},           {std::string(79, 'a') + emoji, true}, {std::string(80, 'a') + emoji, false},
      {"Ru\tth", false},            {"Ruth\n", true},                      {"Ru\nth", false},
      {"   ", false},               {"Ruth\x7f", false},                   {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string failure = messageOf([&] { start(c.name); });
    EXPECT_EQ(failure, c.accepted ? "" : "Enter a name of 1\u201380 characters without control characters.");
  }
  BibleJourney journey = start("  Ruth  ");
  EXPECT_EQ(journey.name(), "Ruth");
  EXPECT_EQ(journey.sceneId(), story().startSceneId());
  EXPECT_EQ(journey.id().size(), 36u);
  // Compares the text and not parsed values, so the order of the members and the compact form are
  // held as well. The id is taken from the returned journey because it is not known beforehand.
  EXPECT_EQ(readFile(journeyFile()),
            R"({"version":1,"id":")" + journey.id() + R"(","name":"Ruth","sceneId":")" + story().startSceneId() +
                R"(","contentVersion":1,"history":[],"flags":[]})");
}

TEST_F(StoreFixture, StartArchivesTheReplacedFileByteForByte) {
  // The bytes 0xff and 0xfe never occur in UTF-8, so this cannot be read as a journey. Starting
  // must work all the same, and the old bytes must survive unchanged in the archive.
  const std::string unreadable = "\xff\xfe not a journey";
  writeFile(journeyFile(), unreadable);
  BibleJourney journey = start();
  std::vector<std::filesystem::path> archives;
  for (const auto& entry : std::filesystem::directory_iterator(directory / "archives")) archives.push_back(entry.path());
  ASSERT_EQ(archives.size(), 1u);
  EXPECT_TRUE(archives[0].filename().string().starts_with("journey-"));
  EXPECT_EQ(readFile(archives[0]), unreadable);
  // The new journey has taken the place of the archived file, so reading finds the id that start
  // returned.
  EXPECT_EQ(runUntilComplete(store.readJourney(story()))->id(), journey.id());
}

TEST_F(StoreFixture, AChoiceIsRecordedOnceAndAStaleCopyIsRefused) {
  // The local variable hides the method of the same name, even within its own initializer, so the
  // call needs this->.
  BibleJourney start = this->start();
  BibleJourney first = choose(start, "welcome-complete-road");
  EXPECT_EQ(first.sceneId(), "b01_c001");
  // A retry with the same copy after a lost reply: answered from the file, no second step.
  BibleJourney retried = choose(start, "welcome-complete-road");
  EXPECT_EQ(retried.history().size(), 1u);
  EXPECT_EQ(journeyJson()["history"].size(), 1u);

  // With a second step recorded, the start copy is two steps behind. The call that was answered as
  // a retry above is therefore refused below: only a repeat of the latest step counts as a retry.
  BibleJourney second = choose(first, "b01_c001-continue");
  const std::string before = readFile(journeyFile());
  EXPECT_EQ(messageOf([&] { choose(start, "welcome-complete-road"); }), "This response belongs to an earlier encounter.");
  EXPECT_EQ(messageOf([&] { choose(second, "no-such-choice"); }), "This response is unavailable.");
  EXPECT_EQ(readFile(journeyFile()), before) << "a refused choice writes nothing";

  // Agrees with the saved journey in scene and history and differs in its id, so the refusal rests
  // on the id and not on how far the copy has got.
  BibleJourney stranger(1, "another-id", "Ruth", second.sceneId(), second.history());
  EXPECT_EQ(messageOf([&] { choose(stranger, "b01_c002-continue"); }), "This journey changed. Reopen it before choosing.");
}

TEST_F(StoreFixture, FlagsAreRecomputedFromTheChoicesNotTakenFromTheFile) {
  BibleJourney journey = choose(start(), "welcome-complete-road");
  journey = choose(journey, "b01_c001-personal");  // to "creation"
  journey = choose(journey, "rest");                // carries the flag "rested"
  EXPECT_EQ(journey.flags(), std::vector<std::string>{"rested"});
  platform::Json edited = journeyJson();
  // The edit leaves the history alone, so replaying it yields "rested" once. The flag that no
  // choice gave and the repeated one both vanish.
  edited["flags"] = {"forged", "rested", "rested"};
  writeFile(journeyFile(), edited.dump());
  std::optional<BibleJourney> read = runUntilComplete(store.readJourney(story()));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->flags(), std::vector<std::string>{"rested"});
  // The walk went through b01_c001 and then "creation", which belongs to no chapter, so a single
  // chapter is listed.
  EXPECT_EQ(read->visitedChapters(story()), std::vector<std::string>{"1:1"});
}

TEST_F(StoreFixture, TravelMovesToChapterScenesOnlyAndIsRecordedOnce) {
  BibleJourney journey = start();
  // A conversation inside a chapter is no travel target, and neither is a scene without a chapter,
  // which follows below. Both are refused with the same text.
  EXPECT_EQ(messageOf([&] { runUntilComplete(store.travel(journey, story(), "b43_c002_talk")); }),
            "This chapter encounter is unavailable.");
  EXPECT_EQ(messageOf([&] { runUntilComplete(store.travel(journey, story(), "creation")); }),
            "This chapter encounter is unavailable.");
  BibleJourney travelled = runUntilComplete(store.travel(journey, story(), "b43_c002"));
  EXPECT_EQ(travelled.sceneId(), "b43_c002");
  // A travel is stored as an ordinary history step whose choice is "@travel:" and the target
  // scene, so replay can tell it from a choice offered by the scene.
  EXPECT_EQ(travelled.history().back().choice, "@travel:b43_c002");
  // The same old copy with the same target is a retry and adds no step, so the history stays at
  // one. The same copy with another target, b43_c003, is stale and refused.
  EXPECT_EQ(runUntilComplete(store.travel(journey, story(), "b43_c002")).history().size(), 1u);
  EXPECT_EQ(messageOf([&] { runUntilComplete(store.travel(journey, story(), "b43_c003")); }),
            "This travel belongs to an earlier encounter.");
  EXPECT_EQ(travelled.visitedChapters(story()), (std::vector<std::string>{"43:2"}));
}

TEST_F(StoreFixture, ASavedJourneyIsReplayedAndEachBreakHasItsMessage) {
  BibleJourney journey = choose(start(), "welcome-complete-road");
  const platform::Json saved = journeyJson();
  struct Case {
    const char* name;
    std::function<void(platform::Json&)> change;
    std::string message;
  };
  // Each change breaks one rule, and the message tells which one. The two travel cases also move
  // sceneId to the new target, so the end of the record still agrees with its history and only the
  // travel itself is wrong. A name of the wrong type is a matter of format, while a text with a
  // tab in it is an invalid name.
  const Case cases[] = {
      {"another format", [](platform::Json& j) { j["version"] = 2; }, "Saved journey format is unavailable."},
      {"another content version", [](platform::Json& j) { j["contentVersion"] = 3; }, "Saved journey format is unavailable."},
      {"an empty id", [](platform::Json& j) { j["id"] = ""; }, "Saved journey format is unavailable."},
      {"a numeric name", [](platform::Json& j) { j["name"] = 7; }, "Saved journey format is unavailable."},
      {"a name with a tab", [](platform::Json& j) { j["name"] = "Ru\tth"; }, "Saved character name is invalid."},
      {"a step from elsewhere", [](platform::Json& j) { j["history"][0]["scene"] = "creation"; }, "Saved journey path is invalid."},
      {"a choice the scene lacks", [](platform::Json& j) { j["history"][0]["choice"] = "fly"; }, "Saved choice is unavailable."},
      {"a choice leading elsewhere", [](platform::Json& j) { j["history"][0]["next"] = "b01_c002"; }, "Saved choice is unavailable."},
      {"a travel to a conversation",
       [](platform::Json& j) { j["history"][0] = {{"scene", j["history"][0]["scene"]}, {"choice", "@travel:b01_c001_talk"}, {"next", "b01_c001_talk"}}; j["sceneId"] = "b01_c001_talk"; },
       "Saved chapter travel is invalid."},
      {"a travel to a scene without a chapter",
       [](platform::Json& j) { j["history"][0] = {{"scene", j["history"][0]["scene"]}, {"choice", "@travel:creation"}, {"next", "creation"}}; j["sceneId"] = "creation"; },
       "Saved chapter travel is invalid."},
      {"an end away from the scene", [](platform::Json& j) { j["sceneId"] = "b01_c002"; }, "Saved encounter is inconsistent."},
      {"a step that is not an object", [](platform::Json& j) { j["history"][0] = "step"; },
       "Saved journey is damaged; its file has been preserved."},
      {"a history that is not a list", [](platform::Json& j) { j["history"] = 1; },
       "Saved journey is damaged; its file has been preserved."},
      {"a list instead of an object", [](platform::Json& j) { j = platform::Json::array(); }, "Saved record is not an object."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a new copy of the good record, so the changes do not add up.
    platform::Json broken = saved;
    c.change(broken);
    writeFile(journeyFile(), broken.dump());
    EXPECT_EQ(readJourneyFailure(), c.message);
    EXPECT_EQ(readFile(journeyFile()), broken.dump()) << "the file is preserved";
  }
  // A text cut off in the middle must fail too, but the wording is left open here.
  writeFile(journeyFile(), "{\"version\":");
  EXPECT_NE(readJourneyFailure(), "");
  std::filesystem::remove(journeyFile());
  // Having no file means having no journey yet, which is an empty result and not a failure.
  EXPECT_EQ(runUntilComplete(store.readJourney(story())), std::nullopt);
}

TEST_F(StoreFixture, ReaderRecordBoundsAndMalformedFiles) {
  EXPECT_EQ(runUntilComplete(store.readReader()).fontSize(), 20) << "the default before any save";
  EXPECT_FALSE(std::filesystem::exists(directory / "reader.json"));

  // The repeated bookmark is dropped and the first one keeps its place, so three entries are
  // written as two. The members not named here take their defaults, which the expected text below
  // shows.
  BibleReaderRecord record(BibleReaderRecord::Fields{.position = ElvarReference(43, 3, 16),
                                                     .bookmarks = {"43:3:16", "1:1:1", "43:3:16"},
                                                     .notes = {{"1:1:1", "light"}, {"43:3:16", "love"}}});
  runUntilComplete(store.saveReader(record));
  EXPECT_EQ(readFile(directory / "reader.json"),
            R"({"version":1,"position":"43:3:16","fontSize":20.0,"lineHeight":1.6,"parchment":false,)"
            R"("bookmarks":["43:3:16","1:1:1"],"highlights":[],"notes":{"1:1:1":"light","43:3:16":"love"}})");
  const platform::Json saved = platform::parseJson(readFile(directory / "reader.json"));

  struct Case {
    const char* name;
    std::function<void(platform::Json&)> change;
    std::string message;
  };
  // The ends of the ranges are included: font sizes 16 and 32 pass, 15.9 and 32.1 do not, and a
  // line height of 2.0 passes where 2.05 fails. A number may be written as an integer or a
  // fraction, but a number in quotes counts as damage and not as a bad setting. An empty message
  // stands for a successful read.
  const Case cases[] = {
      {"font 16 and line 1.3", [](platform::Json& j) { j["fontSize"] = 16; j["lineHeight"] = 1.3; }, ""},
      {"font 32 and line 2.0", [](platform::Json& j) { j["fontSize"] = 32.0; j["lineHeight"] = 2.0; }, ""},
      {"font as the integer 24", [](platform::Json& j) { j["fontSize"] = 24; }, ""},
      {"font 15.9", [](platform::Json& j) { j["fontSize"] = 15.9; }, "Reader settings invalid"},
      {"font 32.1", [](platform::Json& j) { j["fontSize"] = 32.1; }, "Reader settings invalid"},
      {"line 2.05", [](platform::Json& j) { j["lineHeight"] = 2.05; }, "Reader settings invalid"},
      {"version 2", [](platform::Json& j) { j["version"] = 2; }, "Reader record version unavailable"},
      {"a number among the bookmarks", [](platform::Json& j) { j["bookmarks"].push_back(3); },
       "Saved reader record is damaged; its file has been preserved."},
      {"a note that is not text", [](platform::Json& j) { j["notes"]["1:1:1"] = true; },
       "Saved reader record is damaged; its file has been preserved."},
      {"font written as text", [](platform::Json& j) { j["fontSize"] = "20"; },
       "Saved reader record is damaged; its file has been preserved."},
      {"a malformed position", [](platform::Json& j) { j["position"] = "43:3"; }, "Invalid verse reference"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Json changed = saved;
    c.change(changed);
    writeFile(directory / "reader.json", changed.dump());
    EXPECT_EQ(messageOf([&] { runUntilComplete(store.readReader()); }), c.message);
  }
  // The last case left a malformed position on disk, so the good record has to be put back before
  // reading it.
  writeFile(directory / "reader.json", saved.dump());
  BibleReaderRecord read = runUntilComplete(store.readReader());
  EXPECT_EQ(read.bookmarks(), (std::vector<std::string>{"43:3:16", "1:1:1"}));
  EXPECT_EQ(read.notes().front().first, "1:1:1") << "notes keep the file's order";
  // copyWith changes the fields that the function touches and carries the others over, here the
  // position.
  EXPECT_EQ(read.copyWith([](auto& f) { f.parchment = true; }).position(), ElvarReference(43, 3, 16));
}

TEST_F(StoreFixture, AFailedWriteKeepsThePreviousFileAndDoesNotBlockTheQueue) {
  // Started while flushing still works, so there is a good file for the failure to spare.
  BibleJourney journey = start();
  const std::string before = readFile(journeyFile());
  flushFails = true;
  // Queued together: the failing choice must not stop the read behind it.
  platform::Task<BibleJourney> failing = store.choose(journey, story(), "welcome-complete-road");
  platform::Task<std::optional<BibleJourney>> reading = store.readJourney(story());
  EXPECT_NE(messageOf([&] { runUntilComplete(std::move(failing)); }), "");
  EXPECT_EQ(runUntilComplete(std::move(reading))->sceneId(), journey.sceneId());
  EXPECT_EQ(readFile(journeyFile()), before);
  flushFails = false;
  // The failed attempt recorded no step, so the same copy is still current and its choice is
  // accepted.
  EXPECT_EQ(choose(journey, "welcome-complete-road").sceneId(), "b01_c001");
}

TEST(LivingBibleStoreRoot, FollowsTheDataHomeThenHomeThenTheWorkingDirectory) {
  // Restores both variables when the test ends, even after a failure, because the environment
  // belongs to the whole process. The values are copied into strings since a later setenv may
  // invalidate the pointer from getenv, and an absent optional means the variable was unset and
  // must be unset again.
  struct Saved {
    std::optional<std::string> data, home;
    Saved() {
      if (const char* v = std::getenv("XDG_DATA_HOME")) data = v;
      if (const char* v = std::getenv("HOME")) home = v;
    }
    ~Saved() {
      data ? setenv("XDG_DATA_HOME", data->c_str(), 1) : unsetenv("XDG_DATA_HOME");
      home ? setenv("HOME", home->c_str(), 1) : unsetenv("HOME");
    }
  } saved;
  setenv("XDG_DATA_HOME", "/data", 1);
  EXPECT_EQ(LivingBibleStore::localRoot(), "/data/diro/living_bible");
  // An empty XDG_DATA_HOME counts as not set, so the path is built from HOME.
  setenv("XDG_DATA_HOME", "", 1);
  setenv("HOME", "/home/ruth", 1);
  EXPECT_EQ(LivingBibleStore::localRoot(), "/home/ruth/.local/share/diro/living_bible");
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  // With neither variable set, "." takes the place of the home directory and the rest of the path
  // stays the same.
  EXPECT_EQ(LivingBibleStore::localRoot(), "./.local/share/diro/living_bible");
}

}  // namespace
}  // namespace diro::bible
