// The games catalog: its tablet grid by width and text scale, the phone list below 760 points or
// without a presentation, the pages its tiles open above it, and its screenshots.

#include <diro/bible/pages/living_bible_page.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/games/catalog/games_catalog.h>
#include <diro/games/pages/seven_game_page.h>
#include <diro/games/zezozor/pages/zezozor_shell_page.h>
#include <diro/page_services/text_size.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/grid_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>

#include <optional>

namespace diro::games {
namespace {

TEST(GameCatalogGridTest, ColumnsAndTileHeightsFollowTheWidthAndTheTextScale) {
  struct Case {
    double width, scale;
    GameCatalogGrid grid;
  };
  // 719 lies one point below the 720 that two columns need, and 1080 at scale 1.5 is exactly two
  // columns of 540. 5000 would hold 13 columns but stops at 3.
  const Case cases[] = {
      {952, 1.0, {2, 330}}, {952, 1.5, {1, 415}}, {1352, 1.0, {3, 330}}, {5000, 1.0, {3, 330}},
      {719, 1.0, {1, 330}}, {0, 1.0, {1, 330}},   {1080, 1.5, {2, 415}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GameCatalogGrid::forWidth(c.width, c.scale), c.grid) << c.width << " at " << c.scale;
  }
}

// Shows the catalog as a route of its own navigator inside a test window. Members are destroyed in
// reverse order, so the navigator goes first, then the scope attachments, then the root,
// presentation and theme they refer to, and the window last; keep that order when adding one.
class GamesCatalogTest : public ::testing::Test {
 protected:
  // The theme and presentation are attached to the root before the page is pushed, so the page
  // finds them when it is anchored. With `look` given, `presentation` is not read.
  void open(int width, int height, bool presentation, const testing::PresentationCase* look = nullptr) {
    window_.emplace(width, height);
    if (look) {
      presented_.emplace(root_, *look);
    } else {
      theme_.setTheme(dashboard::DiroDashPresentation::themeFor(dashboard::DiroDashVisualStyle::royalLinen, true));
      themeScope_.emplace(theme_.attachTo(root_));
      if (presentation) presentationScope_.emplace(presentation_.attachTo(root_));
    }
    root_.pack_start(navigator_);
    window_->show(root_);
    auto page = std::make_unique<DiroLiteThreeGames>(nullptr);
    // Taken before the page moves into its route; the pointer is valid only while that route
    // exists.
    catalog_ = page.get();
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"games"}));
    testing::pumpFrame(navigator_);
    // A layout can schedule a rebuild as a microtask, so the events are pumped once more after the
    // frame.
    testing::pump();
  }
  ~GamesCatalogTest() override {
    while (navigator_.canPop()) navigator_.pop();
    testing::pump();
  }
  // Gives null when there is no route. The cast to a reference throws if the current route is not
  // a PageRoute.
  Gtk::Widget* top() { return navigator_.currentRoute() ? dynamic_cast<ui::PageRoute&>(*navigator_.currentRoute()).page() : nullptr; }
  void tapTile(const std::string& slug) {
    testing::press(dynamic_cast<Gtk::Button&>(testing::findRow(*window_, "games-catalog-" + slug)));
    testing::pumpFrame(navigator_);
  }

  std::optional<testing::TestWindow> window_;
  ui::ThemeHost theme_;
  dashboard::DiroDashPresentation presentation_{dashboard::DiroDashPresentation::Settings{.night = true}};
  Gtk::Box root_;
  std::optional<ui::ScopeAttachment> themeScope_;
  std::optional<ui::ScopeAttachment> presentationScope_;
  std::optional<ui::ScopeAttachment> textScope_;
  std::optional<testing::Presented> presented_;
  ui::Navigator navigator_;
  DiroLiteThreeGames* catalog_ = nullptr;
};

TEST_F(GamesCatalogTest, APhoneOrAPageWithoutAPresentationShowsTheList) {
  struct Case {
    const char* name;
    int width;
    bool presentation;
  };
  // The first case is one point too narrow for the grid; the second is wide enough and fails only
  // for want of a presentation.
  for (const Case& c : {Case{"759 points wide", 759, true}, Case{"no presentation", 1440, false}}) {
    SCOPED_TRACE(c.name);
    open(c.width, 900, c.presentation);
    EXPECT_FALSE(catalog_->tabletForm());
    EXPECT_TRUE(testing::maybeFind(*window_, "games-catalog-list"));
    EXPECT_FALSE(testing::maybeFind(*window_, "games-catalog-grid"));
    EXPECT_EQ(testing::find<Gtk::Label>(*window_, "games-catalog-title").get_text(), "Games");
    while (navigator_.canPop()) navigator_.pop();
    testing::pump();
    // open() runs again for the next case and packs the same navigator into the same root, so it
    // has to be taken out here. The scopes and the window are made anew.
    root_.remove(navigator_);
    presentationScope_.reset();
    themeScope_.reset();
    window_.reset();
  }
}

TEST_F(GamesCatalogTest, ATabletShowsTheGridAndTilesOpenTheirGamesAboveIt) {
  open(1440, 900, true);
  ASSERT_TRUE(catalog_->tabletForm());
  auto& grid = testing::find<ui::GridView>(*window_, "games-catalog-grid");
  // 1440 less the padding of 32 on either side leaves 1376, and 1376 / 360 = 3.8 gives 3 columns.
  EXPECT_EQ(grid.columns(), 3);

  tapTile("caterpillar");
  // The cast gives null for a page of another type, and the assertion then ends the test before
  // the pointer is used.
  auto* game = dynamic_cast<SevenGamePage*>(top());
  ASSERT_TRUE(game) << "the seven-game page";
  EXPECT_EQ(game->kind(), GameKind::caterpillar);
  navigator_.pop();
  testing::pump();

  tapTile("living-bible");
  EXPECT_TRUE(dynamic_cast<bible::LivingBiblePage*>(top()));
  EXPECT_EQ(testing::find<Gtk::Label>(*window_, "living-bible-title").get_text(), "The Raruro Zovid");
  navigator_.pop();
  testing::pump();

  tapTile("zezozor");
  auto* zezozor = dynamic_cast<ZezozorShellPage*>(top());
  ASSERT_TRUE(zezozor) << "Zezozor opens without an auth controller";
  // The fixture creates the catalog with a null auth controller, which open() passes on to this
  // page.
  EXPECT_FALSE(zezozor->rewards());
  navigator_.pop();
  testing::pump();

  tapTile("memory");
  ASSERT_TRUE(dynamic_cast<SevenGamePage*>(top()));
  EXPECT_EQ(dynamic_cast<SevenGamePage*>(top())->kind(), GameKind::memory);
}

TEST_F(GamesCatalogTest, TheTabletGridFollowsTheTextScale) {
  // A 952-point grid inside the page's 32-point padding on either side.
  page_services::DiroTextSizeController size(1.5, "text-size");
  textScope_.emplace(page_services::DiroTextSizeScope::attach(root_, size));
  open(952 + 64, 900, true);
  // Looks the grid up at each call, because a new text scale makes the page replace its grid; a
  // reference kept from before would point to the old one.
  auto grid = [&]() -> ui::GridView& { return testing::find<ui::GridView>(*window_, "games-catalog-grid"); };
  EXPECT_EQ(grid().columns(), 1);
  ASSERT_TRUE(grid().builtTile(0));
  // 160 + 170 x 1.5 = 415, and the single column comes from 952 / 540 = 1.8.
  EXPECT_EQ(grid().builtTile(0)->get_allocated_height(), 415);

  // The page listens to this controller, so the new value reaches rebuild() without a change of
  // window size. At scale 1, 952 / 360 = 2.6 gives 2 columns and the height is 160 + 170 = 330.
  size.setValue(1.0);
  testing::pumpFrame(navigator_);
  testing::pump();
  EXPECT_EQ(grid().columns(), 2);
  ASSERT_TRUE(grid().builtTile(0));
  EXPECT_EQ(grid().builtTile(0)->get_allocated_height(), 330);
}

// List tiles carry the same keys as grid tiles, so tapTile() finds them in either form.
TEST_F(GamesCatalogTest, TheListOpensTheSameGames) {
  open(360, 720, true);
  tapTile("vezov");
  auto* game = dynamic_cast<SevenGamePage*>(top());
  ASSERT_TRUE(game);
  EXPECT_EQ(game->kind(), GameKind::vezov);
}

// Saves one picture for each presentation and compares it with nothing here. Window, root and
// navigator are local to the loop, so no look carries over into the next.
TEST(GamesCatalogScreenshots, TabletInEachPresentation) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    testing::TestWindow window(1440, 900);
    Gtk::Box root;
    testing::Presented presented(root, look);
    ui::Navigator navigator;
    root.pack_start(navigator);
    window.show(root);
    (void)navigator.push(std::make_shared<ui::PageRoute>(std::make_unique<DiroLiteThreeGames>(nullptr),
                                                         ui::RouteSettings{"games"}));
    testing::pumpFrame(navigator);
    testing::pump();
    testing::saveScreenshot(window.window(), look.screenshotName("games-catalog-1440x900"));
    while (navigator.canPop()) navigator.pop();
    testing::pump();
  }
}

}  // namespace
}  // namespace diro::games
