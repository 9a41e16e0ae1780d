/*
 * Checks which emitted events the engine accepts, in what order and how loudly they play, and what
 * remains possible after disposal. An emission is accepted or refused at once; an accepted one
 * plays directly or waits in a queue of sixteen, and conditions such as a running call are looked
 * at again when its turn comes. Cases that need a queue make the player hold its sounds, emit, and
 * then release them one by one. emissionCount tells what was accepted, while playedEvents tells
 * what reached the player.
 */
#include <diro/platform/errors.h>
#include <diro/sound/os_sound_engine.h>
#include <diro/testing/os_sound_engine_harness.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

namespace diro::sound {
namespace {

using namespace std::chrono_literals;
using testing::OsSoundEngineHarness;
using E = DiroOsSoundEvent;
using Events = std::vector<E>;

// Keeps the order of the catalogue, so the positions that the queue test picks depend on that
// order.
std::vector<E> eventsOf(DiroOsSoundPriority priority) {
  std::vector<E> events;
  for (const DiroOsSoundEventFields& fields : allOsSoundEvents()) {
    if (fields.priority == priority) events.push_back(fields.event);
  }
  return events;
}

// Releases held playbacks until nothing is held any more.
void releaseAll(OsSoundEngineHarness& h) {
  while (h.player.releaseOne()) platform::drainMainLoop();
  // Draining after each release lets the engine hand its next waiting cue to the player, where the
  // loop finds it held. When nothing is held, this waits for the engine to finish its remaining
  // work.
  platform::runUntilComplete(h.engine->whenIdle());
}

// Counts the waiting cues and leaves out the one that plays: one playing and one queued give 1.
std::int64_t pending(const OsSoundEngineHarness& h) { return h.engine->snapshot().pendingCount; }

TEST(OsSoundEngine, CooldownsCountOnTheMonotonicClock) {
  OsSoundEngineHarness h;
  h.engine->emit(E::primaryPress);
  h.clock.advance(50ms);
  h.engine->emit(E::primaryPress);
  EXPECT_EQ(h.count(E::primaryPress), 1);
  EXPECT_EQ(h.engine->emissionCount(), 1u);
  // Only 50 ms after the refused emission but 100 ms after the accepted one. That it plays shows
  // that a refused emission does not start the cooldown again.
  h.clock.advance(50ms);
  h.engine->emit(E::primaryPress);
  EXPECT_EQ(h.count(E::primaryPress), 2);
  EXPECT_EQ(h.engine->emissionCount(), 2u);

  // The phone sets its clock an hour back: nothing already played falls silent.
  h.engine->emit(E::bootReady);
  // Only the wall clock steps back; the monotonic clock then moves on by 300 ms. Measured on the
  // wall clock, both events would seem to have played almost an hour in the future and stay
  // refused until it caught up.
  h.clock.stepWallClock(-1h);
  h.clock.advance(300ms);
  h.engine->emit(E::primaryPress);
  h.engine->emit(E::bootReady);
  EXPECT_EQ(h.count(E::primaryPress), 3);
  EXPECT_EQ(h.count(E::bootReady), 2);
}

TEST(OsSoundEngine, AnEventAlreadyPlayingOrQueuedIsRefused) {
  OsSoundEngineHarness h;
  h.player.holding = true;
  h.engine->emit(E::primaryPress);
  // Beyond the cooldown, which the test above shows to be at most 100 ms, so the press is refused
  // because it still plays.
  h.clock.advance(200ms);
  h.engine->emit(E::primaryPress);
  h.engine->emit(E::secondaryPress);
  h.clock.advance(200ms);
  // Refused because the same event waits in the queue; it has not started to play yet.
  h.engine->emit(E::secondaryPress);
  EXPECT_EQ(h.engine->emissionCount(), 2u);
  EXPECT_EQ(pending(h), 1);
  releaseAll(h);
  EXPECT_EQ(h.playedEvents(), (Events{E::primaryPress, E::secondaryPress}));
}

TEST(OsSoundEngine, AFullQueueMakesRoomOnlyForLouderCues) {
  const std::vector<E> feedback = eventsOf(DiroOsSoundPriority::feedback);
  const std::vector<E> status = eventsOf(DiroOsSoundPriority::status);
  // Occupies the player, so that the cues emitted after it wait. It is left out of the sixteen
  // below, since a repeated event would be refused and the queue would not fill.
  const E playing = feedback[0];
  const std::vector<E> sixteenFeedback(feedback.begin() + 1, feedback.begin() + 17);
  const std::vector<E> sixteenStatus(status.begin(), status.begin() + 16);
  struct Case {
    std::string what;
    std::vector<E> queued;
    E arriving;
    bool accepted;
    Events played;
  };
  // The earliest waiting cue is gone, the other fifteen keep their places and the status cue comes
  // last. A higher priority wins a place in the queue but does not move the cue forward.
  Events replaced{playing};
  replaced.insert(replaced.end(), sixteenFeedback.begin() + 1, sixteenFeedback.end());
  replaced.push_back(status[20]);
  Events refused{playing};
  refused.insert(refused.end(), sixteenStatus.begin(), sixteenStatus.end());
  std::vector<E> anAttentionAndFifteenFeedback{E::batteryLow};
  // The last feedback cue is left out, so that batteryLow and fifteen others make exactly sixteen.
  anAttentionAndFifteenFeedback.insert(anAttentionAndFifteenFeedback.end(), sixteenFeedback.begin(),
                                       sixteenFeedback.end() - 1);
  // The arriving cue decides what happens to a full queue. An attention cue clears out the
  // feedback cues but leaves batteryLow, which is as loud, to play first. A status cue takes the
  // place of a single feedback cue. A feedback cue that finds only status cues is refused.
  const Case cases[] = {
      {"an attention cue pre-empts sixteen feedback cues", sixteenFeedback, E::warning, true, {playing, E::warning}},
      {"pre-emption spares cues as loud", anAttentionAndFifteenFeedback, E::warning, true,
       {playing, E::batteryLow, E::warning}},
      {"a feedback cue finds sixteen status cues", sixteenStatus, feedback[20], false, refused},
      {"a status cue replaces the earliest feedback cue", sixteenFeedback, status[20], true, replaced},
  };
  for (const Case& c : cases) {
    OsSoundEngineHarness h;
    h.player.holding = true;
    h.engine->emit(playing);
    for (E event : c.queued) h.engine->emit(event);
    // A queue that is not full would accept the arriving cue without making room, and the case
    // would prove nothing.
    ASSERT_EQ(pending(h), 16) << c.what;
    const std::uint64_t before = h.engine->emissionCount();
    h.engine->emit(c.arriving);
    // Rises by one for an accepted cue even when it pushes sixteen others out; dropped cues are
    // not subtracted.
    EXPECT_EQ(h.engine->emissionCount(), before + (c.accepted ? 1 : 0)) << c.what;
    releaseAll(h);
    EXPECT_EQ(h.playedEvents(), c.played) << c.what;
  }
}

TEST(OsSoundEngine, SettingsQuietModeAndCallsDecideWhatSounds) {
  {
    OsSoundEngineHarness h({.settings = {.quietMode = true}});
    h.engine->emit(E::alarm);
    h.engine->emit(E::warning);
    // Quiet mode lets the alarm through and keeps the warning silent.
    EXPECT_EQ(h.playedEvents(), Events{E::alarm});
  }
  {
    OsSoundEngineHarness h({.settings = {.interactionSoundsEnabled = false}});
    h.engine->emit(E::primaryPress);
    h.engine->emit(E::messageReceived);
    EXPECT_EQ(h.playedEvents(), Events{E::messageReceived});
  }
  {
    // At volume 0 even the alarm is not handed to the player, instead of being played with a gain
    // of 0.
    OsSoundEngineHarness h({.settings = {.volume = 0}});
    h.engine->emit(E::alarm);
    EXPECT_TRUE(h.playedEvents().empty());
  }
  {
    OsSoundEngineHarness h;
    h.callBusy = true;
    h.engine->emit(E::callIncoming);
    EXPECT_TRUE(h.playedEvents().empty());
    // A running call is a normal reason for silence and is not recorded as a failure.
    EXPECT_TRUE(h.engine->snapshot().failures.empty());
    h.callBusy = false;
    // A call state that cannot be read silences the event like a running call, but this time
    // leaves a failure that names the event.
    h.callThrows = true;
    h.engine->emit(E::primaryPress);
    EXPECT_TRUE(h.playedEvents().empty());
    const auto failures = h.engine->snapshot().failures;
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].code, "call_state_unavailable");
    EXPECT_EQ(failures[0].event, E::primaryPress);
  }
  {
    // A call that starts while a cue waits keeps it from playing.
    OsSoundEngineHarness h;
    h.player.holding = true;
    h.engine->emit(E::primaryPress);
    h.engine->emit(E::messageReceived);
    // Set after the message was accepted into the queue, so the check made at emission cannot have
    // stopped it; the one made when its turn comes does.
    h.callBusy = true;
    releaseAll(h);
    EXPECT_EQ(h.playedEvents(), Events{E::primaryPress});
  }
}

// The expected gain is volume / 100 times 10^(dB / 20), with 3 dB added for emphasis where it
// applies and 1.0 as the upper limit. Volume 80 at -6 dB gives 0.8 * 0.501 = 0.401. With +6 dB and
// emphasis the 9 dB would give 2.82, which is cut to 1.0. Volume 50 at -6 dB with emphasis gives
// 0.5 * 10^(-3 / 20) = 0.354.
TEST(OsSoundEngine, GainFollowsVolumeFileGainAndEmphasis) {
  struct Case {
    std::string what;
    DiroOsSoundSettingsState settings;
    E event;
    double gainDb;
    double expected;
  };
  const Case cases[] = {
      {"volume 80, -6 dB", {.volume = 80}, E::primaryPress, -6, 0.8 * std::pow(10.0, -0.3)},
      {"volume 100, +6 dB, emphasis on a status event", {.volume = 100, .accessibilityEmphasis = true}, E::bootReady, 6,
       1.0},
      {"emphasis leaves a decorative event alone", {.volume = 100, .accessibilityEmphasis = true}, E::primaryPress, -6,
       std::pow(10.0, -0.3)},
      {"emphasis raises an informative event", {.volume = 50, .accessibilityEmphasis = true}, E::bootReady, -6,
       0.5 * std::pow(10.0, -3.0 / 20.0)},
  };
  for (const Case& c : cases) {
    const E event = c.event;
    const double gainDb = c.gainDb;
    // The file gain belongs to the sound package, so it is changed there while the harness is
    // built.
    OsSoundEngineHarness h({.settings = c.settings,
                            .adjustPackage = [&](testing::GeneratedSoundPackage& p) { p.setGain(event, gainDb); }});
    h.engine->emit(c.event);
    ASSERT_EQ(h.player.calls.size(), 1u) << c.what;
    EXPECT_NEAR(h.player.calls[0].gain, c.expected, 1e-9) << c.what;
  }
}

TEST(OsSoundEngine, VariationsPlayOnceEachAndNeverTwiceInARow) {
  OsSoundEngineHarness h;
  for (int i = 0; i < 60; ++i) {
    h.engine->emit(E::primaryPress);
    // Longer than the cooldown of the press, so that all 60 emissions play.
    h.clock.advance(150ms);
  }
  const std::vector<std::size_t> played = h.playedVariations(E::primaryPress);
  ASSERT_EQ(played.size(), 60u);
  // Each group of three plays must contain every variation once, in whatever order.
  for (std::size_t bag = 0; bag < played.size(); bag += 3) {
    std::set<std::size_t> round(played.begin() + bag, played.begin() + bag + 3);
    EXPECT_EQ(round, (std::set<std::size_t>{0, 1, 2})) << "round " << bag / 3;
  }
  // The groups alone would allow a repeat where two of them meet, such as 0, 1, 2 followed by 2,
  // 0, 1; this also compares plays 2 and 3.
  for (std::size_t i = 1; i < played.size(); ++i) EXPECT_NE(played[i], played[i - 1]) << "play " << i;
}

TEST(OsSoundEngine, APreviewLeavesTheVariationsToComeAsTheyWere) {
  // Two engines of the same seed: one only emits, the other previews a variation after each
  // emission; both emit the same sequence.
  OsSoundEngineHarness plain;
  OsSoundEngineHarness previewing;
  for (int i = 0; i < 12; ++i) {
    plain.engine->emit(E::primaryPress);
    previewing.engine->emit(E::primaryPress);
    // Runs to its end before the next emission, so emitted and previewed plays take turns in the
    // list.
    ASSERT_TRUE(platform::runUntilComplete(previewing.engine->previewAsset(DiroOsSoundTheme::awake, E::primaryPress,
                                                                           i % 3)));
    plain.clock.advance(150ms);
    previewing.clock.advance(150ms);
  }
  const std::vector<std::size_t> played = previewing.playedVariations(E::primaryPress);
  ASSERT_EQ(played.size(), 24u);
  std::vector<std::size_t> previewed;
  std::vector<std::size_t> emitted;
  // Each round emits first and previews second, so even positions are emissions and odd ones are
  // previews.
  for (std::size_t i = 0; i < played.size(); ++i) (i % 2 == 0 ? emitted : previewed).push_back(played[i]);
  EXPECT_EQ(previewed, (std::vector<std::size_t>{0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2})) << "each preview plays its file";
  EXPECT_EQ(emitted, plain.playedVariations(E::primaryPress));
}

TEST(OsSoundEngine, ExtraVariationsComeFirstAndUnresolvableFilesAreSkipped) {
  {
    OsSoundEngineHarness h({.version = 2});
    // With files 2 to 4 out of reach, only the first file is left, which is variation 0.
    h.unresolvable = {"awake/call_incoming-2.wav", "awake/call_incoming-3.wav", "awake/call_incoming-4.wav"};
    h.engine->emit(E::callIncoming);
    EXPECT_EQ(h.playedVariations(E::callIncoming), std::vector<std::size_t>{0});
    // The files become usable for the same engine, so a failed lookup must not be remembered.
    h.unresolvable.clear();
    for (int i = 0; i < 12; ++i) {
      h.clock.advance(1100ms);
      h.engine->emit(E::callIncoming);
    }
    const std::vector<std::size_t> played = h.playedVariations(E::callIncoming);
    // The first play is skipped because it was the fallback. From then on variation 0 stays unused
    // while the later ones can be resolved.
    EXPECT_TRUE(std::all_of(played.begin() + 1, played.end(), [](std::size_t index) { return index >= 1; }));
  }
  {
    OsSoundEngineHarness h;
    // With no variation left to try, the press never reaches the player and is recorded as
    // asset_unavailable.
    for (std::size_t i = 0; i < 3; ++i) h.unresolvable.insert(testing::GeneratedSoundPackage::variationPath(
                                            DiroOsSoundTheme::awake, E::primaryPress, i));
    h.player.failingPaths.insert(std::string(OsSoundEngineHarness::kRoot) + "awake/alarm-1.wav");
    h.engine->emit(E::primaryPress);
    h.engine->emit(E::alarm);
    // The alarm is listed although its playback failed: the list shows what was handed to the
    // player, not what succeeded. That is why lastSuccess must still be empty below.
    EXPECT_EQ(h.playedEvents(), Events{E::alarm});
    std::vector<std::string> codes;
    for (const DiroOsSoundFailure& failure : h.engine->snapshot().failures) codes.push_back(failure.code);
    EXPECT_EQ(codes, (std::vector<std::string>{"asset_unavailable", "playback_failed"}));
    EXPECT_FALSE(h.engine->snapshot().lastSuccess);
  }
}

TEST(OsSoundEngine, ObserversHearEveryPlayedSound) {
  OsSoundEngineHarness h({.settings = {.volume = 100}});
  std::vector<DiroOsSoundPlaybackReceipt> receipts;
  int laterCalls = 0;
  auto recorder = std::make_shared<DiroOsSoundPlaybackObserver>(
      [&](const DiroOsSoundPlaybackReceipt& receipt) { receipts.push_back(receipt); });
  auto throwing = std::make_shared<DiroOsSoundPlaybackObserver>(
      [](const DiroOsSoundPlaybackReceipt&) { throw std::runtime_error("The recorder stopped."); });
  // Added after the observer that throws, so its count shows that the exception stops neither the
  // remaining observers nor the playback.
  auto later = std::make_shared<DiroOsSoundPlaybackObserver>([&](const DiroOsSoundPlaybackReceipt&) { ++laterCalls; });
  h.engine->addPlaybackObserver(recorder);
  h.engine->addPlaybackObserver(throwing);
  h.engine->addPlaybackObserver(later);
  // Adding the same observer again has no effect: one alarm gives one receipt.
  h.engine->addPlaybackObserver(recorder);
  // The clock stands still during the emission, so the times in the receipt can be compared
  // exactly.
  const auto wallBefore = h.clock.now();
  const auto steadyBefore = h.clock.steadyNow();
  h.engine->emit(E::alarm);
  ASSERT_EQ(receipts.size(), 1u);
  EXPECT_EQ(receipts[0].path, "/sound-package/awake/alarm-1.wav");
  EXPECT_DOUBLE_EQ(receipts[0].gain, 1.0);
  EXPECT_EQ(receipts[0].started, wallBefore);
  EXPECT_EQ(receipts[0].startedMonotonic, steadyBefore);
  EXPECT_EQ(laterCalls, 1);
  EXPECT_EQ(h.engine->snapshot().lastSuccess->event, E::alarm);

  h.engine->removePlaybackObserver(recorder);
  // Removing an observer that is already gone is not an error.
  h.engine->removePlaybackObserver(recorder);
  h.engine->emit(E::warning);
  EXPECT_EQ(receipts.size(), 1u);
  EXPECT_EQ(laterCalls, 2);
}

TEST(OsSoundEngine, SettingsBecomeCurrentOnlyOncePersisted) {
  OsSoundEngineHarness h;
  const DiroOsSoundSettingsState quiet = h.engine->settings().copyWith({.theme = DiroOsSoundTheme::lucid, .quietMode = true});
  platform::runUntilComplete(h.engine->applySettings(quiet));
  // The new settings are both current and saved once the task has ended.
  EXPECT_EQ(h.engine->settings(), quiet);
  EXPECT_EQ(h.persisted, std::vector<DiroOsSoundSettingsState>{quiet});

  h.persistFailure = "The disk is full.";
  try {
    platform::runUntilComplete(h.engine->applySettings(quiet.copyWith({.volume = 20})));
    FAIL() << "a failed save was applied";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "The disk is full.");
  }
  // The error of the failed save reaches the caller, and the earlier settings stay in force.
  EXPECT_EQ(h.engine->settings(), quiet);

  // Saving works again, so the next error can come only from the check of the volume.
  h.persistFailure.reset();
  try {
    platform::runUntilComplete(h.engine->applySettings(quiet.copyWith({.volume = 101})));
    FAIL() << "volume 101 was accepted";
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Must be 0 through 100");
  }
  // Still just the first save: the volume is checked before anything is written.
  EXPECT_EQ(h.persisted.size(), 1u);
}

TEST(OsSoundEngine, DisposeDropsQueuedCuesWaitsForThePlayingOneAndStaysDone) {
  OsSoundEngineHarness h;
  h.player.holding = true;
  h.engine->emit(E::primaryPress);
  // Starts as true, so that the false expected later must have been written by the finished
  // preview.
  bool previewPlayed = true;
  bool previewDone = false;
  // The engine pointer is passed as a parameter and so kept alive by the coroutine; a capture
  // would end with the lambda after this statement.
  platform::spawn([](std::shared_ptr<DiroOsSoundEngine> engine, bool& played, bool& done) -> platform::Task<void> {
    platform::Task<bool> preview = engine->previewAsset(DiroOsSoundTheme::awake, E::alarm, 0);
    played = co_await std::move(preview);
    done = true;
  }(h.engine, previewPlayed, previewDone));
  ASSERT_EQ(pending(h), 1);

  int disposals = 0;
  // Two disposals overlap, and both must wait for the same playing sound and then end.
  for (int i = 0; i < 2; ++i) {
    platform::spawn([](std::shared_ptr<DiroOsSoundEngine> engine, int& count) -> platform::Task<void> {
      co_await engine->dispose();
      ++count;
    }(h.engine, disposals));
  }
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return previewDone; }, 2000ms));
  // The queued preview is told that it did not play, instead of being left waiting for a turn that
  // will not come.
  EXPECT_FALSE(previewPlayed);
  EXPECT_EQ(pending(h), 0);
  platform::drainMainLoop();
  EXPECT_EQ(disposals, 0) << "disposal ended before the playing sound";
  h.player.releaseOne();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return disposals == 2; }, 2000ms));
  // A disposal after the engine is done returns without anything left to wait for.
  platform::runUntilComplete(h.engine->dispose());

  // Emitting on a disposed engine is silently ignored, while changing settings or adding an
  // observer raises a StateError. The snapshot can still be read.
  h.engine->emit(E::alarm);
  EXPECT_EQ(h.playedEvents(), Events{E::primaryPress});
  EXPECT_TRUE(h.engine->snapshot().disposed);
  EXPECT_THROW(platform::runUntilComplete(h.engine->applySettings({})), StateError);
  EXPECT_THROW(h.engine->addPlaybackObserver(std::make_shared<DiroOsSoundPlaybackObserver>()), StateError);
}

TEST(OsSoundEngine, ConstructionChecksItsInputs) {
  EXPECT_THROW(OsSoundEngineHarness({.settings = {.volume = -1}}), ArgumentError);
  EXPECT_THROW(OsSoundEngineHarness({.packagedBytes = 1000}), ArgumentError);
  // One byte above the maximum of 200000000.
  EXPECT_THROW(OsSoundEngineHarness({.packagedBytes = 200000001}), ArgumentError);
  EXPECT_THROW(OsSoundEngineHarness({.startupFailureCode = "Invalid JSON"}), ArgumentError);
  OsSoundEngineHarness h({.startupFailureCode = "invalid_json"});
  ASSERT_EQ(h.engine->snapshot().failures.size(), 1u);
  EXPECT_EQ(h.engine->snapshot().failures[0].code, "invalid_json");
  // A start-up failure belongs to no event, so the field stays empty.
  EXPECT_EQ(h.engine->snapshot().failures[0].event, std::nullopt);
}

}  // namespace
}  // namespace diro::sound
