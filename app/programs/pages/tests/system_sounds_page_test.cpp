// The System Sounds page as its user meets it: which controls the settings and a running test
// leave enabled, the slider committing on release and springing back, the essential test's
// start and stop, the redacted diagnostics card, the sound scope's engine standing in for empty
// slots (and opening its sound library), its silent route from every opener, and its
// screenshots.

#include "programs_pages_fixture.h"

#include "canonical_views.h"
#include "fake_sound_slots.h"

#include <diro/programs/pages/diagnostics_settings.h>
#include <diro/programs/pages/system_sounds_page.h>
#include <diro/sound/os_sound_route_settings.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/window_input.h>
#include <diro/ui/keys.h>

#include <gtest/gtest.h>
#include <gtkmm/scale.h>
#include <gtkmm/switch.h>

namespace diro::programs {
namespace {

using namespace diro::programs::testing;
using sound::DiroOsSoundFailure;
using sound::DiroOsSoundSettingsState;
using sound::DiroOsSoundTheme;
using testing::fakeSnapshot;
using testing::FakeSoundSlots;
using testing::recordWith;

// The ids are parts of keys: "lucid" gives "os-sound-theme-lucid", its "-card" row and
// "os-sound-preview-lucid". A changed id breaks those lookups.
const char* const kThemeIds[] = {"awake", "lucid", "dreaming", "smooth", "luminous"};
// The switches that depend on the master switch. "os-sound-enabled" is left out because it must
// stay usable when these are disabled.
const char* const kGroupSwitches[] = {"os-sound-interaction", "os-sound-notification", "os-sound-system",
                                      "os-sound-quiet", "os-sound-accessibility"};

// Adds to the shared screen the lookups this page needs: its controls sit in a scrolling list, so
// a helper first brings the row into view and then searches inside that row.
class SoundsScreen : public ProgramScreen {
 public:
  // The page is opened in the body, when the base class is ready to supply the home action and the
  // harness that takes the page.
  explicit SoundsScreen(DiroCanonicalProfileAdapters adapters, PageLook look = {}) : ProgramScreen(look) {
    page = &open(diroSystemSoundsPage(std::move(adapters), home()));
  }

  // The control keyed `key`, scrolled into view in the page's list.
  Gtk::Widget& control(const std::string& key, const std::string& row) { return find(findRow(screen(), row), key); }
  // For a control that is a row of its own, where one key serves for both.
  Gtk::Widget& control(const std::string& key) { return control(key, key); }
  // GTK reports a widget as sensitive only when its parents are too, so a control inside a
  // disabled row counts as disabled.
  bool enabled(const std::string& key, const std::string& row) { return control(key, row).is_sensitive(); }
  bool switchEnabled(const std::string& key) { return enabled(key, key + "-row"); }
  // The preview button sits inside its theme's card, so the card is the row to scroll to and the
  // button is found within it.
  bool previewEnabled(const std::string& id) { return enabled("os-sound-preview-" + id, "os-sound-theme-" + id + "-card"); }
  bool themeEnabled(const std::string& id) { return enabled("os-sound-theme-" + id, "os-sound-theme-" + id + "-card"); }
  bool sliderEnabled() { return enabled("os-sound-volume", "os-sound-volume-row"); }
  // The status may be scrolled out of the list, and its text would then read as "". The list is
  // moved only in that case, which leaves the position alone when the status is already there.
  std::string status() {
    if (!hasKey("os-sound-status")) findRow(screen(), "os-sound-status");
    return text("os-sound-status-text");
  }
  bool statusPositive() { return find<CanonicalStatus>(findRow(screen(), "os-sound-status"), "os-sound-status").positive(); }
  // The tap is a click at the control's place in the window, so the row has to be in view first.
  void pressControl(const std::string& key, const std::string& row) {
    findRow(screen(), row);
    tap(key);
  }
  void flip(const std::string& key) {
    // Written with its namespace because the inherited tap(), which takes a key, hides the free
    // function that takes a widget.
    diro::testing::tap(find<Gtk::Switch>(findRow(screen(), key + "-row"), key));
    settle();
  }
  // `key` names one line inside the diagnostics card. The card is brought into view first, since
  // text() gives "" for a label that is not shown.
  std::string diagnosticsLine(const std::string& key) {
    findRow(screen(), "os-sound-diagnostics", 0);
    return text(key);
  }

  // Not owned: the open page belongs to the navigator, and the pointer is good for as long as the
  // page stays on it.
  DiroSystemSoundsPage* page = nullptr;
};

TEST(SystemSoundsPageTest, SettingsThatSilenceDiagnosticCuesDisableEveryPreviewAndTheTestStart) {
  struct Case {
    const char* what;
    // A partial set of settings: copyWith replaces the fields named here and keeps the others at
    // their defaults.
    DiroOsSoundSettingsState::Changes changes;
  };
  // Each case changes a single setting, so each must be enough by itself to silence the previews.
  for (const Case& c : {Case{"quiet mode", {.quietMode = true}}, Case{"System off", {.systemSoundsEnabled = false}},
                        Case{"effects off", {.effectsEnabled = false}}, Case{"volume 0", {.volume = 0}}}) {
    SCOPED_TRACE(c.what);
    auto slots = std::make_shared<FakeSoundSlots>();
    // The slots are shared with the record, so the test can go on reading and steering them while
    // the page uses them.
    SoundsScreen screen(recordWith(slots, DiroOsSoundSettingsState{}.copyWith(c.changes)));
    for (const char* id : kThemeIds) {
      EXPECT_FALSE(screen.previewEnabled(id)) << id;
      // Choosing a theme makes no sound by itself, so the cards stay usable while their previews
      // are disabled.
      EXPECT_TRUE(screen.themeEnabled(id)) << id;
    }
    EXPECT_FALSE(screen.enabled("os-sound-test-essential", "os-sound-test-essential"));
  }

  // The defaults play them: previews and the start are enabled.
  auto slots = std::make_shared<FakeSoundSlots>();
  SoundsScreen screen(recordWith(slots));
  for (const char* id : kThemeIds) EXPECT_TRUE(screen.previewEnabled(id)) << id;
  EXPECT_TRUE(screen.enabled("os-sound-test-essential", "os-sound-test-essential"));
}

TEST(SystemSoundsPageTest, WithEffectsOffOnlyTheGroupSwitchesAndTheSliderAreDisabled) {
  auto slots = std::make_shared<FakeSoundSlots>();
  SoundsScreen screen(recordWith(slots, DiroOsSoundSettingsState{}.copyWith({.effectsEnabled = false})));
  EXPECT_EQ(screen.text("os-sound-enabled-subtitle"), "All semantic sound effects are muted");
  for (const char* key : kGroupSwitches) EXPECT_FALSE(screen.switchEnabled(key)) << key;
  EXPECT_FALSE(screen.sliderEnabled());
  // The master switch has to stay enabled: it is the way back from this state, and the test uses
  // it below.
  EXPECT_TRUE(screen.switchEnabled("os-sound-enabled"));
  for (const char* id : kThemeIds) EXPECT_TRUE(screen.themeEnabled(id)) << id;
  EXPECT_TRUE(screen.enabled("os-sound-library", "os-sound-library")) << "the scope's engine opens the library";

  // The master switch commits, and the page shows what the engine accepted.
  screen.flip("os-sound-enabled");
  // Fatal, because calls[0] would not exist without a commit.
  ASSERT_EQ(slots->commit.calls.size(), 1u);
  // The slot receives a full settings state and not just the change, so the new value can be read
  // directly from the call.
  EXPECT_TRUE(slots->commit.calls[0].effectsEnabled);
  EXPECT_EQ(screen.text("os-sound-enabled-subtitle"), "Global semantic sound effects are on");
  for (const char* key : kGroupSwitches) EXPECT_TRUE(screen.switchEnabled(key)) << key;
  EXPECT_TRUE(screen.sliderEnabled());
  EXPECT_EQ(screen.status(), "System Sounds settings saved.");
}

TEST(SystemSoundsPageTest, ACommitInFlightLocksTheControlsAndTheSelectedCardCommitsAgain) {
  auto slots = std::make_shared<FakeSoundSlots>();
  SoundsScreen screen(recordWith(slots));
  // The mark is looked for as the page stands and, failing that, after scrolling to the card;
  // either way awake is the selected theme by default.
  EXPECT_TRUE(screen.hasKey("os-sound-selected-awake") ||
              maybeFind(findRow(screen.screen(), "os-sound-theme-awake-card"), "os-sound-selected-awake"));
  // While holding is set, the slot takes the call but gives no answer, which keeps the commit in
  // flight for the checks that follow.
  slots->commit.holding = true;
  screen.pressControl("os-sound-theme-awake", "os-sound-theme-awake-card");
  ASSERT_EQ(slots->commit.calls.size(), 1u);
  // Pressing the selected card is not skipped as a change of nothing: the slot gets the default
  // settings unchanged.
  EXPECT_EQ(slots->commit.calls[0], DiroOsSoundSettingsState{}) << "the same settings again";
  for (const char* id : kThemeIds) EXPECT_FALSE(screen.themeEnabled(id)) << id;
  EXPECT_FALSE(screen.switchEnabled("os-sound-enabled"));
  EXPECT_FALSE(screen.sliderEnabled());
  EXPECT_FALSE(screen.enabled("os-sound-library", "os-sound-library"));
  // The lock reaches beyond the settings to the test's start button, although the settings
  // themselves would allow a test.
  EXPECT_FALSE(screen.enabled("os-sound-test-essential", "os-sound-test-essential"));
  slots->commit.release();
  screen.settle();
  // Once the answer has arrived the lock is lifted, and the next press below depends on that.
  EXPECT_TRUE(screen.themeEnabled("lucid"));

  // This press does change the theme, so the mark must move from one card to the other after the
  // answer.
  screen.pressControl("os-sound-theme-lucid", "os-sound-theme-lucid-card");
  slots->commit.release();
  screen.settle();
  findRow(screen.screen(), "os-sound-theme-lucid-card");
  EXPECT_TRUE(screen.hasKey("os-sound-selected-lucid"));
  EXPECT_FALSE(screen.hasKey("os-sound-selected-awake"));
}

// Drags the slider's thumb from its place to `fraction` of the slider's width with the mouse.
void dragSlider(SoundsScreen& screen, double fraction) {
  // Real pointer input is used instead of set_value, because the page tells a value moving under
  // the pointer from one that is released.
  auto& slider = find<Gtk::Scale>(findRow(screen.screen(), "os-sound-volume-row"), "os-sound-volume");
  GtkWidget* window = GTK_WIDGET(screen.screen().gobj());
  const WindowPoint middle = pointOnScreen(slider);
  const double width = slider.get_allocated_width();
  // pointOnScreen gives the slider's middle, so half the width is taken off to reach its left
  // edge: a middle of 180 and a width of 300 give 30.
  const double left = middle.x - width / 2;
  GdkRectangle range{};
  // The range's own rectangle is narrower than the widget where there is padding, so positions are
  // worked out inside it.
  gtk_range_get_range_rect(GTK_RANGE(slider.gobj()), &range);
  // The scale runs to 100, so the default of 80 becomes 0.8 of the range.
  const double value = slider.get_value() / 100.0;
  // With left 30, range.x 10 and range.width 280, a value of 0.8 puts the thumb at 30 + 10 + 224 =
  // 264, and a target fraction of 0.3 lies at 30 + 10 + 84 = 124.
  const WindowPoint from{left + range.x + value * range.width, middle.y};
  const WindowPoint to{left + range.x + fraction * range.width, middle.y};
  input::movePointer(window, from);
  input::buttonDown(window);
  // Eight equal steps, so the slider sees a drag and not one jump. From 264 to 124 each step is
  // 17.5 pixels, and the eighth lands exactly on the target.
  for (int step = 1; step <= 8; ++step) input::movePointer(window, {from.x + (to.x - from.x) * step / 8.0, middle.y});
  input::buttonUp(window);
  // The input events have to be delivered before the screen settles, or the commit might not have
  // begun.
  input::settle();
  screen.settle();
}

TEST(SystemSoundsPageTest, TheSliderCommitsOnReleaseAndSpringsBackWhenTheCommitFails) {
  auto slots = std::make_shared<FakeSoundSlots>();
  SoundsScreen screen(recordWith(slots));
  EXPECT_EQ(screen.text("os-sound-volume-value"), "80%");

  dragSlider(screen, 0.3);
  // The drag passes through several values on its way, yet a single call arrives: the moves in
  // between must not commit.
  ASSERT_EQ(slots->commit.calls.size(), 1u) << "one commit, on release";
  const int committed = slots->commit.calls[0].volume;
  // The target is about 30, but the thumb's size and the rounding to pixels shift the result, so a
  // band of 16 to 44 is accepted and the real value is used from here on.
  EXPECT_GT(committed, 15);
  EXPECT_LT(committed, 45);
  EXPECT_EQ(screen.page->model().settings().volume, committed);
  EXPECT_EQ(screen.text("os-sound-volume-value"), std::to_string(committed) + "%");

  // A refusal puts the thumb and the value back where the engine has them.
  slots->commit.answer = [](const DiroOsSoundSettingsState&) {
    return FakeSoundSlots::SettingsResult::failed("The sound service refused it.");
  };
  // Starts from the committed place, since dragSlider reads the slider's present value to find the
  // thumb.
  dragSlider(screen, 0.9);
  ASSERT_EQ(slots->commit.calls.size(), 2u);
  // Shows that the higher value was really sent, so the old one seen afterwards is a return and
  // not a drag that failed.
  EXPECT_GT(slots->commit.calls[1].volume, committed);
  EXPECT_EQ(screen.text("os-sound-volume-value"), std::to_string(committed) + "%");
  // The thumb is checked apart from the label: they are two widgets, and either could be left at
  // the refused value.
  EXPECT_EQ(static_cast<int>(find<Gtk::Scale>(screen.screen(), "os-sound-volume").get_value()), committed);
  EXPECT_EQ(screen.status(), "The sound service refused it.");
  EXPECT_FALSE(screen.statusPositive());

  // A success that carries a volume out of range is no acceptance either.
  slots->commit.answer = [](const DiroOsSoundSettingsState& settings) {
    // The answer echoes the request with only the volume replaced by 101, one above the top of the
    // scale, so nothing else in it could be the reason for turning it down.
    return FakeSoundSlots::SettingsResult::success("Saved.", settings.copyWith({.volume = 101}));
  };
  dragSlider(screen, 0.6);
  // The expected value is still that of the first drag: neither the refusal nor this answer has
  // moved it.
  EXPECT_EQ(screen.text("os-sound-volume-value"), std::to_string(committed) + "%");
  EXPECT_EQ(screen.page->model().settings().volume, committed);
}

TEST(SystemSoundsPageTest, AStopWhileTheStartIsPendingKeepsTheStopsSentence) {
  auto slots = std::make_shared<FakeSoundSlots>();
  SoundsScreen screen(recordWith(slots));
  // Keeps the start unanswered, so the stop below overtakes it.
  slots->run.holding = true;
  screen.pressControl("os-sound-test-essential", "os-sound-test-essential");
  // The sentence appears while the slot is still silent: the page counts the test as running from
  // the press, not from the answer.
  EXPECT_EQ(screen.status(), "Essential sound test running. You can stop it at any time.");
  EXPECT_TRUE(screen.statusPositive());
  EXPECT_TRUE(screen.enabled("os-sound-stop-test", "os-sound-stop-test"));
  EXPECT_FALSE(screen.previewEnabled("awake"));
  EXPECT_FALSE(screen.themeEnabled("awake"));
  // Another row of the page draws the same state, so it must change along with the status.
  EXPECT_EQ(screen.diagnosticsLine("os-sound-diagnostics-test"), "Essential test running");

  // The stop is held too, which leaves time to see its button disabled before the answer comes.
  slots->stop.holding = true;
  screen.pressControl("os-sound-stop-test", "os-sound-stop-test");
  EXPECT_FALSE(screen.enabled("os-sound-stop-test", "os-sound-stop-test")) << "one stop at a time";
  // The stop is answered first while the start is still pending; this order is the point of the
  // test.
  slots->stop.release();
  screen.settle();
  EXPECT_EQ(screen.status(), "Essential sound test stopped.");
  // The start button is back in the place of the stop, though the start's own answer has not come
  // yet.
  EXPECT_TRUE(screen.hasKey("os-sound-test-essential") ||
              maybeFind(findRow(screen.screen(), "os-sound-test-essential"), "os-sound-test-essential"));

  // The late answer of a run that was already stopped. If the page took it as news, it would
  // replace the stop's sentence with one about completion.
  slots->run.release();
  screen.settle();
  EXPECT_EQ(screen.status(), "Essential sound test stopped.");
  EXPECT_FALSE(screen.page->model().testRunning());
}

TEST(SystemSoundsPageTest, AFailedStopKeepsTheTestRunningAndTheRedStopEnabled) {
  auto slots = std::make_shared<FakeSoundSlots>();
  // The failure carries no message of its own, so the status below is the page's own sentence.
  slots->stop.answer = [](const DiroNoValue&) { return FakeSoundSlots::NoValueResult::failed(); };
  SoundsScreen screen(recordWith(slots));
  slots->run.holding = true;
  screen.pressControl("os-sound-test-essential", "os-sound-test-essential");
  screen.pressControl("os-sound-stop-test", "os-sound-stop-test");
  EXPECT_EQ(screen.status(), "Essential sound test could not be stopped.");
  EXPECT_FALSE(screen.statusPositive());
  EXPECT_TRUE(screen.enabled("os-sound-stop-test", "os-sound-stop-test"));
  // The button is back to its normal label and can be pressed again, since the test it would stop
  // is still running.
  EXPECT_EQ(screen.text("os-sound-stop-test-label"), "Stop essential test");
  // After a failed stop the run still counts, so its answer is reported as completed, unlike the
  // run that was stopped in the test before this one.
  slots->run.release();
  screen.settle();
  EXPECT_EQ(screen.status(), "Essential sound test completed.");
}

TEST(SystemSoundsPageTest, SlotsAnsweringUnavailableShowTheirSentenceInTheAttentionTone) {
  auto slots = std::make_shared<FakeSoundSlots>();
  // The slots answer at once, but with a refusal and its sentence, which the page must show
  // unchanged.
  slots->answerUnavailable("System Sounds are unavailable (not_ready).");
  SoundsScreen screen(recordWith(slots));
  screen.pressControl("os-sound-theme-lucid", "os-sound-theme-lucid-card");
  EXPECT_EQ(screen.status(), "System Sounds are unavailable (not_ready).");
  EXPECT_FALSE(screen.statusPositive());
  // The press reached the slot, but the model keeps the theme it had, because the answer did not
  // accept the new one.
  EXPECT_EQ(screen.page->model().settings().theme, DiroOsSoundTheme::awake) << "nothing changed";
  screen.pressControl("os-sound-test-essential", "os-sound-test-essential");
  EXPECT_EQ(screen.status(), "System Sounds are unavailable (not_ready).");
  EXPECT_FALSE(screen.statusPositive());
  // A start that was refused must not leave the page in its running state, where this button would
  // give way to the stop.
  EXPECT_TRUE(screen.enabled("os-sound-test-essential", "os-sound-test-essential")) << "the test is not running";
}

TEST(SystemSoundsPageTest, TheDiagnosticsCardShowsOnlyRedactedLines) {
  sound::DiroOsSoundDiagnosticsSnapshot snapshot = fakeSnapshot();
  // Large enough to use up the size allowed for the package, so the line must stop at zero and not
  // show a negative remainder.
  snapshot.packagedBytes = 250'000'000;
  const auto start = std::chrono::system_clock::from_time_t(1'767'942'240);
  for (int i = 0; i < 23; ++i) {
    // One minute apart in rising order, so failure_22, the last one added, is the newest. The
    // empty middle field is what the card words as "general".
    snapshot.failures.push_back(DiroOsSoundFailure{"failure_" + std::to_string(i), std::nullopt, start + std::chrono::minutes(i)});
  }
  // Free text with a device path stands for what must not reach the screen; the card shows a fixed
  // sentence in its place.
  snapshot.essentialTestResult = "Failed: /dev/snd busy";
  auto slots = std::make_shared<FakeSoundSlots>();
  SoundsScreen screen(recordWith(slots, DiroOsSoundSettingsState{}, snapshot));
  EXPECT_NE(screen.diagnosticsLine("os-sound-diagnostics-size").find("0 bytes remaining (0.0 MB)"), std::string::npos);
  EXPECT_EQ(screen.text("os-sound-diagnostics-test"), "Essential test unavailable");
  EXPECT_FALSE(textOf(screen.screen()).find("/dev/snd") != std::string::npos);
  // Twenty rows at most, numbered 0 to 19, so three of the 23 failures are left out.
  EXPECT_TRUE(screen.hasKey("os-sound-failure-19"));
  EXPECT_FALSE(screen.hasKey("os-sound-failure-20"));
  // rfind with position 0 tests the beginning of the line only, which leaves the time after it
  // unchecked.
  EXPECT_EQ(screen.text("os-sound-failure-0").rfind("• failure_22 · general · ", 0), 0u);
  // Newest first: row 0 holds failure_22, so row 19 holds 22 - 19 = failure_3, and failures 0 to 2
  // are the ones dropped.
  EXPECT_EQ(screen.text("os-sound-failure-19").rfind("• failure_3 · general · ", 0), 0u);
}

TEST(SystemSoundsPageTest, WithoutSettingsOrAnEngineThePageShowsTheDefaultsAndNoLibrary) {
  // A window without a sound scope.
  TestWindow window;
  // The window is put together by hand, because ProgramScreen's harness brings a sound engine that
  // would stand in for the empty slots.
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
  ui::Navigator navigator;
  root.pack_start(navigator);
  window.show(root);
  (void)navigator.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("below"), ui::RouteSettings{"below"}));
  std::unique_ptr<DiroSystemSoundsPage> owned = diroSystemSoundsPage(DiroCanonicalProfileAdapters{}, [] {});
  // Taken before the route receives the page, as `owned` is null after that.
  DiroSystemSoundsPage& page = *owned;
  (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(owned), ui::RouteSettings{"page"}));
  // The page has to be mapped before rows can be scrolled to and pressed.
  pumpUntil([&] { return page.get_mapped(); }, "the page is shown");
  pumpFrame(root);
  pump();

  findRow(window.window(), "os-sound-theme-awake-card");
  EXPECT_NE(maybeFind(window.window(), "os-sound-selected-awake"), nullptr);
  findRow(window.window(), "os-sound-volume-row");
  EXPECT_EQ(dynamic_cast<Gtk::Label&>(find(window.window(), "os-sound-volume-value")).get_text(), "80%");
  EXPECT_EQ(maybeFind(window.window(), "os-sound-library", ui::Reach::all), nullptr);
  findRow(window.window(), "os-sound-diagnostics");
  EXPECT_TRUE(showsText(window.window(), "Diagnostics are waiting for the OS sound controller."));

  // The card can still be pressed without a controller; the press answers with a sentence and is
  // not silently lost.
  press(find<Gtk::Button>(findRow(window.window(), "os-sound-theme-lucid-card"), "os-sound-theme-lucid"));
  pump();
  pumpFrame(root);
  findRow(window.window(), "os-sound-status");
  EXPECT_TRUE(showsText(window.window(),
                        "System Sounds could not save that change because the OS sound controller is not connected."));
  while (navigator.canPop()) navigator.pop();
  // Lets whatever the pops left pending run while the navigator, the box and the window still
  // exist.
  pump();
}

TEST(SystemSoundsPageTest, EmptySlotsFallBackToTheScopesEngine) {
  // Empty adapters as in the test before, but here the harness supplies a sound scope, and that
  // alone changes the outcome.
  SoundsScreen screen(DiroCanonicalProfileAdapters{});
  screen.pressControl("os-sound-theme-dreaming", "os-sound-theme-dreaming-card");
  screen.settle();
  // Read from the engine and not from the page's model, which shows that the change really arrived
  // there.
  EXPECT_EQ(screen.harness.sounds.engine->settings().theme, DiroOsSoundTheme::dreaming);
  EXPECT_EQ(screen.status(), "System Sounds settings saved.");
  findRow(screen.screen(), "os-sound-diagnostics");
  EXPECT_NE(screen.text("os-sound-diagnostics-manifest").find("Theme Dreaming"), std::string::npos);

  screen.pressControl("os-sound-preview-lucid", "os-sound-theme-lucid-card");
  // The engine plays the preview over some time, so the test waits for the model to be free; the
  // status would otherwise be read too early.
  pumpUntil([&] { return !screen.page->model().busy(); }, "the preview");
  screen.settle();
  EXPECT_EQ(screen.status(), "Lucid preview complete.");

  // "Sound library" opens the scope's gallery on a silent route without a name.
  const std::shared_ptr<ui::Route> sounds = screen.harness.navigator().currentRoute();
  screen.pressControl("os-sound-library", "os-sound-library");
  pumpUntil([&] { return screen.harness.navigator().currentRoute() != sounds; }, "the sound library");
  std::optional<sound::DiroOsSoundRouteSettings> library =
      sound::DiroOsSoundRouteSettings::of(*screen.harness.navigator().currentRoute());
  // Fatal, because a route without sound settings gives an empty optional, and the next lines read
  // through it.
  ASSERT_TRUE(library);
  EXPECT_TRUE(library->silent);
  EXPECT_EQ(library->name, "");
  screen.settle();
  EXPECT_FALSE(screen.hasKey("os-sound-settings-list")) << "the gallery covers the page";
}

// Where the page is opened from, its route is named "/settings/system-sounds" and plays no
// sound.
void expectSilentRoute(ProgramScreen& screen) {
  std::shared_ptr<ui::Route> route = screen.harness.navigator().currentRoute();
  ASSERT_TRUE(route);
  std::optional<sound::DiroOsSoundRouteSettings> settings = sound::DiroOsSoundRouteSettings::of(*route);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->name, "/settings/system-sounds");
  EXPECT_TRUE(settings->silent);
  EXPECT_TRUE(screen.hasKey("os-sound-settings-list"));
}

TEST(SystemSoundsPageTest, EveryOpenerPushesItOnTheSilentRouteWithTheProgramsRecord) {
  auto slots = std::make_shared<FakeSoundSlots>();
  // An older record: quiet mode was on when the program was opened.
  ProgramScreen screen;
  // Quiet mode is off by default, so finding it on later can only come from this record having
  // been handed along.
  screen.open(std::make_unique<DiroCanonicalDiagnosticsSettings>(
      screen.back(), screen.home(), recordWith(slots, DiroOsSoundSettingsState{}.copyWith({.quietMode = true}))));
  screen.tap("diagnostics-open-temple-sfx");
  // The page is pushed on a new route, so the test waits for its list before it looks at the
  // route.
  pumpUntil([&] { return screen.hasKey("os-sound-settings-list"); }, "System Sounds from the hub");
  screen.settle();
  expectSilentRoute(screen);
  // Proves which record the page was opened with: one with default settings would show this switch
  // off.
  EXPECT_TRUE(find<Gtk::Switch>(findRow(screen.screen(), "os-sound-quiet-row"), "os-sound-quiet").get_active());
  screen.systemBack();
  // The page has to be gone before the second way begins, or its list would satisfy the next wait
  // at once.
  pumpUntil([&] { return !screen.hasKey("os-sound-settings-list"); }, "back at the hub");

  findRow(screen.screen(), "diagnostics-open-system-settings");
  screen.tap("diagnostics-open-system-settings");
  pumpUntil([&] { return screen.hasKey("system-settings-list"); }, "System Settings");
  screen.settle();
  // This row may lie below the visible part of System Settings, so it is scrolled to before the
  // tap.
  findRow(screen.screen(), "system-settings-open-system-sounds");
  screen.tap("system-settings-open-system-sounds");
  pumpUntil([&] { return screen.hasKey("os-sound-settings-list"); }, "System Sounds from System Settings");
  screen.settle();
  expectSilentRoute(screen);
  // "Diro Home" runs the program's home action.
  screen.tap("diro-phone-home");
  // The page lies two levels below the program here and still runs the action the program was
  // given, once.
  EXPECT_EQ(screen.homes, 1);
}

TEST(SystemSoundsPageTest, Screenshots) {
  struct Case {
    std::string name;
    PageLook look;
  };
  std::vector<Case> cases;
  // Taken by reference because its address is stored in the look: the address of a copy would be
  // stale by the time the second loop uses it.
  for (const PresentationCase& presentation : allPresentations()) {
    cases.push_back({presentation.screenshotName("system-sounds-360x720"), {.presentation = &presentation}});
    // Both sizes for a presentation; the two appearances further down are taken at phone size
    // only.
    cases.push_back({presentation.screenshotName("system-sounds-1440x900"),
                     {.width = 1440, .height = 900, .presentation = &presentation}});
  }
  cases.push_back({"system-sounds-awake-360x720", {.appearance = page_services::DiroAppearance::awake}});
  cases.push_back({"system-sounds-dream-360x720", {.appearance = page_services::DiroAppearance::dream}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto slots = std::make_shared<FakeSoundSlots>();
    SoundsScreen screen(recordWith(slots), c.look);
    saveScreenshot(screen.harness.window().window(), c.name);
    // The second picture is for the phone looks; cases that set no width keep the default and pass
    // this test.
    if (c.look.width > 360) continue;
    // The switches, the test and the diagnostics card below the themes.
    findRow(screen.screen(), "os-sound-enabled-row", 0);
    // Scrolling moves and may build rows, so the picture waits until the page has come to rest.
    screen.settle();
    saveScreenshot(screen.harness.window().window(), c.name + "-controls");
  }
}

}  // namespace
}  // namespace diro::programs
