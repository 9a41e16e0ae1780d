/*
 * Walks the reading screens as a user does, from the shelf of books through the chapter grid to a
 * chapter's verses, and checks filtering, navigation, positioning, revelations and failures. Pages
 * run in a real window over a repository that loads the packaged text or one the test supplies.
 * Work that ends on its own time is awaited with pumpUntil, and pumpFrame then lets the lists
 * build and place their rows. Tests about motion hand the page a manual frame source, so steps and
 * fades advance only when the test says so.
 */
#include <diro/bible/pages/lite_bible.h>

#include "bible_pages_fixture.h"

#include <diro/platform/completer.h>
#include <diro/platform/json.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/readable_text.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>

#include <gtest/gtest.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/settings.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace diro::bible {
namespace {

using test::PageWindow;

platform::Task<std::string> revealNothing(std::string) { co_return std::string(); }
platform::Task<std::string> revealLight(std::string) { co_return std::string("A lamp for the path."); }
// The co_return after the throw is never reached, but it makes this a coroutine. The exception
// therefore ends up in the task and is met by whoever awaits it, instead of leaving the call
// itself.
platform::Task<std::string> revealFailing(std::string) {
  throw std::runtime_error("no connection");
  co_return std::string();
}

class LiteBibleTest : public ::testing::Test {
 protected:
  // Waits for the notice to go as well as for the load, since the shelf may still show it just
  // after the text has arrived.
  DiroLiteBible& openShelf() {
    auto& shelf = window_.open(std::make_unique<DiroLiteBible>(revealNothing, &repository_), "bible");
    EXPECT_TRUE(testing::pumpUntil([&] { return repository_.loaded() && !window_.shows("bible-preparation-notice"); },
                                   "the text loads behind the shelf"));
    return shelf;
  }
  DiroLiteBibleChapter& openChapter(const std::string& book, int chapter,
                                    DiroBibleRevealOperation reveal = revealNothing) {
    // The load is completed first, so the chapter page starts with its text present and an empty
    // string here means that nothing failed.
    EXPECT_EQ(testing::failureOf(repository_.load()), "");
    auto& page = window_.open(std::make_unique<DiroLiteBibleChapter>(repository_, book, chapter, std::move(reveal)));
    // The list needs more than one frame before its rows are built and placed.
    testing::pumpFrame(window_.window());
    testing::pumpFrame(window_.window());
    return page;
  }
  // The key carries book and chapter, so after a chapter change the list must be looked up again
  // under its new key.
  ui::ListView& verseList(const std::string& book, int chapter) {
    return testing::find<ui::ListView>(window_.window(), "bible-verses-" + book + "-" + std::to_string(chapter));
  }
  // Where the middle of verse `verse`'s card lies below the middle of the list.
  double offCentre(ui::ListView& list, int verse) {
    // The card must be built at this moment, or the lookup fails. Zero means centred, and a
    // negative result means above the middle.
    Gtk::Widget& card = testing::find<Gtk::Widget>(list, "bible-verse-card-" + std::to_string(verse));
    int x = 0;
    int y = 0;
    card.translate_coordinates(list, 0, 0, x, y);
    return y + card.get_allocated_height() / 2.0 - list.get_allocated_height() / 2.0;
  }
  bool atEnd(ui::ListView& list) {
    auto adjustment = list.get_vadjustment();
    // The largest possible scroll value is upper minus page size. Half a pixel of tolerance
    // absorbs rounding.
    return adjustment->get_value() >= adjustment->get_upper() - adjustment->get_page_size() - 0.5;
  }

  // The order matters on the way out: the window goes first and pops its pages, then the
  // repository they refer to, and last the asset root is reset.
  test::PackagedBundle bundle_;
  DiroBibleRepository repository_;
  PageWindow window_;
};

TEST_F(LiteBibleTest, TheFilterShowsBooksWithTheirPlaceInTheCanon) {
  DiroLiteBible& shelf = openShelf();
  testing::pumpFrame(window_.window());
  testing::pumpFrame(window_.window());
  testing::saveScreenshot(window_.window(), "lite-bible-shelf-360x720");
  EXPECT_EQ(shelf.shownBooks().size(), 66u);
  auto& field = testing::find<Gtk::Widget>(window_.window(), "bible-book-search");
  testing::typeInto(field, "john");
  testing::pumpFrame(window_.window());
  // The filter ignores case, matches inside the name and keeps the canon's order.
  EXPECT_EQ(shelf.shownBooks(), (std::vector<std::string>{"John", "1 John", "2 John", "3 John"}));
  struct Badge {
    const char* book;
    // The badge is the book's place among all 66, not its place in the filtered list, so the first
    // match shows 43 and not 1.
    const char* number;
  } badges[] = {{"John", "43"}, {"1 John", "62"}, {"2 John", "63"}, {"3 John", "64"}};
  for (const Badge& badge : badges) {
    SCOPED_TRACE(badge.book);
    EXPECT_EQ(window_.text(std::string("bible-book-badge-") + badge.book), badge.number);
  }
  // With everything selected, the typed spaces replace the earlier filter instead of extending it.
  testing::pressKey(field, GDK_KEY_a, GDK_CONTROL_MASK);
  testing::typeInto(field, "   ");
  testing::pumpFrame(window_.window());
  EXPECT_EQ(shelf.shownBooks().size(), 66u) << "only spaces filter nothing";
}

TEST(LiteBiblePlainTest, WithoutAPaletteTheTestamentsWearTheirOwnBadges) {
  test::PackagedBundle bundle;
  DiroBibleRepository repository;
  PageWindow window(360, 720, false);
  window.open(std::make_unique<DiroLiteBible>(revealNothing, &repository), "bible");
  ASSERT_TRUE(testing::pumpUntil([&] { return repository.loaded(); }, "the text loads"));
  // The list builds the rows around the view between frames: let it settle before drawing.
  testing::pumpFrame(window.window());
  testing::pumpFrame(window.window());
  testing::saveScreenshot(window.window(), "lite-bible-shelf-plain-360x720");
  // Both testaments' badges are readable too.
  testing::scroll(testing::find<Gtk::Widget>(window.window(), "bible-book-list"), 60);
  testing::pumpFrame(window.window());
  testing::pumpFrame(window.window());
  testing::expectReadableText(window.window(), "the shelf's New Testament books");
}

// The text arrives when the test hands it over, so the screens can be seen while the load runs.
platform::Task<std::string> textOnArrival(platform::Completer<std::string> arrival) {
  // The completer is taken by value, so the waiting coroutine holds its own handle to the state
  // the test completes later.
  std::string text = co_await arrival;
  co_return text;
}

std::string packagedText() {
  std::ifstream in(DIRO_BIBLEDOC_ASSET, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(LiteBibleLoadTest, ABookOpenedWhileTheTextLoadsPreparesUntilTheLoadEnds) {
  platform::Completer<std::string> arrival;
  // The repository gets its text from this function instead of the asset bundle, which is why no
  // bundle is set up here.
  DiroBibleRepository repository([arrival] { return textOnArrival(arrival); });
  PageWindow window;
  window.open(std::make_unique<DiroLiteBible>(revealNothing, &repository), "bible");
  EXPECT_TRUE(window.shows("bible-preparation-notice"));
  testing::tap(testing::findRow(window.window(), "bible-book-Genesis"));
  ASSERT_TRUE(testing::pumpUntil([&] { return window.shows("bible-book-preparing"); }, "the book's preparation"));
  // Several frames pass without the text to show that the preparation view stays and no grid
  // appears early.
  for (int frame = 0; frame < 4; ++frame) testing::pumpFrame(window.window());
  EXPECT_FALSE(repository.loaded());
  EXPECT_TRUE(testing::showsText(window.window(), "Preparing this book…"));
  EXPECT_FALSE(window.shows("bible-chapter-grid"));
  // Completing the arrival resumes the load, and the open book page must replace its preparation
  // view by itself.
  arrival.complete(packagedText());
  ASSERT_TRUE(testing::pumpUntil([&] { return window.shows("bible-chapter-Genesis-1"); }, "the grid after the load"));
  EXPECT_FALSE(window.shows("bible-book-preparing"));
}

TEST(LiteBibleBarTest, TheOfflineChipStandsAtTheFarEndOfTheBar) {
  // The narrow and the wide window catch a chip that merely follows the title: at 1440 it must
  // start beyond 720, while the title starts before 360.
  for (int width : {360, 1440}) {
    SCOPED_TRACE(width);
    test::PackagedBundle bundle;
    DiroBibleRepository repository;
    PageWindow window(width, 720);
    window.open(std::make_unique<DiroLiteBible>(revealNothing, &repository), "bible");
    ASSERT_TRUE(testing::pumpUntil([&] { return repository.loaded(); }, "the text loads"));
    testing::pumpFrame(window.window());
    auto& bar = testing::find<Gtk::Widget>(window.window(), "diro-app-bar");
    auto& chip = testing::find<Gtk::Widget>(window.window(), "bible-offline-chip");
    auto& title = testing::find<Gtk::Widget>(window.window(), "bible-shelf-title");
    // Both positions are measured in the bar's own coordinates. The vertical result is not used,
    // so the two calls share y.
    int chipX = 0, titleX = 0, y = 0;
    chip.translate_coordinates(bar, 0, 0, chipX, y);
    title.translate_coordinates(bar, 0, 0, titleX, y);
    const int chipEnd = chipX + chip.get_allocated_width();
    EXPECT_LE(bar.get_allocated_width() - chipEnd, 32) << "only the bar's edge room after the chip";
    EXPECT_GT(chipX, width / 2) << "the chip stands in the bar's end half";
    EXPECT_LT(titleX, width / 4) << "the title keeps the start";
  }
}

TEST_F(LiteBibleTest, ABookOpensItsGridAndAChapterItsVerses) {
  openShelf();
  testing::tap(testing::findRow(window_.window(), "bible-book-Ruth"));
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("bible-chapter-Ruth-4"); }, "Ruth's four chapters"));
  EXPECT_EQ(window_.text("bible-book-title"), "Ruth");
  // Ruth has four chapters, so a fifth tile would mean that the grid does not follow the book's
  // own count.
  EXPECT_FALSE(window_.shows("bible-chapter-Ruth-5"));
  testing::press(window_.window(), "bible-chapter-Ruth-2");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("bible-chapter-title"); }, "the chapter page"));
  EXPECT_EQ(window_.text("bible-chapter-title"), "Ruth 2");
  EXPECT_TRUE(window_.shows("bible-verse-card-1"));
}

TEST_F(LiteBibleTest, NextOpensTheFollowingChapterAtItsFirstVerseAndTop) {
  DiroLiteBibleChapter& page = openChapter("John", 3);
  EXPECT_FALSE(testing::find<Gtk::Button>(window_.window(), "bible-chapter-previous").get_sensitive() == false);
  testing::tap(testing::find<Gtk::Widget>(window_.window(), "bible-verse-text-2"));
  ASSERT_EQ(page.selectedVerse(), 2) << "a tap on a card's text selects it";
  // The list is moved away from the top and verse 2 is selected first. Otherwise the checks for
  // offset 0 and verse 1 after the change would pass without any reset.
  testing::scroll(verseList("John", 3), 8);
  testing::pumpFrame(window_.window());
  ASSERT_GT(verseList("John", 3).scrollOffset(), 0);
  testing::press(window_.window(), "bible-chapter-next");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("bible-verses-John-4"); }, "chapter 4"));
  testing::pumpFrame(window_.window());
  EXPECT_EQ(page.chapter(), 4);
  EXPECT_EQ(page.selectedVerse(), 1);
  EXPECT_EQ(window_.text("bible-chapter-title"), "John 4");
  EXPECT_EQ(verseList("John", 4).scrollOffset(), 0);
  EXPECT_EQ(testing::find<Gtk::ComboBoxText>(window_.window(), "bible-specific-verse-4").get_active_id(), "1");
}

TEST_F(LiteBibleTest, TheFirstAndLastChaptersCannotGoFurther) {
  // Jude has a single chapter, so it is first and last at once. Both buttons being off also shows
  // that they do not lead into the neighbouring books.
  openChapter("Jude", 1);
  EXPECT_FALSE(testing::find<Gtk::Button>(window_.window(), "bible-chapter-previous").get_sensitive());
  EXPECT_FALSE(testing::find<Gtk::Button>(window_.window(), "bible-chapter-next").get_sensitive());
}

TEST_F(LiteBibleTest, APickedVerseIsBroughtToTheMiddle) {
  DiroLiteBibleChapter& page = openChapter("Psalm", 119);
  auto& picker = testing::find<Gtk::ComboBoxText>(window_.window(), "bible-specific-verse-119");
  testing::scroll(picker, 149);  // the wheel over the picker steps one verse a notch
  ASSERT_EQ(picker.get_active_id(), "150");
  // Positioning takes several frames, because rows not yet built have only estimated heights. The
  // card's place is final only once positioning() is false.
  ASSERT_TRUE(testing::pumpUntil([&] { return !page.positioning(); }, "the positioning ends"));
  ui::ListView& list = verseList("Psalm", 119);
  EXPECT_LE(std::abs(offCentre(list, 150)), 0.5);

  // Forty more notches would lead from 150 to 190, but the picker stops at its last entry, 176.
  testing::scroll(picker, 40);
  ASSERT_EQ(page.selectedVerse(), 176);
  ASSERT_TRUE(testing::pumpUntil([&] { return !page.positioning(); }, "the positioning ends"));
  EXPECT_TRUE(atEnd(list) || std::abs(offCentre(list, 176)) <= 0.5) << "centred as far as the list's end allows";
  // The last card cannot reach the middle, because the list has nothing below it to scroll into
  // view.
  EXPECT_TRUE(atEnd(list));
}

TEST_F(LiteBibleTest, ATouchOnTheListStopsThePositioning) {
  // The steps wait for frames the test runs itself, so the press surely comes between them.
  ui::ManualFrameSource frames;
  EXPECT_EQ(testing::failureOf(repository_.load()), "");
  // The page keeps a pointer to frames, and its positioning advances only when the test calls
  // advance().
  auto& page = window_.open(std::make_unique<DiroLiteBibleChapter>(repository_, "Psalm", 119, revealNothing, &frames));
  testing::pumpFrame(window_.window());
  auto& picker = testing::find<Gtk::ComboBoxText>(window_.window(), "bible-specific-verse-119");
  ui::ListView& list = verseList("Psalm", 119);
  // One step moves the page's own clock, lets the resumed work run and then lays the window out,
  // so that the next step sees the new row positions.
  auto step = [&] {
    frames.advance();
    testing::pump();
    testing::pumpFrame(window_.window());
  };
  testing::scroll(picker, 40);  // towards the end, a step at a time
  // Starting from verse 1, forty notches select verse 41.
  ASSERT_EQ(page.selectedVerse(), 41);
  step();
  ASSERT_TRUE(page.positioning());
  ASSERT_GT(list.scrollOffset(), 0) << "the estimated jump";
  testing::press(window_.window(), "bible-chapter-previous");  // keep the pointer off the list for now
  ASSERT_TRUE(testing::pumpUntil([&] { return page.chapter() == 118; }, "chapter 118"));
  EXPECT_FALSE(page.positioning()) << "a chapter change ends the positioning";
  // A positioning left over from chapter 119 would use these frames to scroll chapter 118, so they
  // run before the offset is checked.
  for (int frame = 0; frame < 3; ++frame) step();
  EXPECT_EQ(verseList("Psalm", 118).scrollOffset(), 0) << "nothing moves the new chapter";
  testing::press(window_.window(), "bible-chapter-next");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.chapter() == 119; }, "chapter 119 again"));
  // Chapter 119 has been built anew, so the earlier list and picker references must not be used
  // from here on.
  ui::ListView& again = verseList("Psalm", 119);
  auto& picked = testing::find<Gtk::ComboBoxText>(window_.window(), "bible-specific-verse-119");
  // Tab brings the keyboard to the picker; End picks its last entry at once.
  auto pickerFocused = [&] {
    Gtk::Widget* focus = window_.window().window().get_focus();
    // The combo box may give the focus to a widget inside it, so a focused descendant counts too.
    return focus && (focus == &picked || focus->is_ancestor(picked));
  };
  // The bound of 12 keeps the loop from running on if Tab never reaches the picker; the assertion
  // below then reports it.
  for (int tab = 0; tab < 12 && !pickerFocused(); ++tab) testing::pressKey(window_.window(), GDK_KEY_Tab);
  ASSERT_TRUE(pickerFocused());
  testing::pressKey(window_.window(), GDK_KEY_End);
  ASSERT_EQ(page.selectedVerse(), 176);
  ASSERT_TRUE(page.positioning());
  GtkWidget* window = GTK_WIDGET(window_.window().window().gobj());
  testing::input::movePointer(window, testing::pointOnScreen(again));
  testing::input::buttonDown(window);
  testing::pump();
  // The offset is read after the press has been handled and before another frame runs. Any later
  // change must therefore come from a positioning that went on.
  const double stoppedAt = again.scrollOffset();
  for (int frame = 0; frame < 6; ++frame) step();
  EXPECT_FALSE(page.positioning()) << "ended by the button going down";
  EXPECT_EQ(again.scrollOffset(), stoppedAt) << "the list stays where the touch found it";
  // Verse 176 would have ended at the bottom, so being short of the end shows that the press cut
  // the movement off.
  EXPECT_FALSE(atEnd(again));
  testing::input::buttonUp(window);
  testing::pump();
}

// Holds the mouse button down on `widget` for `milliseconds`.
void holdOn(Gtk::Widget& widget, int milliseconds) {
  GtkWidget* window = GTK_WIDGET(widget.get_toplevel()->gobj());
  testing::input::movePointer(window, testing::pointOnScreen(widget));
  testing::input::buttonDown(window);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < until) testing::pump();
  testing::input::buttonUp(window);
  testing::pump();
}

TEST_F(LiteBibleTest, ALongPressOnTheSelectedCardRevealsItsVerseAndKeepsItAlive) {
  struct Case {
    const char* name;
    DiroBibleRevealOperation reveal;
    std::string shownKey, shownText;
  } cases[] = {
      {"a revelation", revealLight, "bible-revelation-1", "A lamp for the path."},
      {"a failed reveal", revealFailing, "bible-verse-error-1", "This verse's revelation could not be shown. Try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openChapter("Psalm", 119, c.reveal);
    Gtk::Widget& card = testing::find<Gtk::Widget>(window_.window(), "bible-verse-card-1");
    // The first verse is selected when a chapter opens, so its card can be held without a tap
    // beforehand.
    holdOn(card, 900);
    ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows(c.shownKey); }, "the card shows the answer"));
    EXPECT_TRUE(testing::showsText(window_.window(), c.shownText));
    if (std::string(c.name) == "a revelation") {
      EXPECT_TRUE(testing::showsText(window_.window(), "REVELATION · Psalm 119:1"));
    }
    ui::ListView& list = verseList("Psalm", 119);
    // The jump takes the first row far out of view, where a row without an answer could be dropped
    // and built again later.
    list.jumpToOffset(20000);
    for (int frame = 0; frame < 4; ++frame) testing::pumpFrame(window_.window());
    // Comparing the addresses shows that the very same widget is kept, not an equal one rebuilt
    // from the model.
    EXPECT_EQ(list.builtRow(0), &card) << "the card that holds its answer stays built out of view";
    // The page is closed before the next case, because both cases look up widgets under the same
    // keys.
    window_.navigator().pop();
    testing::pumpFrame(window_.window());
  }
}

TEST_F(LiteBibleTest, ARevelationFadesInOverItsOwnTimeUnlessAnimationsAreOff) {
  struct Case {
    bool animations;
    double atStart, halfway;  // the panel's opacity
  } cases[] = {
      {true, 0.0, 0.875},  // half of 320 ms along an ease-out cubic curve: 1 - 0.5^3
      {false, 1.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.animations ? "animations on" : "animations off");
    // The setting belongs to the whole process, so it is set for each case before the page opens
    // and turned off again after the loop.
    Gtk::Settings::get_default()->property_gtk_enable_animations() = c.animations;
    ui::ManualFrameSource frames;
    EXPECT_EQ(testing::failureOf(repository_.load()), "");
    window_.open(std::make_unique<DiroLiteBibleChapter>(repository_, "Psalm", 119, revealLight, &frames));
    testing::pumpFrame(window_.window());
    holdOn(testing::find<Gtk::Widget>(window_.window(), "bible-verse-card-1"), 900);
    ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("bible-revelation-1"); }, "the revelation"));
    // The opacity is applied to the panel's parent, not to the keyed panel itself.
    Gtk::Widget& fading = *testing::find<Gtk::Widget>(window_.window(), "bible-revelation-1").get_parent();
    EXPECT_NEAR(fading.get_opacity(), c.atStart, 0.001);
    const auto frame = std::chrono::milliseconds(20);
    frames.advance(frame);  // the first frame starts the fade's clock
    // Eight frames of 20 ms are 160 ms, half of the 320, where the curve gives 1 - 0.125 = 0.875.
    // The next eight complete the fade.
    for (int step = 0; step < 8; ++step) frames.advance(frame);
    testing::pump();
    EXPECT_NEAR(fading.get_opacity(), c.halfway, 0.03);
    for (int step = 0; step < 8; ++step) frames.advance(frame);
    testing::pump();
    EXPECT_NEAR(fading.get_opacity(), 1.0, 0.001) << "opaque after 320 ms";
    window_.navigator().pop();
    testing::pumpFrame(window_.window());
  }
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
}

TEST_F(LiteBibleTest, AChapterThatDoesNotDecodeSaysSoAndTheOthersStillOpen) {
  platform::OrderedJson document = platform::OrderedJson::object();
  // Each book gets one chapter with one verse, the least that lets the whole document load with
  // all 66 names present.
  for (const std::string& book : DiroBibleRepository::books()) document[book] = {{"1", {{"1", "In the beginning."}}}};
  std::string text = document.dump();
  const std::string genesis = R"("Genesis":{"1":{"1":"In the beginning."}})";
  // The text is edited after the dump because a JSON object cannot hold a broken literal. The
  // search string must match the compact dump exactly, and Genesis then gains a second chapter
  // whose value, tru, is not JSON.
  text.replace(text.find(genesis), genesis.size(), R"("Genesis":{"1":{"1":"In the beginning."},"2":{"1":tru}})");
  // Replaces the fixture's asset root before anything is loaded, so the repository reads the
  // damaged text.
  test::TextBundle damaged(text);
  // openChapter expects the load to succeed, so the broken chapter is noticed only when it is
  // decoded for display.
  openChapter("Genesis", 2);
  ASSERT_TRUE(window_.shows("bible-error-description"));
  EXPECT_NE(window_.text("bible-error-description"), "");
  EXPECT_FALSE(window_.shows("bible-verses-Genesis-2"));
  testing::press(window_.window(), "bible-chapter-previous");
  EXPECT_TRUE(testing::pumpUntil([&] { return window_.shows("bible-verse-card-1"); }, "chapter 1's verse"));
}

TEST_F(LiteBibleTest, AFailedLoadShowsTheIntegrityFailure) {
  platform::OrderedJson document = platform::OrderedJson::object();
  // Renaming one book keeps the count at 66 keys but leaves one canonical name unmatched, which is
  // what the message below reports.
  for (const std::string& book : DiroBibleRepository::books()) document[book == "Psalm" ? "Psalms" : book] = {{"1", {{"1", "x"}}}};
  test::TextBundle damaged(document.dump());
  window_.open(std::make_unique<DiroLiteBible>(revealNothing, &repository_), "bible");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("bible-error"); }, "the failure view"));
  EXPECT_EQ(window_.text("bible-error-title"), "Bible integrity check failed");
  EXPECT_EQ(window_.text("bible-error-description"), "Bible integrity check failed: 66 keys, 1 canonical books missing.");
  // A book opened over the failed repository must show the failure too, instead of waiting for a
  // text that will not come.
  window_.open(std::make_unique<DiroLiteBibleBook>(repository_, "Genesis", revealNothing), "book");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("bible-error-description"); }, "the book's failure view"));
  EXPECT_FALSE(window_.shows("bible-chapter-grid"));
}

}  // namespace
}  // namespace diro::bible
