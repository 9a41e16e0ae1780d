/*
 * Drives the meditation page through its widgets and checks the words it shows, the sounds it
 * plays and the time it logs. The fixture hands each page a clock moved by hand and a log that
 * stores into a string in memory, so a session of 86 seconds needs no real waiting and its record
 * can be compared to the millisecond. A test opens the page, presses widgets by key, lets seconds
 * pass with wait() and then reads stage() and todayMillis(). Work that finishes on the main loop
 * shows up only after a pump, which is why the helpers pump so often. The last two tests build the
 * page without the fixture, for screenshots and header layout.
 */
#include <diro/church/pages/lite_meditate.h>

#include <diro/sound/os_sound_scope.h>
#include <diro/testing/os_sound_engine_harness.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/window_state.h>
#include <diro/ui/media_query.h>
#include <diro/ui/navigator.h>
#include <diro/ui/widget_watch.h>

#include <gtest/gtest.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>

namespace diro::church {
namespace {

using namespace std::chrono_literals;
using sound::DiroOsSoundEvent;

// One named zone for both the log and the clock's start, so "today" means the same day whatever
// zone the machine is set to.
const platform::DiroLocalTimeZone kZone("Europe/Berlin");

// Member order matters: members are destroyed from the last to the first, so navigator_ and its
// pages go before the scopes, the root box and the window, and the clock, the log and the stored
// string go last. Pages hold pointers to clock_ and log_, so both must stay declared above
// navigator_.
class LiteMeditateTest : public ::testing::Test {
 protected:
  // The sound scope hangs on root_, above the navigator, so that pages opened later find the
  // harness's engine and completions() can count what they play.
  LiteMeditateTest() {
    scopes_.push_back(sound::DiroOsSoundScope::attach(root_, *sounds_.engine));
    root_.pack_start(navigator_);
    window_.show(root_);
  }
  // canPop() turns false while the first route is still there, so that one is removed separately.
  // The pump then runs whatever the closing pages left queued, while the clock, the log and
  // stored_ still exist.
  ~LiteMeditateTest() override {
    while (navigator_.canPop()) navigator_.pop();
    if (!navigator_.history().empty()) navigator_.removeRoute(navigator_.history().front());
    testing::pump();
  }

  void open(DiroLiteMeditationMode mode = DiroLiteMeditationMode::regular) {
    (void)navigator_.push(std::make_shared<ui::PageRoute>(
        std::make_unique<DiroLiteMeditate>(DiroLiteMeditate::Options{mode, &clock_, &log_}),
        ui::RouteSettings{"meditate"}));
    testing::pumpFrame(navigator_);
  }
  void press(const std::string& key) { testing::press(navigator_, key); }
  // Whole seconds on the manual clock, one at a time as the timers see them.
  void wait(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      // Advancing by the whole span in one step would let several phases fall due together;
      // pumping after each second lets the page react before the next one.
      clock_.advance(1000ms);
      testing::pump();
    }
  }
  // The words shown under `key` anywhere in the window (pages, sheets and notices).
  std::string text(const std::string& key) {
    Gtk::Widget& shown = testing::find(window_.window(), key);
    if (auto* label = dynamic_cast<Gtk::Label*>(&shown)) return label->get_text();
    return firstLabelText(shown);
  }
  // Depth first, in child order. Labels with no text are passed over, so an empty label ahead of
  // the real one does not end the search; a subtree without words gives an empty string.
  static std::string firstLabelText(Gtk::Widget& widget) {
    if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) return label->get_text();
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
      for (Gtk::Widget* child : container->get_children()) {
        std::string found = firstLabelText(*child);
        if (!found.empty()) return found;
      }
    }
    return {};
  }
  std::string stage() { return text("lite-meditate-phase") + " | " + text("lite-meditate-phase-hint"); }
  Gtk::Button& mainButton() { return testing::find<Gtk::Button>(navigator_, "lite-meditate-advance-phase"); }
  std::string mainIcon() {
    auto* image = dynamic_cast<Gtk::Image*>(mainButton().get_image());
    return image ? image->property_icon_name().get_value() : "";
  }
  // Entry 0 of the totals is the current day, taken from the manual clock and not from the
  // system's. The pump comes first so that a record still under way on the main loop is counted.
  std::int64_t todayMillis() {
    testing::pump();
    return log_.totals(platform::UtcTime(std::chrono::duration_cast<std::chrono::microseconds>(
                           clock_.now().time_since_epoch())))[0]
        .second.count();
  }
  int completions() { return sounds_.count(DiroOsSoundEvent::prayerCompleted); }
  // Moves a settings slider to its minimum from the keyboard.
  void slideToMinimum(const std::string& key) {
    auto& slider = testing::find<Gtk::Scale>(window_.window(), key);
    testing::tap(slider);
    testing::pressKey(slider, GDK_KEY_Home);
    // Home takes a scale to its lower bound, once the tap has given it the focus. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    ASSERT_EQ(slider.get_value(), slider.get_adjustment()->get_lower()) << key;
  }

  // Stands in for the history on disk; no value means nothing was ever saved. The log's lambdas
  // read and write it through `this` when they are called, so a test may fill it before open().
  std::optional<std::string> stored_;
  DiroMeditationLog log_{[this]() -> platform::Task<std::optional<std::string>> { co_return stored_; },
                         [this](std::string text) -> platform::Task<void> {
                           stored_ = std::move(text);
                           co_return;
                         },
                         kZone};
  // Ten in the morning is far from midnight, so no test's session, a few minutes at most, is split
  // over two days.
  platform::ManualClock clock_{*kZone.parse("2026-03-04T10:00:00")};
  testing::OsSoundEngineHarness sounds_;
  testing::TestWindow window_{360, 720, clock_};
  Gtk::Box root_;
  std::vector<ui::ScopeAttachment> scopes_;
  ui::Navigator navigator_;
};

// A finger dragging over the page takes the focus away (and with it the on-screen keyboard).
TEST_F(LiteMeditateTest, ADragOverThePageTakesTheFocusAway) {
  open();
  auto& full = testing::find<Gtk::Button>(navigator_, "lite-meditate-full-services");
  full.grab_focus();
  // Without this check the last expectation would also pass if the button had never had the focus.
  ASSERT_TRUE(full.is_focus());
  Gtk::Widget& scroller = testing::find(navigator_, "lite-meditate-scroll");
  testing::swipe(scroller, 5, {180, 500}, {180, 300}, 1000, 200, 8);
  testing::pumpFrame(scroller);
  EXPECT_FALSE(full.is_focus());
}

// One breath is 4 s in, 4 s hold and 6 s out, 14 s in all; four breaths take 56 s, and 30 s of
// prayer make 86. The moments below fall at seconds 0, 3, 4, 8, 14, 56 and 85, so each sits on the
// first or last second of a phase, where an error of one second would show.
TEST_F(LiteMeditateTest, TheDefaultSessionRunsItsBreathsAndPrayerAndIsLogged) {
  open();
  EXPECT_EQ(stage(), "READY | Begin when your heart is settled.");
  EXPECT_EQ(mainButton().get_label(), "READY \u00B7 BEGIN MEDITATION");
  EXPECT_EQ(mainIcon(), "avatar-default-symbolic");
  EXPECT_EQ(testing::maybeFind(navigator_, "lite-meditate-end-session"), nullptr);
  press("lite-meditate-advance-phase");
  EXPECT_EQ(mainButton().get_label(), "MEDITATION IN PROGRESS");
  EXPECT_EQ(mainIcon(), "content-loading-symbolic");
  // The seconds change the stage's words, not the button's: its label and image stay as made.
  const ui::WidgetWatch buttonContent(*mainButton().get_child());
  const ui::WidgetWatch buttonImage(*mainButton().get_image());
  struct Moment {
    int after;  // seconds since the last moment
    const char* stage;
  };
  const Moment moments[] = {
      {0, "BREATHE IN | Breath 1 of 4 \u00B7 4 seconds"},
      {3, "BREATHE IN | Breath 1 of 4 \u00B7 1 seconds"},
      {1, "HOLD | Hold gently \u00B7 4 seconds"},
      {4, "BREATHE OUT | Release the breath gently."},
      {6, "BREATHE IN | Breath 2 of 4 \u00B7 4 seconds"},
      {42, "PRAY | Speak or remain quietly with God \u00B7 30 seconds"},
      {29, "PRAY | Speak or remain quietly with God \u00B7 1 seconds"},
  };
  for (const Moment& moment : moments) {
    wait(moment.after);
    EXPECT_EQ(stage(), moment.stage);
    EXPECT_FALSE(mainButton().is_sensitive());
  }
  EXPECT_EQ(buttonContent.get(), mainButton().get_child());
  EXPECT_EQ(buttonImage.get(), mainButton().get_image());
  // At second 85 the prayer still runs, so a sound by now would be too early.
  EXPECT_EQ(completions(), 0);
  wait(1);  // 86 seconds in all
  EXPECT_EQ(stage(), "COMPLETE | Your meditation is complete.");
  EXPECT_EQ(mainButton().get_label(), "MEDITATE AGAIN");
  EXPECT_TRUE(mainButton().is_sensitive());
  ASSERT_TRUE(testing::pumpUntil([&] { return completions() == 1; }, "the completion sound"));
  EXPECT_EQ(todayMillis(), 86000);
  // The total shows whole minutes, cut and not rounded: 86 s is 1 min 26 s and reads as 1 min.
  EXPECT_EQ(text("meditation-total-0"), "Today \u00B7 0 h 1 min");
  wait(20);
  EXPECT_EQ(completions(), 1);
  EXPECT_EQ(todayMillis(), 86000) << "nothing is timed after the session";
}

// At their minimum the settings give one breath and a hold of 0 seconds. The zero hold is still
// shown for one second before the breath is released, so the session lasts 4 + 1 + 6 + 30 = 41 s,
// which is the time logged at the end.
TEST_F(LiteMeditateTest, SettingsShapeTheNextSessionButNotARunningOne) {
  open();
  press("lite-meditate-settings");
  ASSERT_NE(testing::maybeFind(window_.window(), "lite-meditate-settings-sheet"), nullptr);
  slideToMinimum("lite-meditate-setting-breaths");
  slideToMinimum("lite-meditate-setting-hold");
  EXPECT_EQ(text("lite-meditate-setting-hold-line"), "Hold \u00B7 0 seconds");
  EXPECT_GE(sounds_.count(DiroOsSoundEvent::sliderTick), 1);
  testing::press(window_.window(), "lite-meditate-save-settings");
  testing::pump();
  EXPECT_EQ(testing::maybeFind(window_.window(), "lite-meditate-settings-sheet"), nullptr);

  press("lite-meditate-advance-phase");
  press("lite-meditate-settings");
  testing::pump();
  // The press is accepted but opens nothing, so the running session keeps the settings it started
  // with.
  EXPECT_EQ(testing::maybeFind(window_.window(), "lite-meditate-settings-sheet"), nullptr)
      << "no settings during a session";
  // The notes open at any phase.
  press("lite-meditate-notes");
  EXPECT_NE(testing::maybeFind(navigator_, "lite-meditate-notes-workspace"), nullptr);
  navigator_.pop();
  testing::pumpFrame(navigator_);

  // No time has passed on the clock while the notes were open, so the session is still at second 0
  // here and these 4 s are the whole breath in.
  wait(4);
  EXPECT_EQ(stage(), "HOLD | Hold gently \u00B7 0 seconds");
  wait(1);
  EXPECT_EQ(stage(), "BREATHE OUT | Release the breath gently.");
  wait(6);
  EXPECT_EQ(stage(), "PRAY | Speak or remain quietly with God \u00B7 30 seconds");
  wait(30);
  EXPECT_EQ(text("lite-meditate-phase"), "COMPLETE");
  EXPECT_EQ(todayMillis(), 41000);
}

// Changing the mode ends the session as the end button does, but without the notice and without
// the completion sound. The 3 s already meditated are still logged.
TEST_F(LiteMeditateTest, AModeChangeStopsTheSessionQuietly) {
  open();
  press("lite-meditate-advance-phase");
  wait(3);
  press("lite-meditate-mode-fire");
  EXPECT_EQ(stage(), "READY | Begin when your heart is settled.");
  EXPECT_EQ(text("lite-title"), "FIRE");
  EXPECT_NE(testing::maybeFind(navigator_, "lite-meditate-verse-fire-Isaiah 43:2"), nullptr);
  EXPECT_EQ(testing::maybeFind(window_.window(), "lite-meditate-ended"), nullptr);
  EXPECT_EQ(todayMillis(), 3000);
  // Longer than a whole session of 86 s: a timer left running would have completed it and added to
  // the log by now.
  wait(90);
  EXPECT_EQ(todayMillis(), 3000);
  EXPECT_EQ(completions(), 0);
}

// The end button stays after completion. The 86 s were logged when the session completed, and
// ending it afterwards must not log them a second time.
TEST_F(LiteMeditateTest, EndingAfterCompletionReturnsToReadyWithANotice) {
  open();
  press("lite-meditate-advance-phase");
  wait(86);
  press("lite-meditate-end-session");
  EXPECT_EQ(stage(), "READY | Begin when your heart is settled.");
  EXPECT_EQ(text("lite-meditate-ended"), "Meditation ended locally. No reward was recorded.");
  EXPECT_EQ(todayMillis(), 86000);
}

// The phases follow the clock and the log follows the foreground. The session runs 5 + 20 + 61 =
// 86 s and so completes, but the 20 s while minimised are left out: 5 + 61 = 66 s are logged.
TEST_F(LiteMeditateTest, OnlyForegroundTimeIsLogged) {
  open();
  press("lite-meditate-advance-phase");
  wait(5);
  testing::reportWindowState(window_.window(), GDK_WINDOW_STATE_ICONIFIED);
  testing::pump();
  EXPECT_EQ(todayMillis(), 5000) << "leaving records at once";
  wait(20);  // the phases go on in the background
  EXPECT_EQ(todayMillis(), 5000);
  testing::reportWindowState(window_.window(), GDK_WINDOW_STATE_FOCUSED);
  testing::pump();
  wait(61);
  EXPECT_EQ(text("lite-meditate-phase"), "COMPLETE");
  EXPECT_EQ(todayMillis(), 66000);
}

// Starting is possible without the focus, and the phases run, but the 12 s before the window is
// focused count for nothing. Only the 5 s after it are logged.
TEST_F(LiteMeditateTest, ASessionStartedWithoutTheFocusIsTimedOnlyOnceResumed) {
  open();
  testing::reportWindowState(window_.window(), 0);  // shown, not focused: inactive
  testing::pump();
  press("lite-meditate-advance-phase");
  wait(12);
  EXPECT_EQ(todayMillis(), 0);
  testing::reportWindowState(window_.window(), GDK_WINDOW_STATE_FOCUSED);
  testing::pump();
  wait(5);
  press("lite-meditate-end-session");
  EXPECT_EQ(todayMillis(), 5000);
}

// Time is recorded in stretches of ten seconds while a session runs: after 17 s the log holds 10,
// and closing the page adds the other 7. The "temple" page lies underneath so that the back button
// has somewhere to return to.
TEST_F(LiteMeditateTest, ClosingTheScreenRecordsTheTimeNotYetLogged) {
  (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("temple"),
                                                        ui::RouteSettings{"temple"}));
  open();
  press("lite-meditate-advance-phase");
  wait(17);
  EXPECT_EQ(todayMillis(), 10000);
  press("lite-back-prayer mode");
  testing::pumpFrame(navigator_);
  ASSERT_EQ(navigator_.history().size(), 1u);
  // The last record is written after the page has gone, so it has to be waited for. The 20 s that
  // follow show that nothing goes on timing once the page is closed.
  testing::pumpUntil([&] { return todayMillis() == 17000; }, "the last stretch");
  wait(20);
  EXPECT_EQ(todayMillis(), 17000);
}

// The golden mode opens on Isaiah 6:3, so the first press already leads to Psalm 93:1 and the
// fourth press comes back to the verse shown at the start.
TEST_F(LiteMeditateTest, NewVerseWrapsAfterTheFourth) {
  open(DiroLiteMeditationMode::golden);
  const char* const references[] = {"Psalm 93:1", "Isaiah 60:19", "Psalm 104:2", "Isaiah 6:3"};
  EXPECT_NE(testing::maybeFind(navigator_, "lite-meditate-verse-golden-Isaiah 6:3"), nullptr);
  for (const char* reference : references) {
    press("lite-meditate-new-verse");
    EXPECT_NE(testing::maybeFind(navigator_, std::string("lite-meditate-verse-golden-") + reference), nullptr)
        << reference;
  }
  EXPECT_EQ(text("lite-meditate-verse-golden-Isaiah 6:3"),
            "\u201CHoly, holy, holy, is the Lord of hosts: the whole earth is full of his glory.\u201D");
}

// The stored count is 5.0, which the log refuses to read. The 12 s session goes past the
// ten-second mark at which time is normally recorded, yet the stored text must stay as it was: a
// history that could not be read is never overwritten.
TEST_F(LiteMeditateTest, AnUnreadableHistoryShowsUnderTheTotals) {
  stored_ = R"({"2026-03-04":5.0})";
  open();
  ASSERT_TRUE(testing::pumpUntil(
      [&] { return testing::maybeFind(navigator_, "meditation-total-error") != nullptr; }, "the error"));
  EXPECT_EQ(text("meditation-total-error"), "Meditation history could not be opened.");
  press("lite-meditate-advance-phase");
  wait(12);
  EXPECT_EQ(stored_, std::optional<std::string>(R"({"2026-03-04":5.0})"));
}

TEST_F(LiteMeditateTest, ReflectionsLastAsLongAsTheMeditationScreen) {
  open();
  press("lite-meditate-notes");
  Gtk::Widget& field = testing::find(navigator_, "lite-meditate-note-input");
  testing::typeInto(field, "  \n ");
  press("lite-meditate-note-save");
  EXPECT_EQ(text("lite-meditate-notes-status-text"), "Write a reflection first. Nothing was changed.");
  EXPECT_EQ(text("lite-meditate-notes-empty"), "Your reflection space is ready.");

  // The refused save leaves its blanks in the field; selecting all makes the next typing replace
  // them.
  testing::pressKey(testing::find(navigator_, "lite-meditate-note-input-input"), GDK_KEY_a, GDK_CONTROL_MASK);
  testing::typeInto(field, "First line\nSecond line");
  press("lite-meditate-note-save");
  EXPECT_EQ(text("lite-meditate-notes-status-text"), "Reflection held privately in this open session.");
  // Nothing is selected this time: a successful save has emptied the field, or the second note
  // would begin with the first. The blanks around the word are trimmed, while the line break
  // inside the first note was kept.
  testing::typeInto(field, " Another \n");
  press("lite-meditate-note-save");
  testing::pumpFrame(navigator_);
  EXPECT_EQ(text("lite-meditate-note-text-0"), "First line\nSecond line");
  EXPECT_EQ(text("lite-meditate-note-text-1"), "Another");

  press("lite-back-meditation notes");
  testing::pumpFrame(navigator_);
  press("lite-meditate-notes");
  testing::pumpFrame(navigator_);
  EXPECT_EQ(text("lite-meditate-note-text-0"), "First line\nSecond line");
  EXPECT_EQ(text("lite-meditate-note-text-1"), "Another");
  press("lite-meditate-note-remove-0");
  testing::pumpFrame(navigator_);
  EXPECT_EQ(text("lite-meditate-notes-status-text"), "The local reflection was removed.");
  // Keys follow the position in the list, so after note 0 is removed the former note 1 answers to
  // 0.
  EXPECT_EQ(text("lite-meditate-note-text-0"), "Another");
  press("lite-meditate-note-remove-0");
  EXPECT_EQ(text("lite-meditate-notes-empty"), "Your reflection space is ready.");
  // Looked up afresh, since `field` belonged to the notes page that was closed above.
  testing::typeInto(testing::find(navigator_, "lite-meditate-note-input"), "Kept");
  press("lite-meditate-note-save");
  press("lite-back-meditation notes");
  testing::pumpFrame(navigator_);

  // A new meditation screen starts without reflections.
  navigator_.pop();
  testing::pumpFrame(navigator_);
  open();
  press("lite-meditate-notes");
  testing::pumpFrame(navigator_);
  EXPECT_EQ(text("lite-meditate-notes-empty"), "Your reflection space is ready.");
}

// Typed on a keyboard of the window system (no on-screen keyboard): sentences start with a
// capital, quotes curl and two hyphens make a dash, as the reflection is kept.
TEST_F(LiteMeditateTest, AReflectionIsTypedInSentencesWithTypographicPunctuation) {
  open();
  press("lite-meditate-notes");
  testing::typeInto(testing::find(navigator_, "lite-meditate-note-input"),
                    "be still--and know. it's \"here\"\nthank you");
  press("lite-meditate-note-save");
  testing::pumpFrame(navigator_);
  // Three places start a sentence here: the beginning of the text, the word after a full stop and
  // the word after a line break. A double quote after a space opens and one after a letter closes.
  EXPECT_EQ(text("lite-meditate-note-text-0"), "Be still\u2014and know. It\u2019s \u201Chere\u201D\nThank you");
}

// The bottom inset of 300 leaves 720 - 300 = 420 pixels free, so the lower edge of the save button
// may lie at 420 at most. With the inset gone it must drop below that line again, which shows that
// the keyboard had lifted it and that it does not simply stand high on the page.
TEST_F(LiteMeditateTest, TheComposerStaysAboveAKeyboardThatCoversTheBottom) {
  ui::MediaQuery media({.width = 360, .height = 720});
  scopes_.push_back(media.attachTo(root_));
  open();
  press("lite-meditate-notes");
  media.update({.width = 360, .height = 720, .viewInsets = {0, 0, 0, 300}});
  testing::pumpFrame(navigator_);
  testing::pumpFrame(navigator_);
  Gtk::Widget& save = testing::find(navigator_, "lite-meditate-note-save");
  int x = 0, y = 0;
  save.translate_coordinates(window_.window(), 0, save.get_allocated_height(), x, y);
  EXPECT_LE(y, 720 - 300);
  media.update({.width = 360, .height = 720});
  testing::pumpFrame(navigator_);
  testing::pumpFrame(navigator_);
  save.translate_coordinates(window_.window(), 0, save.get_allocated_height(), x, y);
  EXPECT_GT(y, 720 - 300);
}

// The log reads nothing and drops what is written, so the totals look the same in each picture.
// Window, box and page are made anew for each presentation, so no styling carries over.
TEST(LiteMeditateScreenshot, TheIdleScreenInEveryPresentation) {
  DiroMeditationLog log([]() -> platform::Task<std::optional<std::string>> { co_return std::nullopt; },
                        [](std::string) -> platform::Task<void> { co_return; }, kZone);
  platform::ManualClock clock;
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    testing::TestWindow window(360, 720, clock);
    Gtk::Box root;
    testing::Presented presented(root, look);
    DiroLiteMeditate page({DiroLiteMeditationMode::regular, &clock, &log});
    root.pack_start(page);
    window.show(root);
    testing::pumpFrame(page);
    testing::pumpFrame(page);
    testing::saveScreenshot(window.window(), look.screenshotName("meditation-360x720"));
  }
}

TEST(LiteMeditateScreenshot, ATabletUnderAPaletteTakesTheOneRowHeader) {
  DiroMeditationLog log([]() -> platform::Task<std::optional<std::string>> { co_return std::nullopt; },
                        [](std::string) -> platform::Task<void> { co_return; }, kZone);
  platform::ManualClock clock;
  // 1440 is wide enough for the one-row header and 700 is not; the same comparison must come out
  // true for the first and false for the second.
  for (const int width : {1440, 700}) {
    SCOPED_TRACE(width);
    testing::TestWindow window(width, 900, clock);
    Gtk::Box root;
    testing::Presented presented(root, testing::allPresentations().front());
    DiroLiteMeditate page({DiroLiteMeditationMode::fire, &clock, &log});
    root.pack_start(page);
    window.show(root);
    testing::pumpFrame(page);
    testing::pumpFrame(page);
    testing::pumpFrame(page);
    Gtk::Widget& title = testing::find(page, "lite-title");
    Gtk::Widget& notes = testing::find(page, "lite-meditate-notes");
    int titleX = 0, titleY = 0, notesX = 0, notesY = 0;
    // The middles are compared, not the tops, because a title and a button in one row can differ
    // in height.
    title.translate_coordinates(page, 0, title.get_allocated_height() / 2, titleX, titleY);
    notes.translate_coordinates(page, 0, notes.get_allocated_height() / 2, notesX, notesY);
    // One row: the notes button beside the title; on a phone it stands in the row below.
    EXPECT_EQ(std::abs(titleY - notesY) < 24, width == 1440) << titleY << " " << notesY;
    if (width == 1440) testing::saveScreenshot(window.window(), "meditation-1440x900");
  }
}

}  // namespace
}  // namespace diro::church
