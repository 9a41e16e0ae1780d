/*
 * Drives the library page through a real window: searching by button and by keyboard, reading the
 * books' subtitles, and leaving the page with a chosen reference. The fixture pushes the page on a
 * navigator and keeps the outcome of that push, so a test can tap a row and then read the
 * reference the page closed with. Searches run as tasks, so the tests pump the main loop until the
 * page reports what they wait for. Where the order of answers matters, HeldSearches keeps each
 * search open until the test completes it.
 */
#include <diro/bible/pages/living_bible/bible_library_page.h>

#include "living_bible_fixture.h"

#include <diro/platform/completer.h>
#include <diro/testing/list_rows.h>
#include <diro/ui/list_view.h>
#include <diro/ui/text_field.h>

#include <gtest/gtest.h>

namespace diro::bible {
namespace {

class LibraryTest : public ::testing::Test {
 protected:
  // A null story opens the page without playable content. The search may be replaced, and an empty
  // one leaves the choice to the page.
  BibleLibraryPage& open(std::shared_ptr<const BibleStory> story, BibleLibraryPage::Search search = {}) {
    auto page = std::make_unique<BibleLibraryPage>(test::packagedBible(), std::move(story), std::move(search));
    // The reference is taken before the page is moved into its route. It is valid only as long as
    // the navigator keeps the page, so it must not be used after a pop.
    BibleLibraryPage& library = *page;
    result_ = test::outcomeOf(
        window_.navigator().push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"library"})));
    testing::pumpFrame(window_.window());
    return library;
  }
  // Sets the text through the controller and presses the button, whereas typeSearch goes through
  // key events and ends with the Enter key.
  void search(const std::string& text) {
    ui::EditableText& field = testing::find<ui::EditableText>(window_.window(), "bible-reader-search");
    field.controller().setText(text);
    testing::press(window_.window(), "bible-reader-search-button");
  }
  // Until the search has ended and the list shows its outcome.
  void waitForSearch(BibleLibraryPage& library, const std::function<bool()>& shown) {
    // Both conditions are needed: searching() alone is also false before a search begins, and
    // shown() alone could be met by earlier results.
    ASSERT_TRUE(testing::pumpUntil([&] { return !library.searching() && shown(); }, "the search ends"));
    testing::pumpFrame(window_.window());
    testing::pumpFrame(window_.window());
  }
  void typeSearch(const std::string& text) {
    ui::EditableText& field = testing::find<ui::EditableText>(window_.window(), "bible-reader-search");
    // Selecting all and deleting first keeps the new text from being appended to the previous
    // query.
    testing::pressKey(field.editingWidget(), GDK_KEY_a, GDK_CONTROL_MASK);
    testing::pressKey(field.editingWidget(), GDK_KEY_Delete);
    testing::typeInto(field, text + "\n");
  }
  std::string subtitle(int book) { return window_.text("bible-library-book-" + std::to_string(book) + "-subtitle"); }

  // Declared before the window so that the asset root is set before the window is built and reset
  // only after the window and its pages are gone.
  test::PackagedBundle bundle_;
  test::PageWindow window_{360, 720};
  test::RouteOutcome result_;
};

// A search the test finishes itself, in the order it chooses.
struct HeldSearches {
  std::vector<std::pair<std::string, platform::Completer<std::vector<ElvarVerse>>>> held;
  BibleLibraryPage::Search search() {
    return [this](std::string query) -> platform::Task<std::vector<ElvarVerse>> {
      platform::Completer<std::vector<ElvarVerse>> done;
      // The stored completer and the awaited one are copies that share one state, so completing
      // the copy in held resumes this search.
      held.emplace_back(query, done);
      co_return co_await done;
    };
  }
  void finish(std::size_t index) {
    // Answers with what the packaged text really gives for the query held at that place, so index
    // 0 is the search started first.
    held.at(index).second.complete(test::packagedBible()->search(held.at(index).first));
  }
};

TEST_F(LibraryTest, AReferenceFindsItsVerseAloneAndACommonPhraseStopsAt120) {
  BibleLibraryPage& library = open(test::packagedStory());
  typeSearch("Genesis 1:1");
  waitForSearch(library, [&] { return library.results().has_value(); });
  EXPECT_EQ(window_.text("bible-library-count-text"), "1 matches \u00B7 Elvar");
  ASSERT_EQ(library.results()->size(), 1u);
  EXPECT_EQ(library.results()->front().reference(), ElvarReference(1, 1, 1));

  typeSearch("the");
  // The single result of the previous search is still there at first, so waiting for has_value()
  // would not tell the two searches apart. Only the count of 120 does.
  waitForSearch(library, [&] { return library.results()->size() == 120; });
  EXPECT_EQ(window_.text("bible-library-count-text"), "120 or more matches \u00B7 Elvar");
  testing::saveScreenshot(window_.window(), "living-bible-library-results-360x720");
  testing::tap(testing::findRow(window_.window(), "bible-library-result-" + library.results()->at(4).reference().key()));
  ASSERT_TRUE(testing::pumpUntil([&] { return result_->has_value(); }, "the page closes with the verse"));
  // The outcome is an optional inside a shared holder, hence the two dereferences. Index 4 is the
  // fifth match, the same one whose row was tapped.
  EXPECT_EQ(std::any_cast<ElvarReference>(**result_), test::packagedBible()->search("the").at(4).reference());
}

TEST_F(LibraryTest, NothingFoundAndAFailureEachSaySoAndAnEmptySearchReturnsToTheBooks) {
  bool fail = false;
  // fail is captured by reference, so the test can turn the same page's later searches into
  // failures.
  BibleLibraryPage& library = open(nullptr, [&](std::string query) -> platform::Task<std::vector<ElvarVerse>> {
    if (fail) throw StateError("The worker stopped.");
    co_return test::packagedBible()->search(query);
  });
  search("x");
  waitForSearch(library, [&] { return library.results().has_value(); });
  EXPECT_TRUE(window_.shows("bible-library-no-verses"));
  EXPECT_EQ(window_.text("bible-library-no-verses"), "No matching verses. Try a reference or another phrase.");

  search("Genesis 2:3");
  ASSERT_TRUE(testing::pumpUntil([&] { return library.results()->size() == 1; }, "the verse is found"));
  fail = true;
  search("light");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("bible-library-message"); }, "the failure shows"));
  EXPECT_EQ(window_.text("bible-library-message"), "Search could not finish. Please try again.");
  EXPECT_EQ(library.results()->size(), 1u) << "the earlier results stay";
  EXPECT_FALSE(library.searching());

  // A query of spaces alone clears the results and the failure message and brings the introduction
  // back.
  search("   ");
  testing::pumpFrame(window_.window());
  EXPECT_FALSE(library.results());
  EXPECT_FALSE(window_.shows("bible-library-message"));
  EXPECT_TRUE(window_.shows("bible-library-intro"));
}

TEST_F(LibraryTest, OfTwoQuickSearchesOnlyTheSecondShowsWhicheverEndsFirst) {
  // With true, search 1 is completed before search 0; with false, they end in the order they
  // began. The first query matches nothing and the second exactly one verse, so a stale answer
  // would show as an empty result.
  for (bool secondEndsFirst : {true, false}) {
    SCOPED_TRACE(secondEndsFirst ? "the second ends first" : "the first ends first");
    HeldSearches searches;
    BibleLibraryPage& library = open(nullptr, searches.search());
    search("zzqq");
    search("Genesis 1:1");
    ASSERT_EQ(searches.held.size(), 2u);
    searches.finish(secondEndsFirst ? 1 : 0);
    testing::pump();
    searches.finish(secondEndsFirst ? 0 : 1);
    ASSERT_TRUE(testing::pumpUntil([&] { return !library.searching(); }, "the searches end"));
    // These extra turns of the main loop give a late answer the chance to overwrite the results
    // before they are checked.
    for (int i = 0; i < 5; ++i) testing::pump();
    ASSERT_TRUE(library.results());
    ASSERT_EQ(library.results()->size(), 1u);
    EXPECT_FALSE(window_.shows("bible-library-no-verses"));
    // The page goes before searches leaves scope, because its search function points into that
    // object.
    window_.navigator().pop();
    testing::pump();
  }
}

TEST_F(LibraryTest, BookSubtitlesSayWhatCanBePlayed) {
  open(nullptr);
  EXPECT_EQ(subtitle(1), "50 chapters \u00B7 Reading available");
  testing::saveScreenshot(window_.window(), "living-bible-library-360x720");
  window_.navigator().pop();
  testing::pump();
  open(test::packagedStory());
  EXPECT_EQ(subtitle(1), "50 chapters \u00B7 Every chapter playable");
  window_.navigator().pop();
  testing::pump();
  // This story is read from the bundle's JSON and offers encounters for part of Genesis only, so
  // its subtitle counts them instead of calling all chapters playable.
  const BibleStory handWritten = BibleStory::fromJson(
      platform::parseJson(*test::fileBytes(test::packagedBundle() / "assets/bible/living_bible_story.json"), "The story"));
  const auto& books = test::packagedBible()->books();
  EXPECT_EQ(BibleLibraryPage::bookSubtitle(books[0], &handWritten), "50 chapters \u00B7 8 encounters available");
  EXPECT_EQ(BibleLibraryPage::bookSubtitle(books[1], &handWritten), "40 chapters \u00B7 Reading available");
}

TEST_F(LibraryTest, AChapterOfTheSheetClosesThePageWithItsFirstVerse) {
  open(test::packagedStory());
  testing::tap(testing::findRow(window_.window(), "bible-library-book-66"));
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("bible-library-chapters-title"); }, "the chapters open"));
  testing::pumpFrame(window_.window());
  // Book numbers start at 1 and the vector at 0, so book 66 is at index 65.
  EXPECT_EQ(window_.text("bible-library-chapters-title"), test::packagedBible()->books()[65].name());
  auto& grid = testing::find<ui::ListView>(window_.window(), "bible-library-chapters-66");
  // The model counts rows, not chapters: 22 / 3 is 7 full rows, and one more holds the last
  // chapter.
  EXPECT_EQ(grid.model().count(), 22 / 3 + 1) << "three tiles of at most 110 in a row at 360";
  testing::saveScreenshot(window_.window(), "living-bible-library-chapters-360x720");
  testing::press(dynamic_cast<Gtk::Button&>(testing::findRow(window_.window(), "bible-library-chapter-66-22")));
  ASSERT_TRUE(testing::pumpUntil([&] { return result_->has_value(); }, "the page closes"));
  EXPECT_EQ(std::any_cast<ElvarReference>(**result_), ElvarReference(66, 22, 1));
}

}  // namespace
}  // namespace diro::bible
