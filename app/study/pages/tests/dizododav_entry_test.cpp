/*
 * Drives the study page in a test window to check how reading time is tracked per owner, how the
 * resource browser searches and downloads modules, and what the progress header displays. Trackers
 * and downloads open asynchronously, so the cases press widgets by key and pump the event loop
 * until a condition holds. The reported list keeps what the page told the shell about its tracker,
 * and the owner cases check that history as well as the current tracker.
 */
#include <diro/testing/preference_written.h>
#include "study_screen_fixture.h"

#include <diro/platform/completer.h>
#include <diro/platform/keyed_serial_queue.h>
#include <diro/study/pages/dizododav_progress_header.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/window_input.h>
#include <diro/testing/window_state.h>

#include <gtkmm/progressbar.h>

namespace diro::study::pages::testing {
namespace {

class DizododavEntryTest : public StudyScreenTest {
 protected:
  // A timeout is a non-fatal expectation and still returns, with a null pointer, so a caller that
  // goes on to use the tracker has to assert it first.
  std::shared_ptr<DizododavProgress> waitForTracker() {
    EXPECT_TRUE(pumpUntil([&] { return entry && entry->tracker(); }, "the tracker"));
    return entry ? entry->tracker() : nullptr;
  }
  void openBrowser() {
    press(window, "dizododav-refresh");
    waitFor("resource-browser");
    EXPECT_TRUE(pumpUntil([&] { return maybeFind(window, "resource-bible-dictionary") != nullptr; }, "the catalogue"));
  }
  bool waitForNotice(const std::string& text) {
    return pumpUntil([&] { return snackBarText() == text + "\n"; }, text);
  }
};

TEST_F(DizododavEntryTest, CountsThePagesPointerEventsOnlyWhileTheApplicationIsInFront) {
  open();
  std::shared_ptr<DizododavProgress> tracker = waitForTracker();
  ASSERT_TRUE(tracker);
  EXPECT_EQ(reported.back(), tracker) << "the shell keeps the tracker";
  EXPECT_EQ(find<Gtk::Label>(window, "dizododav-progress-rank").get_text(), "Wanderer");
  press(window, "reader-next");
  EXPECT_GT(tracker->clicks(), 0);
  EXPECT_TRUE(tracker->counting());

  // The window manager minimises the window: the application is paused and the clock stops.
  diro::testing::reportWindowState(window.window(), GDK_WINDOW_STATE_ICONIFIED);
  EXPECT_FALSE(tracker->counting());
  // The baseline is read after the window is minimised, so the comparison below covers just the
  // two hovers and the scroll made in the background.
  const std::int64_t clicks = tracker->clicks();
  diro::testing::hover(window, {100, 300});
  diro::testing::hover(window, {120, 320});
  diro::testing::scrollAt(window, {120, 320}, 1);
  EXPECT_EQ(tracker->clicks(), clicks) << "pointer events in the background";
  EXPECT_FALSE(tracker->counting());
  // Back in front, the first interaction opens a new window.
  diro::testing::reportWindowState(window.window(), GDK_WINDOW_STATE_FOCUSED);
  diro::testing::pump();
  diro::testing::hover(window, {190, 310});
  diro::testing::hover(window, {200, 340});
  EXPECT_TRUE(pumpUntil([&] { return tracker->clicks() > clicks; }, "an interaction counted"));
  EXPECT_TRUE(tracker->counting());
}

TEST_F(DizododavEntryTest, TwoQuickOwnerChangesLeaveOnlyTheSecondOwnersTracker) {
  open();
  waitForTracker();
  // The first new owner's tracker is still opening when the second signs in.
  platform::Completer<void> gate;
  // Steps under one storage key run one after another, so this unfinished step keeps the opening
  // of the first owner's tracker waiting until gate completes.
  platform::spawn(platform::KeyedSerialQueues::shared().run(DizododavProgress::storageKey("first"),
                                                            [gate]() -> platform::Task<void> { co_await gate; }));
  signInAs("first");
  signInAs("second");
  gate.complete();
  ASSERT_TRUE(pumpUntil([&] { return entry->tracker() && entry->tracker()->ownerId() == "second"; }, "the tracker"));
  // The first owner's late result gets a further turn of the loop here, so that a wrong report
  // would be in the list before it is checked.
  diro::testing::pump();
  EXPECT_EQ(entry->tracker()->ownerId(), "second");
  for (const std::shared_ptr<DizododavProgress>& tracker : reported) {
    if (tracker) {
      EXPECT_NE(tracker->ownerId(), "first");
    }
  }
  EXPECT_EQ(reported.back(), entry->tracker());

  // Back to the first owner and away again while its tracker opens: a late tracker is let go.
  platform::Completer<void> again;
  platform::spawn(platform::KeyedSerialQueues::shared().run(DizododavProgress::storageKey("first"),
                                                            [again]() -> platform::Task<void> { co_await again; }));
  // Two openings for the same owner are pending after these calls, the earlier one stale.
  // Comparing owner ids cannot tell them apart, so the number of reports has to. The loop above
  // found none for this owner, so the one counted below comes from this round.
  signInAs("first");
  signInAs("second");
  signInAs("first");
  again.complete();
  ASSERT_TRUE(pumpUntil([&] { return entry->tracker() && entry->tracker()->ownerId() == "first"; }, "the tracker"));
  diro::testing::pump();
  int firsts = 0;
  for (const std::shared_ptr<DizododavProgress>& tracker : reported) {
    if (tracker && tracker->ownerId() == "first") ++firsts;
  }
  EXPECT_EQ(firsts, 1) << "only the newest opening of the owner's tracker is kept";

  // Signing out opens the device's tracker.
  signInAs(std::nullopt);
  // The signed-out tracker exists but has an empty owner id; a null tracker is what the shell is
  // told when the page closes.
  ASSERT_TRUE(pumpUntil([&] { return entry->tracker() && entry->tracker()->ownerId().empty(); }, "the device tracker"));
  closeEntry();
  EXPECT_EQ(reported.back(), nullptr) << "closing tells the shell";
}

TEST_F(DizododavEntryTest, TheResourceBrowserFindsModulesWhateverTheirCase) {
  offerLibrary();
  open();
  openBrowser();
  typeInto(find(window, "resource-search-input"), "COMMENTARY");
  EXPECT_TRUE(pumpUntil([&] { return maybeFind(window, "resource-bible-dictionary", ui::Reach::all) == nullptr; },
                        "the dictionary to go"));
  waitFor("resource-elvar-notes-lev");
  // Control+A selects the old query, so that typing replaces it instead of adding to it.
  diro::testing::pressKey(find(window, "resource-search-input"), GDK_KEY_a, GDK_CONTROL_MASK);
  typeInto(find(window, "resource-search-input"), "commentary ");
  EXPECT_TRUE(pumpUntil([&] { return showsText(window, "No matching published resources."); }, "no match"))
      << "a trailing blank matches only texts that hold it";
  press(window, "resource-browser-close");
  EXPECT_TRUE(waitForNotice("Library updated: 0 verified resources."));
}

TEST_F(DizododavEntryTest, ADownloadedModuleJoinsTheLibrary) {
  offerLibrary();
  // The broken manifest has to be in place before the module is pressed. It spoils this one
  // download: the other modules can still be chosen after the failure.
  fake.setEnvelope("elvar-notes-gen", platform::Json{{"manifest", "broken"}});
  open();
  openBrowser();
  press(window, "resource-elvar-notes-gen");
  EXPECT_TRUE(pumpUntil([&] { return showsText(window, "This resource could not be downloaded. Try again later."); },
                        "the failure"));
  EXPECT_TRUE(dynamic_cast<Gtk::Button&>(waitFor("resource-bible-dictionary")).get_sensitive());

  fake.backend().holdNext("dizododavLibrary");
  press(window, "resource-bible-dictionary");
  EXPECT_TRUE(pumpUntil([&] { return maybeFind(window, "resource-downloading") != nullptr; }, "the spinner"));
  EXPECT_FALSE(find<Gtk::Button>(window, "resource-elvar-notes-lev").get_sensitive()) << "one download at a time";
  // The spinner can show before the request reaches the backend; waiting for the held request
  // gives release something to let go.
  EXPECT_TRUE(pumpUntil([&] { return fake.backend().heldCount("dizododavLibrary") == 1; }, "the held request"));
  fake.backend().release("dizododavLibrary");
  // The failed download is not counted, so two attempts give 1.
  EXPECT_TRUE(waitForNotice("Library updated: 1 verified resources."));
  EXPECT_TRUE(repository->selectModule("bible-dictionary").has_value());
  window.host().clearSnackBars();
  press(window, "nav-study");
  EXPECT_NO_THROW(findRow(window, "module-bible-dictionary"));
}

TEST_F(DizododavEntryTest, TheHeaderShowsTheRankTheHoursAndTheWayOn) {
  struct Case {
    std::int64_t milliseconds;
    const char* rank;
    const char* hours;
    const char* next;  // "" when none
    double fraction;
  };
  // An hour is 3600000 milliseconds, so 450000000 is exactly 125 hours, which already belongs to
  // the new rank. The fraction runs from the start of the current rank to the next: at 125 hours
  // on the way to 250 it is 0, not 0.5, and at 12.5 of 125 hours it is 0.1. The top rank has no
  // next one and shows a full bar.
  const Case cases[] = {
      {450000000, "Journeyer", "125.0 h", "Traveler · 250 hours", 0.0},
      {3600000000, "Architect", "1000.0 h", "", 1.0},
      {45000000, "Wanderer", "12.5 h", "Journeyer · 125 hours", 0.1},
      {0, "Wanderer", "0.0 h", "Journeyer · 125 hours", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hours);
    // The total is written before the tracker opens, because the tracker takes its starting time
    // from this record; each round overwrites the same key.
    ASSERT_TRUE(diro::testing::written(preferences.setString(DizododavProgress::storageKey("shown"),
                                      "{\"version\":1,\"milliseconds\":" + std::to_string(c.milliseconds) + ",\"clicks\":0}")));
    auto tracker = platform::runUntilComplete(
        DizododavProgress::open([] { return std::string("shown"); }, "shown", preferences, clock));
    DizododavProgressHeader header(tracker);
    root.pack_start(header, Gtk::PACK_SHRINK);
    header.show();
    diro::testing::pumpFrame(window);
    EXPECT_EQ(find<Gtk::Label>(header, "dizododav-progress-rank").get_text(), c.rank);
    EXPECT_EQ(find<Gtk::Label>(header, "dizododav-progress-hours").get_text(), c.hours);
    auto* next = maybeFind(header, "dizododav-progress-next");
    EXPECT_EQ(next ? std::string(dynamic_cast<Gtk::Label*>(next)->get_text()) : std::string(), c.next);
    EXPECT_NEAR(find<Gtk::ProgressBar>(header, "dizododav-progress-bar").get_fraction(), c.fraction, 0.0001);
    // A credited interaction shows at once.
    tracker->observeInteraction();
    clock.advance(platform::Milliseconds(1000));
    diro::testing::pump();
    // The clock moved by 1000 milliseconds after the interaction, and that second is credited on
    // top of the stored total.
    EXPECT_EQ(find<Gtk::Label>(header, "dizododav-progress-hours").get_text(),
              DizododavProgressHeader::hoursText(c.milliseconds + 1000));
    root.remove(header);
    tracker->dispose();
  }
}

}  // namespace
}  // namespace diro::study::pages::testing
