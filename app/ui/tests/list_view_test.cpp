#include "list_fixture.h"
#include "screen_sheet.h"

#include <diro/ui/kept_subtree.h>
#include <diro/ui/list_view.h>

#include <diro/platform/errors.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/screen.h>
#include <gtest/gtest.h>
#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/settings.h>

#include <map>
#include <string>
#include <vector>

namespace diro::ui {
namespace {

TEST_F(ListFixture, ScrollsToARowFarDownAndFindsItByKey) {
  CountListModel model(10000, rowKey);
  ListView list(model, [this](int i) { return buildRow(i); });
  show(list);
  EXPECT_LT(list.builtRowCount(), 40) << "only the rows in and near the viewport";
  EXPECT_EQ(list.builtRow(9000), nullptr);

  Gtk::Widget& row = testing::findRow(window, "row-9000");
  EXPECT_EQ(&row, list.builtRow(9000));
  EXPECT_EQ(topOnScreen(list, 9000), 0) << "alignment 0 puts the row at the top";
  EXPECT_EQ(row.get_allocated_height(), mixedHeight(9000));
  EXPECT_LT(list.builtRowCount(), 40);
  EXPECT_EQ(builds.count(5000), 0u) << "rows on the way were never built";
  testing::pump();
  EXPECT_NE(list.builtRow(8997), nullptr) << "rows above the viewport are built between frames";

  // Scrolling back up from there measures the rows above and keeps the view steady.
  Glib::RefPtr<Gtk::Adjustment> adjustment = list.get_vadjustment();
  for (int step = 0; step < 20; ++step) {
    const int first = firstRowInView(list);
    const int top = topOnScreen(list, first);
    adjustment->set_value(adjustment->get_value() - 37);
    testing::pumpFrame(list);
    EXPECT_EQ(topOnScreen(list, first), top + 37) << "row " << first << " moved by the scroll";
  }
  EXPECT_THROW(testing::findRow(window, "row-10000"), testing::ScreenTestFailure);
}

TEST_F(ListFixture, AlignsTheRowItScrollsTo) {
  CountListModel model(500, rowKey);
  ListView list(model, [this](int i) { return buildRow(i); });
  show(list);
  struct Case {
    int index;
    double alignment;
    int expectedTop;  // -1: at the list's end
  };
  const Case cases[] = {
      {250, 0, 0},
      {250, 0.5, (720 - mixedHeight(250)) / 2},
      {251, 1, 720 - mixedHeight(251)},
      {2, 0.5, -1},   // cannot be centred: the list starts above it
      {499, 0, -2},   // cannot be at the top: the list ends below it
  };
  for (const Case& c : cases) {
    list.scrollToIndex(c.index, c.alignment);
    testing::pumpFrame(list);
    const int top = topOnScreen(list, c.index);
    if (c.expectedTop == -1) {
      EXPECT_EQ(list.scrollOffset(), 0) << c.index;
    } else if (c.expectedTop == -2) {
      EXPECT_EQ(top + mixedHeight(c.index), 720) << "the last row ends at the bottom";
    } else {
      EXPECT_NEAR(top, c.expectedTop, 1) << c.index << " at " << c.alignment;
    }
  }
  EXPECT_THROW(list.scrollToIndex(500), ArgumentError);
  EXPECT_THROW(list.scrollToIndex(-1), ArgumentError);
  EXPECT_THROW(list.scrollToIndex(3, 1.5), ArgumentError);
  EXPECT_FALSE(list.scrollToKey("row-500"));
}

TEST_F(ListFixture, AModelGrowingAtTheEndLeavesTheTopInView) {
  CountListModel model(5, rowKey);
  ListView list(model, [this](int i) { return buildRow(i); });
  show(list);
  for (int grown = 50; grown <= 5000; grown *= 10) {
    model.setCount(grown);
    testing::pumpFrame(list);
    EXPECT_EQ(list.scrollOffset(), 0) << grown;
    EXPECT_EQ(topOnScreen(list, 0), 0) << grown;
  }
  // Rows put in above the top while the list is at the top show up there.
  model.insert(0, 3);
  testing::pumpFrame(list);
  EXPECT_EQ(list.scrollOffset(), 0);
  EXPECT_EQ(builds[0], 2) << "a new row 0 was built";
}

TEST_F(ListFixture, KeepsTheRowInViewWhereItIsWhenRowsChangeAboveIt) {
  CountListModel model(1000, rowKey);
  ListView list(model, [this](int i) { return buildRow(i); });
  show(list);
  list.scrollToIndex(400, 0.3);
  testing::pumpFrame(list);
  const int first = firstRowInView(list);
  const int top = topOnScreen(list, first);
  std::map<int, Gtk::Widget*> built;
  for (int index = first - 15; index < first + 30; ++index) {
    if (Gtk::Widget* row = list.builtRow(index)) built[index] = row;
  }

  model.insert(10, 25);  // far above: never built
  testing::pumpFrame(list);
  EXPECT_EQ(topOnScreen(list, first + 25), top);
  model.remove(first + 25 - 3, 2);  // just above it, among the built rows
  testing::pumpFrame(list);
  EXPECT_EQ(topOnScreen(list, first + 23), top);
  for (auto [index, row] : built) {
    if (index == first - 3 || index == first - 2) continue;
    const int now = index + 25 - (index > first - 2 ? 2 : 0);
    if (Gtk::Widget* still = list.builtRow(now)) {
      EXPECT_EQ(still, row) << "row " << index << " (now " << now << ") was built again";
    }
  }
  EXPECT_NE(list.builtRow(first + 23), nullptr);
}

TEST_F(ListFixture, BuildsAgainOnlyTheRowWhoseContentChanged) {
  VectorListModel<std::string> model([](const std::string& s) { return "row-" + s; });
  std::vector<std::string> values;
  for (int i = 0; i < 100; ++i) values.push_back(std::to_string(i));
  model.assign(values);
  ListView list(model, [&](int i) { return buildRow(i, model.at(i)); });
  show(list);
  const std::map<int, int> before = builds;
  Gtk::Widget* neighbour = list.builtRow(4);

  values[3] = "3 edited";
  model.assign(values);
  testing::pumpFrame(list);
  std::map<int, int> expected = before;
  expected[3] += 1;
  EXPECT_EQ(builds, expected);
  EXPECT_EQ(list.builtRow(4), neighbour);
  EXPECT_EQ(dynamic_cast<Gtk::Label&>(*list.builtRow(3)).get_text(), "3 edited");
  EXPECT_EQ(list.builtRow(3)->get_name(), "row-3 edited");
}

TEST_F(ListFixture, HeaderStaysAliveAndScrollsWithTheRows) {
  CountListModel model(0, rowKey);
  auto header = std::make_unique<Gtk::Entry>();
  header->set_size_request(-1, 60);
  Gtk::Entry* field = header.get();
  ListView list(model, [this](int i) { return buildRow(i); },
                {.header = std::move(header), .rowSpacing = 8, .padding = {20, 10, 20, 30}});
  show(list);
  EXPECT_EQ(list.builtRowCount(), 0) << "an empty list shows only its header";
  int x = 0;
  int y = 0;
  field->translate_coordinates(list, 0, 0, x, y);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 10);
  EXPECT_EQ(field->get_allocated_width(), 320);

  testing::typeInto(*field, "grace");
  model.setCount(1000);
  testing::pumpFrame(list);
  EXPECT_EQ(topOnScreen(list, 0), 10 + 60 + 8);
  EXPECT_EQ(topOnScreen(list, 1), 10 + 60 + 8 + mixedHeight(0) + 8);
  testing::findRow(window, "row-700");
  EXPECT_EQ(list.header(), field) << "the header is never dropped";
  EXPECT_EQ(field->get_text(), "grace");
  list.scrollToIndex(999, 1);
  testing::pumpFrame(list);
  EXPECT_EQ(topOnScreen(list, 999) + mixedHeight(999), 720);
  Glib::RefPtr<Gtk::Adjustment> adjustment = list.get_vadjustment();
  adjustment->set_value(adjustment->get_upper());
  testing::pumpFrame(list);
  EXPECT_EQ(topOnScreen(list, 999) + mixedHeight(999) + 30, 720) << "the bottom padding";

  // Rows and the header that grow by themselves push what is below them down.
  list.jumpToOffset(0);
  testing::pumpFrame(list);
  list.builtRow(1)->set_size_request(-1, 200);
  testing::pumpFrame(list);
  EXPECT_EQ(topOnScreen(list, 2), 10 + 60 + 8 + mixedHeight(0) + 8 + 200 + 8);
  field->set_size_request(-1, 100);
  testing::pumpFrame(list);
  EXPECT_EQ(topOnScreen(list, 0), 10 + 100 + 8);
}

// A page whose header is taller than the screen and whose list is empty (nothing saved yet)
// still scrolls to the header's bottom, and stays there when rows arrive.
TEST_F(ListFixture, AHeaderTallerThanTheScreenScrollsWithNoRows) {
  CountListModel model(0, rowKey);
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* spacer = Gtk::make_managed<Gtk::Label>("Top");
  spacer->set_size_request(-1, 1800);
  auto* bottom = Gtk::make_managed<Gtk::Button>("Bottom");
  int pressed = 0;
  bottom->signal_clicked().connect([&] { ++pressed; });
  header->pack_start(*spacer, Gtk::PACK_SHRINK);
  header->pack_start(*bottom, Gtk::PACK_SHRINK);
  ListView list(model, [this](int i) { return buildRow(i); }, {.header = std::move(header)});
  show(list);

  testing::scroll(*spacer, 3);
  testing::pumpFrame(list);
  const double scrolled = list.scrollOffset();
  EXPECT_GT(scrolled, 0) << "the wheel moves a list that has only its header";
  testing::pumpFrame(list);
  EXPECT_EQ(list.scrollOffset(), scrolled) << "and the next layout keeps it there";

  testing::press(*bottom);
  EXPECT_EQ(pressed, 1);
  const double atBottom = list.scrollOffset();
  EXPECT_GT(atBottom, 1800 - 720);
  int x = 0;
  int y = 0;
  bottom->translate_coordinates(list, 0, 0, x, y);
  model.setCount(3);
  testing::pumpFrame(list);
  int xAfter = 0;
  int yAfter = 0;
  bottom->translate_coordinates(list, 0, 0, xAfter, yAfter);
  EXPECT_EQ(yAfter, y) << "rows arriving below leave the header where the user looks at it";
}

TEST_F(ListFixture, KeepsFewRowsAliveWhileScrollingThroughALongList) {
  CountListModel model(100000, rowKey);
  ListView list(model, [this](int i) { return buildRow(i); }, {.separators = true});
  show(list);
  Glib::RefPtr<Gtk::Adjustment> adjustment = list.get_vadjustment();
  int most = 0;
  for (int step = 0; step < 60; ++step) {
    adjustment->set_value(adjustment->get_value() + 200);
    testing::pumpFrame(list);
    most = std::max(most, list.builtRowCount());
  }
  // 720 px of rows averaging 62 px with a cache of 250 px above and below.
  EXPECT_LE(most, 25);
  const int first = firstRowInView(list);
  EXPECT_EQ(topOnScreen(list, first + 1) - topOnScreen(list, first), mixedHeight(first) + 1)
      << "a one-pixel gap for the separator";

  const double offset = list.scrollOffset();
  list.jumpToOffset(0);
  testing::pumpFrame(list);
  EXPECT_EQ(topOnScreen(list, 0), 0);
  list.jumpToOffset(offset);
  testing::pumpFrame(list);
  EXPECT_EQ(firstRowInView(list), first) << "a stored offset brings the same rows back";
}

// A scroll moves the rows on screen without laying them out again: a row that stays built,
// with nothing in it changed, is not allocated again while the list scrolls by it (each
// allocation lays out everything inside the row, a card's text included). However far the
// list goes, every row stays where the scroll puts it.
TEST_F(ListFixture, ScrollingMovesTheRowsWithoutAllocatingThemAgain) {
  CountListModel model(2000, rowKey);
  ListView list(model, [this](int i) { return buildRow(i); }, {.separators = true});
  show(list);
  Gtk::Widget* row = list.builtRow(5);
  ASSERT_NE(row, nullptr);
  int allocations = 0;
  row->signal_size_allocate().connect([&](Gtk::Allocation&) { ++allocations; });
  Glib::RefPtr<Gtk::Adjustment> adjustment = list.get_vadjustment();
  for (int step = 0; step < 8; ++step) {
    const int top = topOnScreen(list, 5);
    adjustment->set_value(adjustment->get_value() + 25);
    testing::pumpFrame(list);
    ASSERT_EQ(list.builtRow(5), row) << "row 5 stays built within the cache area";
    EXPECT_EQ(topOnScreen(list, 5), top - 25) << "the row moved with the scroll";
  }
  EXPECT_EQ(allocations, 0) << "a row moved by a scroll is not laid out again";

  // Thousands of pixels down and back, most of a screenful at a time: a row that stays in
  // view (the last one going down, the first going up) moves by exactly the scroll.
  for (const int by : {600, -600}) {
    for (int step = 0; step < 20; ++step) {
      const int seen = by > 0 ? lastRowInView(list) : firstRowInView(list);
      const int top = topOnScreen(list, seen);
      adjustment->set_value(adjustment->get_value() + by);
      testing::pumpFrame(list);
      ASSERT_NE(list.builtRow(seen), nullptr);
      EXPECT_EQ(topOnScreen(list, seen), top - by) << "row " << seen << " after a scroll by " << by;
    }
    // Painted down to the bottom of the view: the separator above the last row in view.
    const int last = lastRowInView(list);
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, list.get_allocated_width(),
                                               list.get_allocated_height());
    gtk_widget_draw(GTK_WIDGET(list.gobj()), Cairo::Context::create(surface)->cobj());
    surface->flush();
    const int line = topOnScreen(list, last) - 1;
    ASSERT_GT(line, list.get_allocated_height() / 2);
    EXPECT_GT(surface->get_data()[line * surface->get_stride() + 180 * 4 + 3], 0)
        << "the separator above row " << last << " after scrolling by " << by;
  }
}

// The window's pixels over the list, read back from the display server (what GTK painted
// there), but for the strip of the scrollbar at its right, which fades on its own clock.
std::vector<guint8> shownPixels(ListView& list) {
  testing::pumpFrame(list);
  int x = 0, y = 0;
  list.translate_coordinates(*list.get_toplevel(), 0, 0, x, y);
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(list.get_toplevel()->gobj()));
  const int width = list.get_allocated_width() - 24;
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(window, x, y, width, list.get_allocated_height());
  if (!shot) return {};
  const guint8* data = gdk_pixbuf_read_pixels(shot);
  const int rowBytes = width * gdk_pixbuf_get_n_channels(shot);
  std::vector<guint8> pixels;
  for (int row = 0; row < gdk_pixbuf_get_height(shot); ++row) {
    const guint8* at = data + row * gdk_pixbuf_get_rowstride(shot);
    pixels.insert(pixels.end(), at, at + rowBytes);
  }
  g_object_unref(shot);
  return pixels;
}

// One pixel of the window over the list, as red, green and blue.
std::vector<guint8> shownPixel(ListView& list, int x, int y) {
  int left = 0, top = 0;
  list.translate_coordinates(*list.get_toplevel(), x, y, left, top);
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(list.get_toplevel()->gobj()));
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(window, left, top, 1, 1);
  if (!shot) return {};
  const guint8* data = gdk_pixbuf_read_pixels(shot);
  std::vector<guint8> pixel(data, data + 3);
  g_object_unref(shot);
  return pixel;
}

// What the window shows now, against what it shows once the whole list is painted again.
void expectShownAsRepainted(ListView& list, const std::string& after) {
  const std::vector<guint8> shown = shownPixels(list);
  list.queue_draw();
  const std::vector<guint8> repainted = shownPixels(list);
  ASSERT_FALSE(shown.empty());
  ASSERT_EQ(shown.size(), repainted.size());
  int differing = 0;
  for (std::size_t at = 0; at < shown.size(); ++at) differing += shown[at] != repainted[at];
  EXPECT_EQ(differing, 0) << "bytes shown otherwise than a repaint shows them, " << after;
}

// A scroll paints only what it brings into view: a row that stays in view is not painted again
// while the list scrolls by it, and what the window shows after scrolls, after a row's change
// and after the area is put around the view again is what a repaint of the whole list shows.
TEST_F(ListFixture, AScrollPaintsOnlyWhatComesIntoView) {
  CountListModel model(2000, rowKey);
  std::map<int, Gtk::Label*> labels;
  ListView list(model, [&](int i) -> std::unique_ptr<Gtk::Widget> {
    auto row = buildRow(i, "Row " + std::to_string(i) + " with a line of text");
    labels[i] = static_cast<Gtk::Label*>(row.get());
    return row;
  }, {.separators = true});
  show(list);
  Glib::RefPtr<Gtk::Adjustment> adjustment = list.get_vadjustment();
  const int watched = firstRowInView(list) + 5;
  int paints = 0;
  labels.at(watched)->signal_draw().connect([&](const Cairo::RefPtr<Cairo::Context>&) {
    ++paints;
    return false;
  }, false);
  for (int step = 0; step < 6; ++step) {
    adjustment->set_value(adjustment->get_value() + 13);
    testing::pumpFrame(list);
  }
  ASSERT_GT(topOnScreen(list, watched), 0) << "the watched row stayed in view";
  EXPECT_EQ(paints, 0) << "a row that stayed in view was not painted again";
  // Shown where the row is: the separator above it, the row's own blank beside its text.
  const int line = topOnScreen(list, watched) - 1;
  EXPECT_NE(shownPixel(list, 10, line), shownPixel(list, 10, line + 3)) << "the separator above the watched row";
  EXPECT_EQ(shownPixel(list, 10, line + 3), shownPixel(list, 10, line + 6)) << "inside the watched row";
  expectShownAsRepainted(list, "after six scrolls");

  // A change in a row in view is painted where the row asks.
  labels.at(watched)->set_text("Changed");
  testing::pumpFrame(list);
  EXPECT_GT(paints, 0);
  expectShownAsRepainted(list, "after a row's change");
  // Rows that move in the view, their separators with them: one taken out, one grown.
  model.remove(watched + 1);
  labels.at(watched + 3)->set_size_request(-1, 150);
  testing::pumpFrame(list);
  expectShownAsRepainted(list, "after rows moved in view");

  // Far down, past the area around the view, and back up, most of a screenful at a time: each
  // step moves the picture along, with what it held of the new view.
  for (const int by : {700, -400, 400}) {
    for (int step = 0; step < 12; ++step) {
      adjustment->set_value(adjustment->get_value() + by);
      testing::pumpFrame(list);
      expectShownAsRepainted(list, "after a scroll by " + std::to_string(by));
    }
  }
}

// A row with a painted window of its own: what it repaints there goes into the picture too.
TEST_F(ListFixture, AChangeInsideARowsOwnWindowIsShown) {
  CountListModel model(200, rowKey);
  Gtk::Label* inside = nullptr;
  ListView list(model, [&](int i) -> std::unique_ptr<Gtk::Widget> {
    ++builds[i];
    auto row = std::make_unique<Gtk::EventBox>();
    row->set_visible_window(true);
    auto* label = Gtk::manage(new Gtk::Label("Row " + std::to_string(i)));
    label->set_size_request(-1, mixedHeight(i));
    row->add(*label);
    if (i == 3) inside = label;
    return row;
  });
  show(list);
  ASSERT_NE(inside, nullptr);
  Glib::RefPtr<Gtk::Adjustment> adjustment = list.get_vadjustment();
  adjustment->set_value(adjustment->get_value() + 11);
  testing::pumpFrame(list);
  int paints = 0;
  inside->signal_draw().connect([&](const Cairo::RefPtr<Cairo::Context>&) {
    ++paints;
    return false;
  }, false);
  inside->set_text("A longer text in its place");
  testing::pumpFrame(list);
  EXPECT_GT(paints, 0) << "the changed label was painted";
  expectShownAsRepainted(list, "after a change inside a row's window");
}

// Each row stands alone, whatever comes and goes beside it: under a theme whose rules depend on
// a widget's place among its siblings (as the GTK theme's for buttons do), a row keeps its
// style while the list lets go of the rows above it, instead of computing it again with
// everything inside it. A row that GTK destroys (a page's own handler) is built again.
TEST_F(ListFixture, RowsStandAloneWhateverComesAndGoesBesideThem) {
  detail::ScreenSheet sheet("button.place-test:nth-child(odd) { border-top-width: 3px; }\n");
  CountListModel model(400, rowKey);
  ListView list(model, [this](int i) -> std::unique_ptr<Gtk::Widget> {
    ++builds[i];
    auto row = std::make_unique<Gtk::Button>("Row " + std::to_string(i));
    row->get_style_context()->add_class("place-test");
    row->set_size_request(-1, mixedHeight(i));
    return row;
  });
  show(list);
  Gtk::Widget* watched = list.builtRow(6);
  ASSERT_NE(watched, nullptr);
  int restyled = 0;
  watched->signal_style_updated().connect([&] { ++restyled; });
  // Down until the rows above row 6 are let go, a little at a time.
  Glib::RefPtr<Gtk::Adjustment> adjustment = list.get_vadjustment();
  for (int step = 0; step < 100 && list.builtRow(5); ++step) {
    adjustment->set_value(adjustment->get_value() + 10);
    testing::pumpFrame(list);
  }
  testing::pumpFrame(list);  // GTK looks at the styles again at the next frame
  ASSERT_EQ(list.builtRow(5), nullptr) << "the rows above were let go";
  ASSERT_EQ(list.builtRow(6), watched) << "row 6 stayed, the first row built";
  EXPECT_EQ(restyled, 0) << "its style was not computed again";

  Gtk::Widget* gone = list.builtRow(8);
  ASSERT_NE(gone, nullptr);
  gtk_widget_destroy(gone->gobj());
  testing::pumpFrame(list);
  testing::pump();  // rows out of view come between frames
  testing::pumpFrame(list);
  ASSERT_NE(list.builtRow(8), nullptr) << "a destroyed row is built again";
  EXPECT_EQ(builds[8], 2);
  EXPECT_EQ(list.builtRow(8)->get_allocated_height(), mixedHeight(8));
}

// Rows far taller than the list's estimate: the first frame builds the rows it shows and no
// more (each row built there is styled, realised and measured before anything is painted); the
// cache area around them comes between frames.
TEST_F(ListFixture, TheFirstFrameBuildsOnlyTheRowsItShows) {
  constexpr int kRows = 12;
  constexpr int kHeight = 300;
  for (const bool atEnd : {false, true}) {
    SCOPED_TRACE(atEnd ? "held at its end" : "from the top");
    builds.clear();
    CountListModel model(kRows, rowKey);
    ListView list(
        model,
        [this](int i) {
          auto row = buildRow(i);
          row->set_size_request(-1, kHeight);
          return row;
        },
        {.estimatedRowHeight = 40, .anchorAtEnd = atEnd});
    const std::shared_ptr<const FirstFrame> firstFrame = watchFirstFrame(list);
    show(list);
    const std::map<int, int>& builtForFirstFrame = firstFrame->built;
    const int heightOfFirstFrame = firstFrame->height;
    ASSERT_GT(heightOfFirstFrame, 0);
    const int shown = (heightOfFirstFrame + kHeight - 1) / kHeight;
    std::map<int, int> expected;
    for (int i = 0; i < shown; ++i) expected[atEnd ? kRows - 1 - i : i] = 1;
    EXPECT_EQ(builtForFirstFrame, expected);
    const int nextOut = atEnd ? kRows - 1 - shown : shown;
    EXPECT_NE(list.builtRow(nextOut), nullptr) << "the row beyond the view, built after the frame";
    EXPECT_EQ(builds[nextOut], 1);
  }
}

// A header taller than the view leaves the rows below it to the scroll that brings them: the
// first frame builds none of them, and after it only those the cache area below the view
// reaches. Below a short header the first frame builds the rows it shows, as without one.
TEST_F(ListFixture, TheFirstFrameBuildsNoRowBelowATallHeader) {
  struct Case {
    const char* what;
    int headerHeight;
    bool firstRowBuiltAfterTheFrame;
  };
  const Case cases[] = {
      {"a short header", 150, true},
      {"a header that ends within the cache area below the view", 720 + 100, true},
      {"a header that ends beyond the cache area", 720 + 400, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    builds.clear();
    CountListModel model(40, rowKey);
    auto header = std::make_unique<Gtk::Label>("Header");
    header->set_size_request(-1, c.headerHeight);
    ListView list(model, [this](int i) { return buildRow(i); }, {.header = std::move(header)});
    const std::shared_ptr<const FirstFrame> firstFrame = watchFirstFrame(list);
    show(list);
    const std::map<int, int>& builtForFirstFrame = firstFrame->built;
    const int heightOfFirstFrame = firstFrame->height;
    ASSERT_GT(heightOfFirstFrame, 0);
    std::map<int, int> expected;
    for (int i = 0, top = c.headerHeight; top < heightOfFirstFrame; top += mixedHeight(i++)) expected[i] = 1;
    EXPECT_EQ(builtForFirstFrame, expected);
    EXPECT_EQ(list.builtRow(0) != nullptr, c.firstRowBuiltAfterTheFrame);
    if (c.headerHeight < heightOfFirstFrame) continue;

    // Scrolled to the header's end, the first row comes into view and is built there.
    const int offset = c.headerHeight - list.get_allocated_height() + 50;
    list.jumpToOffset(offset);
    testing::pumpFrame(list);
    EXPECT_EQ(topOnScreen(list, 0), c.headerHeight - offset);
    EXPECT_EQ(builds[0], 1);
  }
}

// Kinetic scrolling: a finger drags the list; it flings on after the finger lifts, except
// when the platform asks for no animations (the test main's setting).
TEST_F(ListFixture, AFingerDragsTheListAndFlingsOnlyWithAnimations) {
  for (bool animations : {false, true}) {
    SCOPED_TRACE(animations ? "animations on" : "animations off");
    Gtk::Settings::get_default()->property_gtk_enable_animations() = animations;
    CountListModel model(1000, rowKey);
    ListView list(model, [this](int i) { return buildRow(i); });
    show(list);
    testing::swipe(*list.builtRow(5), 1, {180, 600}, {180, 300}, 1000, 200, 10);
    testing::pumpFrame(list);
    const double lifted = list.scrollOffset();
    EXPECT_GT(lifted, 250);
    if (animations) {
      EXPECT_TRUE(testing::pumpUntil([&] { return list.scrollOffset() > lifted + 20; },
                                     "the list flinging on"));
    } else {
      for (int frame = 0; frame < 5; ++frame) testing::pumpFrame(list);
      EXPECT_EQ(list.scrollOffset(), lifted) << "no fling";
    }
  }
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
}

// A model that reports a change that does not match its rows.
class MiscountingModel : public ListModel {
 public:
  int count() const override { return count_; }
  void grow(int count, ListChange told) {
    count_ = count;
    notifyChanged(told);
  }

 private:
  int count_ = 20;
};

TEST_F(ListFixture, StartsOverWhenTheModelMiscountsItsChange) {
  MiscountingModel model;
  ListView list(model, [this](int i) { return buildRow(i); });
  show(list);
  list.scrollToIndex(15);
  testing::pumpFrame(list);
  model.grow(30, {0, 0, 3});
  testing::pumpFrame(list);
  EXPECT_EQ(list.scrollOffset(), 0);
  EXPECT_EQ(topOnScreen(list, 0), 0);
  list.scrollToIndex(29);
  testing::pumpFrame(list);
  EXPECT_NE(list.builtRow(29), nullptr) << "all thirty rows are there";
}

// A list made managed goes with the page that holds it, also a page kept for a layout that
// moves it (GTK takes its parts away before the list's own destructor runs). Screen tests
// fail on any GTK critical.
TEST_F(ListFixture, AManagedListGoesWithItsKeptPageWithoutACritical) {
  enum class Place { shown, neverPlaced, takenOut, hidden };
  for (const Place place : {Place::shown, Place::neverPlaced, Place::takenOut, Place::hidden}) {
    SCOPED_TRACE(static_cast<int>(place));
    CountListModel model(100, rowKey);
    Gtk::Box holder;
    window.show(holder);
    {
      auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      auto* list = Gtk::make_managed<ListView>(model, [this](int i) { return buildRow(i); },
                                               ListViewOptions{.header = std::make_unique<Gtk::Label>("Inbox"),
                                                               .onRefresh = []() -> platform::Task<void> { co_return; }});
      page->pack_start(*list);
      KeptSubtree kept(std::move(page));
      if (place != Place::neverPlaced) kept.placeIn(holder);
      holder.show_all();
      testing::pumpFrame(holder);
      if (place == Place::takenOut) holder.remove(kept.widget());
      if (place == Place::hidden) {
        kept.widget().hide();
        testing::pumpFrame(holder);
      }
    }
    testing::pump();
    window.host().remove();
  }
}

// A conversation card: an icon, a bold title and a muted line under it.
std::unique_ptr<Gtk::Widget> conversationCard(int index) {
  auto card = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* icon = Gtk::manage(new Gtk::Image("mail-unread-symbolic", Gtk::ICON_SIZE_DND));
  auto* lines = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 2));
  auto* title = Gtk::manage(new Gtk::Label());
  title->set_markup("<b>Conversation " + std::to_string(index + 1) + "</b>");
  title->set_xalign(0);
  auto* subtitle = Gtk::manage(new Gtk::Label(
      index % 3 == 0 ? "Grace and peace to you. The meeting moved to Thursday evening, after the "
                       "choir rehearsal, in the small hall."
                     : "See you on Sunday."));
  subtitle->set_xalign(0);
  subtitle->set_line_wrap(true);
  subtitle->set_max_width_chars(1);
  subtitle->set_opacity(0.7);
  lines->pack_start(*title, false, false);
  lines->pack_start(*subtitle, false, false);
  card->pack_start(*icon, false, false);
  card->pack_start(*lines, true, true);
  return card;
}

// The alpha channel of one pixel.
int alphaAt(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int x, int y) {
  surface->flush();
  return surface->get_data()[y * surface->get_stride() + x * 4 + 3];
}

TEST_F(ListFixture, DrawsASeparatorInTheMiddleOfEachGap) {
  CountListModel model(40, rowKey);
  auto head = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* label = Gtk::manage(new Gtk::Label());
  label->set_markup("<small>KAELO ONLINE</small>\n<big><b>Conversations</b></big>");
  label->set_xalign(0);
  head->pack_start(*label, false, false);
  head->pack_start(*Gtk::manage(new Gtk::SearchEntry()), false, false);
  ListView list(model, conversationCard,
                {.header = std::move(head), .rowSpacing = 9, .separators = true,
                 .padding = {16, 16, 16, 16}});
  show(list);
  testing::saveScreenshot(window.window(), "list-360x720");

  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, list.get_allocated_width(),
                                             list.get_allocated_height());
  gtk_widget_draw(GTK_WIDGET(list.gobj()), Cairo::Context::create(surface)->cobj());
  const int line = topOnScreen(list, 3) - 9 + 4;
  EXPECT_GT(alphaAt(surface, 180, line), 0) << "the separator line";
  EXPECT_EQ(alphaAt(surface, 180, line - 2), 0) << "the gap beside it";
  EXPECT_EQ(alphaAt(surface, 8, line), 0) << "the line keeps to the rows' width";
}

}  // namespace
}  // namespace diro::ui
