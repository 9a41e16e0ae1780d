/*
 * Shows a real scripture card on a navigator page in a test window and checks its text, its
 * chapter arrows, its retry after a failed load and its scroll place. A test writes the Bible text
 * with provide(), or leaves it out so that loading fails, and builds the card with showCard(). The
 * card fills in while the main loop runs, so the tests wait with pumpUntil before they read
 * widgets, which they find by key in the card or the window.
 */
#include <diro/dashboard/dash_scripture_card.h>

#include "bible_text_fixture.h"

#include <diro/bible/bible_repository.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/json.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/own_look.h>
#include <diro/ui/color.h>
#include <diro/ui/route.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>

#include <fstream>

namespace diro::dashboard {
namespace {

class ScriptureCardTest : public ::testing::Test {
 protected:
  ScriptureCardTest() { platform::AssetBundle::setRootForTesting(bundle_.path()); }
  // The asset root is shared by the whole process, so it is cleared here, before bundle_ is
  // destroyed.
  ~ScriptureCardTest() override { platform::AssetBundle::setRootForTesting({}); }

  void provide() {
    std::filesystem::create_directories(bundle_.path() / "assets/bible");
    writeBibleTextFixture(bundle_.path());
  }
  // A second call in one test needs the old page popped and presented_ reset first, because
  // make_unique builds the new Presented before the old one is released.
  DiroDashScriptureCard& showCard(const testing::PresentationCase& look = testing::allPresentations().front()) {
    presented_ = std::make_unique<testing::Presented>(root_, look);
    auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    auto card = std::make_unique<DiroDashScriptureCard>([this] { ++opened_; }, &repository_);
    card_ = card.get();
    // The box owns the card from here on; card_ is a plain pointer, good only while this page
    // lives.
    page->pack_start(*Gtk::manage(card.release()), Gtk::PACK_EXPAND_WIDGET);
    // The workspace's scripture panel behind it.
    ui::setOwnLook(*page, "background-color: " +
                              ui::cssColor(diroDashPaletteOf(look.style, look.night).scriptureSurface) + ";");
    page->show_all();
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page)));
    // The navigator and the window are set up once; later calls just push another page, as a
    // widget that has a parent cannot be packed again.
    if (!navigator_.get_parent()) root_.pack_start(navigator_);
    if (!shown_) window_.show(root_);
    shown_ = true;
    return *card_;
  }
  // Looks at the book button alone, so the same title elsewhere in the card does not count. The
  // button is looked up on each try because it may not exist yet.
  bool shows(const std::string& title) {
    return testing::pumpUntil([&] {
      Gtk::Widget* book = ui::findByKey(*card_, "dash-scripture-book");
      return book && testing::showsText(*book, title);
    }, title);
  }
  // The menu's entries are searched from the window, not from the card. A failed ASSERT leaves
  // just this helper, and the calling test goes on.
  void chooseBook(const std::string& book) {
    testing::press(*card_, "dash-scripture-book");
    ASSERT_TRUE(testing::pumpUntil([&] { return ui::findByKey(window_.window(), "dash-scripture-book-" + book); }, "the menu"));
    testing::press(window_.window(), "dash-scripture-book-" + book);
  }
  // Throws rather than returning null, so a missing key fails the test by name and callers need no
  // check.
  Gtk::Widget& find(const std::string& key) {
    Gtk::Widget* widget = ui::findByKey(window_.window(), key);
    if (!widget) throw std::runtime_error("nothing keyed " + key);
    return *widget;
  }
  double fontSizeOf(const std::string& key) {
    Pango::FontDescription font = find(key).get_style_context()->get_font(Gtk::STATE_FLAG_NORMAL);
    const double size = double(font.get_size()) / PANGO_SCALE;
    // Pango gives points or absolute units, both times PANGO_SCALE; at 96 dots per inch 18 points
    // are 18 * 96 / 72 = 24 pixels.
    return font.get_size_is_absolute() ? size : size * 96 / 72;  // in pixels
  }

  // The order matters: members are destroyed from the last up, so the navigator with its page goes
  // before the presentation, the window, the repository and the bundle.
  testing::TemporaryDirectory bundle_;
  bible::DiroBibleRepository repository_;
  testing::TestWindow window_{460, 720};
  Gtk::Box root_;
  std::unique_ptr<testing::Presented> presented_;
  ui::Navigator navigator_;
  DiroDashScriptureCard* card_ = nullptr;
  int opened_ = 0;
  bool shown_ = false;
};

TEST_F(ScriptureCardTest, ANewCardShowsPsalm23WithItsFirstVerseLarge) {
  provide();
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    if (presented_) {
      navigator_.pop();
      presented_.reset();
    }
    showCard(look);
    ASSERT_TRUE(shows("Psalm 23"));
    ASSERT_TRUE(testing::pumpUntil([&] { return ui::findByKey(*card_, "dash-scripture-verse-2"); }, "the verses"));
    EXPECT_TRUE(testing::showsText(*card_, "SCRIPTURE"));
    EXPECT_EQ(fontSizeOf("dash-scripture-verse-1"), 35);
    EXPECT_EQ(fontSizeOf("dash-scripture-verse-2"), 25);
    testing::pumpFrame(*card_);
    testing::saveScreenshot(window_.window(), look.screenshotName("dash-scripture-card-460x720"));
  }
  // The card of the last look is pressed; a count of exactly 1 also shows that no earlier look
  // called the callback.
  testing::press(*card_, "dash-scripture-open-bible");
  EXPECT_TRUE(testing::pumpUntil([&] { return opened_ == 1; }, "the Bible opened"));
}

TEST_F(ScriptureCardTest, TheArrowsStopAtTheEndsAndSkipMissingChapters) {
  provide();
  showCard();
  ASSERT_TRUE(shows("Psalm 23"));
  chooseBook("Psalm");
  ASSERT_TRUE(shows("Psalm 1")) << "the current book again starts at its first chapter";
  EXPECT_FALSE(find("dash-scripture-previous").get_sensitive());
  // The chapters here run 1, 2, 23, so two presses from 1 end at 23.
  testing::press(*card_, "dash-scripture-next");
  testing::press(*card_, "dash-scripture-next");
  ASSERT_TRUE(shows("Psalm 23")) << "2 is followed by 23";

  chooseBook("Genesis");
  ASSERT_TRUE(shows("Genesis 1"));
  EXPECT_FALSE(find("dash-scripture-previous").get_sensitive());
  EXPECT_TRUE(find("dash-scripture-next").get_sensitive());

  chooseBook("Revelation");
  ASSERT_TRUE(shows("Revelation 1"));
  testing::press(*card_, "dash-scripture-next");
  ASSERT_TRUE(shows("Revelation 21"));
  testing::press(*card_, "dash-scripture-next");
  ASSERT_TRUE(shows("Revelation 22"));
  EXPECT_FALSE(find("dash-scripture-next").get_sensitive());
  EXPECT_TRUE(find("dash-scripture-previous").get_sensitive());
}

TEST_F(ScriptureCardTest, AFailedLoadOffersOnlyARetryThatLoadsAgain) {
  showCard();  // no text in the bundle
  ASSERT_TRUE(testing::pumpUntil([&] { return card_->loadState().state() == ui::LoadState::error; }, "the failure"));
  EXPECT_TRUE(testing::showsText(*card_, "Try opening Scripture again"));
  EXPECT_EQ(testing::textOf(find("dash-scripture-error")), "\nTry opening Scripture again\n") << "no error text";

  provide();
  std::vector<ui::LoadState> seen;
  // Subscribed after the failure, so the first state recorded is the retry's loading. `watching`
  // is destroyed before `seen`, which its callback writes to.
  platform::Subscription watching = card_->loadState().stateChanged().subscribe([&](const ui::LoadState& s) { seen.push_back(s); });
  testing::press(*card_, "dash-scripture-retry");
  ASSERT_TRUE(shows("Psalm 23"));
  EXPECT_EQ(seen, (std::vector<ui::LoadState>{ui::LoadState::loading, ui::LoadState::data}));
}

// The list that shows the chapter's verses (its header is the "SCRIPTURE" label).
ui::ListView* versesList(Gtk::Widget& card) {
  Gtk::Widget* heading = ui::findByKey(card, "dash-scripture-heading", ui::Reach::all);
  for (Gtk::Widget* w = heading; w; w = w->get_parent()) {
    if (auto* list = dynamic_cast<ui::ListView*>(w)) return list;
  }
  return nullptr;
}

// The first verse whose row reaches into the list's view, and where its top stands.
std::pair<int, int> topVerse(Gtk::Widget& card) {
  ui::ListView* list = versesList(card);
  for (int verse = 1; verse <= 40; ++verse) {
    Gtk::Widget* row = ui::findByKey(card, "dash-scripture-verse-" + std::to_string(verse));
    int x = 0, y = 0;
    // y is the row's top measured from the list's top: at -30 with height 50 the row still reaches
    // 20 pixels into view, at -60 it does not.
    if (row && row->get_mapped() && row->translate_coordinates(*list, 0, 0, x, y) && y + row->get_allocated_height() > 0) {
      return {verse, y};
    }
  }
  return {0, 0};
}

TEST_F(ScriptureCardTest, AChapterReadBeforeComesBackAtItsScrollPlace) {
  provide();
  showCard();
  ASSERT_TRUE(shows("Psalm 23"));
  ASSERT_TRUE(testing::pumpUntil([&] { return ui::findByKey(*card_, "dash-scripture-verse-3"); }, "the verses"));
  testing::scroll(find("dash-scripture-verse-2"), 8);
  ASSERT_TRUE(testing::pumpUntil([&] { return versesList(*card_)->scrollOffset() > 200; }, "scrolled down"));
  testing::pumpFrame(*card_);
  const std::pair<int, int> place = topVerse(*card_);
  ASSERT_GT(place.first, 3);

  testing::press(*card_, "dash-scripture-next");
  ASSERT_TRUE(shows("Psalm 24"));
  EXPECT_EQ(versesList(*card_)->scrollOffset(), 0) << "another chapter starts at its top";
  testing::press(*card_, "dash-scripture-previous");
  ASSERT_TRUE(shows("Psalm 23"));
  // Both the verse and its pixel position must match, not just the verse.
  EXPECT_TRUE(testing::pumpUntil([&] { return topVerse(*card_) == place; }, "the place kept"))
      << topVerse(*card_).first << " at " << topVerse(*card_).second << " vs " << place.first << " at " << place.second;
}

}  // namespace
}  // namespace diro::dashboard
