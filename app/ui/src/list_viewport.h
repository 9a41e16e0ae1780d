#pragma once

// ListViewport: the scrollable inside a ListView. It places the header and the built rows at
// their offsets in the rows' area (below), builds the rows that come into view (in the frame)
// and into the cache area around it (between frames), drops those that leave it, and tells its
// scrolled window (through the vertical adjustment) how long the whole list is with the
// heights measured so far.
//
// The place in the list is kept as an anchor: the first row in view and where its top is on
// screen (or "at the very top", or, for lists anchored at their end, "at the very end"). A
// layout measures rows, which moves the offsets of the rows below them; the scroll offset is
// then derived again from the anchor, so what the user looks at stays where it is.
//
// The header and the rows lie in a window of their own (the rows' area) that a scroll moves as
// a whole, taller than the view by kAreaReach above and below: a scroll within it moves no row
// inside it, so GTK lays out nothing of a row that stayed built, unchanged (each allocation of
// a row measures and places everything in it again, a card's text included). A scroll that
// leaves the area puts it around the view again, and the rows in it once.
//
// What the area shows around the view is kept as a picture (twice the view's height, on the
// display server beside the window) and painted from it: GTK 3 paints everything a moved
// window uncovers again, and a scroll moves the whole view, so every row in view, its text
// and its kept shadows were painted at each step. A scroll paints only what it brings into
// the picture; whatever a row asks to repaint (a change, a hover, an animation) is painted
// into the picture again where it asked, as the window's invalidations of the area (and of
// the windows inside it) say. A paint into an image in memory (a screenshot) is made directly.
//
// The list never moves the adjustment's value itself: GTK drives drags and flings from its own
// record of the value and would undo such a move at its next step (after a far jump, the
// content would jump back by the height estimate's error at each correction). The offset is
// the adjustment's value plus an origin instead; a correction, a jump or the end followed moves
// the origin, and the adjustment's bounds with it, so the thumb still shows the true place and
// a drag or fling goes on smoothly from where the content is.

#include "list_extents.h"

#include <diro/ui/frame_ticker.h>
#include <diro/ui/list_view.h>

#include <diro/ui/child_containers.h>

#include <gtkmm/adjustment.h>
#include <gtkmm/scrollable.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stylecontext.h>

#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace diro::ui::detail {

// Where a list is, as kept in page storage: the row at the top of the view and where its top
// is on screen, or pinned to an end.
struct ListPlace {
  int index = -1;
  double rowTopOnScreen = 0;
  bool atTop = false;
  bool atEnd = false;
};

class ListViewport : public Gtk::Scrollable, public ChildBuildingContainer {
 public:
  ListViewport(ListModel& model, ListView::RowBuilder buildRow, ListViewOptions options,
               ListWidthListener widthChanged);
  ~ListViewport() override;

  Gtk::Widget* header() const { return header_.get(); }
  void scrollToIndex(int index, double alignment, std::chrono::milliseconds duration);
  bool isAnimating() const { return animation_.has_value(); }
  bool isAtEnd() const { return atEnd_; }
  double offset() const { return value_; }
  void jumpToOffset(double offset);
  ListPlace place() const;
  void restorePlace(const ListPlace& place);
  // Shows or hides the refresh spinner above the header.
  void setRefreshing(bool refreshing);
  // Room added below the rows, so they can scroll up above what covers the list's bottom (the
  // on-screen keyboard).
  void setCoveredBottom(int pixels);
  Gtk::Widget* builtRow(int index) const;
  int builtRowCount() const { return static_cast<int>(rows_.size()); }
  // Told after each layout that settled the place.
  std::function<void()> placeChanged;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_realize() override;
  void on_unrealize() override;
  void on_unmap() override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_style_updated() override;
  void on_remove(Gtk::Widget* widget) override;
  std::vector<Gtk::Widget*> builtChildren() const override;

 private:
  struct ScrollTarget {
    int index;
    double alignment;
  };
  struct Animation {
    ScrollTarget target;
    double from;
    std::chrono::microseconds duration;
  };
  void adoptAdjustment();
  void onValueChanged();
  void onModelChanged(const ListChange& change);
  void onTick(FrameTime elapsed);
  void stopAnimation();
  void restart();
  void resetPlace();
  void anchorAtValue();
  bool shows(const ListPlace& place) const;
  std::int64_t rowTop(int index) const;
  double endValue(int viewportHeight) const;
  double derivedValue(int viewportHeight) const;
  double targetValue(const ScrollTarget& target, int viewportHeight) const;
  // The rows that meet the viewport at `value` widened by `margin` above and below; none (an
  // empty range) while that ends above row 0.
  std::pair<int, int> wantedRange(double value, int viewportHeight, int margin) const;
  // Each returns whether a row's measured height changed (and so the rows below it moved).
  bool build(int first, int last);
  // Builds the rows that meet a viewport of `height` where the place puts it, one at a time: a
  // measured row moves the rows after it and changes the estimate of those never built, so
  // whether the next row is still in view is asked again after each.
  bool buildInView(int height);
  bool remeasure(int first, int last);
  bool remeasure(int index, Gtk::Widget& row);
  // Rows the page gives heights for take them.
  void giveHeights(int first, int count);
  bool mustKeep(Gtk::Widget& row) const;
  void prefetch();
  void syncAdjustment();
  std::int64_t contentHeight() const;
  int measure(Gtk::Widget& widget) const;
  void layout(int width, int height);
  void place(Gtk::Widget& widget, int y, std::optional<int> height = std::nullopt);
  // A child goes into the rows' area (when it exists) before it has a parent.
  void adopt(Gtk::Widget& child);
  // Takes a row and its slot out of the list; both go now, or after the current handler
  // (`later`: the change may come from inside the row).
  void letGo(std::unique_ptr<Gtk::Widget> row, bool later);
  Gtk::Widget& slotOf(const Gtk::Widget& row) const;
  // GTK destroyed a row (its slot says so).
  void lost(Gtk::Widget& row);
  // Moves the rows' area to where the scroll offset puts it in the view.
  void placeArea();
  Glib::RefPtr<Gtk::StyleContext> separatorStyle();
  // Paints the rows' area (its separators and children) onto `cr`, in the list's coordinates.
  bool drawArea(const Cairo::RefPtr<Cairo::Context>& cr);
  // Paints the area's part in `cr`'s clip from the picture, drawing into the picture first
  // what it lacks of it; false when no picture could be made.
  bool paintFromPicture(const Cairo::RefPtr<Cairo::Context>& cr);
  void dropPicture();
  // The window says what in the area needs painting again, in the area's coordinates.
  static void areaInvalidated(GdkWindow* window, cairo_region_t* region);

  ListModel& model_;
  ListView::RowBuilder buildRow_;
  std::unique_ptr<Gtk::Widget> header_;
  std::unique_ptr<Gtk::Spinner> indicator_;
  ListPadding padding_;
  bool separators_;
  int cacheExtent_;
  bool anchorAtEnd_;
  std::optional<int> centerIndex_;
  std::function<int(int)> rowHeight_;
  ListWidthListener widthChanged_;

  ListExtents extents_;
  std::map<int, std::unique_ptr<Gtk::Widget>> rows_;
  // Each row stands alone in a slot of its own, the slots side by side in the list: GTK gives a
  // widget whose theme's rules depend on its place among its siblings (a button's first- and
  // last-child rules) a new style whenever a sibling comes or goes, with everything inside it,
  // and the list builds and lets go rows as it scrolls. A slot's style does not depend on its
  // place. By the row they hold.
  std::map<const Gtk::Widget*, std::unique_ptr<Gtk::Widget>> slots_;
  platform::Subscription modelChanges_;

  Glib::RefPtr<Gtk::Adjustment> adjustment_;
  sigc::connection valueChanged_;
  sigc::connection prefetch_;
  Glib::RefPtr<Gtk::StyleContext> separatorStyle_;
  // The rows' area (see the top), while realized, and the offset at which it begins; rows are
  // placed at their offset less areaTop_.
  GdkWindow* area_ = nullptr;
  std::int64_t areaTop_ = 0;
  // The picture of the area around the view (see the top), its place in the area (its top,
  // its size) and what of it is painted, in the area's coordinates; no picture while null.
  Cairo::RefPtr<Cairo::Surface> picture_;
  GdkRectangle pictureRect_{0, 0, 0, 0};
  int pictureScale_ = 1;
  cairo_region_t* pictureValid_ = nullptr;

  int rowWidth_ = -1;
  int topHeight_ = 0;  // the refresh spinner and the header
  // Scroll offset at which row 0 begins (padding, spinner, header and the gap after it).
  int rowsTop_ = 0;
  int viewportHeight_ = 0;
  int coveredBottom_ = 0;
  double value_ = 0;
  // The adjustment's value is value_ - origin_; shown_ is the value it last had.
  double origin_ = 0;
  double shown_ = 0;
  bool atTop_ = true;
  bool atEnd_ = false;
  int anchor_ = -1;
  double anchorY_ = 0;
  std::optional<std::variant<ScrollTarget, double, ListPlace>> pendingJump_;
  // A kept place that the list could not take up yet: too few rows to show it (a page built
  // again whose rows come after its load). Every layout tries again until it is shown or the
  // list is moved otherwise; meanwhile the list reports no place of its own, which would
  // replace the kept one.
  std::optional<ListPlace> awaitedPlace_;
  std::optional<Animation> animation_;
  FrameTicker ticker_;
};

}  // namespace diro::ui::detail
