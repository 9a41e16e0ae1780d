/*
 * Opens the scrolling book reader in a phone-sized window and checks that the place, the bookmarks
 * and the type size stay right while the view moves. The reader first measures its blocks into a
 * list of offsets, and jumps, the current block and the row heights are then compared with that
 * list. Place and bookmarks go through a preference store shared by the readers of one test, so
 * closing a reader and opening another shows what was kept. A manual clock drives the delayed
 * saving and the short notice, so a test must advance it before they can happen.
 */
#include <diro/university/pages/zuvo_book_reader.h>

#include <diro/university/pages/zuvo_book_layout.h>

#include <diro/page_services/text_size.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <string>

namespace diro::university {
namespace {

// A paragraph of about `lines` lines on a phone.
std::string paragraph(int index, int lines) {
  // The opening "Block N." tells the blocks apart, which lets a bookmark row be matched to its
  // block by the start of its text.
  std::string text = "Block " + std::to_string(index) + ".";
  for (int line = 0; line < lines; ++line) text += " Saving a little each week builds a cushion for later.";
  return text;
}

// The id becomes the end of both preference keys, so the books made here share one stored place
// and one list of bookmarks, even when their number of blocks differs.
ZuvoBook bookOf(int blocks, int lines = 4, std::vector<ZuvoBookSection> sections = {}) {
  ZuvoBook book{"fin:0123456789abcdef", "Money Foundations", {}, std::move(sections)};
  for (int index = 0; index < blocks; ++index) book.blocks.push_back({paragraph(index, lines), index % 5 == 0});
  return book;
}

class ZuvoBookReaderTest : public ::testing::Test {
 protected:
  ZuvoBookReaderTest() {
    root_.pack_start(navigator_);
    window_.show(root_);
  }
  // A removed page goes at the next turn of the loop: before the store it writes to.
  ~ZuvoBookReaderTest() override {
    // A test may have closed its reader already, and then there is no route left to remove.
    if (route_) close();
  }

  ZuvoBookReader& open(ZuvoBook book) {
    auto made = std::make_unique<ZuvoBookReader>(std::move(book), [this] { ++completed_; }, "Complete this book",
                                                 ZuvoBookReaderOptions{.preferences = &preferences_, .clock = &clock_});
    // The reference is taken before the pointer goes into the route; it is good until close().
    ZuvoBookReader& reader = *made;
    route_ = std::make_shared<ui::PageRoute>(std::move(made), ui::RouteSettings{"reader"});
    (void)navigator_.push(route_);
    // The offsets are empty until the book has been measured. The opening jump needs them, so the
    // list can only be expected to settle after this.
    EXPECT_TRUE(testing::pumpUntil([&] { return !reader.blockOffsets().empty(); }, "the book measured"));
    settle(reader);
    return reader;
  }
  void close() {
    navigator_.removeRoute(route_);
    route_.reset();
    testing::pump();
  }
  void settle(ZuvoBookReader& reader) { EXPECT_TRUE(testing::settleList(reader.list())) << "the reader kept moving"; }
  // Empty when no place is stored, which is different from a stored 0.
  std::optional<std::int64_t> storedPlace() { return preferences_.getInt("zuvo_scroll_fin:0123456789abcdef"); }
  int viewHeight(ZuvoBookReader& reader) { return reader.list().get_allocated_height(); }
  // The furthest the list can scroll. The last offset is the end of the blocks, the completion row
  // comes after it, and one view height is taken off; a book shorter than the view gives 0, not a
  // negative number.
  int endOf(ZuvoBookReader& reader) {
    return std::max(0, reader.blockOffsets().back() + ZuvoBookReader::kCompletionRowHeight - viewHeight(reader));
  }
  // The row at the top of the view and its y there; y 0 means that the row starts exactly at the
  // top edge.
  std::pair<int, int> topRow(ZuvoBookReader& reader) {
    const testing::ListTop top = testing::topRowOf(reader.list());
    return {top.index, top.y};
  }

  // The clock and the store are declared before the window and the navigator, so they are
  // destroyed after them and a reader on its way out can still use both.
  platform::ManualClock clock_;
  testing::TemporaryDirectory directory_;
  platform::PreferenceStore preferences_{directory_ / "preferences.json"};
  testing::TestWindow window_{360, 720, clock_};
  // Pages are shown in a presentation: Blue Linen by day here.
  Gtk::Box root_;
  testing::Presented presented_{root_, testing::allPresentations().front()};
  ui::Navigator navigator_;
  std::shared_ptr<ui::PageRoute> route_;
  int completed_ = 0;
};

// A stored 40 in a book of 12 blocks becomes block 11, and a stored -3 becomes block 0. Block 11
// cannot reach the top of the view, as too little follows it, so the list stops at its end while
// the place still counts as 11.
TEST_F(ZuvoBookReaderTest, TheStoredPlaceIsHeldInsideTheBookAndLandsAtTheEnd) {
  preferences_.setInt("zuvo_scroll_fin:0123456789abcdef", 40);
  ZuvoBookReader& reader = open(bookOf(12));
  EXPECT_EQ(reader.currentBlock(), 11);
  ASSERT_GT(endOf(reader), 0) << "the book is taller than the view";
  EXPECT_EQ(reader.list().scrollOffset(), endOf(reader)) << "at the end of the content, not beyond it";
  // Opening writes the corrected place back, so the 40 has gone from the store.
  EXPECT_EQ(storedPlace(), 11);
  close();

  preferences_.setInt("zuvo_scroll_fin:0123456789abcdef", -3);
  ZuvoBookReader& again = open(bookOf(12));
  EXPECT_EQ(again.currentBlock(), 0);
  EXPECT_EQ(again.list().scrollOffset(), 0);
}

TEST_F(ZuvoBookReaderTest, StoredBookmarksThatDoNotFitAreDropped) {
  // In a book of 10 blocks "x" is no number, 99 is past the end and the second 3 is a duplicate.
  // What remains is sorted to {1, 3}.
  preferences_.setStringList("zuvo_scroll_marks_fin:0123456789abcdef", {"3", "x", "3", "99", "1"});
  ZuvoBookReader& reader = open(bookOf(10));
  EXPECT_EQ(reader.bookmarks(), (std::vector<int>{1, 3}));
  testing::press(window_, "zuvo-bookmarks");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "zuvo-saved-3") != nullptr; }, "the bookmarks"));
  EXPECT_TRUE(testing::maybeFind(window_, "zuvo-saved-1"));
  // Searching backwards from position 0 can only match at the start, so a result of 0 means that
  // the row begins with the text of its block.
  EXPECT_EQ(testing::textOf(testing::find<Gtk::Widget>(window_, "zuvo-saved-3")).rfind("Block 3.", 0), 0u);

  // A bookmark row jumps to its block; the dialog closes.
  testing::press(window_, "zuvo-saved-3");
  ASSERT_TRUE(testing::pumpUntil([&] { return reader.currentBlock() == 3; }, "the jump to block 3"));
  settle(reader);
  EXPECT_EQ(reader.list().scrollOffset(), reader.blockOffsets()[3]);
  EXPECT_EQ(topRow(reader), std::make_pair(3, 0));
  EXPECT_EQ(storedPlace(), 3) << "a jump stores at once";
  EXPECT_FALSE(testing::maybeFind(window_, "zuvo-saved-3"));
}

TEST_F(ZuvoBookReaderTest, SavingRemovingAndLabellingBookmarks) {
  ZuvoBook book = bookOf(10);
  book.blocks[0].text = std::string(85, 'a');
  book.blocks[1].text = std::string(85, 'b') + "c";
  // A text of 85 characters is shown whole; one of 86 is cut to its first 85 and gets an ellipsis.
  EXPECT_EQ(ZuvoBookReader::bookmarkLabel(book.blocks[0].text), book.blocks[0].text);
  EXPECT_EQ(ZuvoBookReader::bookmarkLabel(book.blocks[1].text), std::string(85, 'b') + "\u2026");
  // The accented letter takes two bytes, so the text has 86 characters in 87 bytes. The cut keeps
  // that letter and 84 more, which makes 85 characters; counting bytes would keep one too few.
  EXPECT_EQ(ZuvoBookReader::bookmarkLabel("\u00e9" + std::string(85, 'e')), "\u00e9" + std::string(84, 'e') + "\u2026")
      << "characters are counted, not bytes";
  ZuvoBookReader& reader = open(std::move(book));

  int stores = 0;
  // Watching begins after the reader is open, so the count holds only what the two presses store.
  platform::Subscription watching = preferences_.changes().subscribe([&](const std::string& key) {
    if (key == "zuvo_scroll_marks_fin:0123456789abcdef") ++stores;
  });
  testing::press(window_, "zuvo-bookmark");
  EXPECT_TRUE(testing::maybeFind(window_, "zuvo-bookmark-saved"));
  // One millisecond past the second for which the notice shows. The clock is moved by hand, so no
  // real time is spent waiting.
  clock_.advance(std::chrono::milliseconds(1001));
  testing::pump();
  EXPECT_FALSE(testing::maybeFind(window_, "zuvo-bookmark-saved")) << "the notice shows for a second";
  testing::press(window_, "zuvo-bookmark");
  EXPECT_TRUE(testing::maybeFind(window_, "zuvo-bookmark-saved")) << "said again";
  EXPECT_EQ(stores, 1) << "an existing bookmark is not stored again";
  EXPECT_EQ(preferences_.getStringList("zuvo_scroll_marks_fin:0123456789abcdef"), std::vector<std::string>{"0"});

  testing::press(window_, "zuvo-contents");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "zuvo-contents-close") != nullptr; }, "the contents"));
  testing::press(window_, "zuvo-contents-close");
  testing::pump();
  (void)reader;
}

TEST_F(ZuvoBookReaderTest, RemovingABookmarkRefreshesTheOpenDialog) {
  preferences_.setStringList("zuvo_scroll_marks_fin:0123456789abcdef", {"2", "4"});
  ZuvoBookReader& reader = open(bookOf(6));
  testing::press(window_, "zuvo-bookmarks");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "zuvo-remove-4") != nullptr; }, "the bookmarks"));
  testing::press(window_, "zuvo-remove-4");
  // The dialog stays open and is rebuilt without the row, so the second bookmark can be removed
  // from the same dialog.
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "zuvo-saved-4") == nullptr; }, "the row gone"));
  EXPECT_TRUE(testing::maybeFind(window_, "zuvo-saved-2"));
  EXPECT_EQ(preferences_.getStringList("zuvo_scroll_marks_fin:0123456789abcdef"), std::vector<std::string>{"2"});
  testing::press(window_, "zuvo-remove-2");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "zuvo-no-bookmarks") != nullptr; }, "none left"));
  EXPECT_TRUE(testing::showsText(window_, "No saved bookmarks yet."));
  testing::press(window_, "zuvo-bookmarks-close");
  testing::pump();
  EXPECT_EQ(reader.currentBlock(), 0) << "closing without a choice leaves the view where it was";
}

TEST_F(ZuvoBookReaderTest, ThePlaceIsStoredHalfASecondAfterCrossingABlockOrAtOnceWhenLeaving) {
  // Blocks of twelve lines are taller than one turn of the wheel, so the test can scroll inside a
  // block without leaving it.
  ZuvoBookReader& reader = open(bookOf(30, 12));
  EXPECT_EQ(storedPlace(), 0) << "the opening jump stores the place";
  int stores = 0;
  platform::Subscription watching = preferences_.changes().subscribe([&](const std::string& key) {
    if (key == "zuvo_scroll_fin:0123456789abcdef") ++stores;
  });
  const int firstHeight = reader.blockOffsets()[1];
  ASSERT_GT(firstHeight, 200) << "blocks taller than a turn of the wheel";
  testing::scroll(reader.list(), 1);
  settle(reader);
  ASSERT_GT(reader.list().scrollOffset(), 0);
  // The added 1 follows the rule for the current block, which changes one pixel before the next
  // block reaches the top.
  ASSERT_LT(reader.list().scrollOffset() + 1, firstHeight);
  clock_.advance(std::chrono::seconds(2));
  EXPECT_EQ(reader.currentBlock(), 0);
  EXPECT_EQ(stores, 0) << "within one block nothing is stored";

  // The distance of one wheel turn is not assumed: the loop scrolls until the second block counts
  // as the current one. The clock stands still meanwhile, so the half second has not begun to run
  // out.
  while (reader.list().scrollOffset() + 1 < firstHeight) {
    testing::scroll(reader.list(), 1);
    settle(reader);
  }
  EXPECT_EQ(reader.currentBlock(), 1);
  // At 499 ms the place is still not stored, and the next millisecond completes the half second.
  clock_.advance(std::chrono::milliseconds(499));
  EXPECT_EQ(stores, 0);
  clock_.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(stores, 1);
  EXPECT_EQ(storedPlace(), 1);

  const int secondEnd = reader.blockOffsets()[2];
  while (reader.list().scrollOffset() + 1 < secondEnd) {
    testing::scroll(reader.list(), 1);
    settle(reader);
  }
  EXPECT_EQ(reader.currentBlock(), 2);
  // Only 200 ms of the half second have passed, so it is closing that stores the 2.
  clock_.advance(std::chrono::milliseconds(200));
  close();
  EXPECT_EQ(storedPlace(), 2) << "leaving stores at once";
  // Lets the rest of the half second go by after the reader has gone; the stored place must stay
  // as it was.
  clock_.advance(std::chrono::seconds(1));
  EXPECT_EQ(storedPlace(), 2);
}

TEST(ZuvoBookLayoutTest, TheBlockAtTheTopIsTheLastStartingAtMostAPixelBelow) {
  const std::vector<int> offsets = {0, 100, 250, 251, 400};  // four blocks and their end
  struct Case {
    double offset;
    int block;
  };
  // A block is current once its start is at most the offset plus 1. At 98.5 that gives 99.5, still
  // short of 100, so block 0; at 99 it gives 100, so block 1. At 250 it reaches 251, so the
  // one-pixel block 2 is passed. 5000 gives block 3, since the last offset is an end and not a
  // block.
  const Case cases[] = {{0, 0}, {98.5, 0}, {99, 1}, {100, 1}, {248, 1}, {249, 2}, {250, 3}, {399, 3}, {5000, 3}};
  for (const Case& c : cases) EXPECT_EQ(zuvoBlockAtOffset(offsets, c.offset), c.block) << c.offset;
}

TEST_F(ZuvoBookReaderTest, TypeSizeStepsWithinItsBoundsAndKeepsTheBlock) {
  ZuvoBook book = bookOf(20, 4, {{"Start", 0}, {"Middle", 9}});
  ZuvoBookReader& reader = open(std::move(book));
  testing::press(window_, "zuvo-contents");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "zuvo-section-1") != nullptr; }, "the contents"));
  testing::press(window_, "zuvo-section-1");
  ASSERT_TRUE(testing::pumpUntil([&] { return reader.currentBlock() == 9; }, "the middle section"));
  settle(reader);
  // The height of the book at size 20, kept to tell when the larger type has been measured.
  const int endAt20 = reader.blockOffsets().back();

  auto& smaller = testing::find<Gtk::Button>(window_, "zuvo-smaller");
  auto& larger = testing::find<Gtk::Button>(window_, "zuvo-larger");
  testing::press(smaller);
  testing::press(smaller);
  EXPECT_EQ(reader.fontSize(), 16);
  EXPECT_FALSE(smaller.get_sensitive());
  // From 16, seven steps of two end exactly at 30.
  for (int step = 0; step < 7; ++step) testing::press(larger);
  EXPECT_EQ(reader.fontSize(), 30);
  EXPECT_FALSE(larger.get_sensitive());
  EXPECT_TRUE(smaller.get_sensitive());
  // A new type size moves the blocks, so the old scroll offset no longer fits. The checks wait
  // until the new offsets are there and the reader has gone back to block 9.
  ASSERT_TRUE(testing::pumpUntil([&] { return reader.blockOffsets().back() > endAt20; }, "measured again"));
  settle(reader);
  EXPECT_EQ(reader.currentBlock(), 9) << "back at the block read before";
  EXPECT_EQ(topRow(reader), std::make_pair(9, 0));

  close();
  // The same id makes this reader find the stored place, so it opens at block 9, while the type
  // size starts again at 20.
  ZuvoBookReader& fresh = open(bookOf(20));
  EXPECT_EQ(fresh.fontSize(), 20) << "the size is never stored";
  EXPECT_EQ(fresh.currentBlock(), 9);
}

TEST_F(ZuvoBookReaderTest, RowsAreExactlyAsTallAsMeasuredAtTheUsersTextScale) {
  page_services::DiroTextSizeController textSize(1.5, directory_ / "text-size");
  // Attached to the navigator before the reader is opened, so that the book is measured at scale
  // 1.5 from the start.
  ui::ScopeAttachment scope = page_services::DiroTextSizeScope::attach(navigator_, textSize);
  ZuvoBook book = bookOf(60, 3, {{"Far", 47}});
  ZuvoBookReader& reader = open(book);
  const std::vector<int> offsets = reader.blockOffsets();
  // Sixty starts and the end of the last block. A block's height is the difference between two
  // neighbouring offsets.
  ASSERT_EQ(offsets.size(), 61u);
  for (int index : {0, 1, 2}) {
    Gtk::Widget& row = testing::findRow(window_, "zuvo-block-" + std::to_string(index));
    EXPECT_EQ(row.get_allocated_height(), offsets[index + 1] - offsets[index]) << index;
    int minimum = 0, natural = 0;
    // The height a row was given could match the offsets even if its text needed more and were cut
    // off, so the height the row asks for at that width is checked as well.
    row.get_preferred_height_for_width(row.get_allocated_width(), minimum, natural);
    EXPECT_EQ(natural, offsets[index + 1] - offsets[index]) << "the label needs what was measured, " << index;
  }
  // A far jump lands exactly on its block.
  testing::press(window_, "zuvo-contents");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "zuvo-section-0") != nullptr; }, "the contents"));
  testing::press(window_, "zuvo-section-0");
  // The offset of block 47 is the sum of the 47 heights before it, so a small error in measuring a
  // row would add up and show as a y other than 0.
  ASSERT_TRUE(testing::pumpUntil([&] { return reader.currentBlock() == 47; }, "the far block"));
  settle(reader);
  EXPECT_EQ(topRow(reader), std::make_pair(47, 0));

  close();
  // The scope is detached only once the reader is closed, and the next reader then measures the
  // same book at scale 1.
  scope.detach();
  ZuvoBookReader& plain = open(book);
  EXPECT_LT(plain.blockOffsets().back(), offsets.back()) << "scale 1 without a text size";
}

TEST_F(ZuvoBookReaderTest, TheCompletionButtonFollowsTheLastBlock) {
  ZuvoBookReader& reader = open(bookOf(8));
  testing::saveScreenshot(window_.window(), "zuvo-book-reader-360x720");
  // The blocks have the indices 0 to 7, and the completion row follows as index 8 of the same
  // list.
  Gtk::Widget& last = testing::findRow(window_, "zuvo-block-8");
  EXPECT_EQ(last.get_allocated_height(), ZuvoBookReader::kCompletionRowHeight);
  EXPECT_EQ(testing::find<Gtk::Button>(last, "zuvo-finish").get_label(), "Complete this book");
  testing::press(last, "zuvo-finish");
  EXPECT_EQ(completed_, 1);
  (void)reader;
}

}  // namespace
}  // namespace diro::university
