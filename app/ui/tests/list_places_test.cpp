// Where a list is: its place kept by key, a grid that changes its columns, a fling after a far
// jump, a list built around a centre row, heights the page gives, and animated scrolls.

#include "list_fixture.h"

#include <diro/ui/grid_view.h>
#include <diro/ui/kept_subtree.h>
#include <diro/ui/page_storage.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/expander.h>
#include <gtkmm/settings.h>
#include <gtkmm/stack.h>

#include <map>

namespace diro::ui {
namespace {

using namespace std::chrono_literals;

class ListPlaces : public ListFixture {
 protected:
  std::unique_ptr<ListView> makeList(CountListModel& model) {
    return std::make_unique<ListView>(model, [this](int i) { return buildRow(i); },
                                      ListViewOptions{.storageKey = "inbox"});
  }
  // Where each built row is on screen.
  std::map<int, int> tops(ListView& list) {
    std::map<int, int> found;
    for (int index = 0; index < list.model().count(); ++index) {
      if (list.builtRow(index)) found[index] = topOnScreen(list, index);
    }
    return found;
  }
};

TEST_F(ListPlaces, AListKeepsItsPlaceByKeyAcrossTabsRebuildsAndLayouts) {
  CountListModel model(10000, rowKey);
  PageStorage storage;
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
  ScopeAttachment storageScope = storage.attachTo(root);
  Gtk::Stack tabs;
  Gtk::Box tab(Gtk::ORIENTATION_VERTICAL);
  Gtk::Label other("Another tab");
  tabs.add(tab, "inbox");
  tabs.add(other, "other");
  root.pack_start(tabs);
  std::unique_ptr<ListView> list = makeList(model);
  tab.pack_start(*list);
  window.show(root);
  list->scrollToIndex(5000);
  testing::pumpFrame(*list);
  ASSERT_EQ(firstRowInView(*list), 5000);

  // The tab hidden and shown again.
  tabs.set_visible_child(other);
  testing::pumpFrame(window.window());
  tabs.set_visible_child(tab);
  testing::pumpFrame(*list);
  EXPECT_EQ(firstRowInView(*list), 5000);
  EXPECT_EQ(topOnScreen(*list, 5000), 0);

  // The page built again: a new list with the same key takes up the place.
  tab.remove(*list);
  list.reset();
  list = makeList(model);
  tab.pack_start(*list);
  tab.show_all();
  testing::pumpFrame(*list);
  EXPECT_EQ(firstRowInView(*list), 5000);
  EXPECT_EQ(topOnScreen(*list, 5000), 0);

  // A phone and a tablet form of different widths: the row stays at the top.
  Gtk::Box phone(Gtk::ORIENTATION_VERTICAL), tablet(Gtk::ORIENTATION_VERTICAL);
  tablet.set_margin_start(40);
  tablet.set_margin_end(40);
  tab.pack_start(phone);
  tab.pack_start(tablet);
  tab.show_all();
  KeptSubtree kept(std::move(list));
  auto& shown = dynamic_cast<ListView&>(kept.widget());
  kept.placeIn(phone);
  phone.show_all();
  testing::pumpFrame(shown);
  EXPECT_EQ(firstRowInView(shown), 5000);
  kept.placeIn(tablet);
  phone.hide();
  testing::pumpFrame(shown);
  EXPECT_EQ(firstRowInView(shown), 5000);
  EXPECT_EQ(topOnScreen(shown, 5000), 0);
}

// A page built again shows its list before its load has brought the rows back: the kept place
// waits for them (the short list's own place, at the top, never replaces it), and a scroll by
// the user meanwhile is theirs.
TEST_F(ListPlaces, AKeptPlaceWaitsForTheRowsOfALoadUnlessTheUserScrollsFirst) {
  CountListModel model(200, rowKey);
  PageStorage storage;
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
  ScopeAttachment storageScope = storage.attachTo(root);
  window.show(root);
  std::unique_ptr<ListView> list = makeList(model);
  root.pack_start(*list);
  root.show_all();
  list->scrollToIndex(120);
  testing::pumpFrame(*list);
  ASSERT_EQ(firstRowInView(*list), 120);
  root.remove(*list);
  list.reset();

  struct Case {
    const char* name;
    std::vector<int> countsWhileLoading;  // what the new page's model goes through first
    bool userScrolls = false;
    bool builtAgainWhileLoading = false;
  };
  for (const Case& c : {Case{"the rows come at once", {}, false},
                        Case{"only a header and a footer, then the rows", {2}, false},
                        Case{"the rows come in two pages", {2, 60}, false},
                        Case{"the page is built again while it still loads", {2}, false, true},
                        Case{"the user scrolls the first page before the rest comes", {60}, true}}) {
    SCOPED_TRACE(c.name);
    model.setCount(c.countsWhileLoading.empty() ? 200 : c.countsWhileLoading.front());
    list = makeList(model);
    root.pack_start(*list);
    root.show_all();
    testing::pumpFrame(*list);
    if (c.builtAgainWhileLoading) {
      root.remove(*list);
      list = makeList(model);
      root.pack_start(*list);
      root.show_all();
      testing::pumpFrame(*list);
    }
    for (std::size_t step = 1; step < c.countsWhileLoading.size(); ++step) {
      model.setCount(c.countsWhileLoading[step]);
      testing::pumpFrame(*list);
    }
    if (c.userScrolls) {
      // The first page stands as near the kept place as it reaches, at its end.
      const double before = list->scrollOffset();
      testing::scroll(*list, -2);
      testing::pumpFrame(*list);
      ASSERT_LT(list->scrollOffset(), before) << "the wheel moved the first page";
    }
    model.setCount(200);
    testing::pumpFrame(*list);
    testing::pumpFrame(*list);
    if (c.userScrolls) {
      EXPECT_LT(firstRowInView(*list), 120) << "the user's scroll is not undone";
    } else {
      EXPECT_EQ(firstRowInView(*list), 120);
      EXPECT_EQ(topOnScreen(*list, 120), 0);
    }
    root.remove(*list);
    list.reset();
    // The next case starts from the place kept at row 120 again.
    model.setCount(200);
    list = makeList(model);
    root.pack_start(*list);
    root.show_all();
    list->scrollToIndex(120);
    testing::pumpFrame(*list);
    root.remove(*list);
    list.reset();
  }
}

TEST_F(ListPlaces, ASectionKeepsWhetherItIsOpenWhenItsPageIsBuiltAgain) {
  PageStorage storage;
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
  ScopeAttachment storageScope = storage.attachTo(root);
  auto details = std::make_unique<Gtk::Expander>("Details");
  keepExpandedState(*details, "details");
  root.pack_start(*details, Gtk::PACK_SHRINK);
  window.show(root);
  EXPECT_FALSE(details->get_expanded());
  details->set_expanded(true);
  root.remove(*details);
  details = std::make_unique<Gtk::Expander>("Details");
  keepExpandedState(*details, "details");
  root.pack_start(*details, Gtk::PACK_SHRINK);
  EXPECT_TRUE(details->get_expanded()) << "the new section opens as the old one was";
  auto another = std::make_unique<Gtk::Expander>("Notes");
  keepExpandedState(*another, "notes");
  root.pack_start(*another, Gtk::PACK_SHRINK);
  EXPECT_FALSE(another->get_expanded()) << "another key keeps its own state";
}

TEST_F(ListPlaces, AGridGoingFromFourColumnsToTwoKeepsItsFirstItemInView) {
  CountListModel items(20000, rowKey);
  Gtk::Box holder;
  GridView grid(items, [this](int i) { return buildRow(i); }, GridLayout::maxTileWidth(90, 0));
  holder.pack_start(grid);
  window.show(holder);
  testing::pumpFrame(grid);
  ASSERT_EQ(grid.columns(), 4);
  grid.scrollToKey("row-8001");
  testing::pumpFrame(grid);
  ASSERT_NE(grid.builtTile(8001), nullptr);
  int x = 0, before = 0;
  grid.builtTile(8000)->translate_coordinates(grid, 0, 0, x, before);

  window.window().resize(180, 720);
  ASSERT_TRUE(testing::pumpUntil([&] { return grid.get_allocated_width() == 180; }, "the narrower window"));
  testing::pumpFrame(grid);
  ASSERT_EQ(grid.columns(), 2);
  Gtk::Widget* first = grid.builtTile(8000);
  ASSERT_NE(first, nullptr) << "the row with the first item is still built";
  int after = 0;
  first->translate_coordinates(grid, 0, 0, x, after);
  EXPECT_EQ(after, before) << "and stays where it was";
  EXPECT_GT(grid.scrollOffset(), 1000) << "not back at the top";
}

// After a far jump the rows above were never built: their heights are estimates. A finger
// flinging the list back up builds and measures them; what is on screen moves smoothly with
// the finger and its fling, never back by an estimate's error.
TEST_F(ListPlaces, AnUpwardFlingAfterAFarJumpMovesTheContentSmoothly) {
  Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  CountListModel model(10000, rowKey);
  ListView list(model, [this](int i) { return buildRow(i); });
  show(list);
  list.scrollToIndex(5000);
  testing::pumpFrame(list);
  testing::pump();
  testing::swipe(*list.builtRow(5002), 9, {180, 150}, {180, 650}, 1000, 120, 6);
  testing::pumpFrame(list);
  std::map<int, int> previous = tops(list);
  int frames = 0;
  bool moved = true;
  for (; frames < 240 && moved; ++frames) {
    testing::pumpFrame(list);
    const std::map<int, int> now = tops(list);
    // Every row built in both frames moved by the same amount, downwards (towards the end of
    // the fling, the rows come to rest).
    std::optional<int> step;
    for (const auto& [index, top] : now) {
      auto was = previous.find(index);
      // Rows on screen in both frames (rows above it are measured as they are built).
      if (was == previous.end() || top + mixedHeight(index) <= 0 || top >= 720 || was->second >= 720) continue;
      const int moved = top - was->second;
      if (!step) step = moved;
      EXPECT_EQ(moved, *step) << "row " << index << " at frame " << frames;
      EXPECT_GE(moved, 0) << "row " << index << " moved back up at frame " << frames;
    }
    moved = !step || *step != 0;
    previous = now;
  }
  EXPECT_LT(firstRowInView(list), 4990) << "the fling went on up the list";
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
}

TEST_F(ListPlaces, AListBuiltAroundACentreRowOpensOnItAndRowsBeforeItGrowUpwards) {
  CountListModel model(100, rowKey);
  ListView list(model, [this](int i) { return buildRow(i); }, {.centerIndex = 50});
  show(list);
  EXPECT_EQ(firstRowInView(list), 50);
  EXPECT_EQ(topOnScreen(list, 50), 0);
  EXPECT_EQ(builds.count(0), 0u);

  // Up a little: row 49 comes into view above the centre.
  Glib::RefPtr<Gtk::Adjustment> adjustment = list.get_vadjustment();
  adjustment->set_value(adjustment->get_value() - 60);
  testing::pumpFrame(list);
  const int centreTop = topOnScreen(list, 50);
  const int aboveTop = topOnScreen(list, 49);
  ASSERT_GT(centreTop, 0);
  list.builtRow(49)->set_size_request(-1, mixedHeight(49) + 40);
  testing::pumpFrame(list);
  EXPECT_EQ(topOnScreen(list, 50), centreTop) << "the centre row stays";
  EXPECT_EQ(topOnScreen(list, 49), aboveTop - 40) << "the row before it grew upwards";
  list.builtRow(51)->set_size_request(-1, mixedHeight(51) + 30);
  testing::pumpFrame(list);
  EXPECT_EQ(topOnScreen(list, 50), centreTop);
  EXPECT_EQ(topOnScreen(list, 52) - topOnScreen(list, 51), mixedHeight(51) + 30) << "and a row after it downwards";
}

TEST_F(ListPlaces, HeightsTheListIsGivenMakeItsLengthExactBeforeAnyRowIsBuilt) {
  CountListModel model(10000, rowKey);
  auto height = [](int index) { return 30 + (index % 7) * 10; };
  ListView list(model, [this](int i) { return buildRow(i); }, {.rowHeight = height});
  show(list);
  std::int64_t total = 0;
  for (int index = 0; index < 10000; ++index) total += height(index);
  Glib::RefPtr<Gtk::Adjustment> adjustment = list.get_vadjustment();
  EXPECT_EQ(adjustment->get_upper() - adjustment->get_lower(), total);
  list.jumpToOffset(123456);
  testing::pumpFrame(list);
  std::int64_t top = 0;
  int row = 0;
  while (top + height(row) <= 123456) top += height(row++);
  EXPECT_EQ(firstRowInView(list), row);
  EXPECT_EQ(topOnScreen(list, row), top - 123456);
  EXPECT_EQ(list.builtRow(row)->get_allocated_height(), height(row))
      << "the given height, not what the row asks for";
}

TEST_F(ListPlaces, AnAnimatedScrollRunsOnTheFrameClockAndAtOnceWithoutAnimations) {
  CountListModel model(1000, rowKey);
  ManualFrameSource frames;
  ListView list(model, [this](int i) { return buildRow(i); }, {.frames = &frames});
  show(list);
  Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  list.scrollToIndex(300, 0, 300ms);
  EXPECT_TRUE(list.isAnimating());
  frames.advance(0us);
  testing::pumpFrame(list);
  EXPECT_EQ(list.scrollOffset(), 0) << "the first frame starts the clock";
  frames.advance(150ms);
  testing::pumpFrame(list);
  const double halfway = list.scrollOffset();
  EXPECT_GT(halfway, 1000);
  EXPECT_FALSE(list.builtRow(300)) << "half way it is not there yet";
  frames.advance(150ms);
  testing::pumpFrame(list);
  EXPECT_FALSE(list.isAnimating());
  EXPECT_EQ(firstRowInView(list), 300);
  EXPECT_EQ(topOnScreen(list, 300), 0);

  // A scroll by the user stops it where it is.
  list.scrollToIndex(10, 0, 300ms);
  frames.advance(0us);
  frames.advance(100ms);
  testing::pumpFrame(list);
  Glib::RefPtr<Gtk::Adjustment> adjustment = list.get_vadjustment();
  adjustment->set_value(adjustment->get_value() + 5);
  EXPECT_FALSE(list.isAnimating());
  EXPECT_FALSE(frames.hasRequests());

  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
  list.scrollToIndex(700, 0, 300ms);
  EXPECT_FALSE(list.isAnimating());
  testing::pumpFrame(list);
  EXPECT_EQ(topOnScreen(list, 700), 0) << "without animations it is there at once";
}

}  // namespace
}  // namespace diro::ui
