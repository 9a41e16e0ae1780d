// What the System Sounds page does, without its screen: commits that show only what the engine
// accepted, previews, the essential test's start and stop racing each other, and the fallback
// to the sound scope's real engine (storing into "os-sounds.json" under a temporary HOME) for
// slots the record leaves empty.

#include <diro/platform/main_loop.h>
#include <diro/programs/system_sounds_model.h>
#include <diro/sound/os_sound_preferences.h>
#include <diro/testing/os_sound_engine_harness.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>

#include "fake_sound_slots.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace diro::programs {
namespace {

using diro::testing::OsSoundEngineHarness;
using diro::testing::startTask;
using platform::runUntilComplete;
using sound::DiroOsSoundEvent;
using sound::DiroOsSoundSettingsState;
using sound::DiroOsSoundTheme;
using testing::fakeSnapshot;
using testing::FakeSoundSlots;
using testing::recordWith;

using SettingsResult = FakeSoundSlots::SettingsResult;
using NoValueResult = FakeSoundSlots::NoValueResult;

// A snapshot as its wire form, to compare whole snapshots; none reads "none".
std::string jsonOf(const std::optional<sound::DiroOsSoundDiagnosticsSnapshot>& snapshot) {
  // "none" is not valid JSON, so it cannot equal the dump of a real snapshot.
  return snapshot ? snapshot->toJson().dump() : "none";
}

// GoogleTest builds a new fixture for each test, so recorded calls, held answers and replaced
// answers do not leak from one test into the next.
class SystemSoundsModelTest : public ::testing::Test {
 protected:
  // Shared with the record that the model gets. Tests change answers and holds after the model is
  // built, and the model has to see those changes.
  std::shared_ptr<FakeSoundSlots> slots = std::make_shared<FakeSoundSlots>();
};

// An accepted commit takes the settings from the answer, moves the slider draft along, sets a
// positive status and then asks for a fresh snapshot.
TEST_F(SystemSoundsModelTest, ACommitShowsOnlyWhatTheEngineAccepted) {
  DiroSystemSoundsModel model(recordWith(slots));
  int changes = 0;
  // Declared after the model and the counter, so it is destroyed before both. The callback refers
  // to the counter.
  platform::Subscription listening = model.listen([&] { ++changes; });

  // Runs the main loop until the whole commit has ended, including its closing refresh, so the
  // checks below see the final state.
  runUntilComplete(model.commit(model.settings().copyWith({.volume = 35, .quietMode = true})));
  EXPECT_EQ(model.settings().volume, 35);
  EXPECT_TRUE(model.settings().quietMode);
  EXPECT_EQ(model.volumeDraft(), 35);
  EXPECT_EQ(model.status(), "System Sounds settings saved.");
  EXPECT_TRUE(model.statusPositive());
  EXPECT_FALSE(model.busy());
  // The closing refresh brought the engine's snapshot of the new settings.
  EXPECT_EQ(slots->refresh.calls.size(), 1u);
  ASSERT_TRUE(model.diagnostics());
  EXPECT_EQ(model.diagnostics()->settings.volume, 35);
  EXPECT_GT(changes, 0);
}

// A commit counts as accepted when the answer is a success that carries settings with a volume in
// 0..100. Whatever else comes back leaves the settings alone, returns the draft to them and skips
// the refresh. The answer's own sentence may still be shown, but not as a positive status; a
// sentence with a file path in it is replaced by the page's own.
TEST_F(SystemSoundsModelTest, AnAnswerThatIsNoAcceptanceChangesNothingAndTheSliderSpringsBack) {
  struct Case {
    const char* what;
    SettingsResult answer;
    const char* status;
  };
  // The volume out of range is in the answer, not in the request: the page asks for 55 below, so
  // it is the returned settings that get checked.
  const DiroOsSoundSettingsState louder = DiroOsSoundSettingsState{}.copyWith({.volume = 101});
  for (const Case& c : {
           Case{"failed with its own sentence", SettingsResult::failed("The sound service refused it."),
                "The sound service refused it."},
           Case{"failed with a path", SettingsResult::failed("Could not write /home/a/os-sounds.json"),
                "System Sounds could not save that change."},
           Case{"failed without a sentence", SettingsResult::failed(), "System Sounds could not save that change."},
           Case{"success carrying volume 101", SettingsResult::success("Saved.", louder), "Saved."},
           Case{"success carrying volume -1", SettingsResult::success("Saved.", louder.copyWith({.volume = -1})),
                "Saved."},
           Case{"success carrying no settings", SettingsResult::success(), "System Sounds could not save that change."},
           Case{"unavailable", SettingsResult::unavailable("System Sounds are unavailable (not_ready)."),
                "System Sounds are unavailable (not_ready)."},
       }) {
    SCOPED_TRACE(c.what);
    // The answer is copied into the callback, which stays in the shared slots after this row is
    // done.
    slots->commit.answer = [answer = c.answer](const DiroOsSoundSettingsState&) { return answer; };
    // The slots serve all rows, so the list is emptied to count the calls of this row alone.
    slots->refresh.calls.clear();
    DiroSystemSoundsModel model(recordWith(slots));
    // Moves the slider without committing. This gives the draft a value, 55, from which it has to
    // return.
    model.setVolumeDraft(55);
    runUntilComplete(model.commit(model.settings().copyWith({.volume = 55})));
    EXPECT_EQ(model.settings(), DiroOsSoundSettingsState{});
    // 80 is the volume of the default settings, so the draft was set back from the settings still
    // in force.
    EXPECT_EQ(model.volumeDraft(), 80);
    EXPECT_EQ(model.status(), c.status);
    EXPECT_FALSE(model.statusPositive());
    EXPECT_FALSE(model.busy());
    EXPECT_TRUE(slots->refresh.calls.empty());
  }
}

// The exception ends inside the model: each task completes normally and its text stays off the
// page. Each operation must also free the model again, or the next one here would be turned away
// and the status would not change.
TEST_F(SystemSoundsModelTest, ASlotThatThrowsIsAFailureInThePagesWords) {
  slots->commit.throws = "std::bad_alloc";
  slots->preview.throws = "std::bad_alloc";
  slots->run.throws = "std::bad_alloc";
  DiroSystemSoundsModel model(recordWith(slots));
  runUntilComplete(model.commit(model.settings().copyWith({.volume = 10})));
  EXPECT_EQ(model.status(), "System Sounds could not save that change.");
  runUntilComplete(model.preview(DiroOsSoundTheme::lucid));
  EXPECT_EQ(model.status(), "Lucid preview could not play.");
  EXPECT_FALSE(model.statusPositive());
  runUntilComplete(model.startEssentialTest());
  EXPECT_EQ(model.status(), "Essential sound test could not complete.");
  // The flag has to fall on this path too, since a test that counts as running blocks commits and
  // previews.
  EXPECT_FALSE(model.testRunning());
}

TEST_F(SystemSoundsModelTest, OneOperationAtATimeAndARunningTestBlocksCommitsAndPreviews) {
  DiroSystemSoundsModel model(recordWith(slots));
  // A holding slot takes the call but keeps back its answer until it is released, which stops the
  // model in the middle of the operation.
  slots->commit.holding = true;
  auto committing = startTask(model.commit(model.settings().copyWith({.volume = 20})));
  // The started task needs the main loop to make progress. Once the slot holds the call, the
  // commit is known to be pending; the limit keeps a failure from hanging the run.
  platform::pumpMainLoopUntil([&] { return slots->commit.heldCount() == 1; }, std::chrono::seconds(2));
  EXPECT_TRUE(model.busy());
  EXPECT_TRUE(model.locked());
  // These three calls end without reaching a slot and are not queued. After the release the volume
  // is 20, not the 30 asked for here.
  runUntilComplete(model.commit(model.settings().copyWith({.volume = 30})));
  runUntilComplete(model.preview(DiroOsSoundTheme::awake));
  runUntilComplete(model.startEssentialTest());
  EXPECT_EQ(slots->commit.calls.size(), 1u);
  EXPECT_TRUE(slots->preview.calls.empty());
  EXPECT_TRUE(slots->run.calls.empty());
  slots->commit.release();
  ASSERT_TRUE(committing.finish());
  EXPECT_EQ(model.settings().volume, 20);

  // The second half tests the other lock: here it is the running test, not a pending commit, that
  // turns operations away.
  slots->run.holding = true;
  auto testing = startTask(model.startEssentialTest());
  platform::pumpMainLoopUntil([&] { return slots->run.heldCount() == 1; }, std::chrono::seconds(2));
  EXPECT_TRUE(model.testRunning());
  EXPECT_EQ(model.status(), "Essential sound test running. You can stop it at any time.");
  EXPECT_TRUE(model.statusPositive());
  runUntilComplete(model.commit(model.settings().copyWith({.volume = 40})));
  runUntilComplete(model.preview(DiroOsSoundTheme::awake));
  // The one call is the earlier commit of volume 20; the one for 40 did not get through.
  EXPECT_EQ(slots->commit.calls.size(), 1u);
  EXPECT_TRUE(slots->preview.calls.empty());
  slots->run.release();
  ASSERT_TRUE(testing.finish());
  EXPECT_FALSE(model.testRunning());
  EXPECT_EQ(model.status(), "Essential sound test completed.");
  EXPECT_TRUE(model.statusPositive());
}

// Start and stop are both left pending and then answered in the order stop, start. A successful
// stop ends the test for the page at once, without waiting for the start to return.
TEST_F(SystemSoundsModelTest, AStopWhileTheStartIsPendingKeepsTheStopsSentence) {
  DiroSystemSoundsModel model(recordWith(slots));
  slots->run.holding = true;
  auto testing = startTask(model.startEssentialTest());
  platform::pumpMainLoopUntil([&] { return slots->run.heldCount() == 1; }, std::chrono::seconds(2));

  // The stop is held as well, so that a second stop can arrive while the first has no answer yet.
  slots->stop.holding = true;
  auto stopping = startTask(model.stopEssentialTest());
  platform::pumpMainLoopUntil([&] { return slots->stop.heldCount() == 1; }, std::chrono::seconds(2));
  EXPECT_TRUE(model.stopping());
  // Only one stop at a time.
  runUntilComplete(model.stopEssentialTest());
  EXPECT_EQ(slots->stop.calls.size(), 1u);
  slots->stop.release();
  ASSERT_TRUE(stopping.finish());
  EXPECT_FALSE(model.testRunning());
  EXPECT_FALSE(model.stopping());
  EXPECT_EQ(model.status(), "Essential sound test stopped.");

  // The start's answer comes afterwards and is dropped.
  slots->run.release();
  // The start task still has to end normally. Had its answer counted, the status would now read
  // "Essential sound test completed."
  ASSERT_TRUE(testing.finish());
  EXPECT_EQ(model.status(), "Essential sound test stopped.");
  EXPECT_TRUE(model.statusPositive());
  EXPECT_FALSE(model.testRunning());
}

// A stop takes the test over from its start only when it succeeds. After a failure the test still
// counts as running, and the stopping flag is cleared so that another stop can be tried.
TEST_F(SystemSoundsModelTest, AFailedStopLeavesTheTestRunningAndStoppable) {
  slots->stop.answer = [](const DiroNoValue&) { return NoValueResult::failed(); };
  DiroSystemSoundsModel model(recordWith(slots));
  slots->run.holding = true;
  auto testing = startTask(model.startEssentialTest());
  platform::pumpMainLoopUntil([&] { return slots->run.heldCount() == 1; }, std::chrono::seconds(2));

  runUntilComplete(model.stopEssentialTest());
  EXPECT_TRUE(model.testRunning());
  EXPECT_FALSE(model.stopping());
  EXPECT_EQ(model.status(), "Essential sound test could not be stopped.");
  EXPECT_FALSE(model.statusPositive());

  // The start's own answer still counts, since the stop did not succeed.
  slots->run.release();
  ASSERT_TRUE(testing.finish());
  EXPECT_FALSE(model.testRunning());
  // The same late answer that is dropped after a successful stop sets the status here.
  EXPECT_EQ(model.status(), "Essential sound test completed.");
}

TEST_F(SystemSoundsModelTest, PreviewsSayWhichThemePlayed) {
  DiroSystemSoundsModel model(recordWith(slots));
  slots->preview.holding = true;
  auto previewing = startTask(model.preview(DiroOsSoundTheme::dreaming));
  platform::pumpMainLoopUntil([&] { return slots->preview.heldCount() == 1; }, std::chrono::seconds(2));
  // The theme is known while its preview is pending and cleared when the answer arrives.
  EXPECT_EQ(model.previewingTheme(), DiroOsSoundTheme::dreaming);
  EXPECT_TRUE(model.busy());
  slots->preview.release();
  ASSERT_TRUE(previewing.finish());
  EXPECT_EQ(model.previewingTheme(), std::nullopt);
  EXPECT_EQ(model.status(), "Dreaming preview complete.");
  EXPECT_TRUE(model.statusPositive());

  // Without this the next preview would be held too, and running it to completion would wait for a
  // release that does not come.
  slots->preview.holding = false;
  // The word "ready" given as the reason does not reach the page; the status names the theme and
  // says that it could not play.
  slots->preview.answer = [](const DiroOsSoundTheme&) { return NoValueResult::failed("ready"); };
  runUntilComplete(model.preview(DiroOsSoundTheme::smooth));
  EXPECT_EQ(model.status(), "Smooth preview could not play.");
  EXPECT_FALSE(model.statusPositive());
}

TEST_F(SystemSoundsModelTest, AnswersAfterThePageClosedAreDropped) {
  slots->commit.holding = true;
  slots->run.holding = true;
  // Held by pointer so that the test can destroy the model while its commit is still waiting for
  // the slot.
  auto model = std::make_unique<DiroSystemSoundsModel>(recordWith(slots));
  auto committing = startTask(model->commit(model->settings().copyWith({.volume = 5})));
  platform::pumpMainLoopUntil([&] { return slots->commit.heldCount() == 1; }, std::chrono::seconds(2));
  // The coroutine outlives the model here, so after it resumes it must not touch the model's
  // members.
  model.reset();
  slots->commit.release();
  ASSERT_TRUE(committing.finish());
  // The task ends with a failure instead of passing for a finished commit, and it goes no further:
  // the refresh that follows an accepted commit is not asked for.
  EXPECT_NE(committing.failure(), "");
  EXPECT_TRUE(slots->refresh.calls.empty());
}

// An empty record and no engine leave the model on its default settings. Each action ends at once
// with a sentence of its own.
TEST_F(SystemSoundsModelTest, WithNeitherSlotNorEngineEveryActionSaysWhatIsMissing) {
  DiroSystemSoundsModel model(DiroCanonicalProfileAdapters{});
  model.attach(nullptr);
  // The defaults: Awake at 80 %.
  EXPECT_EQ(model.settings(), DiroOsSoundSettingsState{});
  EXPECT_EQ(model.settings().theme, DiroOsSoundTheme::awake);
  EXPECT_EQ(model.volumeDraft(), 80);
  EXPECT_FALSE(model.diagnostics().has_value());

  // Gives the draft a value of its own, so that its return to 80 shows that a missing connection
  // undoes the slider like a refusal does.
  model.setVolumeDraft(12);
  runUntilComplete(model.commit(model.settings().copyWith({.volume = 12})));
  EXPECT_EQ(model.volumeDraft(), 80);
  EXPECT_EQ(model.status(),
            "System Sounds could not save that change because the OS sound controller is not connected.");
  // If the model stayed busy, the preview and the test below would be turned away without setting
  // their statuses.
  EXPECT_FALSE(model.busy());
  runUntilComplete(model.preview(DiroOsSoundTheme::awake));
  EXPECT_EQ(model.status(), "System Sounds playback is not connected.");
  EXPECT_FALSE(model.statusPositive());
  runUntilComplete(model.startEssentialTest());
  EXPECT_EQ(model.status(), "System Sounds testing is not connected.");
  EXPECT_FALSE(model.testRunning());
}

TEST_F(SystemSoundsModelTest, ARefreshTakesTheSnapshotAndItsSettingsOnlyWhenTheRecordBroughtNone) {
  const DiroOsSoundSettingsState quiet = DiroOsSoundSettingsState{}.copyWith({.volume = 12, .quietMode = true});
  // The settings are captured by value and differ from the defaults in volume and quiet mode, so
  // it shows whether the page took them.
  slots->refresh.answer = [quiet](const DiroNoValue&) {
    return FakeSoundSlots::SnapshotResult::success("System Sounds diagnostics refreshed.", fakeSnapshot(quiet));
  };
  {
    // This record brings settings, so the refresh replaces the snapshot and leaves the settings
    // alone. The two may then differ, as they do here.
    DiroSystemSoundsModel model(recordWith(slots));
    runUntilComplete(model.refreshDiagnostics());
    EXPECT_EQ(model.diagnostics()->settings, quiet);
    EXPECT_EQ(model.settings(), DiroOsSoundSettingsState{});
  }
  {
    // No settings and no snapshot in the record: the first surroundings start a refresh.
    DiroSystemSoundsModel model(recordWith(slots, std::nullopt, std::nullopt));
    model.attach(nullptr);
    // The refresh was started by attaching, so the test has no task to wait for and watches for
    // its result instead.
    platform::pumpMainLoopUntil([&] { return model.diagnostics().has_value(); }, std::chrono::seconds(2));
    EXPECT_EQ(model.settings(), quiet);
    EXPECT_EQ(model.volumeDraft(), 12);
  }
  {
    // A failed refresh changes nothing and says nothing.
    slots->refresh.answer = [](const DiroNoValue&) { return FakeSoundSlots::SnapshotResult::failed("No."); };
    DiroSystemSoundsModel model(recordWith(slots));
    runUntilComplete(model.refreshDiagnostics());
    // The snapshot that came with the record is still in place after the failure.
    EXPECT_EQ(jsonOf(model.diagnostics()), jsonOf(fakeSnapshot()));
    EXPECT_EQ(model.status(), std::nullopt);
  }
}

// The sound scope's real engine, storing its settings through the preferences file under a
// temporary HOME, for a record whose slots are empty.
class SystemSoundsEngineTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, and the next two depend on it: the directory
  // must exist before HOME names it, and HOME must be set before the default preferences file is
  // worked out.
  diro::testing::TemporaryDirectory home{"system-sounds-home"};
  diro::testing::ScopedEnvironment homeVariable{"HOME", home.path().c_str()};
  // The default file is dereferenced without a check, which relies on HOME being set by the member
  // above.
  std::shared_ptr<sound::DiroOsSoundPreferences> preferences =
      std::make_shared<sound::DiroOsSoundPreferences>(*sound::DiroOsSoundPreferences::defaultFile());
  // Lucid at 60 differs from the defaults, Awake at 80, so a test can tell whether the model shows
  // the engine's settings or its own.
  OsSoundEngineHarness sounds{OsSoundEngineHarness::Options{
      .settings = DiroOsSoundSettingsState{}.copyWith({.theme = DiroOsSoundTheme::lucid, .volume = 60}),
      .persistSettings = [store = preferences](DiroOsSoundSettingsState settings) -> platform::Task<void> {
        // A coroutine lambda reads its captures from the closure object, so the closure must live
        // until a suspended save has ended. The settings are a by-value parameter and live in the
        // coroutine's own frame.
        co_await store->save(settings);
      }}};

  void SetUp() override {
    // The harness clock moves on whenever it is read, so the tests below do not advance it by
    // hand.
    sounds.clock.advanceOnEveryReading();
    (void)runUntilComplete(preferences->load());
  }

  // Returns the whole file as text, or an empty text when it cannot be opened.
  std::string storedFile() const {
    std::ifstream in(home.path() / ".local/share/diro/os-sounds.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(SystemSoundsEngineTest, WithoutSlotsTheScopesEngineCommitsIntoThePreferencesFile) {
  DiroSystemSoundsModel model(DiroCanonicalProfileAdapters{});
  model.attach(sounds.engine);
  // No settings in the record: the engine's stand in, and its snapshot fills the card.
  EXPECT_EQ(model.settings().theme, DiroOsSoundTheme::lucid);
  EXPECT_EQ(model.volumeDraft(), 60);
  ASSERT_TRUE(model.diagnostics());

  // One commit changes both theme and volume. The checks then follow it to the three places it
  // must reach: the page, the engine and the file.
  runUntilComplete(model.commit(model.settings().copyWith({.theme = DiroOsSoundTheme::dreaming, .volume = 42})));
  EXPECT_EQ(model.status(), "System Sounds settings saved.");
  EXPECT_EQ(sounds.engine->settings().volume, 42);
  EXPECT_EQ(model.settings().theme, DiroOsSoundTheme::dreaming);
  EXPECT_EQ(model.diagnostics()->activeTheme, DiroOsSoundTheme::dreaming);
  // Kept whole, so that the refused commit below can be compared with the entire file and not just
  // with one value.
  const std::string stored = storedFile();
  // The search text has no space after the colon, so it depends on the file being written as
  // compact JSON.
  EXPECT_NE(stored.find("\"volume\":42"), std::string::npos) << stored;
  EXPECT_NE(stored.find("\"theme\":\"dreaming\""), std::string::npos) << stored;

  // The engine refuses a volume outside 0..100: nothing changes, on disk or on the page.
  runUntilComplete(model.commit(model.settings().copyWith({.volume = 101})));
  EXPECT_EQ(model.status(), "System Sounds could not save that change.");
  EXPECT_FALSE(model.statusPositive());
  EXPECT_EQ(model.settings().volume, 42);
  EXPECT_EQ(sounds.engine->settings().volume, 42);
  EXPECT_EQ(storedFile(), stored);
}

// The cues pass through the harness's player, so here the player is held, not a slot. A preview
// plays one speaker test cue, while the essential test is caught during its first cue.
TEST_F(SystemSoundsEngineTest, TheEnginePreviewsAndRunsAndStopsTheEssentialTest) {
  DiroSystemSoundsModel model(DiroCanonicalProfileAdapters{});
  model.attach(sounds.engine);
  runUntilComplete(model.preview(DiroOsSoundTheme::awake));
  EXPECT_EQ(model.status(), "Awake preview complete.");
  EXPECT_TRUE(model.statusPositive());
  EXPECT_EQ(sounds.count(DiroOsSoundEvent::speakerTest), 1);

  sounds.player.holding = true;
  auto testing = startTask(model.startEssentialTest());
  platform::pumpMainLoopUntil([&] { return sounds.player.heldCount() == 1; }, std::chrono::seconds(2));
  EXPECT_TRUE(model.testRunning());
  auto stopping = startTask(model.stopEssentialTest());
  // The stop waits for the cue that plays.
  sounds.player.holding = false;
  while (sounds.player.releaseOne()) {
  }
  ASSERT_TRUE(stopping.finish());
  ASSERT_TRUE(testing.finish());
  // The start task has ended as well by now, and the stop's sentence stands, as it does with the
  // slots.
  EXPECT_EQ(model.status(), "Essential sound test stopped.");
  EXPECT_FALSE(model.testRunning());
  // This is the engine's own result, so the model has taken a new snapshot since the stop.
  EXPECT_EQ(model.diagnostics()->essentialTestResult, "stopped");
}

// Settings and snapshot from the record take precedence over those of an engine that appears
// later; a model without them takes both from the engine.
TEST_F(SystemSoundsEngineTest, ALaterEngineStandsInOnlyForWhatTheRecordLacks) {
  DiroSystemSoundsModel withRecord(recordWith(std::make_shared<FakeSoundSlots>()));
  withRecord.attach(nullptr);
  withRecord.engineChanged(sounds.engine);
  // The model takes up the new engine even though it keeps showing the values of its record.
  EXPECT_EQ(withRecord.engine(), sounds.engine);
  EXPECT_EQ(withRecord.settings(), DiroOsSoundSettingsState{});
  EXPECT_EQ(jsonOf(withRecord.diagnostics()), jsonOf(fakeSnapshot()));

  DiroSystemSoundsModel bare(DiroCanonicalProfileAdapters{});
  // Attaching without an engine must not settle the matter: the defaults shown until now still
  // give way to the engine's settings below.
  bare.attach(nullptr);
  EXPECT_FALSE(bare.diagnostics().has_value());
  bare.engineChanged(sounds.engine);
  EXPECT_EQ(bare.settings().theme, DiroOsSoundTheme::lucid);
  ASSERT_TRUE(bare.diagnostics());
  EXPECT_EQ(bare.diagnostics()->settings.volume, 60);
}

}  // namespace
}  // namespace diro::programs
