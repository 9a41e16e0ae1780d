/*
 * Drives the orb directory screen and the saved Orbits list in a GTK window over a real folder
 * tree, then checks what is shown and what is left on disk. A test builds an OrbScreenWindow,
 * takes its inputs, changes them where it needs another folder or callback, and opens the page.
 * Work the page starts can end later, so tests wait with pumpUntil or nextSnackBar before they
 * read results. Animation time is separate and moves when a test advances window.frames(). Kept
 * preferences are read through a DiroFileOrbStore of the test's own on the same path, so those
 * checks see the stored file, not the page's memory.
 */
#include <diro/files/orbs/orb_directory_screen.h>

#include "orb_screens_fixture.h"

#include <diro/testing/list_rows.h>

#include <gtkmm/clipboard.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>

namespace diro::files::orbs {
namespace {

using test::OrbScreenWindow;

// Replaces the name field's text by `text` as a user pasting it does.
void pasteInto(Gtk::Entry& entry, const std::string& text) {
  // Control+A selects the whole text, so the paste or the BackSpace that follows replaces it
  // instead of adding to it. Pasting also brings in characters that a key press would not: a Tab
  // key normally moves the focus, while a pasted tab lands in the text.
  testing::pressKey(entry, GDK_KEY_a, GDK_CONTROL_MASK);
  if (text.empty()) {
    testing::pressKey(entry, GDK_KEY_BackSpace);
    return;
  }
  Gtk::Clipboard::get()->set_text(text);
  testing::pressKey(entry, GDK_KEY_v, GDK_CONTROL_MASK);
}

// Gives an empty string both when the error widget is absent and when its text is blank, since
// dynamic_cast of a null pointer gives null. A check against "" therefore accepts either way of
// showing no error.
std::string shownError(Gtk::Widget& window) {
  Gtk::Widget* error = testing::maybeFind(window, "orbs-folder-name-error");
  auto* text = dynamic_cast<Gtk::Label*>(error);
  return text ? text->get_text() : "";
}

TEST(OrbDirectoryScreen, TheNewFolderDialogLetsOnlyAllowedNamesThrough) {
  OrbScreenWindow window;
  DiroOrbDirectoryScreen& screen = window.open(window.inputs());
  testing::press(window.window(), "orbs-new-folder");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbs-folder-name-input"); },
                                 "the New Folder dialog"));
  // Both references are used through all the cases below, so the dialog has to keep the same entry
  // and button while its error text changes.
  auto& entry = testing::find<Gtk::Entry>(window.window(), "orbs-folder-name-input");
  auto& create = testing::find<Gtk::Button>(window.window(), "orbs-create-folder");
  // Nothing typed yet: no error, and no way to create.
  EXPECT_EQ(shownError(window.window()), "");
  EXPECT_FALSE(create.get_sensitive());
  EXPECT_TRUE(entry.has_focus());

  const std::string bad = "Use a name without slashes, control characters, or surrounding spaces.";
  // The length limit is counted in bytes, not characters. The sign added here takes three bytes in
  // UTF-8, so 85 of them make 255 bytes and are accepted, while the case with one more makes 258
  // and is refused.
  std::string long85;
  for (int i = 0; i < 85; ++i) long85 += "\xE2\x82\xAC";
  struct Case {
    std::string name;
    std::string error;
  };
  // "x" comes first so that the empty case is reached by clearing a typed name: an emptied field
  // shows an error, while the untouched field above showed none. In the last case the literal is
  // split before "b" because a hex escape takes every hex digit after it, and "b" is one. That
  // name holds a no-break space in its middle, which is allowed; only surrounding spaces are
  // refused.
  const std::vector<Case> cases = {
      {"x", ""},
      {"", "Enter a folder name."},
      {" a", bad},
      {".", bad},
      {"..", bad},
      {"a/b", bad},
      {"a\tb", bad},
      {long85, ""},
      {long85 + "\xE2\x82\xAC", "This folder name is too long."},
      {"a\xC2\xA0" "b", ""},
  };
  for (const Case& c : cases) {
    pasteInto(entry, c.name);
    testing::pump();
    // Shows that the field keeps a refused name as it was pasted, so the error checked next
    // belongs to this name and not to a shortened or filtered one.
    EXPECT_EQ(entry.get_text(), c.name);
    EXPECT_EQ(shownError(window.window()), c.error) << "name: " << c.name;
    // The button follows the error exactly: it can be pressed when the sentence is empty and at no
    // other time.
    EXPECT_EQ(create.get_sensitive(), c.error.empty()) << "name: " << c.name;
  }
  // Submitting a refused name from the keyboard keeps the dialog open with its sentence.
  pasteInto(entry, "a/b");
  testing::pressKey(entry, GDK_KEY_Return);
  EXPECT_EQ(shownError(window.window()), bad);
  EXPECT_TRUE(testing::maybeFind(window.window(), "orbs-folder-name-input"));

  pasteInto(entry, "Field Notes");
  testing::press(window.window(), "orbs-create-folder");
  EXPECT_EQ(window.nextSnackBar(), "Orb created.");
  EXPECT_TRUE(std::filesystem::is_directory(window.path("Field Notes")));
  EXPECT_FALSE(testing::maybeFind(window.window(), "orbs-folder-name-input"));
  // The folder is read again with the new orb, and the view takes the next operation.
  ASSERT_TRUE(testing::pumpUntil([&] { return screen.canvas() && screen.canvas()->placementOf(window.path("Field Notes")); },
                                 "the new orb"));
  testing::press(window.window(), "orbs-new-folder");
  EXPECT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbs-folder-name-input"); },
                                 "the New Folder dialog again"));
  testing::pressKey(testing::find<Gtk::Entry>(window.window(), "orbs-folder-name-input"), GDK_KEY_Escape);
}

TEST(OrbDirectoryScreen, AddingAFolderAsAnOrbitTwiceKeepsOneRecord) {
  OrbScreenWindow window;
  window.open(window.inputs());
  testing::press(window.window(), "orbs-view-list");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbs-directory-list"); },
                                 "the list"));
  // The same action runs twice on the same folder. The first pass adds the record and the second
  // finds it there, so the sentence tells the two outcomes apart while the stored count below
  // stays at one.
  const std::vector<std::string> expected = {"Added to your Orbits.", "Already in your Orbits."};
  for (const std::string& sentence : expected) {
    // Keeping the Orbit rebuilds the list; its rows come with the next layout.
    testing::findRow(window.window(), "orbs-entry-" + window.path("Beta"));
    testing::press(testing::find<Gtk::Button>(window.window(), "orbs-folder-actions-" + window.path("Beta")));
    ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbs-promote-folder"); },
                                   "the folder actions"));
    testing::press(window.window(), "orbs-promote-folder");
    EXPECT_EQ(window.nextSnackBar(), sentence);
  }
  // A fresh store reads the file the screen wrote. The temporary store lives to the end of the
  // full expression, so it outlasts the load that runUntilComplete carries through.
  DiroFileOrbPreferences stored = platform::runUntilComplete(DiroFileOrbStore(diroFileOrbsPath(window.home())).load());
  ASSERT_EQ(stored.orbits().size(), 1u);
  EXPECT_EQ(stored.orbits()[0].path(), window.path("Beta"));
  EXPECT_EQ(stored.orbits()[0].name(), "Beta");
  // With a start position of 0, rfind can match only at the very beginning, so a result of 0 means
  // the id starts with "local-" and any other id gives npos.
  EXPECT_EQ(stored.orbits()[0].id().rfind("local-", 0), 0u);
}

// Animations on, as on a phone; the test display turns them off.
class WithAnimations {
 public:
  // The setting belongs to the default GtkSettings object, which all windows of the test display
  // share, so it has to be undone before another test runs.
  WithAnimations() { Gtk::Settings::get_default()->property_gtk_enable_animations() = true; }
  // Sets the value to false rather than to what it was before. Two of these alive at once would
  // end with animations off as soon as the first is destroyed.
  ~WithAnimations() { Gtk::Settings::get_default()->property_gtk_enable_animations() = false; }
};

TEST(OrbDirectoryScreen, TheRevolutionStopsWhileOrganizingAndGoesOnFromItsAngle) {
  // Declared before the window, so animations are on while the window is built and go off only
  // after it is destroyed; locals are destroyed in reverse order.
  WithAnimations animations;
  OrbScreenWindow window;
  DiroOrbDirectoryScreen& screen = window.open(window.inputs());
  ASSERT_TRUE(screen.canvas());
  for (int i = 0; i < 30; ++i) window.frames().advance();
  const double turned = screen.canvas()->angle();
  EXPECT_GT(turned, 0);
  EXPECT_TRUE(screen.canvas()->revolving());

  testing::press(window.window(), "orbs-stop-spin");
  EXPECT_FALSE(screen.canvas()->revolving());
  const double stopped = screen.canvas()->angle();
  for (int i = 0; i < 30; ++i) window.frames().advance();
  // Exact equality is meant here: while organizing, a frame must add nothing at all to the angle,
  // not merely little.
  EXPECT_EQ(screen.canvas()->angle(), stopped);
  EXPECT_TRUE(testing::showsText(window.window(), "Drag together to combine \u00B7 Pinch a sphere to resize"));

  testing::press(window.window(), "orbs-stop-spin");
  EXPECT_TRUE(screen.canvas()->revolving());
  window.frames().advance();
  window.frames().advance();
  EXPECT_GT(screen.canvas()->angle(), stopped);
  // The lower bound shows that the orbs move again. The upper bound shows that they go on from the
  // angle where they stopped, without a jump to make up for the 30 frames that passed meanwhile.
  EXPECT_LT(screen.canvas()->angle(), stopped + 0.01);
}

TEST(OrbDirectoryScreen, DraggingAnOrbOntoAnotherMergesItsFolder) {
  // Wide enough that a finger can carry an orb across the fitted canvas on screen.
  OrbScreenWindow window(testing::allPresentations().front(), 1000, 900);
  DiroOrbDirectoryScreen& screen = window.open(window.inputs());
  // Organizing has to come first: it is the mode in which orbs are dragged together, and it holds
  // the angle still, so the movement worked out below stays right for the whole drag.
  testing::press(window.window(), "orbs-stop-spin");
  DiroOrbCanvas& canvas = *screen.canvas();
  auto onWindow = [&](DiroOrbPoint point) {
    int x = 0;
    int y = 0;
    canvas.translate_coordinates(*canvas.get_toplevel(), static_cast<int>(point.x), static_cast<int>(point.y), x, y);
    return testing::WindowPoint{static_cast<double>(x), static_cast<double>(y)};
  };
  // A finger's movement moves the orb by as many canvas units, turned back by the revolution.
  const DiroOrbLayout alpha = *canvas.placementOf(window.path("Alpha"));
  const DiroOrbLayout beta = *canvas.placementOf(window.path("Beta"));
  // Placements are offsets within the unturned layout, so their difference is the way from Alpha
  // to Beta before the revolution; turning it by the current angle gives the way on screen. It is
  // used unscaled. On a canvas drawn smaller than its layout, the finger's end point is therefore
  // not where Beta is drawn, and aiming at Beta's drawn place would carry Alpha too short a way.
  const DiroOrbPoint carried = diroRotated(beta.dx() - alpha.dx(), beta.dy() - alpha.dy(), canvas.angle());
  const DiroOrbPoint start = *canvas.orbOnScreen(window.path("Alpha"));
  const testing::WindowPoint from = onWindow(start);
  const testing::WindowPoint to = onWindow({start.x + carried.x, start.y + carried.y});
  testing::swipe(canvas, 7, from, to, 1000, 400, 8);
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbs-drop-merge"); },
                                 "the Organize Dara dialog"));
  EXPECT_TRUE(testing::showsText(window.window(), "Alpha \u2192 Beta"));
  testing::press(window.window(), "orbs-drop-merge");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbs-confirm-operation"); },
                                 "the confirmation"));
  EXPECT_TRUE(testing::showsText(window.window(), "Merge Dara?"));
  testing::press(window.window(), "orbs-confirm-operation");
  EXPECT_EQ(window.nextSnackBar(), "Dara merged.");
  EXPECT_TRUE(std::filesystem::exists(window.path("Beta/a.txt")));
  // A merge moves the files and then leaves no source folder: a.txt is now under Beta and Alpha
  // itself is gone.
  EXPECT_FALSE(std::filesystem::exists(window.path("Alpha")));
  // The target grew from two orbs without a placement.
  DiroFileOrbPreferences stored = platform::runUntilComplete(DiroFileOrbStore(diroFileOrbsPath(window.home())).load());
  // The key is built from the folder on show and the orb's path, and the lookup gives an optional,
  // empty when nothing is stored for that orb. It is asserted first because reading the diameter
  // of an empty optional is undefined.
  std::optional<DiroOrbLayout> grown = stored.layout(diroOrbLayoutKey(window.home(), window.path("Beta")));
  ASSERT_TRUE(grown);
  EXPECT_NEAR(grown->diameter(), 135.76, 0.01);
}

TEST(OrbDirectoryScreen, TheFileManagerPageInEveryPresentation) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    // Each look gets a new window at each size, so nothing carries over from one picture to the
    // next. At 360 pixels wide the page is only opened, drawn and captured; the check for the
    // workspace card applies to the 1440 pixel width.
    for (const auto& [width, height] : {std::pair{360, 720}, std::pair{1440, 900}}) {
      OrbScreenWindow window(look, width, height);
      window.open(window.inputs());
      // A frame is drawn before the capture, so that the picture shows the page after its layout.
      testing::pumpFrame(window.window().window());
      // On a tablet the body stands in the rounded workspace card.
      if (width > 760) EXPECT_TRUE(testing::maybeFind(window.window(), "files-tablet-workspace"));
      testing::saveScreenshot(window.window().window(), look.screenshotName("files-orbs-" + std::to_string(width) + "x" +
                                                                            std::to_string(height)));
    }
  }
}

}  // namespace
}  // namespace diro::files::orbs

namespace diro::files::orbs {
namespace {

// Turns a point in the widget's own coordinates into one in its toplevel window, the space in
// which the touch and click helpers take their points. GTK translates whole pixels, so fractions
// are cut off first: 10.7 goes in as 10, and the result can be off by up to a pixel.
testing::WindowPoint onWindow(Gtk::Widget& widget, DiroOrbPoint point) {
  int x = 0;
  int y = 0;
  widget.translate_coordinates(*widget.get_toplevel(), static_cast<int>(point.x), static_cast<int>(point.y), x, y);
  return {static_cast<double>(x), static_cast<double>(y)};
}

// Two fingers on the orb at `centre` move apart from 16 to 112 pixels and lift.
void pinchApart(DiroOrbCanvas& canvas, DiroOrbPoint centre) {
  // Offsets go along the x axis only and are mirrored, so after both fingers have moved their
  // midpoint is back on the orb's centre and the gesture spreads without carrying the orb.
  auto at = [&](double dx) { return onWindow(canvas, {centre.x + dx, centre.y}); };
  testing::touch(canvas, testing::TouchPhase::begin, 1, at(-8), 1000);
  testing::touch(canvas, testing::TouchPhase::begin, 2, at(8), 1010);
  // At step 6 the fingers stand at -56 and 56, so 112 pixels apart, seven times the 16 they began
  // with. Their times interleave and keep rising: finger 1 moves at 1030 to 1130, finger 2 five
  // later each time, and the lifts follow at 1200 and 1210.
  for (int step = 1; step <= 6; ++step) {
    testing::touch(canvas, testing::TouchPhase::update, 1, at(-8 - 8 * step), 1010 + 20 * step);
    testing::touch(canvas, testing::TouchPhase::update, 2, at(8 + 8 * step), 1015 + 20 * step);
  }
  testing::touch(canvas, testing::TouchPhase::end, 1, at(-56), 1200);
  testing::touch(canvas, testing::TouchPhase::end, 2, at(56), 1210);
  testing::pump();
}

// Carried over another orb while organizing, that orb's ring and glow come over 150 ms of
// frames, and go over 150 ms when the finger moves off it again; then nothing ticks.
TEST(OrbDirectoryScreen, ADropTargetsHighlightComesAndGoesOverAHundredAndFiftyMilliseconds) {
  WithAnimations animations;
  OrbScreenWindow window(testing::allPresentations().front(), 1000, 900);
  DiroOrbDirectoryScreen& screen = window.open(window.inputs());
  testing::press(window.window(), "orbs-stop-spin");
  DiroOrbCanvas& canvas = *screen.canvas();
  const std::string beta = window.path("Beta");
  const DiroOrbLayout alphaPlace = *canvas.placementOf(window.path("Alpha"));
  const DiroOrbLayout betaPlace = *canvas.placementOf(beta);
  const DiroOrbPoint carried = diroRotated(betaPlace.dx() - alphaPlace.dx(), betaPlace.dy() - alphaPlace.dy(), canvas.angle());
  const DiroOrbPoint start = *canvas.orbOnScreen(window.path("Alpha"));
  const testing::WindowPoint from = onWindow(canvas, start);
  const testing::WindowPoint over = onWindow(canvas, {start.x + carried.x, start.y + carried.y});
  // Moves the held finger in eight equal steps that start from `from`, whatever place the finger
  // is at. That suits the way out only, which is why the way back below has a loop of its own
  // starting from `over`.
  auto moveTo = [&](testing::WindowPoint to, std::uint32_t time) {
    for (int step = 1; step <= 8; ++step) {
      const double share = step / 8.0;
      testing::touch(canvas, testing::TouchPhase::update, 7,
                     {from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share}, time + 20 * step);
    }
    testing::pump();
    // Drawing this frame does not advance the highlight, which is still expected to be 0
    // afterwards. Its time moves only through window.frames(), and that keeps the fractions below
    // exact.
    testing::pumpFrame(canvas);
  };
  auto frames = [&](int milliseconds) { window.frames().advance(std::chrono::milliseconds(milliseconds)); };

  testing::touch(canvas, testing::TouchPhase::begin, 7, from, 1000);
  moveTo(over, 1000);
  ASSERT_EQ(canvas.gestures().targetOrb(), beta);
  EXPECT_EQ(canvas.highlightOf(beta), 0) << "nothing yet before a frame";
  // The first frame only marks the start and adds no progress. After 75 ms more the share is 75 /
  // 150 = 0.5; if the 16 ms counted too, it would be 91 / 150, about 0.61, and the check would
  // fail.
  frames(16);  // the first frame of the change
  frames(75);
  EXPECT_NEAR(canvas.highlightOf(beta), 0.5, 0.01) << "halfway after 75 ms";
  EXPECT_TRUE(canvas.highlightMoving());
  frames(75);
  // The two steps of 75 ms add up to the full 150, so the value must be exactly 1 and not just
  // close to it. A highlight that stopped a little short would keep the canvas asking for frames.
  EXPECT_EQ(canvas.highlightOf(beta), 1);
  EXPECT_FALSE(canvas.highlightMoving()) << "settled, the canvas asks for no more frames";

  // The finger goes back where it started: the highlight goes the same way.
  for (int step = 1; step <= 8; ++step) {
    const double share = step / 8.0;
    testing::touch(canvas, testing::TouchPhase::update, 7,
                   {over.x + (from.x - over.x) * share, over.y + (from.y - over.y) * share}, 2000 + 20 * step);
  }
  testing::pump();
  testing::pumpFrame(canvas);
  // Back at its starting place the carried orb is over no other orb, and it does not count as its
  // own target.
  ASSERT_EQ(canvas.gestures().targetOrb(), std::nullopt);
  frames(16);
  frames(100);
  // Again the 16 ms frame only starts the change. After 100 of the 150 ms, a third of the
  // highlight is left, about 0.33; the 50 ms that follow bring it to exactly 0.
  EXPECT_NEAR(canvas.highlightOf(beta), 1 - 100.0 / 150, 0.01);
  frames(50);
  EXPECT_EQ(canvas.highlightOf(beta), 0);
  EXPECT_FALSE(canvas.highlightMoving());
  // The finger lifts while there is no target, so the test ends without a merge question. Its
  // time, 2400, comes after the last movement at 2160.
  testing::touch(canvas, testing::TouchPhase::end, 7, from, 2400);
  testing::pump();
}

// When the kept placements cannot be written, the canvas says so for four seconds, and the orb
// stays where the pinch put it.
TEST(OrbDirectoryScreen, APlacementThatCannotBeSavedSaysSoAndTheOrbKeepsItsNewSize) {
  OrbScreenWindow window;
  DiroOrbDirectoryScreen& page = window.open(window.inputs());
  // A folder where the placements are kept: no file can be written there.
  const std::filesystem::path kept = diroFileOrbsPath(window.home());
  // Any file already there has to go first, because create_directories cannot make a folder where
  // a regular file stands. If there is none, remove just returns false. create_directories also
  // makes the parent folders that are still missing.
  std::filesystem::remove(kept);
  std::filesystem::create_directories(kept);
  DiroOrbCanvas& canvas = *page.canvas();
  // The seven-fold spread takes the orb to its largest diameter, 220. The placement on the canvas
  // changes first and the save follows, so a failed save is reported without taking the new size
  // back.
  pinchApart(canvas, *canvas.orbOnScreen(window.path("Beta")));
  EXPECT_EQ(window.nextSnackBar(), "Orb placement could not be saved.");
  EXPECT_EQ(canvas.placementOf(window.path("Beta"))->diameter(), 220) << "the new size stays on screen";
}

TEST(OrbDirectoryScreen, AFolderOpensAsACardThatWalksInPlaceAndCloses) {
  OrbScreenWindow window;
  // The stored default is the canvas; a card still starts with the list.
  DiroOrbDirectoryScreen& page = window.open(window.inputs());
  ASSERT_EQ(page.presentation(), DiroFilePresentation::orbs);
  testing::clickAt(window.window(), onWindow(*page.canvas(), *page.canvas()->orbOnScreen(window.path("Alpha"))));
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbs-folder-card"); }, "the card"));
  // The same card is used to the end of the walk: opening `inner` and going back change its
  // content in place, and a card that was replaced would leave this reference dangling.
  Gtk::Widget& card = *testing::maybeFind(window.window(), "orbs-folder-card");
  EXPECT_EQ(testing::find<Gtk::Label>(card, "orbs-title").get_text(), "Alpha");
  EXPECT_EQ(testing::find<Gtk::Label>(card, "orbs-path").get_text(), window.path("Alpha"));
  // One button does both jobs. In the folder the card was opened on it says "Close" and closes the
  // card; one folder deeper it says "Back" and returns to the parent.
  EXPECT_EQ(testing::find<Gtk::Widget>(card, "orbs-back").get_tooltip_text(), "Close");
  testing::tap(testing::findRow(card, "orbs-entry-" + window.path("Alpha/inner")));
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::find<Gtk::Label>(card, "orbs-title").get_text() == "inner"; },
                                 "the inner folder in place"));
  // The title changes at once; the listing comes when its load ends.
  EXPECT_TRUE(testing::pumpUntil(
      [&] { return testing::showsText(card, "This folder is empty. Create a folder to begin."); }, "the empty folder"));
  EXPECT_EQ(testing::find<Gtk::Widget>(card, "orbs-back").get_tooltip_text(), "Back");
  // A system back goes one folder back and leaves the card open.
  EXPECT_TRUE(window.navigator().maybePop());
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::find<Gtk::Label>(card, "orbs-title").get_text() == "Alpha"; },
                                 "back at the card's folder by the system back"));
  // The title is back before the rows are, so the list has to be waited for before a row in it can
  // be tapped.
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(card, "orbs-directory-list"); }, "its list"));
  testing::tap(testing::findRow(card, "orbs-entry-" + window.path("Alpha/inner")));
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::find<Gtk::Label>(card, "orbs-title").get_text() == "inner"; },
                                 "the inner folder again"));
  testing::press(card, "orbs-back");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::find<Gtk::Label>(card, "orbs-title").get_text() == "Alpha"; },
                                 "back at the card's folder"));
  testing::press(card, "orbs-back");
  EXPECT_TRUE(testing::pumpUntil([&] { return !testing::maybeFind(window.window(), "orbs-folder-card"); },
                                 "the card to close"));
}

TEST(OrbDirectoryScreen, TheMiscellaneousOrbShowsOnlyTheLooseFiles) {
  OrbScreenWindow window;
  DiroOrbDirectoryScreen& page = window.open(window.inputs());
  // The orb has a path made up from the home folder's path, and that is how the canvas finds it.
  // The files listed in its card keep their real paths under home, as the row for notes.txt shows.
  const std::string miscellaneous = diroMiscellaneousOrbPath(window.home());
  testing::clickAt(window.window(), onWindow(*page.canvas(), *page.canvas()->orbOnScreen(miscellaneous)));
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbs-folder-card"); }, "the sheet"));
  Gtk::Widget& card = *testing::maybeFind(window.window(), "orbs-folder-card");
  testing::findRow(card, "orbs-entry-" + window.path("notes.txt"));
  // Absence is checked only after the row for notes.txt has been looked up. In a card whose
  // listing had not come yet, Beta would be missing for the wrong reason.
  EXPECT_FALSE(testing::maybeFind(card, "orbs-entry-" + window.path("Beta")));
  for (const char* absent : {"orbs-view-directory", "orbs-add-orbit", "orbs-new-folder"}) {
    EXPECT_FALSE(testing::maybeFind(card, absent)) << absent;
  }
  EXPECT_EQ(testing::find<Gtk::Label>(card, "orbs-title").get_text(), "Miscellaneous");
}

TEST(OrbDirectoryScreen, TheDefaultViewIsKeptForTheNextFileManagerPage) {
  OrbScreenWindow window;
  window.open(window.inputs());
  testing::press(window.window(), "orbs-view-list");
  testing::press(window.window(), "orbs-make-default");
  // The confirmation is taken before the next page is opened, so that page starts after the save
  // was reported. It gets no view of its own and must take the stored one.
  EXPECT_EQ(window.nextSnackBar(), "Default view saved.");
  DiroOrbDirectoryScreen& next = window.open(window.inputs());
  EXPECT_EQ(next.presentation(), DiroFilePresentation::directory);
}

TEST(OrbDirectoryScreen, AnUnreadableFolderOffersToReadAgain) {
  OrbScreenWindow window;
  DiroOrbDirectoryInputs inputs = window.inputs();
  // The scripted folder's switch, not a guard of a wait: the loader the screen keeps holds a
  // share of it, since the screen (in the window declared first) goes after this test's locals.
  auto fail = std::make_shared<bool>(true);
  // `path` is taken by value because a coroutine copies its parameters into its frame, where a
  // reference could outlive its source. Captures are not copied there: `fail` is read through the
  // lambda object, which must therefore live as long as the task runs.
  inputs.loadDirectory = [fail](std::string path) -> platform::Task<DiroDirectoryListing> {
    // The flag is read at each load, so clearing it later makes the retry succeed through the same
    // loader.
    if (*fail) throw DiroFileSystemError("Permission denied", path, "opendir", EACCES);
    DiroDirectoryListing listing;
    // As many entries as the sentence at the end names. The truncated mark is set separately, and
    // the page has to say that the listing is cut short.
    for (int i = 0; i < 500; ++i) listing.entries.push_back({path + "/f" + std::to_string(i), DiroEntryKind::file});
    listing.truncated = true;
    co_return listing;
  };
  window.openPage(std::make_unique<DiroOrbDirectoryScreen>(std::move(inputs)));
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbs-retry"); }, "the retry"));
  EXPECT_TRUE(testing::showsText(window.window(), "Folder unavailable. Retry"));
  *fail = false;
  testing::press(window.window(), "orbs-retry");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbs-truncated"); },
                                 "the truncated listing"));
  EXPECT_TRUE(testing::showsText(window.window(), "Showing the first 500 items."));
}

TEST(OrbDirectoryScreen, AnOrbDroppedOnTheParentBarMovesUpAFolder) {
  OrbScreenWindow window(testing::allPresentations().front(), 1000, 900);
  window.tree().makeDirectory("Alpha/second");
  DiroOrbDirectoryInputs inputs = window.inputs();
  // Only the path and title change; the home folder stays above. The page therefore starts in a
  // folder that has a parent, which the parent bar needs.
  inputs.path = window.path("Alpha");
  inputs.title = "Alpha";
  DiroOrbDirectoryScreen& page = window.open(std::move(inputs));
  testing::press(window.window(), "orbs-stop-spin");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbs-parent-bar"); }, "the bar"));
  DiroOrbCanvas& canvas = *page.canvas();
  // Read after the bar has appeared. The bar shares the page with the canvas, so a point taken
  // earlier could be out of date by the time the finger goes down.
  const DiroOrbPoint inner = *canvas.orbOnScreen(window.path("Alpha/inner"));
  Gtk::Widget& bar = testing::find<Gtk::Widget>(window.window(), "orbs-parent-bar");
  const testing::WindowPoint from = onWindow(canvas, inner);
  const testing::WindowPoint to = testing::pointOnScreen(bar);
  // The finger comes to rest on the bar before it lifts: where it last moved is where it drops.
  testing::touch(canvas, testing::TouchPhase::begin, 5, from, 3000);
  // The last step has a share of 6 / 6 = 1 and so lands exactly on the bar at time 3300, before
  // the lift at 3320. The target is already in window coordinates and needs no translation.
  for (int step = 1; step <= 6; ++step) {
    const double share = step / 6.0;
    testing::touch(canvas, testing::TouchPhase::update, 5,
                   {from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share}, 3000 + 50 * step);
  }
  testing::touch(canvas, testing::TouchPhase::end, 5, to, 3320);
  testing::pump();
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbs-confirm-operation"); },
                                 "the question"));
  EXPECT_TRUE(testing::showsText(window.window(), "inner will move into " + diroFileName(window.home()) + "."));
  testing::press(window.window(), "orbs-confirm-operation");
  EXPECT_EQ(window.nextSnackBar(), "Folder moved up.");
  // Both sides of the move are checked, since a copy would also put the folder in the home
  // directory but leave the old one in Alpha.
  EXPECT_TRUE(std::filesystem::is_directory(window.path("inner")));
  EXPECT_FALSE(std::filesystem::exists(window.path("Alpha/inner")));
}

TEST(OrbDirectoryScreen, APinchWhileBrowsingResizesAnOrbAndKeepsIt) {
  OrbScreenWindow window;
  DiroOrbDirectoryScreen& page = window.open(window.inputs());
  DiroOrbCanvas& canvas = *page.canvas();
  pinchApart(canvas, *canvas.orbOnScreen(window.path("Beta")));
  const std::string key = diroOrbLayoutKey(window.home(), window.path("Beta"));
  DiroFileOrbStore store(diroFileOrbsPath(window.home()));
  // The page saves on its own after the pinch and shows nothing to wait for, so the stored file is
  // loaded again and again until the key turns up.
  ASSERT_TRUE(testing::pumpUntil([&] { return platform::runUntilComplete(store.load()).layout(key).has_value(); },
                                 "the kept placement"));
  // Seven times as far apart: the orb grows to its largest.
  EXPECT_EQ(platform::runUntilComplete(store.load()).layout(key)->diameter(), 220);
  EXPECT_EQ(canvas.placementOf(window.path("Beta"))->diameter(), 220);
}

// The File Manager page whose centre artwork counts the openings of Shared Files.
DiroOrbDirectoryScreen& openCountingSharedFiles(OrbScreenWindow& window, int& opened) {
  DiroOrbDirectoryInputs inputs = window.inputs();
  // The callback keeps a reference to the caller's counter, so the counter must exist for as long
  // as the page may still call it.
  inputs.onOpenCenter = [&opened] { ++opened; };
  return window.open(std::move(inputs));
}

// Animations on, as on a phone.
class AnimatedCentre : public ::testing::Test {
 protected:
  // The fixture is built before the test body and destroyed after it, so animations are on for the
  // whole life of a window made in the body.
  AnimatedCentre() { Gtk::Settings::get_default()->property_gtk_enable_animations() = true; }
  ~AnimatedCentre() override { Gtk::Settings::get_default()->property_gtk_enable_animations() = false; }
};

TEST_F(AnimatedCentre, ATapOnVezovOpensSharedFilesAfterItsWiggleAndADoubleTapOnlyGiggles) {
  OrbScreenWindow window;
  int opened = 0;
  DiroOrbDirectoryScreen& page = openCountingSharedFiles(window, opened);
  DiroOrbCanvas& canvas = *page.canvas();
  testing::press(window.window(), "orbs-stop-spin");
  // Stopping rebuilds the bar above the canvas: the centre is read once that is laid out.
  testing::pumpFrame(canvas);
  const testing::WindowPoint centre = onWindow(canvas, canvas.centreOnScreen());
  testing::clickAt(window.window(), centre);
  // Twenty frames of 20 ms make 400 ms, during which the wiggle still holds the opening back. Five
  // more make 500 ms, and by then it has opened exactly once.
  for (int i = 0; i < 20; ++i) window.frames().advance(std::chrono::milliseconds(20));
  EXPECT_EQ(opened, 0);
  for (int i = 0; i < 5; ++i) window.frames().advance(std::chrono::milliseconds(20));
  EXPECT_EQ(opened, 1);

  // Two taps of a finger in quick succession: the giggle shows and nothing opens.
  for (std::uint32_t at : {50000u, 50150u}) {
    testing::touch(canvas, testing::TouchPhase::begin, 3, centre, at);
    testing::touch(canvas, testing::TouchPhase::end, 3, centre, at + 40);
    testing::pump();
  }
  EXPECT_TRUE(canvas.giggling());
  // Forty frames make 800 ms, more than the 500 ms after which a single tap had opened. The
  // counter still at 1 therefore shows that the opening was dropped, not merely late.
  for (int i = 0; i < 40; ++i) window.frames().advance(std::chrono::milliseconds(20));
  EXPECT_FALSE(canvas.giggling());
  EXPECT_EQ(opened, 1);
}

// The orbs are painted, but a reader finds each as a button named by its label, where it is
// drawn, with a tap's action; the centre is a button that opens Shared Files.
TEST(OrbDirectoryScreen, EachOrbAndTheCentreAreButtonsThatAReaderCanPress) {
  OrbScreenWindow window;
  int opened = 0;
  DiroOrbDirectoryInputs inputs = window.inputs();
  inputs.onOpenCenter = [&opened] { ++opened; };
  DiroOrbDirectoryScreen& page = window.open(std::move(inputs));
  DiroOrbCanvas& canvas = *page.canvas();
  Gtk::Widget& painted = testing::find(canvas, "orbs-orbit-canvas");
  AtkObject* accessible = gtk_widget_get_accessible(painted.gobj());
  std::map<std::string, AtkObject*> elements;
  for (int i = 0; i < atk_object_get_n_accessible_children(accessible); ++i) {
    // The call returns a new reference, which is released at the end of the pass. The map keeps
    // plain pointers, so the tests below rely on the painted widget holding on to its children
    // while it is on screen.
    AtkObject* child = atk_object_ref_accessible_child(accessible, i);
    // Each child must have a name, since a std::string cannot be built from null. Two children
    // with the same name would share one entry, the later replacing the earlier.
    elements[atk_object_get_name(child)] = child;
    EXPECT_EQ(atk_object_get_role(child), ATK_ROLE_PUSH_BUTTON);
    g_object_unref(child);
  }
  for (const char* name : {"Alpha", "Beta", "Gamma", "Miscellaneous", "Open Shared Files"}) {
    EXPECT_TRUE(elements.contains(name)) << name;
  }
  // Where Beta is drawn: its extents hold the middle of its sphere.
  const DiroOrbPoint beta = *canvas.orbOnScreen(window.path("Beta"));
  gint x = 0, y = 0, width = 0, height = 0;
  // The extents are asked for relative to the window, the space onWindow gives too, so the two can
  // be compared. The box is half open: with x at 40 and a width of 96, the middle may lie from 40
  // up to but not including 136.
  atk_component_get_extents(ATK_COMPONENT(elements["Beta"]), &x, &y, &width, &height, ATK_XY_WINDOW);
  const testing::WindowPoint middle = onWindow(painted, beta);
  EXPECT_GE(middle.x, x);
  EXPECT_LT(middle.x, x + width);
  EXPECT_GE(middle.y, y);
  EXPECT_LT(middle.y, y + height);
  // The Miscellaneous orb's action opens what a tap opens; the centre's, Shared Files.
  ASSERT_GE(atk_action_get_n_actions(ATK_ACTION(elements["Miscellaneous"])), 1);
  EXPECT_STREQ(atk_action_get_name(ATK_ACTION(elements["Miscellaneous"]), 0), "click");
  // The return value says only that the action was accepted. The card comes later, hence the wait
  // that follows.
  EXPECT_TRUE(atk_action_do_action(ATK_ACTION(elements["Miscellaneous"]), 0));
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbs-folder-card"); }, "the sheet"));
  EXPECT_EQ(testing::find<Gtk::Label>(*testing::maybeFind(window.window(), "orbs-folder-card"), "orbs-title").get_text(),
            "Miscellaneous");
  EXPECT_TRUE(atk_action_do_action(ATK_ACTION(elements["Open Shared Files"]), 0));
  EXPECT_TRUE(testing::pumpUntil([&] { return opened == 1; }, "Shared Files"));
}

TEST(OrbDirectoryScreen, WithoutAnimationsATapOnVezovOpensAtOnce) {
  OrbScreenWindow window;
  int opened = 0;
  DiroOrbDirectoryScreen& page = openCountingSharedFiles(window, opened);
  // No frame is advanced here, in contrast to the animated test: with animations off there is no
  // wiggle to sit through before the opening.
  testing::clickAt(window.window(), onWindow(*page.canvas(), page.canvas()->centreOnScreen()));
  EXPECT_TRUE(testing::pumpUntil([&] { return opened == 1; }, "Shared Files"));
}

}  // namespace
}  // namespace diro::files::orbs

namespace diro::files::orbs {
namespace {

TEST(SavedOrbitsScreen, ListsTheLocationsOrbitsOpensOneAndBringsThemBack) {
  OrbScreenWindow window;
  // Two Orbits lie in the folder on show and one on another location. The third should stay out of
  // the list and must survive the removals.
  const std::vector<DiroOrbitRecord> seeded = {
      DiroOrbitRecord("local-1", "Beta", DiroOrbitLocation::local, window.path("Beta")),
      DiroOrbitRecord("sd-1", "Card", DiroOrbitLocation::sd, "/media/ada/CARD"),
      DiroOrbitRecord("local-2", "Gamma", DiroOrbitLocation::local, window.path("Gamma"))};
  DiroFileOrbStore store(diroFileOrbsPath(window.home()));
  DiroFileOrbStore::Transform seed = [&](const DiroFileOrbPreferences& now) { return now.copyWith(std::nullopt, seeded); };
  // Seeded before the page opens and carried through to the end, because the transform reads
  // `seeded` by reference while the update runs.
  platform::runUntilComplete(store.update(seed));
  window.open(window.inputs());
  testing::press(window.window(), "orbs-saved-list");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbs-saved-orbits"); }, "the Orbits"));
  ASSERT_TRUE(testing::pumpUntil(
      [&] { return testing::maybeFind(window.window(), "orbs-saved-open-" + window.path("Gamma")); }, "Gamma's card"));
  // Checked once Gamma's card is there. Gamma was seeded after the card on the other location, so
  // the list has been filled by now and the missing path is not just late.
  EXPECT_FALSE(testing::showsText(window.window(), "/media/ada/CARD"));

  // An Orbit opens as a card page; closing it comes back to the list.
  testing::press(window.window(), "orbs-saved-open-" + window.path("Beta"));
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbs-folder-card"); }, "the card"));
  EXPECT_TRUE(testing::pumpUntil([&] { return testing::showsText(window.window(), "b.txt"); }, "Beta's file"));
  testing::press(window.window(), "orbs-back");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbs-saved-orbits"); }, "back"));

  for (const char* name : {"Beta", "Gamma"}) {
    ASSERT_TRUE(testing::pumpUntil(
        [&] { return testing::maybeFind(window.window(), "orbs-remove-" + window.path(name)); }, "the card"));
    testing::press(window.window(), "orbs-remove-" + window.path(name));
    // Each removal is waited out before the next one starts, because the list changes under the
    // lookup for the following card.
    ASSERT_TRUE(testing::pumpUntil(
        [&] { return !testing::maybeFind(window.window(), "orbs-remove-" + window.path(name), ui::Reach::all); },
        "the Orbit to go"));
  }
  EXPECT_TRUE(testing::pumpUntil(
      [&] { return testing::showsText(window.window(), "No additional Orbits yet. Make any folder an Orbit for quick access."); },
      "the empty list"));
  DiroFileOrbPreferences after = platform::runUntilComplete(store.load());
  // The list calls itself empty although a record is left: it counts only its own location's
  // Orbits, and the removals touched nothing but the two chosen records.
  ASSERT_EQ(after.orbits().size(), 1u);
  EXPECT_EQ(after.orbits()[0].id(), "sd-1");
  // Removing an Orbit drops the record and leaves the folder it pointed to.
  EXPECT_TRUE(std::filesystem::is_directory(window.path("Beta")));
}

}  // namespace
}  // namespace diro::files::orbs

namespace diro::files::orbs {
namespace {

TEST(OrbDirectoryScreen, TheFileMenuOpensLocksOnlySignedInAndSendsACopy) {
  OrbScreenWindow window;
  std::vector<std::string> sent;
  std::vector<std::string> opened;
  DiroOrbDirectoryInputs inputs = window.inputs();
  // Stands in for the real hand-over: it notes the path and ends at once. The co_return makes the
  // lambda a coroutine, so that it yields the Task the page awaits.
  inputs.handoffs.shareFile = [&sent](const Gtk::Widget&, std::filesystem::path file) -> platform::Task<void> {
    sent.push_back(file.string());
    co_return;
  };
  inputs.handoffs.openFile = [&opened](const Gtk::Widget&, std::filesystem::path file) -> platform::Task<void> {
    opened.push_back(file.string());
    co_return;
  };
  window.open(std::move(inputs));
  testing::press(window.window(), "orbs-view-list");
  const std::string notes = window.path("notes.txt");
  // Opens the file's menu afresh for each item, since choosing one ends that menu. ASSERT_TRUE
  // returns from the lambda alone, which must return void for it; after a failure the test body
  // goes on with its own checks.
  auto choose = [&](const char* item) {
    testing::findRow(window.window(), "orbs-entry-" + notes);
    testing::press(testing::find<Gtk::Button>(window.window(), "orbs-file-actions-" + notes));
    ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), item); }, item));
    testing::press(window.window(), item);
    testing::pump();
  };
  choose("orbs-file-open");
  EXPECT_TRUE(testing::pumpUntil([&] { return opened.size() == 1; }, "the file to open"));
  // Comparing the whole vector checks the path and the count together: one hand-over, for this
  // file.
  EXPECT_EQ(opened, std::vector<std::string>{notes});
  choose("orbs-file-lock");
  // Nobody is signed in here, so the lock item is offered but answers with a request to sign in.
  EXPECT_EQ(window.nextSnackBar(), "Sign in to lock a file in your Dirav cloud orbit.");
  choose("orbs-file-share");
  EXPECT_TRUE(testing::pumpUntil([&] { return sent.size() == 1; }, "the copy to go"));
  EXPECT_EQ(sent, std::vector<std::string>{notes});
}

}  // namespace
}  // namespace diro::files::orbs
