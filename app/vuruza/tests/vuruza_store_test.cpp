// The per-user store: verified rewrites of one file, records that move from considered to
// committed to finished, and commits that succeed or fail for the store and the calendar
// together.

#include "vuruza_fixtures.h"

#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/vuruza/vuruza_errors.h>
#include <diro/vuruza/vuruza_store.h>

#include <gtest/gtest.h>

namespace diro::vuruza {
namespace {

using platform::runUntilComplete;
using platform::Task;
using testing::ChmodOnDemand;
using testing::experience;
using testing::modeOf;
using testing::readFile;
using testing::TemporaryHome;
using testing::writeText;

// Runs a VuruzaStore on real files in a temporary home and checks both what it holds in memory and
// the exact text it leaves on disk. Each test starts with a store that has been opened but not
// loaded, so load() has to come before the first change. From there an experience is considered,
// committed and finished, and a commit also reaches the calendar. A shell hook inside chmod lets a
// test fail a save or change a file in the middle of it, and the manual clock fixes the times that
// are stored.
const std::string kOwner = "uid-ana";

// `home` must come first and `store` last: opening a store depends on HOME, and the store's
// options point at `chmod` and `clock`. In destruction the store then goes before the things it
// points at.
class VuruzaStoreTest : public ::testing::Test {
 protected:
  std::shared_ptr<VuruzaStore> openStore(const std::string& owner = kOwner) {
    return VuruzaStore::onDevice(owner, {.tools = chmod.tools(), .clock = &clock});
  }

  // The hash gives each owner a separate file name and keeps the characters of the owner's id out
  // of the path. This must match the store's own naming, or the existence checks would look at the
  // wrong file.
  std::filesystem::path storeFile(const std::string& owner = kOwner) const {
    return home.path() / ".local/share/diro/vuruza" / (platform::sha256Hex(owner) + ".json");
  }

  // The sentence `operation` failed with, or "".
  static std::string failureOf(Task<void> operation) {
    try {
      runUntilComplete(std::move(operation));
    } catch (const std::exception& error) {
      return error.what();
    }
    return "";
  }

  VuruzaDateTime nine() const { return VuruzaDateTime::localAt(2026, 10, 17, 9, 0); }

  TemporaryHome home;
  ChmodOnDemand chmod;
  // 08:00 on this day counts as UTC, so finishedAt comes out as 2026-10-01T08:00:00.000Z.
  platform::ManualClock clock{std::chrono::sys_days(std::chrono::year(2026) / 10 / 1) +
                              std::chrono::hours(8)};
  std::shared_ptr<VuruzaStore> store = openStore();
};

TEST_F(VuruzaStoreTest, AFirstChangeCreatesTheOwnersFile) {
  runUntilComplete(store->load());
  EXPECT_EQ(store->preferences(), VuruzaPreferences());
  EXPECT_TRUE(store->records().empty());
  EXPECT_FALSE(std::filesystem::exists(storeFile())) << "loading creates nothing";

  runUntilComplete(store->consider(experience("e1")));
  EXPECT_EQ(modeOf(storeFile()), 0600u);
  EXPECT_EQ(readFile(storeFile()),
            R"({"version":1,"owner":"uid-ana","preferences":)" + VuruzaPreferences().toJson().dump() +
                R"(,"records":[{"experience":)" + experience("e1").toJson().dump() +
                R"(,"status":"considered","date":null,"notes":"","finishedAt":null}],)"
                R"("suggestions":[],"refreshedAt":null})");

  // The same id with 120 minutes is accepted without an error but changes nothing: the record
  // keeps its 90 minutes.
  runUntilComplete(store->consider(experience("e1", 120)));
  ASSERT_EQ(store->records().size(), 1u) << "an experience is saved once";
  EXPECT_EQ(store->records()[0].experience().durationMinutes(), 90);
}

TEST_F(VuruzaStoreTest, AChangeNeedsTheFileAsThisStoreLastSawIt) {
  EXPECT_EQ(failureOf(store->consider(experience("e1"))),
            "Open Vuruza storage before making changes.");
  EXPECT_EQ(failureOf(store->savePreferences(VuruzaPreferences({.area = "Oslo"}))),
            "Open Vuruza storage before making changes.");
  EXPECT_EQ(failureOf(store->saveSuggestions({experience("s")}, [] { return true; })),
            "Open Vuruza storage before making changes.");
  EXPECT_FALSE(std::filesystem::exists(storeFile()));

  runUntilComplete(store->load());
  runUntilComplete(store->consider(experience("e1")));
  // One trailing space leaves the JSON's meaning as it was, so the refusal shows that the store
  // does not go by parsed values. The edit must also survive the refused save.
  const std::string edited = readFile(storeFile()) + " ";
  writeText(storeFile(), edited);
  EXPECT_EQ(failureOf(store->consider(experience("e2"))),
            "Vuruza storage changed. Reopen it before saving.");
  EXPECT_EQ(readFile(storeFile()), edited);
  runUntilComplete(store->load());
  EXPECT_EQ(failureOf(store->consider(experience("e2"))), "");
  EXPECT_EQ(store->records().size(), 2u);
}

TEST_F(VuruzaStoreTest, FilesThatCannotBeLoaded) {
  runUntilComplete(store->load());
  runUntilComplete(store->consider(experience("kept")));
  const OrderedJson good = OrderedJson::parse(readFile(storeFile()));
  auto recordOf = [](const std::string& id, const char* status, OrderedJson date,
                     OrderedJson finishedAt) {
    return OrderedJson{{"experience", experience(id).toJson()}, {"status", status},
                       {"date", date}, {"notes", ""}, {"finishedAt", finishedAt}};
  };
  struct Case {
    const char* name;
    // Breaks one rule in a fresh copy of the good file, so that the failure can come from nothing
    // else.
    std::function<void(OrderedJson&)> change;
    std::string failure;
  } cases[] = {
      {"version 2", [](OrderedJson& f) { f["version"] = 2; },
       "Vuruza storage belongs to another owner or is unsupported."},
      {"another owner", [](OrderedJson& f) { f["owner"] = "uid-ben"; },
       "Vuruza storage belongs to another owner or is unsupported."},
      {"two records of one experience",
       [&](OrderedJson& f) { f["records"].push_back(f["records"][0]); },
       "Duplicate Vuruza identifiers."},
      {"two suggestions of one experience",
       [](OrderedJson& f) {
         f["suggestions"] = OrderedJson::array({experience("s").toJson(), experience("s").toJson()});
       },
       "Duplicate Vuruza identifiers."},
      {"finished without finishedAt",
       [&](OrderedJson& f) { f["records"][0] = recordOf("kept", "finished", "2026-10-17T09:00:00.000", nullptr); },
       "Invalid Vuruza record state."},
      {"committed without a date",
       [&](OrderedJson& f) { f["records"][0] = recordOf("kept", "committed", nullptr, nullptr); },
       "Invalid Vuruza record state."},
      {"a status of paused",
       [&](OrderedJson& f) { f["records"][0] = recordOf("kept", "paused", nullptr, nullptr); },
       "Invalid Vuruza record state."},
  };
  for (const Case& c : cases) {
    OrderedJson file = good;
    c.change(file);
    writeText(storeFile(), file.dump());
    EXPECT_EQ(failureOf(store->load()), c.failure) << c.name;
    EXPECT_EQ(readFile(storeFile()), file.dump()) << c.name;
    ASSERT_EQ(store->records().size(), 1u) << c.name << ": a failed load changes nothing";
  }
}

TEST_F(VuruzaStoreTest, RecordsMoveFromConsideredToCommittedToFinished) {
  runUntilComplete(store->load());
  EXPECT_EQ(failureOf(store->finish("e1", "")), "Commit an experience before finishing it.");
  EXPECT_EQ(failureOf(store->saveNotes("e1", "x")), "The experience was not saved.");
  runUntilComplete(store->consider(experience("e1")));
  runUntilComplete(store->saveNotes("e1", "Bring a coat"));
  // Being saved is not enough; a considered record is refused with the same sentence as an unknown
  // one.
  EXPECT_EQ(failureOf(store->finish("e1", "")), "Commit an experience before finishing it.");

  runUntilComplete(store->commit(experience("e1"), nine()));
  ASSERT_EQ(store->records().size(), 1u);
  const VuruzaRecord& committed = store->records()[0];
  EXPECT_EQ(committed.status(), kVuruzaCommitted);
  EXPECT_EQ(committed.notes(), "Bring a coat");
  EXPECT_EQ(committed.date(), nine());
  EXPECT_NE(readFile(storeFile()).find(R"("status":"committed","date":"2026-10-17T09:00:00.000")"),
            std::string::npos)
      << "the local commit date is stored without an offset";

  const std::string storeText = readFile(storeFile());
  const std::string calendarText = readFile(home.calendar());
  // Repeating a commit with the same date is accepted and leaves both files byte for byte as they
  // were, while a date of 10:00 is refused.
  runUntilComplete(store->commit(experience("e1"), nine()));
  EXPECT_EQ(readFile(storeFile()), storeText);
  EXPECT_EQ(readFile(home.calendar()), calendarText);
  EXPECT_EQ(failureOf(store->commit(experience("e1"), nine().plusMinutes(60))),
            "This experience was already committed.");

  runUntilComplete(store->finish("e1", "Loved it"));
  EXPECT_EQ(store->records()[0].status(), kVuruzaFinished);
  EXPECT_EQ(store->records()[0].notes(), "Loved it");
  EXPECT_EQ(store->records()[0].finishedAt(), VuruzaDateTime::utc(std::chrono::floor<std::chrono::microseconds>(clock.now())));
  EXPECT_NE(readFile(storeFile()).find(R"("finishedAt":"2026-10-01T08:00:00.000Z")"),
            std::string::npos);
  // Finishing is final: even the date that was accepted before is refused, and considering the
  // experience again does not set it back.
  EXPECT_EQ(failureOf(store->commit(experience("e1"), nine())), "This experience was already committed.");
  runUntilComplete(store->consider(experience("e1")));
  EXPECT_EQ(store->records()[0].status(), kVuruzaFinished);

  // A second store reads the file from scratch, so equality shows that dates, notes and states
  // survive the round trip.
  auto reopened = openStore();
  runUntilComplete(reopened->load());
  EXPECT_EQ(reopened->records(), store->records());
}

TEST_F(VuruzaStoreTest, ACommitWritesBothFilesOrNeither) {
  runUntilComplete(store->load());
  runUntilComplete(store->commit(experience("e1"), nine()));
  EXPECT_EQ(modeOf(storeFile()), 0600u);
  EXPECT_EQ(modeOf(home.calendar()), 0600u);
  // The appointment takes its title from the experience but its place, cost and link from the
  // step. Its time is 09:00 plus the step's offset of 0, and the 90 minutes give the end at 10:30.
  EXPECT_EQ(readFile(home.calendar()),
            "{\"version\":1,\"days\":{\"2026-10-17\":{\"0\":{\"title\":\"Harbour evening\","
            "\"time\":\"09:00\u201310:30\",\"contingency\":\"Aker Brygge\\nFree\\n"
            "https://visit.example.com/walk\",\"vuruzaId\":\"e1:0:2026-10-17T09:00:00.000\"}}}}");

  const std::string slot = R"({"title":"Dentist","time":"08:00","contingency":""})";
  std::string fullDay;
  for (int i = 0; i < 6; ++i) fullDay += (i ? ",\"" : "\"") + std::to_string(i) + "\":" + slot;
  const std::string page = R"({"version":1,"days":{"2026-10-18":{"0":)" + slot + "}}}";
  // The store's chmod fails after the calendar was written; what the calendar held at that
  // moment is kept aside to show it was written before it was put back.
  const std::filesystem::path seen = home.path() / "calendar-at-store-chmod";
  // $2 is the file being secured. The pattern matches the temporary file in the store's directory
  // but not the calendar's, which lies one level up, so the calendar is saved before this fails.
  // The copy is made before `exit 1`, because putting the calendar back would destroy the
  // evidence.
  const std::string storeCannotBeSecured = "case \"$2\" in */vuruza/*.vuruza.tmp) cp '" +
                                           home.calendar().string() + "' '" + seen.string() +
                                           "'; exit 1;; esac";
  struct Case {
    const char* name;
    std::optional<std::string> calendar;
    std::string chmodHook;
    std::string failure;
  } cases[] = {
      {"the store cannot be secured", page, storeCannotBeSecured,
       "Unable to secure Vuruza storage."},
      {"the store cannot be secured, no calendar before", std::nullopt, storeCannotBeSecured,
       "Unable to secure Vuruza storage."},
      {"a full day", R"({"version":1,"days":{"2026-10-17":{)" + fullDay + "}}}", "",
       "Calendar day 2026-10-17 has all six appointments filled."},
      {"the page saves before the rename", page,
       "case \"$2\" in *calendar.json.vuruza.tmp) printf '%s' '{\"version\":1,\"days\":{}}' > '" +
           home.calendar().string() + "';; esac",
       "Calendar changed. Please retry."},
      {"a day key notes", R"({"version":1,"days":{"notes":{}}})", "", "Invalid calendar day."},
  };
  // The cases all commit "e2", which works because a failed commit leaves no record of it. The
  // calendar is replaced without reopening the store: a commit reads it anew, whereas the store's
  // own file must be as last seen.
  for (const Case& c : cases) {
    if (c.calendar) {
      writeText(home.calendar(), *c.calendar);
    } else {
      std::filesystem::remove(home.calendar());
    }
    // A copy left by an earlier case would let the check below pass wrongly.
    std::filesystem::remove(seen);
    chmod.onChmod(c.chmodHook);
    const std::string storeBefore = readFile(storeFile());
    const std::string calendarBefore = c.calendar ? readFile(home.calendar()) : "";
    EXPECT_EQ(failureOf(store->commit(experience("e2"), nine())), c.failure) << c.name;
    EXPECT_EQ(readFile(storeFile()), storeBefore) << c.name;
    EXPECT_EQ(store->records().size(), 1u) << c.name;
    if (c.chmodHook == storeCannotBeSecured) {
      EXPECT_NE(readFile(seen).find("e2:0:"), std::string::npos) << c.name;
    }
    // Here another save came between the temporary file and the rename. It has to win, so the
    // calendar holds the empty days the hook wrote and not what was there before.
    if (c.failure == "Calendar changed. Please retry.") {
      EXPECT_EQ(readFile(home.calendar()), R"({"version":1,"days":{}})") << c.name;
    } else {
      EXPECT_EQ(std::filesystem::exists(home.calendar()), c.calendar.has_value()) << c.name;
      if (c.calendar) EXPECT_EQ(readFile(home.calendar()), calendarBefore) << c.name;
    }
  }
}

TEST_F(VuruzaStoreTest, PreferencesAndSuggestions) {
  runUntilComplete(store->load());
  auto named = [](const char* id, const char* title) { return experience(id, 90, title); };
  bool accept = false;
  runUntilComplete(store->saveSuggestions({named("a", "First")}, [&] { return accept; }));
  EXPECT_FALSE(std::filesystem::exists(storeFile())) << "a refused result is dropped quietly";

  accept = true;
  // Repeats of an id are merged, not refused as they are in a file: a1, b, a2 becomes a2, b, with
  // the first one's place and the last one's content.
  runUntilComplete(store->saveSuggestions({named("a", "a1"), named("b", "b"), named("a", "a2")},
                                          [&] { return accept; }));
  ASSERT_EQ(store->suggestions().size(), 2u);
  EXPECT_EQ(store->suggestions()[0].title(), "a2");
  EXPECT_EQ(store->suggestions()[1].id(), "b");
  EXPECT_EQ(store->refreshedAt(), std::chrono::floor<std::chrono::microseconds>(clock.now()));

  VuruzaPreferences oslo({.area = "Oslo"});
  // Suggestions belong to the preferences they were found for, so a new area empties them and
  // their refresh time in the same save.
  runUntilComplete(store->savePreferences(oslo));
  EXPECT_EQ(store->preferences(), oslo);
  EXPECT_TRUE(store->suggestions().empty());
  EXPECT_FALSE(store->refreshedAt());
  EXPECT_NE(readFile(storeFile()).find(R"("suggestions":[],"refreshedAt":null})"), std::string::npos);
}

TEST_F(VuruzaStoreTest, ClosingLetsQueuedWorkFinish) {
  runUntilComplete(store->load());
  int finished = 0;
  // `run` is a named local because a coroutine lambda reads its captures through the lambda
  // object, which has to live until both operations are done.
  auto run = [&finished](Task<void> operation) -> Task<void> {
    co_await std::move(operation);
    ++finished;
  };
  platform::spawn(run(store->consider(experience("e1"))));
  // close() is started right behind the change, without waiting for it. It has to let that change
  // finish instead of cutting it off.
  platform::spawn(run(store->close()));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return finished == 2; }, std::chrono::seconds(10)));
  EXPECT_EQ(store->records().size(), 1u);
  EXPECT_EQ(failureOf(store->consider(experience("e2"))), "Vuruza storage is closed.");
  EXPECT_EQ(failureOf(store->load()), "Vuruza storage is closed.");
}

TEST_F(VuruzaStoreTest, OwnerAndHome) {
  EXPECT_THROW(openStore("  "), ArgumentError);
  ::setenv("HOME", "relative/home", 1);
  // Only a new store is affected by this HOME; the fixture's own was opened before. The destructor
  // of `home` puts the earlier value back.
  try {
    openStore();
    ADD_FAILURE() << "a relative home was accepted";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Vuruza storage is unavailable.");
  }
}

}  // namespace
}  // namespace diro::vuruza
