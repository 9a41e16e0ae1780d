#include <diro/university/pages/zuvo_book_reader.h>

#include <diro/testing/list_rows.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace diro::university {
namespace {

ZuvoBook longBook() {
  ZuvoBook book{"news_a", "A long story", {}, {}};
  book.blocks.push_back({"A long story", true});
  for (int i = 1; i < 60; ++i) {
    book.blocks.push_back({"Paragraph " + std::to_string(i) + " of a story long enough to scroll.", false});
  }
  book.sections = {{"Beginning", 1}, {"Middle", 40}};
  return book;
}

class ZuvoBookReaderTest : public ::testing::Test {
 protected:
  std::unique_ptr<ZuvoBookReader> open() {
    auto reader = std::make_unique<ZuvoBookReader>(longBook(), [this] { ++finished_; }, "Finish article",
                                                   &preferences_);
    window_.show(*reader);
    testing::pumpFrame(*reader);
    return reader;
  }
  static ui::ListView& listOf(ZuvoBookReader& reader) {
    return dynamic_cast<ui::ListView&>(*reader.get_children().back());
  }
  double offsetOf(ZuvoBookReader& reader) { return listOf(reader).scrollOffset(); }

  // The list measures rows between frames, and its offset counts the rows measured so far as
  // they are (the others as the average): it is read once a frame has changed nothing.
  void settle(ZuvoBookReader& reader) {
    for (int frame = 0; frame < 30; ++frame) {
      const double before = offsetOf(reader);
      testing::pump();
      testing::pumpFrame(reader);
      if (offsetOf(reader) == before) return;
    }
    ADD_FAILURE() << "The reader's list kept moving for 30 frames.";
  }

  // What the reader sees at the top: the first row in view and where it starts.
  std::pair<int, int> placeOf(ZuvoBookReader& reader) {
    ui::ListView& list = listOf(reader);
    for (int index = 0; index < list.model().count(); ++index) {
      Gtk::Widget* row = list.builtRow(index);
      if (row == nullptr || !row->get_mapped()) continue;
      const Gtk::Allocation shown = row->get_allocation();
      if (shown.get_y() + shown.get_height() > 0) return {index, shown.get_y()};
    }
    return {-1, 0};
  }

  testing::TemporaryDirectory directory_;
  platform::PreferenceStore preferences_{directory_ / "preferences.json"};
  testing::TestWindow window_;
  int finished_ = 0;
};

TEST_F(ZuvoBookReaderTest, TextSizeBookmarksAndThePlaceAreKeptPerBook) {
  double middle = 0;
  std::pair<int, int> place;
  {
    auto reader = open();
    testing::press(*reader, "zuvo-larger");
    testing::press(*reader, "zuvo-larger");
    EXPECT_DOUBLE_EQ(reader->textScale(), 1.2);
    for (int i = 0; i < 6; ++i) testing::press(*reader, "zuvo-smaller");
    EXPECT_DOUBLE_EQ(reader->textScale(), ZuvoBookReader::kSmallestScale);

    testing::press(*reader, "zuvo-contents");
    testing::press(*reader, "zuvo-section-1");
    settle(*reader);
    middle = offsetOf(*reader);
    EXPECT_GT(middle, 0);
    place = placeOf(*reader);
    testing::press(*reader, "zuvo-bookmark");
    EXPECT_EQ(preferences_.getStringList("zuvo_bookmarks_news_a")->size(), 1u);
    settle(*reader);
    reader.reset();
    EXPECT_DOUBLE_EQ(*preferences_.getDouble("zuvo_scroll_news_a"), middle);
  }
  auto again = open();
  EXPECT_DOUBLE_EQ(again->textScale(), ZuvoBookReader::kSmallestScale);
  ASSERT_EQ(again->bookmarks().size(), 1u);
  EXPECT_DOUBLE_EQ(again->bookmarks()[0], std::round(middle * 10) / 10);
  testing::pumpUntil([&] { return offsetOf(*again) > 0; }, "the saved place");
  settle(*again);
  // The same rows as when the book was closed (the offset itself is counted afresh).
  EXPECT_EQ(placeOf(*again), place);
}

TEST_F(ZuvoBookReaderTest, AReaderClosedBeforeItWasShownKeepsTheSavedPlace) {
  preferences_.setDouble("zuvo_scroll_news_a", 480.0);
  { ZuvoBookReader unshown(longBook(), [] {}, "Finish article", &preferences_); }
  EXPECT_DOUBLE_EQ(*preferences_.getDouble("zuvo_scroll_news_a"), 480.0);
}

TEST_F(ZuvoBookReaderTest, TheFinishButtonFollowsTheLastBlock) {
  auto reader = open();
  Gtk::Widget& last = testing::findRow(*reader, "zuvo-block-60");
  EXPECT_EQ(testing::find<Gtk::Button>(last, "zuvo-finish").get_label(), "Finish article");
  testing::press(last, "zuvo-finish");
  EXPECT_EQ(finished_, 1);
}

}  // namespace
}  // namespace diro::university
