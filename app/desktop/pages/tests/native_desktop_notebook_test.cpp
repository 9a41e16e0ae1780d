// The notebook as a user meets it: notes, reminders, a weather request and an appearance preview
// typed and tapped, with the shared status line across sections.

#include "desktop_pages_fixture.h"

#include <diro/desktop/pages/native_desktop_notebook.h>
#include <diro/testing/presentations.h>
#include <diro/ui/text_field.h>
#include <diro/ui/tinted_icon.h>

#include <gtest/gtest.h>
#include <gtkmm/checkbutton.h>

namespace diro::desktop {
namespace {

using namespace diro::desktop::testing;

// Drives a notebook page through its widgets: text goes in by typing, buttons are tapped by key,
// and the outcome is read from the status line, the labels and the page's own lists. The fixture
// opens the page in a harness and keeps a plain pointer to it, so a test can compare what the
// screen shows with what the page holds. Its typing and tapping helpers settle before they return;
// after a bare tap a test has to settle by itself before it looks. Notes, reminders and choices
// live in the page, so a new fixture starts without them.
struct NotebookScreen {
  explicit NotebookScreen(DesktopLook look = {}) : harness(look) {
    // The page is built in the constructor's body, when closes already has its initial zero. The
    // harness takes over the unique_ptr and hands back a reference, so page is a borrowed pointer
    // and must not be deleted here.
    page = &harness.open(std::make_unique<DiroNativeDesktopNotebook>([this] { ++closes; }));
  }
  Gtk::Widget& root() { return harness.root(); }
  std::string status() { return harness.statusLine(); }
  void tapAndSettle(const std::string& key) { harness.tapAndSettle(key); }
  void type(const std::string& key, const std::string& text) {
    // Field keys come in pairs: the whole field has the plain key, and the widget that takes the
    // typing has that key plus "-input". A note is therefore typed into
    // "native-notebook-note-input-input" but read from "native-notebook-note-input".
    typeInto(find(root(), key), text);
    harness.settle();
  }

  DesktopPageHarness harness;
  DiroNativeDesktopNotebook* page = nullptr;
  int closes = 0;
};

TEST(NativeDesktopNotebookTest, NotesAreKeptNewestFirstAndWhiteSpaceIsRefused) {
  NotebookScreen screen;
  EXPECT_TRUE(showsText(screen.root(), "No notes yet."));
  screen.type("native-notebook-note-input-input", "   ");
  screen.tapAndSettle("native-notebook-add-note");
  EXPECT_EQ(screen.status(), "Write a note first.");
  EXPECT_EQ(find<ui::MultilineTextField>(screen.root(), "native-notebook-note-input").controller().text(), "   ")
      << "the field keeps its text";
  // The message alone would not show that the refused text stayed out of the list.
  EXPECT_TRUE(screen.page->notes().empty());

  // Control+A selects the three spaces left from the refusal, so typing "first" replaces them
  // instead of following them.
  pressKey(find(screen.root(), "native-notebook-note-input-input"), GDK_KEY_a, GDK_CONTROL_MASK);
  screen.type("native-notebook-note-input-input", "first");
  screen.tapAndSettle("native-notebook-add-note");
  EXPECT_EQ(screen.status(), "Note kept for this open session.");
  screen.type("native-notebook-note-input-input", "second");
  screen.tapAndSettle("native-notebook-add-note");
  // Nothing was selected before typing "second", so this exact comparison also shows that a kept
  // note leaves the field empty; otherwise the entry would still hold "first" as well.
  EXPECT_EQ(screen.page->notes(), (std::vector<std::string>{"second", "first"}));
  EXPECT_TRUE(showsText(find(screen.root(), "native-notebook-note-0"), "second")) << "the second note on top";
  EXPECT_TRUE(showsText(screen.root(), "Saved this session"));

  // Row keys count positions, not notes: with "second" at 0 and "first" at 1, removing row 0 moves
  // "first" up to key 0.
  screen.tapAndSettle("native-notebook-note-0-remove");
  EXPECT_EQ(screen.page->notes(), std::vector<std::string>{"first"});
  EXPECT_TRUE(showsText(find(screen.root(), "native-notebook-note-0"), "first"));
}

TEST(NativeDesktopNotebookTest, RefinedCountsNotesAndStrikesACheckedReminder) {
  NotebookScreen screen({.refined = true, .width = 1440, .height = 900});
  screen.type("native-notebook-note-input-input", "one");
  screen.tapAndSettle("native-notebook-add-note");
  EXPECT_TRUE(showsText(screen.root(), "1 note this session"));

  screen.tapAndSettle("native-notebook-section-reminders");
  // The message was set in the notes section and no reminder has been touched yet, so seeing it
  // here means that changing section does not reset it.
  EXPECT_TRUE(showsText(screen.root(), "Note kept for this open session.")) << "the status line is shared";
  EXPECT_EQ(dynamic_cast<ui::TintedIcon&>(find(screen.root(), "native-notebook-section-reminders-icon")).iconName(),
            "emblem-ok-symbolic") << "the selected section shows the check circle";
  screen.tapAndSettle("native-notebook-add-reminder");
  EXPECT_EQ(screen.status(), "Name the reminder first.");
  screen.type("native-notebook-reminder-input-input", "Call mum");
  screen.tapAndSettle("native-notebook-add-reminder");
  EXPECT_EQ(screen.status(), "Reminder kept for this open session.");
  EXPECT_TRUE(showsText(screen.root(), "0 of 1 complete"));
  EXPECT_FALSE(find<Gtk::CheckButton>(screen.root(), "native-notebook-reminder-0-check").get_active());

  // The count is taken just before the tap, so toggle sounds from earlier steps cannot satisfy the
  // check at the end.
  const int toggledOn = screen.harness.sounds.count(sound::DiroOsSoundEvent::toggleEnabled);
  tap(find(screen.root(), "native-notebook-reminder-0-check"));
  screen.harness.settle();
  EXPECT_TRUE(screen.page->reminders().at(0).done);
  EXPECT_TRUE(showsText(screen.root(), "1 of 1 complete"));
  // get_label returns the markup as it was set; get_text would drop the tags and the strike could
  // not be seen.
  EXPECT_EQ(find<Gtk::Label>(screen.root(), "native-notebook-reminder-0-title").get_label(), "<s>Call mum</s>");
  // The sound may be recorded after the widgets have settled, hence the wait for a count above the
  // earlier one.
  EXPECT_TRUE(pumpUntil([&] { return screen.harness.sounds.count(sound::DiroOsSoundEvent::toggleEnabled) > toggledOn; },
                        "the toggle-on sound"));
}

TEST(NativeDesktopNotebookTest, PlainReminderIsNotStruckThrough) {
  NotebookScreen screen;
  screen.tapAndSettle("native-notebook-section-reminders");
  EXPECT_EQ(dynamic_cast<ui::TintedIcon&>(find(screen.root(), "native-notebook-section-reminders-icon")).iconName(),
            "view-list-symbolic");
  screen.type("native-notebook-reminder-input-input", "Water plants");
  screen.tapAndSettle("native-notebook-add-reminder");
  tap(find(screen.root(), "native-notebook-reminder-0-check"));
  screen.harness.settle();
  EXPECT_TRUE(screen.page->reminders().at(0).done);
  EXPECT_EQ(find<Gtk::Label>(screen.root(), "native-notebook-reminder-0-title").get_label(), "Water plants");
  // The reminder is done at this point, so the missing line shows that the plain look leaves the
  // count out, not that there was nothing to count.
  EXPECT_FALSE(showsText(screen.root(), "1 of 1 complete"));
}

TEST(NativeDesktopNotebookTest, WeatherPreparesNothingAndKeepsThePlace) {
  NotebookScreen screen;
  screen.tapAndSettle("native-notebook-section-weather");
  screen.tapAndSettle("native-notebook-weather-prepare");
  EXPECT_EQ(screen.status(), "Enter a place first. No location was requested.");
  // The spaces around the name check two results at once: the message names the trimmed "Leeds",
  // while the field still holds " Leeds " as typed.
  screen.type("native-notebook-weather-place-input", " Leeds ");
  screen.tapAndSettle("native-notebook-weather-prepare");
  EXPECT_EQ(screen.status(), "Weather request prepared for Leeds. The network and location adapter is not connected.");
  EXPECT_EQ(find<ui::TextField>(screen.root(), "native-notebook-weather-place").controller().text(), " Leeds ");
}

TEST(NativeDesktopNotebookTest, AppearanceChoiceMovesTheMarkStaysOnNotesAndIsGoneWhenReopened) {
  {
    NotebookScreen screen;
    screen.tapAndSettle("native-notebook-section-appearance");
    // Each choice has its icon under the choice's key plus "-mark". The cast to a reference throws
    // if that widget is not a TintedIcon, so a wrong key fails the test instead of giving an empty
    // name.
    auto mark = [&](const char* key) {
      return dynamic_cast<ui::TintedIcon&>(find(screen.root(), std::string(key) + "-mark")).iconName();
    };
    EXPECT_EQ(mark("native-notebook-appearance-system-dark"), "emblem-ok-symbolic");
    screen.tapAndSettle("native-notebook-appearance-high-contrast");
    EXPECT_EQ(mark("native-notebook-appearance-high-contrast"), "emblem-ok-symbolic");
    EXPECT_NE(mark("native-notebook-appearance-system-dark"), "emblem-ok-symbolic");
    EXPECT_EQ(screen.status(), "High contrast selected for this session.");
    screen.tapAndSettle("native-notebook-section-notes");
    EXPECT_EQ(screen.status(), "High contrast selected for this session.");
    screen.tapAndSettle("native-desktop-tool-back");
    EXPECT_EQ(screen.closes, 1);
  }
  // The first screen went out of scope with the block above, so this page cannot share a live
  // widget with it. Defaults here mean that the choice, the section and the status were held by
  // the closed page alone.
  NotebookScreen reopened;
  EXPECT_EQ(reopened.page->section(), DiroNativeDesktopNotebook::Section::notes);
  EXPECT_EQ(reopened.page->appearanceChoice(), "System dark");
  EXPECT_EQ(reopened.status(), "");
  EXPECT_TRUE(reopened.page->notes().empty());
}

TEST(NativeDesktopNotebookTest, ScreenshotsAtTabletSize) {
  for (const PresentationCase& look : allPresentations()) {
    SCOPED_TRACE(look.name);
    // The size must agree with the one in the file name below. The harness gets the address of the
    // loop's element, which stays alive until the end of each turn.
    DesktopPageHarness harness({.refined = true, .width = 1440, .height = 900, .presentation = &look});
    auto& page = harness.open(std::make_unique<DiroNativeDesktopNotebook>([] {}));
    typeInto(find(harness.root(), "native-notebook-note-input-input"), "Plan the garden beds");
    // Adding the note puts both a row and a status message into the picture; settling afterwards
    // keeps it from being taken halfway through the update.
    press(harness.root(), "native-notebook-add-note");
    harness.settle();
    (void)page;
    saveScreenshot(harness.window().window(), look.screenshotName("desktop-notebook-1440x900"));
  }
}

}  // namespace
}  // namespace diro::desktop
