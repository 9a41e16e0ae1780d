// The Aleph reader as the user meets it: opened in a navigator, driven by taps and keys, with a
// loader the test answers.

#include <diro/dashboard/aleph_reader.h>
#include <diro/dashboard/dash_backdrop.h>

#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>

#include <gtest/gtest.h>
#include <gtkmm.h>

namespace diro::dashboard {
namespace {

using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpUntil;

// A loader whose every load waits for the test's answer: readings, or a failure.
struct HeldLoader {
  struct Answer {
    std::vector<DiroAlephEntry> entries;
    bool fails = false;
  };
  // Counts started loads, whether or not they were ever answered.
  int loads = 0;
  std::optional<platform::Completer<Answer>> pending;

  // The returned function keeps a pointer to this object, so the object has to outlive the reader
  // that holds the function.
  DiroLiteAlephReader::Loader loader() {
    return [this]() -> platform::Task<std::vector<DiroAlephEntry>> {
      ++loads;
      pending.emplace();
      // Each load waits on its own copy of the completer, because a later load replaces pending.
      // The copy shares its state with the original, which is how answer() and fail() reach the
      // waiting coroutine. After the wait only locals are used.
      platform::Completer<Answer> answer = *pending;
      Answer given = co_await answer;
      if (given.fails) throw platform::HttpError(platform::HttpFailure::connection, "Library unavailable (HTTP 503)");
      co_return given.entries;
    };
  }
  // Needs a load that has started and is still unanswered: pending is empty before the first one.
  void answer(std::vector<DiroAlephEntry> entries) { pending->complete(Answer{std::move(entries)}); }
  void fail() { pending->complete(Answer{{}, true}); }
  // A load still held when the test ends is let go, so nothing waits for ever.
  ~HeldLoader() {
    // pending stays set after an answer, so the load may be complete already; tryComplete() allows
    // for that. The pump then lets a released coroutine run to its end.
    if (pending) pending->tryComplete(Answer{});
    diro::testing::pump();
  }
};

DiroAlephEntry aleph(std::int64_t id, std::int64_t chapter, std::string text) {
  return {DiroAlephVolume::aleph, id, chapter, std::move(text)};
}
DiroAlephEntry revelation(std::int64_t id, std::int64_t chapter, std::string text) {
  return {DiroAlephVolume::revelation, id, chapter, std::move(text)};
}

// The expected numbers in the tests rest on this data. Of the eight Aleph readings, 11 is blank,
// which leaves 7. "Grace" in any case is in 3, 5, 8, 9 and 10, which makes 5 results. The readings
// are out of order, and chapters run against numbers (3 lies in chapter 9), so sorting by the
// wrong field would show.
std::vector<DiroAlephEntry> library() {
  return {aleph(12, 1, "The word was with God."), aleph(3, 9, "Grace upon grace."),
          aleph(5, 2, "By grace you have been saved."), aleph(7, 30, "Be still, and know."),
          aleph(8, 3, "Grace and peace to you."), aleph(9, 3, "His grace is sufficient."),
          aleph(10, 4, "Amazing GRACE."), aleph(11, 4, "   "),
          revelation(77, 4, "Behold, I make all things new."), revelation(78, 4, "Write what you see.")};
}

class AlephReaderTest : public ::testing::Test {
 protected:
  // The page starts with no readings and its load is left unanswered, so a test sees the loading
  // state until it calls answer() or fail().
  void open(int width = 360, int height = 720) {
    window_.emplace(width, height);
    window_->show(navigator_);
    navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<DiroLiteAlephReader>(std::vector<DiroAlephEntry>{},
                                                                                         loader_.loader()),
                                                    ui::RouteSettings{"/aleph"}));
    diro::testing::pump();
  }
  Gtk::Widget& root() { return window_->window(); }
  std::string count() { return find<Gtk::Label>(root(), "aleph-result-count").get_text(); }
  bool shown(const std::string& key) { return maybeFind(root(), key) != nullptr; }
  // The keys of the listed readings, top to bottom.
  std::vector<std::string> listed() {
    // Row positions come from the last layout, so a frame has to pass before they are read.
    diro::testing::pumpFrame(find<Gtk::Widget>(root(), "aleph-reader-scroll"));
    std::vector<std::pair<int, std::string>> rows;
    // Only readings of library() are looked for; a row for any other reading would not appear in
    // the result.
    for (const auto& entry : library()) {
      const std::string key = "aleph-entry-" + diroAlephVolumeKey(entry.volume) + "-" + std::to_string(entry.globalId);
      if (Gtk::Widget* row = maybeFind(root(), key)) {
        int x = 0, y = 0;
        // Positions are taken relative to the window, so that sorting by y gives the order on
        // screen and not the order of the sample data.
        row->translate_coordinates(root(), 0, 0, x, y);
        rows.push_back({y, key});
      }
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> keys;
    for (auto& [y, key] : rows) keys.push_back(key);
    return keys;
  }
  void search(const std::string& text) {
    Gtk::Widget& field = find<Gtk::Widget>(root(), "aleph-search");
    diro::testing::typeInto(field, text);
    diro::testing::pump();
  }
  void selectAllAndType(const std::string& text) {
    Gtk::Entry& entry = find<ui::TextField>(root(), "aleph-search").entry();
    // Selecting the old query first makes the typed text replace it, as it would for a user.
    diro::testing::pressKey(entry, GDK_KEY_a, GDK_CONTROL_MASK);
    diro::testing::typeInto(entry, text);
    diro::testing::pump();
  }

  // Members are destroyed in reverse order, so loader_ goes last, after the window and the
  // navigator with the reader that calls it.
  HeldLoader loader_;
  ui::Navigator navigator_;
  std::optional<diro::testing::TestWindow> window_;
};

TEST_F(AlephReaderTest, AFirstLoadShowsTheOpeningLineAndAnEmptyLibraryItsOwnState) {
  open();
  EXPECT_EQ(loader_.loads, 1) << "the page loads as it opens";
  EXPECT_EQ(count(), "0 numbered readings");
  EXPECT_TRUE(shown("aleph-loading"));
  EXPECT_FALSE(shown("aleph-empty-title")) << "no empty state while the library opens";
  // An empty answer, unlike a missing one, is what brings up the empty state.
  loader_.answer({});
  ASSERT_TRUE(pumpUntil([&] { return shown("aleph-empty-title"); }, "the empty state"));
  EXPECT_EQ(find<Gtk::Label>(root(), "aleph-empty-title").get_text(), "No saved readings yet");
  EXPECT_FALSE(shown("aleph-loading"));
  // This second load is never answered by the test; the destructor of HeldLoader releases it.
  press(root(), "aleph-empty-refresh");
  EXPECT_EQ(loader_.loads, 2) << "OPEN LIBRARY loads again";
  EXPECT_TRUE(shown("aleph-loading"));
}

TEST_F(AlephReaderTest, ReadingsAreListedByNumberAndSearchedWhateverTheCaseAndSpaces) {
  open(360, 1600);  // every reading in view
  loader_.answer(library());
  ASSERT_TRUE(pumpUntil([&] { return count() == "7 numbered readings"; }, "the readings")) << count();
  EXPECT_EQ(listed().front(), "aleph-entry-aleph-3") << "3 before 12, whatever their chapters";
  EXPECT_FALSE(shown("aleph-entry-aleph-11")) << "a blank reading is neither listed nor counted";

  search("grace");
  const std::vector<std::string> lower = listed();
  EXPECT_EQ(count(), "5 results");
  // Trimmed and lower-cased, this is the same query as "grace", so rows and count must not change.
  selectAllAndType("  Grace ");
  EXPECT_EQ(listed(), lower);
  EXPECT_EQ(count(), "5 results");
  EXPECT_TRUE(shown("aleph-clear-search"));

  // The query is matched as a plain substring, and the heading is part of the searched text.
  // "ALEPH CHAPTER 30" of reading 7 therefore matches too, and comes first because 7 is below 8
  // and 9.
  selectAllAndType("chapter 3");
  EXPECT_EQ(listed(), (std::vector<std::string>{"aleph-entry-aleph-7", "aleph-entry-aleph-8", "aleph-entry-aleph-9"}))
      << "chapter 3 and chapter 30";

  // The query is empty once trimmed, so every reading matches, but the field itself still holds
  // text and keeps its clear button.
  selectAllAndType("   ");
  EXPECT_EQ(count(), "7 numbered readings") << "spaces filter nothing";
  EXPECT_TRUE(shown("aleph-clear-search"));

  selectAllAndType("zebra");
  ASSERT_TRUE(shown("aleph-empty-title"));
  EXPECT_EQ(find<Gtk::Label>(root(), "aleph-empty-title").get_text(), "No reading contains those words");
  // Clearing has to empty the text field as well as the filter, or the words would stay visible
  // above an unfiltered list.
  press(root(), "aleph-empty-clear");
  EXPECT_EQ(count(), "7 numbered readings");
  EXPECT_EQ(find<ui::TextField>(root(), "aleph-search").controller().text(), "");
  EXPECT_FALSE(shown("aleph-clear-search"));
}

TEST_F(AlephReaderTest, SwitchingTheVolumeClearsTheQueryButTappingTheCurrentOneKeepsIt) {
  open();
  loader_.answer(library());
  ASSERT_TRUE(pumpUntil([&] { return count() == "7 numbered readings"; }, "the readings"));
  search("grace");
  press(root(), "aleph-volume-aleph");
  EXPECT_EQ(find<ui::TextField>(root(), "aleph-search").controller().text(), "grace");
  EXPECT_EQ(count(), "5 results");
  // Neither Revelation reading contains "grace", so a query carried over would leave no results
  // instead of these two.
  press(root(), "aleph-volume-revelation");
  EXPECT_EQ(find<ui::TextField>(root(), "aleph-search").controller().text(), "");
  EXPECT_EQ(count(), "2 numbered readings");
  EXPECT_EQ(listed(), (std::vector<std::string>{"aleph-entry-revelation-77", "aleph-entry-revelation-78"}));
}

TEST_F(AlephReaderTest, TheReadingPageWalksTheResultsAndCopiesAReading) {
  open();
  loader_.answer(library());
  ASSERT_TRUE(pumpUntil([&] { return count() == "7 numbered readings"; }, "the readings"));
  search("grace");
  // The results in order are 3, 5, 8, 9 and 10, so index 1 below is reading 5, at position 2 of 5.
  // The assertion also guards that index.
  ASSERT_EQ(listed().size(), 5u);
  press(root(), listed()[1]);
  ASSERT_TRUE(pumpUntil([&] { return shown("aleph-reading-page"); }, "the reading page"));
  auto position = [&] { return find<Gtk::Label>(root(), "aleph-reading-position").get_text(); };
  auto heading = [&] { return find<Gtk::Label>(root(), "aleph-reading-heading").get_text(); };
  EXPECT_EQ(position(), "2 / 5");
  EXPECT_EQ(heading(), "ALEPH CHAPTER 2 \u00B7 VERSE 5");
  press(root(), "aleph-previous");
  EXPECT_EQ(position(), "1 / 5");
  EXPECT_FALSE(find<Gtk::Button>(root(), "aleph-previous").get_sensitive());
  // Four steps lead from 1 to 5. The walk ends at reading 10, not at 12, because the page was
  // given the search results and not the whole volume.
  for (int i = 0; i < 4; ++i) press(root(), "aleph-next");
  EXPECT_EQ(position(), "5 / 5");
  EXPECT_EQ(heading(), "ALEPH CHAPTER 4 \u00B7 VERSE 10") << "only the five results";
  EXPECT_FALSE(find<Gtk::Button>(root(), "aleph-next").get_sensitive());

  press(root(), "aleph-copy-entry");
  EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), "ALEPH CHAPTER 4 \u00B7 VERSE 10\n\nAmazing GRACE.");
  ASSERT_TRUE(pumpUntil([&] { return shown("aleph-copied"); }, "the copy notice \"Reading copied\""));
}

TEST_F(AlephReaderTest, AFailedReloadKeepsTheReadingsAndTryAgainDropsTheNotice) {
  open();
  loader_.answer(library());
  ASSERT_TRUE(pumpUntil([&] { return count() == "7 numbered readings"; }, "the readings"));
  // The list reloads through the empty state's button only when empty; here the notice's
  // own button is reached after a failure, so the first failure comes from a new loader.
  find<DiroLiteAlephReader>(root(), "aleph-reader").setLoader(loader_.loader());
  loader_.fail();
  ASSERT_TRUE(pumpUntil([&] { return shown("aleph-load-error"); }, "the notice"));
  EXPECT_EQ(count(), "7 numbered readings");
  EXPECT_EQ(listed().front(), "aleph-entry-aleph-3");
  press(root(), "aleph-retry");
  EXPECT_FALSE(shown("aleph-load-error")) << "the notice goes as the new load starts";
  EXPECT_TRUE(shown("aleph-loading"));
  // The answer holds only a Revelation reading while Aleph is on show, so the count falls from 7
  // to 0. This proves that a successful reload replaces the old readings and does not add to them.
  loader_.answer({revelation(80, 5, "Later.")});
  ASSERT_TRUE(pumpUntil([&] { return count() == "0 numbered readings"; }, "the new index"));
}

TEST_F(AlephReaderTest, Screenshots) {
  open();
  loader_.answer(library());
  ASSERT_TRUE(pumpUntil([&] { return count() == "7 numbered readings"; }, "the readings"));
  listed();
  diro::testing::pumpFrame(window_->window());
  diro::testing::saveScreenshot(window_->window(), "aleph-reader-360x720");
  press(root(), listed()[0]);
  ASSERT_TRUE(pumpUntil([&] { return shown("aleph-reading-page"); }, "the reading page"));
  diro::testing::pumpFrame(window_->window());
  diro::testing::saveScreenshot(window_->window(), "aleph-reading-360x720");
}

// How far apart the lines of a shown label lie, in pixels, from the first line's top to the
// next one's.
std::vector<double> lineSteps(Gtk::Label& label) {
  std::vector<double> tops;
  // The iterator starts on the first line, hence the do-while. Pango measures in units of
  // 1/PANGO_SCALE pixel, and the division turns them into pixels.
  Pango::LayoutIter line = label.get_layout()->get_iter();
  do {
    int top = 0, bottom = 0;
    line.get_line_yrange(top, bottom);
    tops.push_back(static_cast<double>(top) / PANGO_SCALE);
  } while (line.next_line());
  std::vector<double> steps;
  // n lines give n - 1 steps, so a label with a single line returns an empty list.
  for (std::size_t i = 1; i < tops.size(); ++i) steps.push_back(tops[i] - tops[i - 1]);
  return steps;
}

// The reading's text at 19 px with lines 1.66 times that apart, and the text of a card in the
// tablet form at 16 px with lines 1.5 times that apart, as they are shown.
TEST_F(AlephReaderTest, TheReadingAndTheTabletCardsSpaceTheirLinesAsTheirTypeSays) {
  const std::string longText =
      "In the beginning was the Word, and the Word was with God, and the Word was God. The same was in "
      "the beginning with God. All things were made by him; and without him was not any thing made. In him "
      "was life; and the life was the light of men. And the light shineth in darkness; and the darkness "
      "comprehended it not. There was a man sent from God, whose name was John.";
  struct Case {
    int width;
    const char* key;
    double size, height;
  };
  // The expected steps are 19 * 1.66 = 31.54 px on the phone's reading page and 16 * 1.5 = 24 px
  // on the tablet's card.
  for (const Case c : {Case{360, "aleph-reading-text", 19, 1.66}, Case{1440, "aleph-entry-aleph-3-text", 16, 1.5}}) {
    SCOPED_TRACE(c.key);
    // Declared before the window and navigator, the loader is destroyed after them and outlives
    // the reader that calls it.
    HeldLoader loader;
    diro::testing::TestWindow window(c.width, c.width > 760 ? 900 : 720);
    // The tablet form is the presentation's.
    Gtk::Box root;
    testing::Presented presented(root, testing::allPresentations().front());
    ui::Navigator navigator;
    root.pack_start(navigator);
    window.show(root);
    navigator.push(std::make_shared<ui::PageRoute>(
        std::make_unique<DiroLiteAlephReader>(std::vector<DiroAlephEntry>{}, loader.loader()), ui::RouteSettings{"/aleph"}));
    // No pump comes between the push and this answer, so the push into a window already shown must
    // itself have started the load.
    loader.answer({aleph(3, 1, longText)});
    ASSERT_TRUE(pumpUntil([&] { return maybeFind(window.window(), "aleph-entry-aleph-3") != nullptr; }, "the reading"));
    Gtk::Label* text = nullptr;
    if (c.width > 760) {
      // The card's text: its longest label.
      std::function<void(Gtk::Widget&)> look = [&](Gtk::Widget& at) {
        if (auto* label = dynamic_cast<Gtk::Label*>(&at); label && label->get_text() == longText) text = label;
        if (auto* container = dynamic_cast<Gtk::Container*>(&at))
          for (Gtk::Widget* child : container->get_children()) look(*child);
      };
      look(find<Gtk::Widget>(window.window(), "aleph-entry-aleph-3"));
    } else {
      press(window.window(), "aleph-entry-aleph-3");
      ASSERT_TRUE(pumpUntil([&] { return maybeFind(window.window(), "aleph-reading-page") != nullptr; }, "the page"));
      text = &find<Gtk::Label>(window.window(), "aleph-reading-text");
    }
    ASSERT_NE(text, nullptr);
    // The label has to be laid out at its final width before its lines can be measured.
    diro::testing::pumpFrame(window.window());
    const std::vector<double> steps = lineSteps(*text);
    // Without this check a label on one line would give no steps, and the loop below would pass
    // without comparing anything.
    ASSERT_GE(steps.size(), 2u) << "the text wraps to three lines or more";
    // The tolerance leaves room for whole pixels: a step of 31 or 32 is off 31.54 by 0.54 or 0.46.
    for (double step : steps) EXPECT_NEAR(step, c.size * c.height, 0.6);
  }
}

TEST(AlephReaderPresentations, ThePhoneAndTabletFormsInEachPresentation) {
  struct Size {
    int width, height;
    const char* name;
  };
  // Each size is paired with each presentation, and each pair gets its own window, loader and
  // navigator, so no state carries over.
  for (const Size& size : {Size{360, 720, "aleph-reader-dash-360x720"}, Size{1440, 900, "aleph-reader-1440x900"}})
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name + " " + size.name);
    HeldLoader loader;
    diro::testing::TestWindow window(size.width, size.height);
    Gtk::Box root;
    testing::Presented presented(root, look);
    ui::Navigator navigator;
    root.pack_start(navigator);
    window.show(root);
    navigator.push(std::make_shared<ui::PageRoute>(
        std::make_unique<DiroLiteAlephReader>(std::vector<DiroAlephEntry>{}, loader.loader()), ui::RouteSettings{"/aleph"}));
    loader.answer(library());
    ASSERT_TRUE(pumpUntil([&] { return maybeFind(window.window(), "aleph-entry-aleph-3") != nullptr; }, "the readings"));
    const bool tablet = size.width >= 760;
    // Comparing the cast's success with tablet checks both directions: at 1440 the header must be
    // a DiroDashSurface, and at 360 it must not be one.
    EXPECT_EQ(dynamic_cast<DiroDashSurface*>(&find<Gtk::Widget>(window.window(), "aleph-header")) != nullptr, tablet)
        << "the header is a surface of the palette on a tablet only";
    diro::testing::pumpFrame(window.window());
    diro::testing::saveScreenshot(window.window(), look.screenshotName(size.name));
  }
}

}  // namespace
}  // namespace diro::dashboard
