#include <diro/university/pages/zuvo_book_reader.h>

#include <diro/testing/list_rows.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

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
  double offsetOf(ZuvoBookReader& reader) {
    return dynamic_cast<ui::ListView&>(*reader.get_children().back()).scrollOffset();
  }

  testing::TemporaryDirectory directory_;
  platform::PreferenceStore preferences_{directory_ / "preferences.json"};
  testing::TestWindow window_;
  int finished_ = 0;
};

TEST_F(ZuvoBookReaderTest, TextSizeBookmarksAndThePlaceAreKeptPerBook) {
  {
    auto reader = open();
    testing::press(*reader, "zuvo-larger");
    testing::press(*reader, "zuvo-larger");
    EXPECT_DOUBLE_EQ(reader->textScale(), 1.2);
    for (int i = 0; i < 6; ++i) testing::press(*reader, "zuvo-smaller");
    EXPECT_DOUBLE_EQ(reader->textScale(), ZuvoBookReader::kSmallestScale);

    testing::press(*reader, "zuvo-contents");
    testing::press(*reader, "zuvo-section-1");
    testing::pumpFrame(*reader);
    const double middle = offsetOf(*reader);
    EXPECT_GT(middle, 0);
    testing::press(*reader, "zuvo-bookmark");
    EXPECT_EQ(preferences_.getStringList("zuvo_bookmarks_news_a")->size(), 1u);
    reader.reset();
    EXPECT_DOUBLE_EQ(*preferences_.getDouble("zuvo_scroll_news_a"), middle);
  }
  auto again = open();
  EXPECT_DOUBLE_EQ(again->textScale(), ZuvoBookReader::kSmallestScale);
  ASSERT_EQ(again->bookmarks().size(), 1u);
  testing::pumpUntil([&] { return offsetOf(*again) > 0; }, "the saved place");
  EXPECT_NEAR(offsetOf(*again), again->bookmarks()[0], 1.0);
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
