/*
 * Drives the tracker of study time with a manual clock and a preference store in a temporary
 * directory, and checks the time credited, the clicks counted and the writes made. An interaction
 * opens a window of 15 seconds, ticks credit the time in it, and its closing writes the totals
 * under a key derived from the owner. Writes end asynchronously, so the fixture drains the main
 * loop and waits for the key's queue before a test looks at what was stored.
 */
#include <diro/testing/preference_written.h>
#include "study_fixture.h"

#include <diro/platform/crypto.h>
#include <diro/platform/keyed_serial_queue.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/study/dizododav_progress.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace diro::study {
namespace {

using platform::Milliseconds;
using platform::runUntilComplete;
using testing::failureOf;

constexpr std::int64_t kHour = 3600000;

class DizododavProgressTest : public ::testing::Test {
 protected:
  diro::testing::TemporaryDirectory home{"dizododav-progress"};
  platform::PreferenceStore store{home / "preferences.json"};
  platform::ManualClock clock;
  std::string owner = "u1";
  std::string key = DizododavProgress::storageKey("u1");
  int writes = 0;
  // Counts the changes to the tracker's own key. It is declared after the store, the key and the
  // counter it uses, so it is destroyed before them.
  platform::Subscription watch = store.changes().subscribe([this](const std::string& changed) {
    if (changed == key) ++writes;
  });

  std::shared_ptr<DizododavProgress> open() {
    // The callback reads `owner` each time it is called, so a test that assigns to it changes the
    // account under a tracker already open.
    return runUntilComplete(DizododavProgress::open([this] { return owner; }, "u1", store, clock));
  }
  std::string openFailure() {
    return failureOf([&] { open(); });
  }
  // Waits until the trackers' writes have ended (those of trackers let go too: they hold this
  // fixture's store).
  void settle() { runUntilComplete(platform::KeyedSerialQueues::shared().idle(key)); }
  void TearDown() override { settle(); }
  // Moves the clock on in quarter seconds, letting every write land.
  void advance(std::int64_t milliseconds) {
    // The small steps let each tick and its write finish before the clock moves on; one large jump
    // would not show the states in between. Time moves in whole quarters, so 15000 takes 60 steps.
    for (std::int64_t step = 0; step < milliseconds; step += 250) {
      clock.advance(Milliseconds(250));
      platform::drainMainLoop();
      settle();
    }
  }
  void store_(std::int64_t milliseconds, std::int64_t clicks = 0) {
    // Clicks are 0 unless given. The write must have succeeded before a tracker is opened, or the
    // tracker would load something else.
    ASSERT_TRUE(diro::testing::written(store.setString(key, "{\"version\":1,\"milliseconds\":" + std::to_string(milliseconds) +
                                         ",\"clicks\":" + std::to_string(clicks) + "}")));
  }
};

TEST_F(DizododavProgressTest, KeysEachOwnerByTheDigestOfItsScope) {
  // An empty owner means that nobody is signed in, and such progress is kept under a scope of the
  // device.
  EXPECT_EQ(DizododavProgress::scope(""), "device:signed-out");
  EXPECT_EQ(DizododavProgress::scope("u1"), "account:u1");
  EXPECT_EQ(DizododavProgress::storageKey("u1"), "dizododav.progress.v1." + platform::sha256Hex("account:u1"));
  EXPECT_EQ(DizododavProgress::storageKey(""), "dizododav.progress.v1." + platform::sha256Hex("device:signed-out"));
}

TEST_F(DizododavProgressTest, LoadsOnlyWellFormedTotals) {
  struct Case {
    const char* stored;
    const char* failure;
  };
  // 3153600000000 milliseconds is the largest total accepted, and one more is refused. Clicks may
  // be far higher. Numbers must be integers by type, so 5.0 is refused although it equals 5, and a
  // version "1" in quotes is refused too. An unknown extra member does no harm.
  const Case cases[] = {
      {R"({"version":1,"milliseconds":3153600000000,"clicks":7})", ""},
      {R"({"version":1,"milliseconds":0,"clicks":99999999999999,"other":true})", ""},
      {R"({"version":1,"milliseconds":3153600000001,"clicks":0})", "format: Divizivir progress is invalid."},
      {R"({"version":1,"milliseconds":-1,"clicks":0})", "format: Divizivir progress is invalid."},
      {R"({"version":1,"milliseconds":5.0,"clicks":0})", "format: Divizivir progress is invalid."},
      {R"({"version":1,"milliseconds":5,"clicks":-2})", "format: Divizivir progress is invalid."},
      {R"({"version":1,"clicks":0})", "format: Divizivir progress is invalid."},
      {R"({"version":1,"milliseconds":5})", "format: Divizivir progress is invalid."},
      {R"({"milliseconds":5,"clicks":0})", "format: Divizivir progress is invalid."},
      {R"({"version":2,"milliseconds":5,"clicks":0})", "format: Divizivir progress is invalid."},
      {R"({"version":"1","milliseconds":5,"clicks":0})", "format: Divizivir progress is invalid."},
      {R"([1,2])", "format: Divizivir progress is invalid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(diro::testing::written(store.setString(key, c.stored)));
    EXPECT_EQ(openFailure(), c.failure);
    if (*c.failure) EXPECT_EQ(store.getString(key), c.stored) << "a refused value is left as it is";
  }
  // A missing value is no error but a start from zero, unlike text that is not JSON.
  store.remove(key);
  EXPECT_EQ(open()->milliseconds(), 0);
  ASSERT_TRUE(diro::testing::written(store.setString(key, "not json")));
  EXPECT_NE(openFailure(), "");
}

TEST_F(DizododavProgressTest, RefusesAnOwnerThatChangedWhileOpening) {
  // The tracker is opened for "u1" while the callback already answers "u2".
  owner = "u2";
  EXPECT_EQ(openFailure(), "state: Divizivir account changed.");
}

// Interactions at these offsets, then a minute without any.
TEST_F(DizododavProgressTest, CreditsTheUnionOfTheWindowsAndWritesWhenEachCloses) {
  struct Case {
    std::vector<std::int64_t> interactions;
    std::int64_t credited;
    int writes;
  };
  // Each interaction keeps the window open for 15 seconds from itself, and overlapping time counts
  // once. Interactions at 0 and 5 s cover 0 to 20 s, so 20000 in one write; at 0 and 20 s they
  // leave a gap from 15 to 20 s, so two windows of 15000 and two writes.
  const Case cases[] = {
      {{0}, 15000, 1},
      {{0, 5000}, 20000, 1},
      {{0, 20000}, 30000, 2},
      // The closing tick comes at 16 s; the credit still ends at the window's end.
      {{0, 500}, 15500, 1},
  };
  for (const Case& c : cases) {
    // The number only tells the cases apart in a failure: the first gives 1 * 100 + 15000 = 15100.
    SCOPED_TRACE(c.interactions.size() * 100 + c.credited);
    store.remove(key);
    writes = 0;
    auto progress = open();
    std::int64_t at = 0;
    for (std::int64_t offset : c.interactions) {
      // Offsets count from the start of the case, so the clock moves by the difference to the
      // previous one.
      advance(offset - at);
      at = offset;
      const int before = writes;
      progress->observeInteraction();
      platform::drainMainLoop();
      EXPECT_EQ(writes, before) << "an interaction alone writes nothing";
    }
    advance(60000);
    EXPECT_GE(progress->milliseconds(), c.credited - 16);
    EXPECT_LE(progress->milliseconds(), c.credited);
    EXPECT_EQ(progress->clicks(), static_cast<std::int64_t>(c.interactions.size()));
    EXPECT_FALSE(progress->counting());
    EXPECT_EQ(clock.pendingTimers(), 0u) << "the ticker stops with the window";
    EXPECT_EQ(writes, c.writes);
    EXPECT_EQ(store.getString(key), "{\"version\":1,\"milliseconds\":" + std::to_string(progress->milliseconds()) +
                                        ",\"clicks\":" + std::to_string(c.interactions.size()) + "}");
    // The tracker is ended and its writes awaited before the next case removes the key; a late
    // write could otherwise bring the old totals back.
    progress->dispose();
    settle();
  }
}

TEST_F(DizododavProgressTest, NotifiesEveryTickOfAnOpenWindow) {
  auto progress = open();
  int notified = 0;
  platform::Subscription listening = progress->listen([&] { ++notified; });
  progress->observeInteraction();
  EXPECT_EQ(notified, 1);
  advance(15000);
  // One from the interaction and 15 over the seconds of the window; the 5 seconds after it add
  // none.
  EXPECT_EQ(notified, 16) << "once a second and once on the closing tick";
  advance(5000);
  EXPECT_EQ(notified, 16);
}

TEST_F(DizododavProgressTest, StopCreditsUpToNowAndWritesAtOnce) {
  auto progress = open();
  progress->observeInteraction();
  advance(4000);
  progress->stop();
  platform::drainMainLoop();
  // Only the 4 seconds that passed are credited, not the rest of the window, and no later tick
  // adds to them.
  EXPECT_EQ(progress->milliseconds(), 4000);
  EXPECT_FALSE(progress->counting());
  EXPECT_EQ(clock.pendingTimers(), 0u);
  EXPECT_EQ(writes, 1);
  advance(20000);
  EXPECT_EQ(progress->milliseconds(), 4000);

  // The next interaction starts a fresh window.
  progress->observeInteraction();
  advance(2000);
  // Disposing inside an open window credits it as stop does: 4000 + 2000 = 6000, with a second
  // write.
  progress->dispose();
  settle();
  EXPECT_EQ(progress->milliseconds(), 6000);
  EXPECT_EQ(writes, 2);
  progress->observeInteraction();
  // A second disposal is allowed and changes nothing.
  progress->dispose();
  EXPECT_EQ(progress->clicks(), 2) << "a disposed tracker records nothing";
}

TEST_F(DizododavProgressTest, IgnoresEverythingOnceItsOwnerIsGone) {
  auto progress = open();
  progress->observeInteraction();
  advance(3000);
  // The change falls between two ticks. Time up to the tick at 3 s stays credited; the tick at 4 s
  // finds another owner, and the second before it is dropped.
  owner = "u2";
  advance(1000);
  EXPECT_FALSE(progress->counting()) << "the next tick stops it";
  EXPECT_EQ(progress->milliseconds(), 3000) << "crediting nothing further";
  EXPECT_EQ(clock.pendingTimers(), 0u);
  progress->observeInteraction();
  EXPECT_EQ(progress->clicks(), 1);
}

TEST_F(DizododavProgressTest, LoadsAndWritesAfterTheWritesOfATrackerLetGo) {
  store_(1000, 3);
  auto first = open();
  first->observeInteraction();
  advance(2000);
  first->dispose();
  first.reset();
  // Nothing waits for the first tracker's last write here, so opening has to do it. The totals
  // then follow from the stored ones: 1000 + 2000 milliseconds and 3 + 1 clicks.
  auto second = open();
  EXPECT_EQ(second->milliseconds(), 3000);
  EXPECT_EQ(second->clicks(), 4);
}

TEST_F(DizododavProgressTest, AFailedWriteKeepsTheTotalsForTheNextOne) {
  // The store's file can no longer be replaced: its directory gives way to a file.
  diro::testing::TemporaryDirectory other{"dizododav-progress-refused"};
  std::filesystem::create_directories(other / "sub");
  platform::PreferenceStore refusing{other / "sub" / "preferences.json"};
  auto progress = runUntilComplete(DizododavProgress::open([] { return std::string("u1"); }, "u1", refusing, clock));
  progress->observeInteraction();
  clock.advance(Milliseconds(3000));
  // With a plain file where the directory was, the store cannot write its file, so the flush must
  // fail.
  std::filesystem::remove_all(other / "sub");
  std::ofstream(other / "sub") << "x";
  EXPECT_NE(failureOf([&] { runUntilComplete(progress->flush()); }), "");
  EXPECT_EQ(progress->milliseconds(), 3000);
  std::filesystem::remove(other / "sub");
  std::filesystem::create_directories(other / "sub");
  // No interaction or tick comes between the two flushes, so this one writes the totals kept from
  // the failed one.
  runUntilComplete(progress->flush());
  // A new store reads the file itself; the first one could answer from memory.
  platform::PreferenceStore reread{other / "sub" / "preferences.json"};
  EXPECT_EQ(reread.getString(key), "{\"version\":1,\"milliseconds\":3000,\"clicks\":1}");
  // Ended and drained while the local store it writes to still exists.
  progress->dispose();
  platform::drainMainLoop();
}

TEST_F(DizododavProgressTest, RanksByHoursReached) {
  struct Case {
    std::int64_t milliseconds;
    const char* rank;
    std::optional<int> next;
    double fraction;
  };
  // Ranks change at 125, 250, 500 and 1000 hours, and the fraction is the way covered from the
  // last threshold to the next: at 375 hours it is (375 - 250) / (500 - 250) = 0.5. From 1000
  // hours on there is no next rank, and the fraction stays at 1.
  const Case cases[] = {
      {0, "Wanderer", 125, 0.0},
      {124 * kHour + 99 * kHour / 100, "Wanderer", 125, 0.99992},
      {125 * kHour, "Journeyer", 250, 0.0},
      {375 * kHour, "Traveler", 500, 0.5},
      {750 * kHour, "Explorer", 1000, 0.5},
      {1000 * kHour, "Architect", std::nullopt, 1.0},
      {5000 * kHour, "Architect", std::nullopt, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.milliseconds);
    store_(c.milliseconds);
    // Opened anew for each case, since the totals are read from the store on opening.
    auto progress = open();
    EXPECT_EQ(progress->rank(), c.rank);
    EXPECT_EQ(progress->nextHours(), c.next);
    EXPECT_NEAR(progress->fraction(), c.fraction, 0.0001);
  }
  // A threshold belongs to the higher rank, and hours are not rounded up to reach it.
  EXPECT_EQ(DizododavProgress::rankForHours(249.999), "Journeyer");
  EXPECT_EQ(DizododavProgress::rankForHours(250), "Traveler");
}

}  // namespace
}  // namespace diro::study
