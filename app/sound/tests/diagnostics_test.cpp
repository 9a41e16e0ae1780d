/*
 * Checks what the engine reports about itself and how its essential test and previews run, stop
 * and fail. Snapshots are turned into JSON and compared by key, order and exact text, so renaming
 * or moving a field breaks these cases. Tasks that should finish at once are run to their end on
 * the main loop, while those that must overlap are started through start() and watched through an
 * Outcome. For the overlapping cases the player holds each sound until it is released, which lets
 * a case act while a sound plays or waits.
 */
#include <diro/platform/errors.h>
#include <diro/sound/os_sound_engine.h>
#include <diro/testing/os_sound_engine_harness.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace diro::sound {
namespace {

using namespace std::chrono_literals;
using testing::OsSoundEngineHarness;
using E = DiroOsSoundEvent;
using Events = std::vector<E>;

// Runs a task on its own and keeps what became of it.
struct Outcome {
  // Set after a failure too, so that waiting for it ends whichever way the task went.
  bool done = false;
  std::string error;
};

// The lambda captures nothing: the closure is gone once this statement ends, while its parameters
// live on in the coroutine. The outcome is held by reference and must outlive the task. The work
// runs up to its first wait before start returns, and the cases below look at the player straight
// afterwards.
void start(platform::Task<void> task, Outcome& outcome) {
  platform::spawn([](platform::Task<void> work, Outcome& into) -> platform::Task<void> {
    try {
      co_await std::move(work);
    } catch (const std::exception& error) {
      into.error = error.what();
    }
    into.done = true;
  }(std::move(task), outcome));
}

std::string errorOf(platform::Task<void> task) {
  try {
    platform::runUntilComplete(std::move(task));
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

TEST(OsSoundDiagnostics, SnapshotJsonHasItsKeysInOrder) {
  OsSoundEngineHarness h({.packagedBytes = 150000000});
  platform::OrderedJson json = h.engine->snapshot().toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  // Neither lastSuccess nor essentialTestResult is listed, since nothing has played and no test
  // has run; they appear in later snapshots once there is something to tell.
  EXPECT_EQ(keys, (std::vector<std::string>{"activeTheme", "settings", "manifestVersion", "themeCount", "eventCount",
                                            "assetCount", "packagedBytes", "maximumBytes", "budgetRemainingBytes",
                                            "resolverReady", "playbackBackendReady", "verifiedFilteredSink",
                                            "callSuppressed", "failures", "pendingCount", "essentialTestRunning",
                                            "disposed"}));
  // The maximum is 200000000 bytes, so 150000000 packaged bytes leave 50000000.
  EXPECT_EQ(json["budgetRemainingBytes"], 50000000);
  // Comes to 3 * (66 + 24 + 36) = 378.
  EXPECT_EQ(json["assetCount"], 3 * (66 + 2 * 12 + 3 * 12));
  EXPECT_EQ(json["settings"].dump(),
            "{\"version\":1,\"theme\":\"awake\",\"effectsEnabled\":true,\"volume\":80,"
            "\"interactionSoundsEnabled\":true,\"notificationSoundsEnabled\":true,\"systemSoundsEnabled\":true,"
            "\"quietMode\":false,\"accessibilityEmphasis\":false}");
  EXPECT_EQ(json["callSuppressed"], false);

  // Must come before callThrows is set, because a call state that cannot be read would keep the
  // alarm from playing and there would be no lastSuccess.
  h.engine->emit(E::alarm);
  h.callThrows = true;
  h.healthTestsThrow = true;
  // The JSON is a copy and does not follow the engine, so it is taken again after the changes.
  json = h.engine->snapshot().toJson();
  EXPECT_EQ(json["lastSuccess"].dump(), "{\"event\":\"alarm\",\"timestamp\":\"2026-01-01T00:00:00.000Z\"}");
  // A health test that throws is reported as not ready; the exception does not leave snapshot().
  EXPECT_EQ(json["playbackBackendReady"], false);
  EXPECT_EQ(json["verifiedFilteredSink"], false);
  // Asked for the snapshot alone: true, and nothing recorded.
  EXPECT_EQ(json["callSuppressed"], true);
  EXPECT_TRUE(json["failures"].empty());
}

// One start-up failure and 25 refused emissions make 26 records. Twenty are kept, so six go and
// the list begins with the sixth event of the catalogue. The two names expected below therefore
// depend on the catalogue's order.
TEST(OsSoundDiagnostics, FailuresKeepTheLastTwentyWithTheirEvents) {
  OsSoundEngineHarness h({.startupFailureCode = "invalid_json"});
  h.callThrows = true;
  h.clock.advance(1500ms);
  int emitted = 0;
  for (const DiroOsSoundEventFields& fields : allOsSoundEvents()) {
    // Counts after comparing, so the loop stops on reaching the 26th event, with 25 emitted.
    if (emitted++ == 25) break;
    h.engine->emit(fields.event);
  }
  const platform::OrderedJson failures = h.engine->snapshot().toJson()["failures"];
  // The start-up failure and the first five events' went first.
  ASSERT_EQ(failures.size(), 20u);
  EXPECT_EQ(failures[0].dump(),
            "{\"code\":\"call_state_unavailable\",\"event\":\"system_shutdown\",\"timestamp\":\"2026-01-01T00:00:01.500Z\"}");
  EXPECT_EQ(failures[19]["event"], "drop_accepted");

  DiroOsSoundDiagnostics store;
  EXPECT_THROW(store.recordFailure("Playback-Failed", std::nullopt, {}), ArgumentError);
  EXPECT_THROW(store.recordFailure(std::string(65, 'a'), std::nullopt, {}), ArgumentError);
  // A code of 64 characters is the longest accepted. The two refused above left nothing behind, so
  // the store holds this one alone.
  store.recordFailure(std::string(64, 'a'), std::nullopt, {});
  EXPECT_EQ(store.failures().size(), 1u);
}

TEST(OsSoundDiagnostics, TimestampsAreUtcWithMillisecondsAndMicrosecondsWhenPresent) {
  const DiroOsSoundTime base{std::chrono::seconds(1767225600)};
  EXPECT_EQ(osSoundTimestamp(base + 250ms), "2026-01-01T00:00:00.250Z");
  // Six digits appear because of the 7 microseconds: 250 ms and 7 us are written as 250007.
  // Without them the line above has three digits.
  EXPECT_EQ(osSoundTimestamp(base + 1h + 250ms + 7us), "2026-01-01T01:00:00.250007Z");
  DiroOsSoundDiagnosticsSnapshot snapshot = OsSoundEngineHarness().engine->snapshot();
  // Text that does not have the form of a code is not passed on to the JSON; a fixed word takes
  // its place.
  snapshot.essentialTestResult = "Not A Code";
  EXPECT_EQ(snapshot.toJson()["essentialTestResult"], "unavailable");
}

TEST(OsSoundEssentialTest, PlaysTheFourEventsInOrder) {
  OsSoundEngineHarness h;
  platform::runUntilComplete(h.engine->runEssentialTest());
  EXPECT_EQ(h.playedEvents(),
            (Events{E::essentialTestStarted, E::speakerTest, E::channelCheck, E::essentialTestCompleted}));
  const platform::OrderedJson json = h.engine->snapshot().toJson();
  EXPECT_EQ(json["essentialTestResult"], "completed");
  EXPECT_EQ(json["essentialTestRunning"], false);
  // The test bypasses cooldowns: it runs again at once.
  platform::runUntilComplete(h.engine->runEssentialTest());
  // The list of played events keeps growing, so two runs of four events give eight.
  EXPECT_EQ(h.playedEvents().size(), 8u);
}

TEST(OsSoundEssentialTest, StoppedDuringTheSecondEventEndsQuietly) {
  OsSoundEngineHarness h;
  h.player.holding = true;
  Outcome run;
  start(h.engine->runEssentialTest(), run);
  ASSERT_EQ(h.player.heldCount(), 1u);
  // Only one run at a time: the second call fails while the first still waits for its held sound,
  // and does not disturb it.
  EXPECT_EQ(errorOf(h.engine->runEssentialTest()), "Essential sound test is already running");
  h.player.releaseOne();
  // Releasing the first sound brings the count to 0; it returns to 1 when the second event starts
  // to play.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return h.player.heldCount() == 1; }, 2000ms));
  ASSERT_EQ(h.playedEvents(), (Events{E::essentialTestStarted, E::speakerTest}));

  Outcome stop;
  start(h.engine->stopEssentialTest(), stop);
  platform::drainMainLoop();
  EXPECT_FALSE(stop.done) << "the stop did not wait for the sound that plays";
  // Ends the second sound, on which both the run and the stop were waiting.
  h.player.releaseOne();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return stop.done && run.done; }, 2000ms));
  // Gives a third event the chance to start before the played list is compared.
  platform::drainMainLoop();
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(h.playedEvents(), (Events{E::essentialTestStarted, E::speakerTest}));
  const platform::OrderedJson json = h.engine->snapshot().toJson();
  EXPECT_EQ(json["essentialTestRunning"], false);
  EXPECT_EQ(json["essentialTestResult"], "stopped");
}

TEST(OsSoundEssentialTest, StoppedWhileItsFirstEventWaitsEndsQuietly) {
  OsSoundEngineHarness h;
  h.player.holding = true;
  h.engine->emit(E::primaryPress);
  Outcome run;
  start(h.engine->runEssentialTest(), run);
  // The press occupies the player, so the first event of the test waits in the queue and has not
  // sounded.
  ASSERT_EQ(h.engine->snapshot().pendingCount, 1);
  Outcome stop;
  start(h.engine->stopEssentialTest(), stop);
  // The stop takes the waiting cue out of the queue at once, before the press has ended.
  EXPECT_EQ(h.engine->snapshot().pendingCount, 0);
  h.player.releaseOne();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return stop.done && run.done; }, 2000ms));
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(h.playedEvents(), Events{E::primaryPress});
  // A cue removed by a stop counts as stopped, unlike one that the engine refuses, which makes the
  // run fail as in the next test.
  EXPECT_EQ(h.engine->snapshot().toJson()["essentialTestResult"], "stopped");
}

TEST(OsSoundEssentialTest, FailsWhenAnEventCannotPlay) {
  OsSoundEngineHarness h({.settings = {.quietMode = true}});
  EXPECT_EQ(errorOf(h.engine->runEssentialTest()), "Essential sound test could not play");
  EXPECT_TRUE(h.playedEvents().empty());
  EXPECT_EQ(h.engine->snapshot().toJson()["essentialTestResult"], "failed");
  // The failed run is no longer marked as running, so it does not block a later one.
  EXPECT_EQ(h.engine->snapshot().toJson()["essentialTestRunning"], false);

  platform::runUntilComplete(h.engine->dispose());
  EXPECT_EQ(errorOf(h.engine->runEssentialTest()), "OS sound engine is disposed");
  EXPECT_EQ(errorOf(h.engine->previewTheme(DiroOsSoundTheme::awake)), "OS sound engine is disposed");
  EXPECT_EQ(h.engine->snapshot().toJson()["disposed"], true);
  // Stopping after disposal raises no error, unlike starting a run or a preview.
  platform::runUntilComplete(h.engine->stopEssentialTest());
}

TEST(OsSoundPreviews, ThemePreviewPlaysTheSpeakerTestOfThatTheme) {
  {
    OsSoundEngineHarness h;
    platform::runUntilComplete(h.engine->previewTheme(DiroOsSoundTheme::smooth));
    // Follows the first preview without moving the clock, so a cooldown does not stand in the way
    // of choosing another theme quickly.
    platform::runUntilComplete(h.engine->previewTheme(DiroOsSoundTheme::lucid));
    ASSERT_EQ(h.player.calls.size(), 2u);
    // The smooth preview takes its file from the awake directory, while lucid has its own; the
    // expected paths are written out because theme and directory can differ.
    EXPECT_EQ(h.player.calls[0].path, "/sound-package/awake/speaker_test-1.wav");
    EXPECT_EQ(h.player.calls[1].path, "/sound-package/lucid/speaker_test-1.wav");
  }
  {
    OsSoundEngineHarness h({.version = 2});
    platform::runUntilComplete(h.engine->previewTheme(DiroOsSoundTheme::dreaming));
    ASSERT_EQ(h.player.calls.size(), 1u);
    // With package version 2 the dreaming preview uses a navigation_forward file instead of a
    // speaker_test one.
    EXPECT_EQ(h.player.calls[0].path, "/sound-package/dreaming/navigation_forward-2.wav");
  }
  {
    OsSoundEngineHarness h({.settings = {.systemSoundsEnabled = false}});
    // A preview still obeys the settings: with system sounds off it fails with a message.
    EXPECT_EQ(errorOf(h.engine->previewTheme(DiroOsSoundTheme::awake)), "OS sound preview could not play");
  }
}

TEST(OsSoundPreviews, AssetPreviewPlaysThatExactVariation) {
  OsSoundEngineHarness h;
  // The call itself throws, before there is a task to wait for. This event has variations 0
  // through 2, so 3 and -1 lie just outside.
  EXPECT_THROW((void)h.engine->previewAsset(DiroOsSoundTheme::awake, E::primaryPress, 3), ArgumentError);
  EXPECT_THROW((void)h.engine->previewAsset(DiroOsSoundTheme::awake, E::primaryPress, -1), ArgumentError);
  EXPECT_TRUE(platform::runUntilComplete(h.engine->previewAsset(DiroOsSoundTheme::awake, E::primaryPress, 2)));
  EXPECT_TRUE(platform::runUntilComplete(h.engine->previewAsset(DiroOsSoundTheme::smooth, E::primaryPress, 2)));
  ASSERT_EQ(h.player.calls.size(), 2u);
  // Variations count from 0 and file names from 1, so variation 2 is the file ending in -3.
  EXPECT_EQ(h.player.calls[0].path, "/sound-package/awake/primary_press-3.wav");
  EXPECT_EQ(h.player.calls[1].path, "/sound-package/awake/primary_press-3.wav");

  // The same event playing: the preview is refused.
  h.player.holding = true;
  h.engine->emit(E::alarm);
  EXPECT_FALSE(platform::runUntilComplete(h.engine->previewAsset(DiroOsSoundTheme::awake, E::alarm, 0)));
  // Ends the held alarm before the harness goes away.
  h.player.releaseOne();
}

}  // namespace
}  // namespace diro::sound
