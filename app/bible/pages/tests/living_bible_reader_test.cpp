/*
 * Runs the reader page against a store in a temporary directory and compares the page's record in
 * memory, the drawn widgets and reader.json on disk. open() waits for either a load error or a
 * measured chapter, and settle() draws further frames before offsets and positions are read.
 * Delayed position writes hang on a manual clock that moves only when a test advances it, while
 * the store's flush switch makes saves succeed, fail or wait. stored() and writeRecord() bypass
 * the page and touch the file directly, to show what was written and to plant records the page
 * must reject.
 */
#include <diro/bible/pages/living_bible/living_bible_reader_page.h>

#include "living_bible_fixture.h"

#include <diro/bible/pages/living_bible/reader_layout.h>
#include <diro/platform/json.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/ui/list_view.h>
#include <diro/ui/text_field.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/image.h>
#include <gtkmm/scale.h>

#include <cmath>

namespace diro::bible {
namespace {

using test::FlushSwitch;

// A chapter of 176 verses, long enough that a few wheel steps move the top verse well away from
// verse 1.
const ElvarReference kPsalm119(19, 119, 1);

// page_ points at the page opened last, and the helpers that use it need a loaded chapter. It must
// not be used after that page is popped until open() has run again.
class ReaderTest : public ::testing::Test {
 protected:
  // Without a reference the page takes its position from the stored record; with one, the given
  // passage wins.
  LivingBibleReaderPage& open(std::optional<ElvarReference> at) {
    LivingBibleReaderPage& page = window_.open(
        std::make_unique<LivingBibleReaderPage>(test::packagedBible(), home_.store(), at, test::packagedStory(), clock_),
        "reader");
    page_ = &page;
    // A load error ends the wait too, so tests with broken records can use open() as well. This is
    // an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(testing::pumpUntil([&] { return page.errorSentence() || (page.record() && !page.offsets().empty()); },
                                   "the reader opens"));
    settle();
    return page;
  }
  // Lets the measuring, the jump and the frames after it happen.
  void settle() {
    for (int i = 0; i < 4; ++i) testing::pumpFrame(window_.window());
  }
  // Reads the file afresh on each call, so it can be polled while a write is under way. An empty
  // result means the file could not be opened, as when nothing has been saved yet.
  std::optional<BibleReaderRecord> stored() {
    std::optional<std::string> bytes = home_.bytes("reader.json");
    if (!bytes) return std::nullopt;
    return BibleReaderRecord::fromJson(platform::parseOrderedJson(*bytes, "The reader record"));
  }
  // Goes straight to the file and checks no verse against the Bible, so it can store keys such as
  // 1:1:999 that name nothing.
  void writeRecord(BibleReaderRecord::Fields fields) {
    home_.write("reader.json", BibleReaderRecord(std::move(fields)).toJson().dump());
  }
  ui::ListView& list() { return *page_->chapterList(); }
  // The index of the position verse in the shown chapter.
  std::size_t positionIndex() {
    // Verse numbers start at 1 and offsets at 0, so verse 40 has index 39.
    const ElvarReference& at = page_->record()->position();
    return static_cast<std::size_t>(at.verseNumber() - 1);
  }
  // The verse whose top lies at the list's top edge.
  void expectPositionAtTop() {
    // offsets() holds the top of each verse in list coordinates. With verse 12 as the position,
    // the scroll offset must be within one pixel of offsets()[11].
    const std::size_t index = positionIndex();
    EXPECT_NEAR(list().scrollOffset(), page_->offsets()[index], 1.0) << "verse " << index + 1;
  }
  // A failed ASSERT in here leaves only this helper, not the calling test. Callers therefore wait
  // for the effect of the action themselves.
  void chooseAction(const ElvarReference& verse, const char* action) {
    testing::press(testing::findRow(window_.window(), "elvar-verse-" + verse.key()), "verse-actions-" + verse.key());
    ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("verse-actions-title"); }, "the actions open"));
    testing::press(window_.window(), std::string("verse-action-") + action);
  }
  // The button's icon tells whether the verse is bookmarked. The cast relies on the button's image
  // being a Gtk::Image.
  std::string optionsIcon(const ElvarReference& verse) {
    Gtk::Widget& row = testing::findRow(window_.window(), "elvar-verse-" + verse.key());
    auto& button = testing::find<Gtk::Button>(row, "verse-actions-" + verse.key());
    return static_cast<Gtk::Image*>(button.get_image())->get_icon_name();
  }

  // The order matters on teardown: members go in reverse, so the window and its pages are
  // destroyed before the clock and the store that the pages work with.
  test::PackagedBundle bundle_;
  test::StoreHome home_;
  platform::ManualClock clock_;
  test::PageWindow window_{360, 720, false};
  LivingBibleReaderPage* page_ = nullptr;
};

TEST(ReaderLayoutTest, TheTopVerseIsTheLastWhoseTopIsWithinAPixelOfTheEdge) {
  // Three verse tops followed by the end of the last verse, so a chapter of n verses has n + 1
  // offsets.
  const std::vector<double> offsets{20, 100, 180, 260};
  struct Case {
    double scroll;
    std::size_t top;
  };
  // A verse counts as top once its own top is at most scroll + 1. At 98.9 the limit is 99.9 and
  // verse 0 stays; at 99 it is 100 and index 1 takes over. At 0 no top is within reach, as the
  // first lies at 20, and the answer is still 0. At 400 the limit lies past the end offset 260,
  // but the count of 3 caps the index at 2.
  for (const Case& c : {Case{0, 0}, Case{98.9, 0}, Case{99, 1}, Case{100, 1}, Case{178.99, 1}, Case{179, 2},
                        Case{400, 2}}) {
    EXPECT_EQ(reader::topVerseIndex(offsets, 3, c.scroll), c.top) << c.scroll;
  }
  // With a single verse the index stays 0 however far the list is scrolled.
  EXPECT_EQ(reader::topVerseIndex({20, 70}, 1, 500), 0u);
}

TEST_F(ReaderTest, AGivenPassageOpensAtItsVerseAndIsWrittenAtOnce) {
  LivingBibleReaderPage& page = open(ElvarReference(1, 3, 12));
  EXPECT_EQ(window_.text("reader-title"), "Genesis 3");
  EXPECT_TRUE(window_.shows("elvar-chapter-1-3"));
  // The clock is never advanced here, so the opening position is written without the delay that
  // scrolling has. The wait is there because the write finishes asynchronously.
  ASSERT_TRUE(testing::pumpUntil([&] { return stored() && stored()->position() == ElvarReference(1, 3, 12); },
                                 "the opening position is written"));
  expectPositionAtTop();
  EXPECT_FALSE(page.temporary());
  EXPECT_TRUE(testing::find<Gtk::Widget>(window_.window(), "reader-previous").get_sensitive());
  testing::saveScreenshot(window_.window(), "living-bible-reader-night-360x720");
}

TEST_F(ReaderTest, TheItemsAreMeasuredAsTheyAreDrawn) {
  open(kPsalm119);
  // 176 verses plus the closing offset that marks where the last one ends.
  ASSERT_EQ(page_->offsets().size(), 177u);
  const int width = list().get_allocated_width();
  for (int verse : {1, 2, 3}) {
    const std::string key = ElvarReference(19, 119, verse).key();
    Gtk::Widget& row = testing::findRow(window_.window(), "elvar-verse-" + key);
    auto& text = testing::find<Gtk::Label>(row, "verse-text-" + key);
    auto& options = testing::find<Gtk::Button>(row, "verse-actions-" + key);
    // The text takes the width the side padding and the options button leave.
    EXPECT_EQ(text.get_allocated_width(), width - 36 - options.get_allocated_width()) << verse;
    EXPECT_GE(options.get_allocated_width(), 48);
    int minimum = 0;
    int natural = 0;
    // Asks GTK for the height the label needs at the width it really got, which the page's own
    // measurement has to match.
    text.get_preferred_height_for_width(text.get_allocated_width(), minimum, natural);
    // The height of verse n is offsets()[n] - offsets()[n - 1]; verse 1 spans offsets()[0] to
    // offsets()[1].
    const double item = page_->offsets()[static_cast<std::size_t>(verse)] - page_->offsets()[static_cast<std::size_t>(verse - 1)];
    // The tallest of text, button and the 48 pixel minimum decides, plus 24 of padding. A text 90
    // high beside a 48 high button gives 114, while a text of 30 gives 72.
    EXPECT_EQ(item, std::max({natural, options.get_allocated_height(), 48}) + 24) << verse;
    EXPECT_EQ(row.get_allocated_height(), item) << verse;
  }
}

TEST_F(ReaderTest, TheVerseAtTheTopBecomesThePositionAndIsWritten400MillisecondsLater) {
  LivingBibleReaderPage& page = open(kPsalm119);
  // Waiting for the opening write first means that a later change in the file can come only from
  // the scroll.
  ASSERT_TRUE(testing::pumpUntil([&] { return stored() && stored()->position() == kPsalm119; }, "the opening is written"));
  testing::scroll(list(), 6);
  settle();
  const double offset = list().scrollOffset();
  ASSERT_GT(offset, 100);
  const std::size_t top = reader::topVerseIndex(page.offsets(), 176, offset);
  ASSERT_GT(top, 0u);
  // These two checks test the found index independently: its top is at or above the limit and the
  // next one is below it. The index after it exists even for the last verse, because of the
  // closing offset.
  EXPECT_LE(page.offsets()[top], offset + 1);
  EXPECT_GT(page.offsets()[top + 1], offset + 1);
  const ElvarReference expected(19, 119, static_cast<std::int64_t>(top + 1));
  // The record in memory follows the scroll at once; only the write to the file is delayed.
  EXPECT_EQ(page.record()->position(), expected);

  // One millisecond short of the delay the timer is still pending, and the pump gives an early
  // write the chance to show itself. The next millisecond fires the timer.
  clock_.advance(std::chrono::milliseconds(399));
  EXPECT_EQ(clock_.pendingTimers(), 1u) << "the write still waits";
  testing::pump();
  EXPECT_EQ(stored()->position(), kPsalm119);
  clock_.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(clock_.pendingTimers(), 0u);
  ASSERT_TRUE(testing::pumpUntil([&] { return stored()->position() == expected; }, "the position is written"));
}

TEST_F(ReaderTest, ClosingBeforeTheDelayStillWritesThePosition) {
  LivingBibleReaderPage& page = open(kPsalm119);
  ASSERT_TRUE(testing::pumpUntil([&] { return stored() && stored()->position() == kPsalm119; }, "the opening is written"));
  testing::scroll(list(), 8);
  settle();
  // A copy, because the page and its record are not to be touched after the pop below.
  const ElvarReference moved = page.record()->position();
  ASSERT_NE(moved, kPsalm119);
  window_.navigator().pop();
  // The clock has not moved, so this write can come only from closing the page. No timer may
  // remain that would fire for a closed page.
  ASSERT_TRUE(testing::pumpUntil([&] { return stored()->position() == moved; }, "the position is written on closing"));
  EXPECT_EQ(clock_.pendingTimers(), 0u);
}

TEST_F(ReaderTest, ANewTextSizeMeasuresAgainAndPutsThePositionVerseAtTheTop) {
  LivingBibleReaderPage& page = open(ElvarReference(19, 119, 40));
  expectPositionAtTop();
  // A copy of the old offsets, since the page measures the chapter again once the size changes.
  const std::vector<double> before = page.offsets();
  testing::press(window_.window(), "reader-settings");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("reader-font-size"); }, "the settings open"));
  auto& size = testing::find<Gtk::Scale>(window_.window(), "reader-font-size");
  testing::tap(size);  // the slider takes the focus; its keys move it a step at a time
  size.grab_focus();
  // The tap itself may move the slider, so the expected size starts from the value it left.
  const double tapped = size.get_value();
  for (int i = 0; i < 3; ++i) testing::pressKey(size, GDK_KEY_Right);
  // From a tapped value of 25.6 the result is 26 + 3 = 29; from 31 it would be 34 and is capped at
  // the maximum of 32.
  const double chosen = std::min(32.0, std::round(tapped) + 3);
  EXPECT_EQ(window_.text("reader-font-size-label"), "Text size \u00B7 " + std::to_string(static_cast<int>(chosen)));
  testing::press(window_.window(), "reader-settings-apply");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.record()->fontSize() == chosen; }, "the size is applied"));
  settle();
  EXPECT_EQ(page.record()->position(), ElvarReference(19, 119, 40));
  EXPECT_NE(page.offsets(), before);
  // The last offset is the end of the chapter, so a larger one means the whole text has grown. The
  // old scroll offset no longer fits, and the list has to jump to bring verse 40 back to the top.
  EXPECT_GT(page.offsets().back(), before.back());
  expectPositionAtTop();
  // Read without waiting, because the record takes on a change only after its save has succeeded.
  EXPECT_EQ(stored()->fontSize(), chosen);
}

TEST_F(ReaderTest, AnUnreadableRecordOffersATemporarySessionThatWritesNothing) {
  // The bookmark has the form of a key but names no verse, which is enough to make the whole
  // record fail to load.
  writeRecord({.position = ElvarReference(1, 1, 1), .bookmarks = {"1:1:999"}});
  // Kept to prove at the end that the unreadable file was left byte for byte as it was.
  const std::string bytes = *home_.bytes("reader.json");
  LivingBibleReaderPage& page = open(ElvarReference(1, 2, 4));
  EXPECT_EQ(window_.text("reader-error"), LivingBibleReaderPage::kLoadFailed);
  EXPECT_TRUE(window_.shows("reader-retry"));
  EXPECT_FALSE(page.record());
  testing::saveScreenshot(window_.window(), "living-bible-reader-failed-night-360x720");

  testing::press(window_.window(), "reader-read-without");
  settle();
  ASSERT_TRUE(page.record());
  EXPECT_TRUE(page.temporary());
  EXPECT_TRUE(window_.shows("reader-temporary"));
  // The position comes from the passage given to open(), not from the 1:1:1 in the record that
  // failed.
  EXPECT_EQ(page.record()->position(), ElvarReference(1, 2, 4));
  chooseAction(ElvarReference(1, 2, 4), "bookmark");
  ASSERT_TRUE(testing::pumpUntil([&] { return !page.record()->bookmarks().empty(); }, "the bookmark applies"));
  settle();
  EXPECT_EQ(optionsIcon(ElvarReference(1, 2, 4)), "user-bookmarks-symbolic");
  testing::scroll(list(), 4);
  settle();
  // In a stored session this scroll would leave a write timer pending; a temporary one starts
  // none.
  EXPECT_EQ(clock_.pendingTimers(), 0u);
  window_.navigator().pop();
  // Closing normally writes the position. There is no event to wait for when nothing is written,
  // so repeated pumping gives a stray write time to appear before the bytes are compared.
  for (int i = 0; i < 20; ++i) testing::pump();
  EXPECT_EQ(home_.bytes("reader.json"), bytes);
}

TEST_F(ReaderTest, ARecordNamingAMissingVerseFailsAndRetryReadsItAgain) {
  // Genesis has 50 chapters, Revelation 22, there is no book 0, and 1:1 lacks its verse. Where a
  // valid entry such as 1:5:3 stands beside the bad one, the record must still fail as a whole.
  const BibleReaderRecord::Fields broken[] = {
      {.position = ElvarReference(1, 51, 1)},
      {.highlights = {"1:5:3", "66:23:1"}},
      {.notes = {{"1:1:1", "kept"}, {"0:1:1", "no book"}}},
      {.bookmarks = {"1:1"}},
  };
  for (const BibleReaderRecord::Fields& fields : broken) {
    writeRecord(fields);
    const std::string bytes = *home_.bytes("reader.json");
    LivingBibleReaderPage& page = open(std::nullopt);
    EXPECT_EQ(window_.text("reader-error"), LivingBibleReaderPage::kLoadFailed) << bytes;
    // A failed load must not repair or replace the file, so the user's record survives.
    EXPECT_EQ(home_.bytes("reader.json"), bytes);
    window_.navigator().pop();
    testing::pump();
    (void)page;
  }
  writeRecord({.position = ElvarReference(1, 51, 1)});
  LivingBibleReaderPage& page = open(std::nullopt);
  // The file is replaced while the error is on screen, so the retry succeeds only if it reads the
  // disk again.
  writeRecord({.position = ElvarReference(1, 5, 2), .highlights = {"1:5:3"}});
  testing::press(window_.window(), "reader-retry");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.record().has_value(); }, "the record is read again"));
  EXPECT_FALSE(page.temporary());
  EXPECT_EQ(page.record()->position(), ElvarReference(1, 5, 2));
}

TEST_F(ReaderTest, BookmarksListInBibleOrderAndLeadToTheirVerse) {
  // Stored out of order on purpose. Sorted as text, 1:10:1 would come before 1:9:1; Bible order
  // compares the numbers and puts chapter 9 first.
  writeRecord({.position = ElvarReference(1, 1, 1), .bookmarks = {"1:10:1", "1:9:2", "2:1:1", "1:9:1"}});
  LivingBibleReaderPage& page = open(std::nullopt);
  testing::press(window_.window(), "reader-bookmarks");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("reader-bookmark-list"); }, "the bookmarks open"));
  auto& sheet = testing::find<ui::ListView>(window_.window(), "reader-bookmark-list");
  std::vector<std::string> keys;
  for (int i = 0; i < sheet.model().count(); ++i) keys.push_back(sheet.model().keyAt(i));
  EXPECT_EQ(keys, (std::vector<std::string>{"reader-bookmark-1:9:1", "reader-bookmark-1:9:2", "reader-bookmark-1:10:1",
                                            "reader-bookmark-2:1:1"}));
  testing::tap(testing::findRow(window_.window(), "reader-bookmark-1:10:1"));
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.text("reader-title") == "Genesis 10"; }, "the verse opens"));
  settle();
  EXPECT_EQ(page.record()->position(), ElvarReference(1, 10, 1));
  // The clock has not been advanced, so a jump to a bookmark is stored without the scroll delay.
  EXPECT_EQ(stored()->position(), ElvarReference(1, 10, 1));
}

TEST_F(ReaderTest, AChangeWhileASaveRunsIsRefusedAndAFailedOneKeepsTheRecord) {
  LivingBibleReaderPage& page = open(ElvarReference(1, 1, 1));
  // Set after opening, so that the page has loaded before the writing worker is made to wait in
  // its flush.
  home_.flush().set(FlushSwitch::Mode::hold);
  chooseAction(ElvarReference(1, 1, 2), "highlight");
  // A held count above 0 shows that the worker has reached the flush and is blocked there, so the
  // checks below run in the middle of a save.
  ASSERT_TRUE(testing::pumpUntil([&] { return page.busy() && home_.flush().held() > 0; }, "the save runs"));
  settle();
  EXPECT_TRUE(testing::find<Gtk::Widget>(window_.window(), "reader-busy").get_visible());
  for (const char* control : {"reader-library", "reader-bookmarks", "reader-settings", "reader-next"}) {
    EXPECT_FALSE(testing::find<Gtk::Widget>(window_.window(), control).get_sensitive()) << control;
  }
  Gtk::Widget& row = testing::findRow(window_.window(), "elvar-verse-1:1:3");
  EXPECT_FALSE(testing::find<Gtk::Widget>(row, "verse-actions-1:1:3").get_sensitive());
  // A scroll meanwhile moves no position.
  testing::scroll(list(), 4);
  settle();
  EXPECT_EQ(page.record()->position(), ElvarReference(1, 1, 1));
  // The highlight is not in the record yet: it appears only when the save has ended.
  EXPECT_TRUE(page.record()->highlights().empty());
  // Wakes the blocked worker. Should an assertion end the test earlier, the destructor of
  // StoreHome releases it instead.
  home_.flush().release();
  ASSERT_TRUE(testing::pumpUntil([&] { return !page.busy(); }, "the save ends"));
  EXPECT_EQ(page.record()->highlights(), std::vector<std::string>{"1:1:2"});

  // From here the flush reports an I/O error, so the next change must be dropped from memory as
  // well as from the file.
  home_.flush().set(FlushSwitch::Mode::fail);
  chooseAction(ElvarReference(1, 1, 3), "bookmark");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("reader-notice"); }, "the failure is told"));
  EXPECT_TRUE(testing::showsText(window_.window(), "This change could not be saved. Please try again."));
  EXPECT_TRUE(page.record()->bookmarks().empty());
  // The failed save leaves the earlier file in place, still with the highlight saved before it.
  EXPECT_EQ(stored()->highlights(), std::vector<std::string>{"1:1:2"});
}

TEST_F(ReaderTest, NotesAreKeptAsTypedAndABlankOneRemovesTheNote) {
  LivingBibleReaderPage& page = open(ElvarReference(1, 1, 1));
  const ElvarReference verse(1, 1, 2);
  chooseAction(verse, "note");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("bible-note"); }, "the note dialog opens"));
  EXPECT_TRUE(testing::showsText(window_.window(), "Note \u00B7 Genesis 1:2"));
  testing::typeInto(testing::find<Gtk::Widget>(window_.window(), "bible-note"), "  first line\nsecond");
  // Two leading spaces, 10 characters, a newline and 6 more make 19, so whitespace counts and is
  // not trimmed.
  EXPECT_EQ(window_.text("bible-note-counter"), "19/4000");
  testing::press(window_.window(), "bible-note-submit");
  ASSERT_TRUE(testing::pumpUntil([&] { return !page.record()->notes().empty(); }, "the note is saved"));
  settle();
  EXPECT_EQ(page.record()->notes().front().second, "  first line\nsecond");
  EXPECT_EQ(stored()->notes().front().second, "  first line\nsecond");
  Gtk::Widget& row = testing::findRow(window_.window(), "elvar-verse-" + verse.key());
  EXPECT_EQ(testing::find<Gtk::Label>(row, "verse-note-" + verse.key()).get_text(), "  first line\nsecond");
  // The measured item holds the note.
  const double item = page.offsets()[2] - page.offsets()[1];
  // Verse 2 spans offsets()[1] to offsets()[2], so a note must enlarge the measured height and the
  // drawn row alike.
  EXPECT_EQ(row.get_allocated_height(), item);

  chooseAction(verse, "note");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("bible-note"); }, "the note dialog opens again"));
  ui::EditableText& field = testing::find<ui::EditableText>(window_.window(), "bible-note");
  EXPECT_EQ(field.controller().text(), "  first line\nsecond");
  // Three spaces are blank, so submitting them removes the note, although spaces around real text
  // are kept.
  field.controller().setText("   ");
  testing::press(window_.window(), "bible-note-submit");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.record()->notes().empty(); }, "the note is removed"));
  EXPECT_TRUE(stored()->notes().empty());
}

TEST_F(ReaderTest, ABookmarkTwiceIsRemovedAndTheChapterButtonsStayInTheBook) {
  LivingBibleReaderPage& page = open(ElvarReference(1, 1, 1));
  EXPECT_FALSE(testing::find<Gtk::Widget>(window_.window(), "reader-previous").get_sensitive());
  const ElvarReference verse(1, 1, 1);
  chooseAction(verse, "bookmark");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.record()->bookmarks().size() == 1; }, "bookmarked"));
  // The verse's button is insensitive while a save runs, so frames are drawn before it is pressed
  // again.
  settle();
  chooseAction(verse, "bookmark");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.record()->bookmarks().empty(); }, "no longer bookmarked"));
  settle();
  EXPECT_EQ(optionsIcon(verse), "view-more-symbolic");

  testing::press(window_.window(), "reader-next");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.text("reader-title") == "Genesis 2"; }, "the next chapter"));
  settle();
  EXPECT_TRUE(testing::find<Gtk::Widget>(window_.window(), "reader-previous").get_sensitive());
  EXPECT_EQ(page.record()->position(), ElvarReference(1, 2, 1));
  expectPositionAtTop();
  window_.navigator().pop();
  testing::pump();
  // Genesis ends with chapter 50, so the next button is off there even though Exodus follows.
  open(ElvarReference(1, 50, 3));
  EXPECT_FALSE(testing::find<Gtk::Widget>(window_.window(), "reader-next").get_sensitive());
  EXPECT_TRUE(testing::find<Gtk::Widget>(window_.window(), "reader-previous").get_sensitive());
}

TEST_F(ReaderTest, TheLibraryOpensAChapter) {
  LivingBibleReaderPage& page = open(ElvarReference(1, 1, 1));
  testing::press(window_.window(), "reader-library");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("bible-library-list"); }, "the library opens"));
  testing::tap(testing::findRow(window_.window(), "bible-library-book-2"));
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("bible-library-chapters-title"); }, "the chapters open"));
  testing::pumpFrame(window_.window());
  // The reference cast throws if the chapter entry is not a button, instead of pressing the wrong
  // widget.
  testing::press(dynamic_cast<Gtk::Button&>(testing::findRow(window_.window(), "bible-library-chapter-2-4")));
  // The title is checked for being shown first, so its text is not asked for while it is not on
  // screen.
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("reader-title") && window_.text("reader-title") == "Exodus 4"; },
                                 "the chapter opens in the reader"));
  EXPECT_EQ(page.record()->position(), ElvarReference(2, 4, 1));
}

TEST_F(ReaderTest, PositionsThatCannotBeWrittenAreToldAndKeptInMemory) {
  // Set before opening, so the very first position write fails and no reader.json comes into
  // being.
  home_.flush().set(FlushSwitch::Mode::fail);
  LivingBibleReaderPage& page = open(kPsalm119);
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("reader-notice"); }, "the opening write fails"));
  EXPECT_TRUE(testing::showsText(window_.window(), "The passage is open, but its reading position could not be saved."));
  EXPECT_EQ(window_.text("reader-title"), "Psalms 119");
  EXPECT_FALSE(stored());
  // Clears the first notice; otherwise the wait below would be met by it and not by the one for
  // the scrolled position.
  window_.window().host().hideCurrentSnackBar();

  testing::scroll(list(), 6);
  settle();
  const ElvarReference moved = page.record()->position();
  ASSERT_NE(moved, kPsalm119);
  clock_.advance(std::chrono::milliseconds(400));
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("reader-notice"); }, "the position write fails"));
  EXPECT_TRUE(testing::showsText(window_.window(), "Reading position could not be saved."));
  // A failed write does not take the reader back: the moved position stays in memory while the
  // file is still absent.
  EXPECT_EQ(page.record()->position(), moved);
  EXPECT_FALSE(stored());
}

TEST_F(ReaderTest, AReplacedRecordAlignsTheTopVerseAfterAScroll) {
  LivingBibleReaderPage& page = open(kPsalm119);
  testing::scroll(list(), 5);
  settle();
  const ElvarReference top = page.record()->position();
  ASSERT_NE(top, kPsalm119);
  // Scrolled by the wheel, the top verse's top is rarely at the edge.
  chooseAction(top, "highlight");
  ASSERT_TRUE(testing::pumpUntil([&] { return !page.record()->highlights().empty(); }, "the highlight is saved"));
  settle();
  // Saving the highlight replaces the record but keeps its position. The list then moves from
  // somewhere inside the verse to that verse's top.
  EXPECT_EQ(page.record()->position(), top);
  expectPositionAtTop();
}

TEST_F(ReaderTest, ReadingComfortAppliesOnlyOnApply) {
  LivingBibleReaderPage& page = open(ElvarReference(1, 1, 1));
  testing::press(window_.window(), "reader-settings");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("reader-parchment"); }, "the settings open"));
  // No record was stored beforehand, so these are the default text size and line spacing.
  EXPECT_EQ(window_.text("reader-font-size-label"), "Text size \u00B7 20");
  EXPECT_EQ(window_.text("reader-line-height-label"), "Line spacing \u00B7 1.6");
  testing::tap(testing::find<Gtk::Widget>(window_.window(), "reader-parchment"));
  testing::press(window_.window(), "reader-settings-cancel");
  // Waits until the sheet is gone, since otherwise the next wait for the switch could be met by
  // the closing sheet.
  ASSERT_TRUE(testing::pumpUntil([&] { return !window_.shows("reader-parchment"); }, "the settings close"));
  // The switch changed only the sheet's own draft, which Cancel throws away.
  EXPECT_FALSE(page.record()->parchment());

  testing::press(window_.window(), "reader-settings");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("reader-parchment"); }, "the settings open again"));
  testing::tap(testing::find<Gtk::Widget>(window_.window(), "reader-parchment"));
  testing::press(window_.window(), "reader-settings-apply");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.record()->parchment(); }, "parchment is applied"));
  settle();
  EXPECT_TRUE(stored()->parchment());
  // The page turns to its light parchment.
  EXPECT_EQ(ui::Theme::of(list()).scaffoldBackground, 0xFFF6EBD4u);
  // The theme could change without being painted, so a pixel is read back too, at the left edge
  // where the side padding holds no text.
  EXPECT_EQ(testing::drawnPixel(window_.window(), 2, 700), 0xFFF6EBD4u);
}

TEST_F(ReaderTest, ThePagesReadInEveryPresentationAndOnParchment) {
  writeRecord({.position = ElvarReference(1, 1, 1), .parchment = true, .highlights = {"1:1:2"}});
  open(std::nullopt);
  testing::saveScreenshot(window_.window(), "living-bible-reader-parchment-360x720");
  window_.navigator().pop();
  testing::pump();
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    // Each look gets its own window and navigator, because the fixture's window has one fixed
    // presentation.
    testing::TestWindow window;
    Gtk::Box root;
    testing::Presented presented(root, look);
    ui::Navigator navigator;
    root.pack_start(navigator);
    window.show(root);
    auto page = std::make_unique<LivingBibleReaderPage>(test::packagedBible(), home_.store(), ElvarReference(1, 1, 1),
                                                        test::packagedStory(), clock_);
    LivingBibleReaderPage& shown = *page;
    (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"reader"}));
    ASSERT_TRUE(testing::pumpUntil([&] { return !shown.offsets().empty(); }, "the reader opens"));
    for (int i = 0; i < 4; ++i) testing::pumpFrame(window.window());
    testing::saveScreenshot(window.window(), look.screenshotName("living-bible-reader-360x720"));
    while (navigator.canPop()) navigator.pop();
    // Queued work from closing the page runs here, before this pass's navigator and window go out
    // of scope.
    testing::pump();
  }
}

}  // namespace
}  // namespace diro::bible
