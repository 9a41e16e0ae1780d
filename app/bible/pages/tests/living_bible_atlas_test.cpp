/*
 * Drives the atlas page in a 360 by 720 window and checks its search, its progress counts and the
 * value its route closes with. open() builds the page for a journey, pushes it and draws a frame,
 * so labels can be read straight afterwards. Choosing a chapter ends the route with a scene id
 * such as b01_c001, which lands in result_, where closed() can be polled for it. A second open()
 * replaces route_ and result_, so the earlier page is popped first.
 */
#include <diro/bible/pages/living_bible/bible_campaign_atlas_page.h>

#include "living_bible_fixture.h"

#include <diro/platform/text_helpers.h>
#include <diro/testing/list_rows.h>
#include <diro/ui/list_view.h>
#include <diro/ui/text_field.h>

#include <gtest/gtest.h>
#include <gtkmm/image.h>

namespace diro::bible {
namespace {

class AtlasTest : public ::testing::Test {
 protected:
  // The atlas for `journey`, pushed as the story page pushes it; its result lands in result_.
  BibleCampaignAtlasPage& open(BibleJourney journey) {
    auto page = std::make_unique<BibleCampaignAtlasPage>(test::packagedBible(), test::packagedStory(), std::move(journey));
    // Taken before the move, because the route then owns the page; the reference is good only as
    // long as the page lives.
    BibleCampaignAtlasPage& atlas = *page;
    route_ = std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"atlas"});
    result_ = test::outcomeOf(window_.navigator().push(route_));
    testing::pumpFrame(window_.window());
    return atlas;
  }
  BibleJourney atStart() { return platform::runUntilComplete(home_.store()->start("Ada", *test::packagedStory())); }
  // Taking this choice leaves exactly one chapter of book 1 explored, which the progress counts
  // below build on.
  BibleJourney welcomed() {
    return platform::runUntilComplete(home_.store()->choose(atStart(), *test::packagedStory(), "welcome-complete-road"));
  }
  // Select-all and Delete clear the field through real key presses, so a second search replaces
  // the first. Empty text just leaves the field cleared.
  void search(const std::string& text) {
    ui::EditableText& field = testing::find<ui::EditableText>(window_.window(), "campaign-search");
    testing::pressKey(field.editingWidget(), GDK_KEY_a, GDK_CONTROL_MASK);
    testing::pressKey(field.editingWidget(), GDK_KEY_Delete);
    if (!text.empty()) testing::typeInto(field, text);
    testing::pumpFrame(window_.window());
  }
  std::vector<std::string> listedBooks(const BibleCampaignAtlasPage& atlas) {
    std::vector<std::string> names;
    for (const ElvarBook* book : atlas.books().items()) names.push_back(book->name());
    return names;
  }
  // The pointer is null before the first open(), and the optional stays empty until the route
  // completes; both are tested so this can be polled at any time.
  bool closed() { return result_ && result_->has_value(); }

  // Declared first since the packaged Bible and story load under it. Members are destroyed in
  // reverse order, so the window goes before the store and the bundle.
  test::PackagedBundle bundle_;
  test::StoreHome home_;
  test::PageWindow window_{360, 720, false};
  std::shared_ptr<ui::PageRoute> route_;
  test::RouteOutcome result_;
};

TEST_F(AtlasTest, BooksAreFoundByNameInAnyCase) {
  BibleCampaignAtlasPage& atlas = open(atStart());
  EXPECT_EQ(atlas.books().count(), 66);
  EXPECT_EQ(window_.text("campaign-explored"), "0 / 1,197 chapter encounters explored");
  testing::saveScreenshot(window_.window(), "living-bible-atlas-night-360x720");
  // The last book is reached through the list.
  EXPECT_NO_THROW(testing::findRow(window_.window(), "campaign-book-66"));

  search("gen");
  // Computed from the packaged books with the same kind of lower-casing, not listed by hand. The
  // Genesis check below keeps an empty expectation from matching an empty list.
  std::vector<std::string> expected;
  for (const ElvarBook& book : test::packagedBible()->books()) {
    if (platform::diroLowerCased(book.name()).find("gen") != std::string::npos) expected.push_back(book.name());
  }
  EXPECT_EQ(listedBooks(atlas), expected);
  EXPECT_NE(std::find(expected.begin(), expected.end(), "Genesis"), expected.end());
  search("GEN");
  EXPECT_EQ(listedBooks(atlas), expected);
}

TEST_F(AtlasTest, AReferenceOffersTheTravelThatClosesWithItsChapterScene) {
  open(atStart());
  search("Genesis 1");
  EXPECT_EQ(window_.text("campaign-reference-title"), test::packagedStory()->scene("b01_c001").title);
  EXPECT_EQ(test::shownText(window_.window(), "campaign-travel"), "Travel to Genesis 1");
  EXPECT_FALSE(window_.shows("campaign-books"));
  testing::press(window_.window(), "campaign-travel");
  ASSERT_TRUE(testing::pumpUntil([&] { return closed(); }, "the atlas closes"));
  // One dereference reaches the optional, the next the std::any. The cast throws if the atlas
  // closed with anything but a std::string.
  EXPECT_EQ(std::any_cast<std::string>(**result_), "b01_c001");
}

TEST_F(AtlasTest, ASubmittedReferenceTravelsAndAnUnresolvableOneKeepsTheAtlas) {
  BibleCampaignAtlasPage& atlas = open(atStart());
  // The chapter exists but verse 999 does not, so the text resolves to no passage and also matches
  // no book name.
  search("Genesis 1:999");
  EXPECT_EQ(atlas.books().count(), 0);
  EXPECT_TRUE(window_.shows("campaign-no-book"));
  testing::pressKey(testing::find<ui::EditableText>(window_.window(), "campaign-search").editingWidget(), GDK_KEY_Return);
  testing::pumpFrame(window_.window());
  EXPECT_FALSE(closed());
  EXPECT_EQ(window_.navigator().currentRoute(), route_);
  EXPECT_TRUE(window_.shows("campaign-no-book"));

  // The trailing newline submits the query as Return does. Daniel is book 27, which gives
  // b27_c003.
  search("Daniel 3\n");
  ASSERT_TRUE(testing::pumpUntil([&] { return closed(); }, "the atlas closes"));
  EXPECT_EQ(std::any_cast<std::string>(**result_), "b27_c003");
}

TEST_F(AtlasTest, ExploredChaptersAreMarkedAndCounted) {
  {
    // The inner scope ends this reference with its page, which is popped before the second atlas
    // opens.
    BibleCampaignAtlasPage& atlas = open(atStart());
    EXPECT_TRUE(atlas.visited().empty());
    EXPECT_EQ(window_.text("campaign-book-1-subtitle"), "0 / 50 chapters explored");
    window_.navigator().pop();
    testing::pump();
  }
  // Book 10's chapter counts for book 10 alone, not for book 1.
  BibleJourney journey =
      platform::runUntilComplete(home_.store()->travel(welcomed(), *test::packagedStory(), "b10_c001"));
  BibleCampaignAtlasPage& atlas = open(std::move(journey));
  // One chapter comes from the choice in welcomed() and one from travelling to b10_c001, hence 2
  // in total while book 2 stays at 0.
  EXPECT_EQ(window_.text("campaign-explored"), "2 / 1,197 chapter encounters explored");
  EXPECT_EQ(window_.text("campaign-book-1-subtitle"), "1 / 50 chapters explored");
  EXPECT_EQ(window_.text("campaign-book-2-subtitle"), "0 / 40 chapters explored");
  EXPECT_EQ(testing::find<Gtk::Label>(testing::findRow(window_.window(), "campaign-book-10"), "campaign-book-10-subtitle")
                .get_text(),
            "1 / " + std::to_string(test::packagedBible()->books()[9].chapterCount()) + " chapters explored");
  testing::findRow(window_.window(), "campaign-book-1");
  EXPECT_EQ(atlas.bookProgress(test::packagedBible()->books()[0]), "1 / 50 chapters explored");

  testing::tap(testing::findRow(window_.window(), "campaign-book-1"));
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("campaign-chapters-title"); }, "the chapters open"));
  testing::pumpFrame(window_.window());
  // Looks the row up anew on each call, so it works for chapter 50 far down the list as well as
  // for chapter 1.
  auto mark = [&](int chapter) {
    Gtk::Widget& row = testing::findRow(window_.window(), "campaign-chapter-1-" + std::to_string(chapter));
    return testing::find<Gtk::Image>(row, "campaign-chapter-1-" + std::to_string(chapter) + "-mark").get_icon_name();
  };
  EXPECT_EQ(mark(1), "radio-checked-symbolic");
  EXPECT_EQ(mark(2), "radio-symbolic");
  EXPECT_EQ(mark(50), "radio-symbolic");
  testing::saveScreenshot(window_.window(), "living-bible-atlas-chapters-night-360x720");
  // The tap happens in the chapter list, yet result_ belongs to the atlas route, so the choice has
  // to close the atlas itself.
  testing::tap(testing::findRow(window_.window(), "campaign-chapter-1-3"));
  ASSERT_TRUE(testing::pumpUntil([&] { return closed(); }, "the atlas closes with the chapter"));
  EXPECT_EQ(std::any_cast<std::string>(**result_), "b01_c003");
}

}  // namespace
}  // namespace diro::bible
