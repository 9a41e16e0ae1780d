// The Codex bookshelf page as its user meets it, on a shelf store of the test's own: the works
// newest first and the search as typed, the account followed while it is open, a damaged shelf
// with its Retry, removal and its failure, the reader round trip, and the tablet's book cards.

#include "codex_pages_fixture.h"

#include <diro/codex/pages/codex_bookshelf_page.h>
#include <diro/codex/pages/codex_reader_screen.h>
#include <diro/testing/file_size_limit.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/ui/text_field.h>

#include <gtkmm/modelbutton.h>

namespace diro::codex {
namespace {

namespace screen = diro::testing;

// Drives the page through its visible widgets in the fixture's window and checks the stored shelf
// beside it. The helpers that ask the page directly need open() to have run, because the pointer
// is null until then.
class CodexBookshelfPageTest : public CodexPagesTest {
 protected:
  CodexBookshelfPage& open() {
    show(std::make_unique<CodexBookshelfPage>(client, owner(), account.controller, pageDependencies()));
    // The page now belongs to what shows it, so the test looks it up by key and keeps a plain
    // pointer.
    page = &screen::find<CodexBookshelfPage>(window.window(), "codex-bookshelf-page");
    return *page;
  }
  // The ids of the works shown, in order.
  std::vector<std::string> shown() {
    std::vector<std::string> ids;
    for (const DiroCodexEntry& entry : page->shown()) ids.push_back(entry.id());
    return ids;
  }
  // Waits for the owner as well as for an open shelf: right after a change of account the previous
  // reader's shelf could still be the open one. A failed ASSERT here returns from this helper
  // only, so the test body carries on after the failure is recorded.
  void waitForShelf(const std::string& owner) {
    ASSERT_TRUE(screen::pumpUntil([&] { return page->open() && page->shelfOwner() == owner; }, "the shelf of " + owner));
  }
  void search(const std::string& text) {
    Gtk::Widget& field = screen::find(window.window(), "codex-shelf-search");
    // Text already in the field is selected and deleted first, so each search replaces the last
    // one instead of being added to it.
    if (!screen::find<ui::TextField>(window.window(), "codex-shelf-search").controller().text().empty()) {
      screen::pressKey(field, GDK_KEY_a, GDK_CONTROL_MASK);
      screen::pressKey(field, GDK_KEY_BackSpace);
    }
    screen::typeInto(field, text);
    screen::pump();
  }
  // Gives an empty string when the message is not on the page, so a missing message fails the
  // comparison instead of the lookup.
  std::string emptyText() {
    Gtk::Widget* empty = screen::maybeFind(window.window(), "codex-shelf-empty");
    return empty ? std::string(dynamic_cast<Gtk::Label&>(*empty).get_text()) : std::string();
  }

  CodexBookshelfPage* page = nullptr;
};

// The works go on the shelf as w1, r1, a1 and must come back as a1, r1, w1. Each has a different
// collection, so the row keys and the subtitles show how the collection is used in both.
TEST_F(CodexBookshelfPageTest, WorksAreListedNewestFirstAndTheSearchIsTakenAsTyped) {
  putOnShelf(account.uid, work("w1", "Grace Abounding", kCodexCollection, {"John Bunyan"}, "A spiritual autobiography."));
  putOnShelf(account.uid, work("r1", "Of Grace and Truth", kRestoredCollection));
  putOnShelf(account.uid, work("a1", "Lamp of the Temple", kArtifactsCollection));
  open();
  waitForShelf(account.uid);
  EXPECT_EQ(shown(), (std::vector<std::string>{"a1", "r1", "w1"}));
  Gtk::Widget& row = screen::findRow(window.window(), "codex-shelf-restored-r1");
  // The first subtitle line is for the authors and the second for the collection. A work without
  // authors keeps the first line empty.
  EXPECT_EQ(screen::find<Gtk::Label>(row, "codex-shelf-subtitle").get_text(), "\nrestored");
  EXPECT_EQ(screen::find<Gtk::Label>(screen::findRow(window.window(), "codex-shelf-codex-w1"), "codex-shelf-subtitle").get_text(),
            "John Bunyan\ncodex");

  struct Case {
    const char* typed;
    std::vector<std::string> kept;
  };
  // "grace" finds both titles, but " grace" only "Of Grace and Truth", where a space comes before
  // the word; a trimmed search would keep w1 too. "bunyan" matches an author, and "TEMPLE" shows
  // that case does not matter.
  for (const Case& c : {Case{"grace", {"r1", "w1"}},
                        {" grace", {"r1"}},  // the leading space stays: never the title's first word
                        {"bunyan", {"w1"}},
                        {"spiritual", {}},   // descriptions are not searched
                        {"TEMPLE", {"a1"}}}) {
    search(c.typed);
    EXPECT_EQ(shown(), c.kept) << "\"" << c.typed << "\"";
  }
  search("spiritual");
  EXPECT_EQ(emptyText(), "No matching favorite books.");
  // With no match the list itself is gone and the message stands in its place.
  EXPECT_EQ(screen::maybeFind(window.window(), "codex-shelf-list"), nullptr);
}

// The page is opened once and never replaced; each sign-in alone must bring up the other shelf.
// The two readers hold different works, so a leftover from the previous account would show.
TEST_F(CodexBookshelfPageTest, TheShelfFollowsTheAccountWhileThePageIsOpen) {
  putOnShelf(account.uid, work("w1", "Grace Abounding"));
  putOnShelf("reader-2", work("w2", "Pilgrim's Progress"));
  open();
  waitForShelf(account.uid);
  EXPECT_EQ(shown(), std::vector<std::string>{"w1"});
  signInAs("reader-2");
  waitForShelf("reader-2");
  EXPECT_EQ(shown(), std::vector<std::string>{"w2"});
  signInAs("");
  // Signed out, the owner is the empty string and the page still reports an open shelf, with
  // nothing on it. The message is the one for an empty shelf, not the one for a search without
  // matches.
  waitForShelf("");
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(emptyText(), "Add favorite books while reading to keep them here.");
}

// The unusable value is stored before the page opens, so the very first read fails. Retry is then
// pressed twice: once with the value unchanged, which must show the failure again, and once after
// its removal.
TEST_F(CodexBookshelfPageTest, ADamagedShelfCannotBeOpenedUntilItIsRepaired) {
  preferences.setString(DiroCodexBookshelf::keyFor(account.uid), "{\"schema\": 2, \"books\": []}");
  open();
  waitFor("codex-bookshelf-retry");
  EXPECT_TRUE(screen::showsText(window.window(), CodexBookshelfPage::kOpenFailed));
  EXPECT_EQ(screen::find<Gtk::Button>(window.window(), "codex-bookshelf-retry").get_label(), "Retry");
  screen::press(window.window(), "codex-bookshelf-retry");
  waitFor("codex-bookshelf-retry");
  EXPECT_TRUE(screen::showsText(window.window(), CodexBookshelfPage::kOpenFailed)) << "still damaged";
  // With no stored value the shelf opens as an empty one, which is what lets the second Retry
  // succeed.
  preferences.remove(DiroCodexBookshelf::keyFor(account.uid));
  screen::press(window.window(), "codex-bookshelf-retry");
  waitForShelf(account.uid);
  EXPECT_EQ(emptyText(), "Add favorite books while reading to keep them here.");
}

TEST_F(CodexBookshelfPageTest, ARemovedWorkLeavesTheListAndAFailedRemovalKeepsIt) {
  putOnShelf(account.uid, work("w1", "Grace Abounding"));
  putOnShelf(account.uid, work("w2", "Pilgrim's Progress"));
  open();
  waitForShelf(account.uid);
  {
    // The limit lasts until the end of this block and makes the write of the changed shelf fail.
    // The wait for the message has to stay inside, so that the failure has happened before the
    // limit is lifted.
    diro::testing::FileSizeLimit full(16);
    screen::press(screen::findRow(window.window(), "codex-shelf-codex-w2"), "codex-shelf-remove");
    ASSERT_TRUE(screen::pumpUntil([&] { return !snackBarText().empty(); }, "the failure"));
  }
  EXPECT_EQ(snackBarText(), std::string(CodexBookshelfPage::kRemoveFailed) + "\n");
  // Both the page and the store must still hold the two works in their old order; checking only
  // one would miss a page that drops the row although nothing was saved.
  EXPECT_EQ(shown(), (std::vector<std::string>{"w2", "w1"}));
  EXPECT_EQ(shelved(account.uid), (std::vector<std::string>{"codex/w2", "codex/w1"}));
  // The same press on the same row now goes through, so the failed attempt has not left the row
  // unusable.
  screen::press(screen::findRow(window.window(), "codex-shelf-codex-w2"), "codex-shelf-remove");
  ASSERT_TRUE(screen::pumpUntil([&] { return shown() == std::vector<std::string>{"w1"}; }, "the removal"));
  EXPECT_EQ(shelved(account.uid), std::vector<std::string>{"codex/w1"});
}

TEST_F(CodexBookshelfPageTest, WhatTheReaderOpenedFromTheShelfChangedIsListedWhenItCloses) {
  // Only w1 is put in the library, because it is the one the reader opens; w2 is there to give the
  // order something to change against.
  library.addCodexWork({{"id", "w1"}, {"title", "Grace Abounding"}}, book("w1", {{"One", {"Words."}}}));
  putOnShelf(account.uid, work("w1", "Grace Abounding"));
  putOnShelf(account.uid, work("w2", "Pilgrim's Progress"));
  open();
  waitForShelf(account.uid);
  EXPECT_EQ(shown(), (std::vector<std::string>{"w2", "w1"}));
  screen::press(screen::findRow(window.window(), "codex-shelf-codex-w1"), "codex-shelf-open");
  auto& reader = dynamic_cast<DiroCodexReaderScreen&>(waitFor("codex-reader-screen"));
  EXPECT_EQ(reader.entry().id(), "w1");
  // The reader has to know that the work is on the shelf before the menu is used, so that the
  // first press below is a removal and the second an addition.
  ASSERT_TRUE(screen::pumpUntil([&] { return reader.onShelf(); }, "the reader's shelf"));
  // Taken off and added again in the reader: the newest work now.
  for (const char* change : {"removed", "added"}) {
    SCOPED_TRACE(change);
    screen::press(window.window(), "codex-reader-bookshelf");
    screen::press(dynamic_cast<Gtk::ModelButton&>(waitFor("codex-reader-favorite")));
    // Each save is finished before the next press, so the removal and the addition reach the shelf
    // in that order.
    ASSERT_TRUE(screen::pumpUntil([&] { return !reader.saving(); }, "the save"));
  }
  EXPECT_EQ(shown(), (std::vector<std::string>{"w2", "w1"})) << "the page reads the shelf when the reader closes";
  // Closing the reader makes the page read the shelf again. w1 was added last, so the order turns
  // from w2, w1 to w1, w2.
  navigator.pop();
  ASSERT_TRUE(screen::pumpUntil([&] { return page->open() && shown() == std::vector<std::string>{"w1", "w2"}; },
                                "the shelf read again"));
}

TEST_F(CodexBookshelfPageTest, OnATabletTheWorksAreBookCardsLabelledByTheirCollection) {
  putOnShelf(account.uid, work("w1", "Grace Abounding", kCodexCollection, {"John Bunyan"}, "A spiritual autobiography."));
  putOnShelf(account.uid, work("r1", "Of Grace and Truth", kRestoredCollection, {}, "A reader edition."));
  for (const screen::PresentationCase& look : screen::allPresentations()) {
    SCOPED_TRACE(look.name);
    // A window of its own, large enough for the card layout, takes the place of the fixture's. The
    // fixture's page pointer is not set here, so the test asks this shelf directly instead of
    // using shown().
    screen::TestWindow tablet(1440, 900);
    ui::Navigator pages;
    screen::Presented presented(pages, look);
    (void)pages.push(std::make_shared<ui::PageRoute>(
        std::make_unique<CodexBookshelfPage>(client, owner(), account.controller, pageDependencies())));
    tablet.show(pages);
    auto& shelf = screen::find<CodexBookshelfPage>(tablet.window(), "codex-bookshelf-page");
    // An open shelf alone is not enough: the cards must have been built before they can be looked
    // up.
    ASSERT_TRUE(screen::pumpUntil([&] { return shelf.open() && screen::maybeFind(tablet.window(), "codex-book-card-r1"); },
                                  "the cards"));
    EXPECT_TRUE(screen::showsText(tablet.window(), "Your reading room"));
    EXPECT_TRUE(screen::showsText(tablet.window(), "Favorite works, kept together for your next quiet moment."));
    Gtk::Widget& restored = screen::find(tablet.window(), "codex-book-card-r1");
    // Every card uses the same keys for its parts, so the label is searched for inside one card
    // and not in the whole window.
    EXPECT_EQ(screen::find<Gtk::Label>(restored, "codex-book-card-label").get_text(), "Codex Restored");
    EXPECT_EQ(screen::find<Gtk::Label>(restored, "codex-book-card-action").get_text(), "Open book");
    EXPECT_EQ(screen::find<Gtk::Label>(screen::find(tablet.window(), "codex-book-card-w1"), "codex-book-card-label").get_text(),
              "Codex");
    screen::saveScreenshot(tablet.window(), look.screenshotName("codex-bookshelf-1440x900"));
  }
  // A card's own button takes its work off the shelf.
  screen::TestWindow tablet(1440, 900);
  ui::Navigator pages;
  screen::Presented presented(pages, screen::allPresentations().front());
  (void)pages.push(std::make_shared<ui::PageRoute>(
      std::make_unique<CodexBookshelfPage>(client, owner(), account.controller, pageDependencies())));
  tablet.show(pages);
  auto& shelf = screen::find<CodexBookshelfPage>(tablet.window(), "codex-bookshelf-page");
  ASSERT_TRUE(screen::pumpUntil([&] { return shelf.open() && screen::maybeFind(tablet.window(), "codex-book-card-r1"); }, "the cards"));
  screen::press(screen::find(tablet.window(), "codex-book-card-r1"), "codex-book-card-remove");
  ASSERT_TRUE(screen::pumpUntil([&] { return shelf.shown().size() == 1; }, "the removal"));
  EXPECT_EQ(shelved(account.uid), std::vector<std::string>{"codex/w1"});
}

// A long title and a work with two authors fill the narrow rows. There is no expectation on the
// text here; the shelf only has to open before the picture is taken.
TEST_F(CodexBookshelfPageTest, ThePhoneShelfReads) {
  putOnShelf(account.uid, work("w1", "Grace Abounding to the Chief of Sinners", kCodexCollection, {"John Bunyan"}));
  putOnShelf(account.uid, work("r1", "Of Grace and Truth", kRestoredCollection, {"A. Translator", "B. Editor"}));
  open();
  waitForShelf(account.uid);
  screen::saveScreenshot(window.window(), "codex-bookshelf-360x720");
}

}  // namespace
}  // namespace diro::codex
