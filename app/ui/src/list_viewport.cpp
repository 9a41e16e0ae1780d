#include "list_viewport.h"

#include "own_window.h"

#include <diro/platform/errors.h>
#include <diro/ui/animation_settings.h>
#include <diro/ui/keys.h>
#include <diro/ui/route_transition.h>
#include <diro/ui/widget_tree.h>

#include <gtk/gtk.h>
#include <gtkmm/box.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace diro::ui::detail {
namespace {

// How far the rows' area reaches beyond the view above and below: scrolls within it move the
// area alone. A GDK window is at most 32767 pixels tall.
constexpr int kAreaReach = 4096;

// The events the list's windows take besides the widget's own: scrolls and touches go on to
// the scrolled window above, as they do from a GtkViewport.
constexpr int kListEvents = GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_TOUCH_MASK;

// The area's window knows its list by this key, for the window's invalidations.
constexpr const char* kAreaListKey = "diro-list-viewport";

// The slot of one row (see slots_ in list_viewport.h): it takes the row's sizes and gives it
// its own allocation.
class RowSlot : public Gtk::Container {
 public:
  RowSlot(Gtk::Widget& row, std::function<void(Gtk::Widget&)> lost)
      : Glib::ObjectBase("DiroListRowSlot"), row_(&row), lost_(std::move(lost)) {
    set_has_window(false);
    row.set_parent(*this);
  }
  // Takes the row out; the slot stays empty.
  void release() {
    Gtk::Widget* row = row_;
    row_ = nullptr;
    if (row && row->gobj() && row->get_parent() == this) row->unparent();
  }

 protected:
  void forall_vfunc(gboolean, GtkCallback callback, gpointer data) override {
    if (row_) callback(row_->gobj(), data);
  }
  void on_add(Gtk::Widget*) override {}
  // Only when GTK takes the row away (it was destroyed).
  void on_remove(Gtk::Widget* widget) override {
    if (widget != row_) return;
    row_ = nullptr;
    widget->unparent();
    if (lost_) lost_(*widget);
  }
  GType child_type_vfunc() const override { return G_TYPE_NONE; }
  Gtk::SizeRequestMode get_request_mode_vfunc() const override {
    return row_ ? row_->get_request_mode() : Gtk::SIZE_REQUEST_CONSTANT_SIZE;
  }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    minimum = natural = 0;
    if (row_ && row_->get_visible()) row_->get_preferred_width(minimum, natural);
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    minimum = natural = 0;
    if (row_ && row_->get_visible()) row_->get_preferred_height(minimum, natural);
  }
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override {
    minimum = natural = 0;
    if (row_ && row_->get_visible()) row_->get_preferred_width_for_height(height, minimum, natural);
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    minimum = natural = 0;
    if (row_ && row_->get_visible()) row_->get_preferred_height_for_width(width, minimum, natural);
  }
  void on_size_allocate(Gtk::Allocation& allocation) override {
    set_allocation(allocation);
    if (row_ && row_->get_visible()) row_->size_allocate(allocation);
  }

 private:
  Gtk::Widget* row_;
  std::function<void(Gtk::Widget&)> lost_;
};

GQuark keepAliveQuark() {
  static const GQuark quark = g_quark_from_static_string("diro-ui-keep-row-alive");
  return quark;
}

// Something under `widget` the user would lose if its row were dropped: a marked widget, an
// open expander, a text selection.
bool holdsSomething(GtkWidget* widget) {
  if (g_object_get_qdata(G_OBJECT(widget), keepAliveQuark())) return true;
  if (GTK_IS_EXPANDER(widget) && gtk_expander_get_expanded(GTK_EXPANDER(widget))) return true;
  int start = 0, end = 0;
  if (GTK_IS_LABEL(widget) && gtk_label_get_selectable(GTK_LABEL(widget)) &&
      gtk_label_get_selection_bounds(GTK_LABEL(widget), &start, &end) && start != end) {
    return true;
  }
  if (GTK_IS_EDITABLE(widget) && gtk_editable_get_selection_bounds(GTK_EDITABLE(widget), &start, &end) &&
      start != end) {
    return true;
  }
  if (GTK_IS_TEXT_VIEW(widget) &&
      gtk_text_buffer_get_has_selection(gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget)))) {
    return true;
  }
  if (!GTK_IS_CONTAINER(widget)) return false;
  bool found = false;
  struct Search {
    bool* found;
  } search{&found};
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer data) {
        auto* search = static_cast<Search*>(data);
        if (!*search->found && holdsSomething(child)) *search->found = true;
      },
      &search);
  return found;
}

// Where row `index` is after `change`: rows after the changed run move with it; a row inside
// it stands for the run's start (the first row now in its place). -1 once no row is left.
int indexAfter(int index, const ListChange& change, int newCount) {
  if (index >= change.position + change.removed) {
    index += change.added - change.removed;
  } else if (index >= change.position) {
    index = change.position;
  }
  return newCount == 0 ? -1 : std::clamp(index, 0, newCount - 1);
}

bool addsUp(const ListChange& change, int oldCount, int newCount) {
  return change.position >= 0 && change.removed >= 0 && change.added >= 0 &&
         change.position + change.removed <= oldCount &&
         oldCount - change.removed + change.added == newCount;
}

}  // namespace
}  // namespace diro::ui::detail

namespace diro::ui {

void keepRowAlive(Gtk::Widget& widget, bool keep) {
  g_object_set_qdata(G_OBJECT(widget.gobj()), detail::keepAliveQuark(), keep ? GINT_TO_POINTER(1) : nullptr);
  // A row out of view that is no longer kept goes at the next layout.
  if (!keep) widget.queue_resize();
}

}  // namespace diro::ui

namespace diro::ui::detail {

ListViewport::ListViewport(ListModel& model, ListView::RowBuilder buildRow,
                           ListViewOptions options, ListWidthListener widthChanged)
    : Glib::ObjectBase("DiroListViewport"),
      Gtk::Scrollable(),
      ChildBuildingContainer("A list's rows come from its model and row builder; add() does nothing."),
      model_(model),
      buildRow_(std::move(buildRow)),
      header_(std::move(options.header)),
      padding_(options.padding),
      separators_(options.separators),
      cacheExtent_(std::max(0, options.cacheExtent)),
      anchorAtEnd_(options.anchorAtEnd),
      centerIndex_(options.centerIndex),
      rowHeight_(std::move(options.rowHeight)),
      widthChanged_(std::move(widthChanged)),
      extents_(options.estimatedRowHeight,
               options.separators ? std::max(1, options.rowSpacing) : options.rowSpacing),
      ticker_(*this, [this](FrameTime elapsed) { onTick(elapsed); },
              options.frames ? *options.frames : frameClockSource()) {
  set_has_window(true);
  extents_.reset(model_.count());
  giveHeights(0, extents_.count());
  resetPlace();
  if (options.onRefresh) {
    indicator_ = std::make_unique<Gtk::Spinner>();
    setKey(*indicator_, options.refreshIndicatorKey);
    indicator_->set_size_request(32, 32);
    indicator_->set_halign(Gtk::ALIGN_CENTER);
    indicator_->set_margin_top(8);
    indicator_->set_margin_bottom(8);
    indicator_->set_no_show_all(true);
    indicator_->set_parent(*this);
  }
  if (header_) {
    header_->set_parent(*this);
    header_->show_all();
  }
  modelChanges_ = model_.listen([this](const ListChange& change) { onModelChanged(change); });
  property_vadjustment().signal_changed().connect([this] { adoptAdjustment(); });
  adoptAdjustment();
}

ListViewport::~ListViewport() {
  valueChanged_.disconnect();
  prefetch_.disconnect();
  modelChanges_.cancel();
  ticker_.stop();
  // Destroyed by GTK first (its container went), the children are already out of it.
  auto release = [this](Gtk::Widget& child) {
    if (child.gobj() && child.get_parent() == this) child.unparent();
  };
  for (auto& [index, row] : rows_) {
    if (auto it = slots_.find(row.get()); it != slots_.end() && it->second->gobj()) {
      static_cast<RowSlot&>(*it->second).release();
      release(*it->second);
    }
  }
  rows_.clear();
  slots_.clear();
  if (header_) release(*header_);
  if (indicator_) release(*indicator_);
  dropPicture();
}

void ListViewport::resetPlace() {
  atTop_ = !anchorAtEnd_;
  atEnd_ = anchorAtEnd_;
  anchor_ = -1;
  anchorY_ = 0;
  pendingJump_.reset();
  awaitedPlace_.reset();
  if (centerIndex_ && *centerIndex_ >= 0 && *centerIndex_ < extents_.count()) {
    pendingJump_ = ScrollTarget{*centerIndex_, 0};
  }
}

void ListViewport::giveHeights(int first, int count) {
  if (!rowHeight_) return;
  for (int index = first; index < first + count; ++index) extents_.setHeight(index, rowHeight_(index));
}

void ListViewport::adoptAdjustment() {
  valueChanged_.disconnect();
  adjustment_ = property_vadjustment().get_value();
  if (adjustment_) {
    shown_ = adjustment_->get_value();
    valueChanged_ = adjustment_->signal_value_changed().connect([this] { onValueChanged(); });
  }
  queue_allocate();
}

void ListViewport::onValueChanged() {
  const double shown = adjustment_->get_value();
  // Our own configure() after a layout reports the value we already gave it.
  if (shown == shown_) return;
  shown_ = shown;
  value_ = shown + origin_;
  pendingJump_.reset();
  awaitedPlace_.reset();
  // The user scrolls: an animated scroll gives way.
  stopAnimation();
  anchorAtValue();
  queue_allocate();
}

void ListViewport::scrollToIndex(int index, double alignment, std::chrono::milliseconds duration) {
  if (index < 0 || index >= extents_.count()) {
    throw ArgumentError("Row " + std::to_string(index) + " is outside a list of " +
                        std::to_string(extents_.count()) + " rows.");
  }
  if (!(alignment >= 0 && alignment <= 1)) {
    throw ArgumentError("A row's alignment in the viewport goes from 0 to 1.");
  }
  stopAnimation();
  awaitedPlace_.reset();
  if (duration.count() > 0 && get_mapped() && !animationsDisabled()) {
    pendingJump_.reset();
    animation_ = Animation{{index, alignment}, value_, duration};
    ticker_.start();
    return;
  }
  pendingJump_ = ScrollTarget{index, alignment};
  queue_allocate();
}

void ListViewport::stopAnimation() {
  if (!animation_) return;
  animation_.reset();
  ticker_.stop();
}

void ListViewport::onTick(FrameTime elapsed) {
  if (!animation_) return;
  const Animation animation = *animation_;
  const double t = std::min(1.0, double(elapsed.count()) / double(animation.duration.count()));
  if (t >= 1) {
    // The last step lands exactly, with the heights measured on the way.
    stopAnimation();
    pendingJump_ = animation.target;
    queue_allocate();
    return;
  }
  // The target moves as rows on the way are measured; the path follows it.
  const double target = targetValue(animation.target, viewportHeight_);
  value_ = animation.from + (target - animation.from) * easeOutCubic(t);
  anchorAtValue();
  syncAdjustment();
  queue_allocate();
}

void ListViewport::jumpToOffset(double offset) {
  stopAnimation();
  awaitedPlace_.reset();
  pendingJump_ = std::max(0.0, offset);
  queue_allocate();
}

ListPlace ListViewport::place() const { return {anchor_, anchorY_, atTop_, atEnd_}; }

void ListViewport::restorePlace(const ListPlace& place) {
  stopAnimation();
  awaitedPlace_.reset();
  pendingJump_ = place;
  queue_allocate();
}

bool ListViewport::shows(const ListPlace& place) const {
  if (place.atTop && !anchorAtEnd_) return atTop_;
  if (place.atEnd && anchorAtEnd_) return atEnd_;
  return !atTop_ && !atEnd_ && anchor_ == place.index && std::abs(anchorY_ - place.rowTopOnScreen) < 0.5;
}

void ListViewport::setCoveredBottom(int pixels) {
  pixels = std::max(0, pixels);
  if (pixels == coveredBottom_) return;
  coveredBottom_ = pixels;
  syncAdjustment();
  queue_allocate();
}

void ListViewport::setRefreshing(bool refreshing) {
  if (!indicator_) return;
  if (refreshing) {
    indicator_->show();
    indicator_->start();
  } else {
    indicator_->stop();
    indicator_->hide();
  }
  queue_allocate();
}

Gtk::Widget* ListViewport::builtRow(int index) const {
  auto it = rows_.find(index);
  return it == rows_.end() ? nullptr : it->second.get();
}

void ListViewport::onModelChanged(const ListChange& change) {
  const int oldCount = extents_.count();
  const int newCount = model_.count();
  if (!addsUp(change, oldCount, newCount)) {
    g_warning("A list model reported a change that does not match its rows; the list starts over.");
    restart();
    return;
  }
  extents_.splice(change.position, change.removed, change.added);
  giveHeights(change.position, change.added);
  std::map<int, std::unique_ptr<Gtk::Widget>> kept;
  for (auto& [index, row] : rows_) {
    if (index < change.position) {
      kept.emplace(index, std::move(row));
    } else if (index < change.position + change.removed) {
      // The change may come from a handler inside this very row.
      letGo(std::move(row), true);
    } else {
      kept.emplace(index + change.added - change.removed, std::move(row));
    }
  }
  rows_ = std::move(kept);
  if (anchor_ >= 0) anchor_ = indexAfter(anchor_, change, newCount);
  auto follow = [&](ScrollTarget& target) {
    target.index = indexAfter(target.index, change, newCount);
    return target.index >= 0;
  };
  if (pendingJump_) {
    if (auto* target = std::get_if<ScrollTarget>(&*pendingJump_); target && !follow(*target)) pendingJump_.reset();
  }
  if (animation_ && !follow(animation_->target)) stopAnimation();
  if (centerIndex_ && *centerIndex_ >= 0) centerIndex_ = indexAfter(*centerIndex_, change, newCount);
  syncAdjustment();
  queue_allocate();
}

void ListViewport::restart() {
  for (auto& [index, row] : rows_) letGo(std::move(row), true);
  rows_.clear();
  extents_.reset(model_.count());
  giveHeights(0, extents_.count());
  stopAnimation();
  resetPlace();
  queue_allocate();
}

std::int64_t ListViewport::rowTop(int index) const { return rowsTop_ + extents_.topOf(index); }

void ListViewport::anchorAtValue() {
  const double end = endValue(viewportHeight_);
  atTop_ = !anchorAtEnd_ && value_ < 0.5;
  atEnd_ = anchorAtEnd_ && value_ >= end - 0.5;
  if (extents_.count() == 0) {
    // With no rows (only a header) the place is where the top of the content is on screen.
    anchor_ = -1;
    anchorY_ = -value_;
    return;
  }
  // The anchor is a row that is on screen, where the user sees it; a row that was never
  // built sits only where the estimate puts it, and measuring it would move what is shown.
  // In a list built around a centre row, that row holds the place while it is in view.
  anchor_ = -1;
  auto inView = [&](int index) {
    const std::int64_t top = rowTop(index);
    return top < value_ + viewportHeight_ && top + extents_.heightOf(index) > value_;
  };
  if (centerIndex_ && *centerIndex_ >= 0 && rows_.count(*centerIndex_) && inView(*centerIndex_)) {
    anchor_ = *centerIndex_;
  }
  for (auto it = rows_.begin(); anchor_ < 0 && it != rows_.end(); ++it) {
    if (rowTop(it->first) >= value_ + viewportHeight_) break;
    if (inView(it->first)) anchor_ = it->first;
  }
  if (anchor_ < 0) {
    anchor_ = extents_.indexAt(static_cast<std::int64_t>(std::floor(value_)) - rowsTop_);
  }
  anchorY_ = static_cast<double>(rowTop(anchor_)) - value_;
}

double ListViewport::endValue(int viewportHeight) const {
  return std::max(0.0, static_cast<double>(contentHeight() - viewportHeight));
}

double ListViewport::derivedValue(int viewportHeight) const {
  const double end = endValue(viewportHeight);
  if (atEnd_) return end;
  if (atTop_) return 0;
  if (anchor_ < 0) return std::clamp(-anchorY_, 0.0, end);
  return std::clamp(static_cast<double>(rowTop(anchor_)) - anchorY_, 0.0, end);
}

double ListViewport::targetValue(const ScrollTarget& target, int viewportHeight) const {
  const double top = static_cast<double>(rowTop(target.index)) -
                     target.alignment * (viewportHeight - extents_.heightOf(target.index));
  return std::clamp(top, 0.0, endValue(viewportHeight));
}

std::pair<int, int> ListViewport::wantedRange(double value, int viewportHeight,
                                              int margin) const {
  if (extents_.count() == 0) return {0, -1};
  const auto from = static_cast<std::int64_t>(std::floor(value)) - margin - rowsTop_;
  const auto to = static_cast<std::int64_t>(std::ceil(value)) + viewportHeight + margin - rowsTop_;
  // Above row 0 (a header taller than the view) no row is wanted yet: the first row would be
  // built, measured and placed for a frame that does not show it.
  if (to < 0) return {0, -1};
  return {extents_.indexAt(from), extents_.indexAt(to)};
}

bool ListViewport::mustKeep(Gtk::Widget& row) const {
  auto* window = dynamic_cast<const Gtk::Window*>(const_cast<ListViewport*>(this)->get_toplevel());
  const Gtk::Widget* focus = window ? window->get_focus() : nullptr;
  if (focus && (focus == &row || focus->is_ancestor(row))) return true;
  return holdsSomething(row.gobj());
}

int ListViewport::measure(Gtk::Widget& widget) const {
  int minimumWidth = 0;
  int naturalWidth = 0;
  widget.get_preferred_width(minimumWidth, naturalWidth);
  int minimumHeight = 0;
  int naturalHeight = 0;
  widget.get_preferred_height_for_width(std::max(rowWidth_, minimumWidth), minimumHeight,
                                        naturalHeight);
  return naturalHeight;
}

bool ListViewport::remeasure(int index, Gtk::Widget& row) {
  if (rowHeight_) return false;  // the page gave its height
  const int height = measure(row);
  if (extents_.measuredHeight(index) == height) return false;
  extents_.setHeight(index, height);
  return true;
}

bool ListViewport::build(int first, int last) {
  bool moved = false;
  for (int index = first; index <= last; ++index) {
    if (rows_.count(index)) continue;
    std::unique_ptr<Gtk::Widget> row = buildRow_(index);
    if (!row) {
      g_critical("The row builder of a list gave no widget for row %d.", index);
      row = std::make_unique<Gtk::Box>();
    }
    if (std::string key = model_.keyAt(index); !key.empty()) setKey(*row, key);
    // Shown before it has a parent, so that showing its parts asks for one layout, not many.
    row->show_all();
    auto slot = std::make_unique<RowSlot>(*row, [this](Gtk::Widget& gone) { lost(gone); });
    slot->show();
    adopt(*slot);
    slot->set_parent(*this);
    slots_.emplace(row.get(), std::move(slot));
    moved = remeasure(index, *row) || moved;
    rows_.emplace(index, std::move(row));
  }
  return moved;
}

bool ListViewport::buildInView(int height) {
  bool moved = false;
  auto [first, last] = wantedRange(derivedValue(height), height, 0);
  // A list held at its end fills the view from its last row up, any other from the top down:
  // the rows measured first are those that decide where the others are.
  if (atEnd_) {
    for (int index = last; index >= first; --index) {
      if (rows_.count(index) || !build(index, index)) continue;
      moved = true;
      auto [nowFirst, nowLast] = wantedRange(derivedValue(height), height, 0);
      index = std::min(index, nowLast + 1);
      first = nowFirst;
    }
    return moved;
  }
  for (int index = first; index <= last; ++index) {
    if (rows_.count(index) || !build(index, index)) continue;
    moved = true;
    auto [nowFirst, nowLast] = wantedRange(derivedValue(height), height, 0);
    // Rows above the anchor that grew move the view down past rows already looked at.
    index = std::max(index, nowFirst - 1);
    last = nowLast;
  }
  return moved;
}

bool ListViewport::remeasure(int first, int last) {
  bool moved = false;
  for (auto it = rows_.lower_bound(first); it != rows_.end() && it->first <= last; ++it) {
    moved = remeasure(it->first, *it->second) || moved;
  }
  return moved;
}

void ListViewport::prefetch() {
  auto [first, last] = wantedRange(value_, viewportHeight_, cacheExtent_);
  if (build(first, last)) syncAdjustment();
  queue_allocate();
}

void ListViewport::syncAdjustment() {
  // Offsets before a change of the measured heights mean other rows after it: a scroll that
  // comes before the next layout must start from the offset that keeps the anchor in place.
  value_ = derivedValue(viewportHeight_);
  if (!adjustment_) return;
  // The value GTK knows stays (see the top of list_viewport.h): the origin takes the change,
  // and the bounds move with it.
  origin_ = value_ - shown_;
  const double length = std::max<double>(viewportHeight_, contentHeight());
  adjustment_->configure(shown_, -origin_, length - origin_, extents_.estimate(), viewportHeight_ * 0.9,
                         viewportHeight_);
}

std::int64_t ListViewport::contentHeight() const {
  return (extents_.count() == 0 ? padding_.top + topHeight_ : rowTop(extents_.count()) - extents_.spacing()) +
         padding_.bottom + coveredBottom_;
}

void ListViewport::place(Gtk::Widget& widget, int y, std::optional<int> height) {
  int minimumWidth = 0;
  int naturalWidth = 0;
  widget.get_preferred_width(minimumWidth, naturalWidth);
  const int width = std::max(rowWidth_, minimumWidth);
  if (!height) {
    int minimumHeight = 0;
    int naturalHeight = 0;
    widget.get_preferred_height_for_width(width, minimumHeight, naturalHeight);
    height = naturalHeight;
  }
  Gtk::Allocation allocation(padding_.left, y, width, *height);
  widget.size_allocate(allocation);
}

void ListViewport::layout(int width, int height) {
  const int rowWidth = std::max(1, width - padding_.left - padding_.right);
  if (rowWidth != rowWidth_) {
    rowWidth_ = rowWidth;
    if (widthChanged_) {
      // A grid that changes its columns keeps the row with the same first item in place.
      if (std::optional<int> kept = widthChanged_(rowWidth, atTop_ || atEnd_ ? -1 : anchor_)) {
        anchor_ = std::clamp(*kept, 0, std::max(0, extents_.count() - 1));
      }
    }
    extents_.forgetAll();
    giveHeights(0, extents_.count());
  }
  const int indicatorHeight = indicator_ && indicator_->get_visible() ? measure(*indicator_) : 0;
  const int headerHeight = header_ && header_->get_visible() ? measure(*header_) : 0;
  topHeight_ = indicatorHeight + headerHeight;
  rowsTop_ = padding_.top + topHeight_ + (topHeight_ > 0 && extents_.count() > 0 ? extents_.spacing() : 0);

  if (!pendingJump_ && awaitedPlace_) pendingJump_ = *awaitedPlace_;
  std::optional<ListPlace> restoring;
  if (pendingJump_) {
    if (const auto* target = std::get_if<ScrollTarget>(&*pendingJump_)) {
      build(target->index, target->index);
      anchor_ = target->index;
      anchorY_ = target->alignment * (height - extents_.heightOf(target->index));
      atTop_ = false;
      atEnd_ = false;
    } else if (const auto* place = std::get_if<ListPlace>(&*pendingJump_)) {
      restoring = *place;
      atTop_ = place->atTop && !anchorAtEnd_;
      atEnd_ = place->atEnd && anchorAtEnd_;
      anchor_ = place->index < extents_.count() ? place->index : extents_.count() - 1;
      anchorY_ = place->rowTopOnScreen;
      if (anchor_ >= 0) build(anchor_, anchor_);
    } else {
      value_ = std::get<double>(*pendingJump_);
      viewportHeight_ = height;
      anchorAtValue();
    }
    pendingJump_.reset();
  }

  // A frame builds the rows in view; those in the cache area around it are built between
  // frames (prefetch). Measuring rows moves the rows below them, and so the rows in view;
  // a few rounds settle it.
  double value = derivedValue(height);
  for (int round = 0; round < 8; ++round) {
    auto [keepFirst, keepLast] = wantedRange(value, height, cacheExtent_);
    const bool moved = remeasure(keepFirst, keepLast);
    if (!buildInView(height) && !moved) break;
    value = derivedValue(height);
  }
  viewportHeight_ = height;
  value_ = value;
  auto [first, last] = wantedRange(value_, height, cacheExtent_);
  int inRange = 0;
  for (auto it = rows_.begin(); it != rows_.end();) {
    if (it->first >= first && it->first <= last) {
      ++inRange;
      ++it;
    } else if (mustKeep(*it->second)) {
      ++it;  // stays built, out of view
    } else {
      letGo(std::move(it->second), false);
      it = rows_.erase(it);
    }
  }
  if (inRange < last - first + 1 && !prefetch_.connected()) {
    prefetch_ = Glib::signal_idle().connect(
        [this] {
          prefetch();
          return false;
        },
        Glib::PRIORITY_DEFAULT_IDLE);
  }

  // The rows' area around the view: moved alone while the view stays within it, else put
  // around the view again (and every row in it once).
  const std::int64_t viewTop = std::lround(value_);
  if (viewTop < areaTop_ || viewTop > areaTop_ + 2 * kAreaReach) {
    areaTop_ = viewTop - kAreaReach;
    // Everything in the area moves: its picture goes with the old places.
    dropPicture();
  }
  // Without the area (not realized) the rows are in the list's own window.
  const std::int64_t origin = area_ ? areaTop_ : viewTop;
  const auto shown = [&](std::int64_t top) { return static_cast<int>(top - origin); };
  if (indicatorHeight > 0) place(*indicator_, shown(padding_.top));
  if (headerHeight > 0) place(*header_, shown(padding_.top + indicatorHeight));
  for (auto& [index, row] : rows_) {
    place(slotOf(*row), shown(rowTop(index)), rowHeight_ ? std::optional<int>(extents_.heightOf(index)) : std::nullopt);
  }
  placeArea();

  syncAdjustment();
  anchorAtValue();
  if (restoring) {
    if (shows(*restoring)) {
      awaitedPlace_.reset();
    } else {
      awaitedPlace_ = restoring;
    }
  }
  if (placeChanged && !awaitedPlace_) placeChanged();
}

void ListViewport::on_size_allocate(Gtk::Allocation& allocation) {
  allocateOwnWindow(*this, allocation);
  layout(allocation.get_width(), allocation.get_height());
}

void ListViewport::on_realize() {
  realizeOwnWindow(*this, kListEvents);
  GtkWidget* self = Gtk::Widget::gobj();
  GdkWindowAttr attributes{};
  attributes.width = std::max(1, get_allocated_width());
  attributes.height = get_allocated_height() + 2 * kAreaReach;
  attributes.window_type = GDK_WINDOW_CHILD;
  attributes.wclass = GDK_INPUT_OUTPUT;
  attributes.visual = gtk_widget_get_visual(self);
  attributes.event_mask = gtk_widget_get_events(self) | GDK_EXPOSURE_MASK | kListEvents;
  area_ = gdk_window_new(gtk_widget_get_window(self), &attributes, GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL);
  gtk_widget_register_window(self, area_);
  g_object_set_data(G_OBJECT(area_), kAreaListKey, this);
  gdk_window_set_invalidate_handler(area_, &ListViewport::areaInvalidated);
  gdk_window_show(area_);
  // The rows were placed in the list's own window until now: in the area at the next layout.
  for (Gtk::Widget* child : builtChildren()) adopt(*child);
  placeArea();
  queue_allocate();
}

void ListViewport::on_unrealize() {
  dropPicture();
  if (area_) {
    gtk_widget_unregister_window(Gtk::Widget::gobj(), area_);
    gdk_window_destroy(area_);
    area_ = nullptr;
  }
  Gtk::Container::on_unrealize();
}

void ListViewport::on_unmap() {
  // Out of sight (a page kept in a tab): its picture leaves the display server.
  dropPicture();
  Gtk::Container::on_unmap();
}

void ListViewport::adopt(Gtk::Widget& child) { gtk_widget_set_parent_window(child.gobj(), area_); }

Gtk::Widget& ListViewport::slotOf(const Gtk::Widget& row) const { return *slots_.at(&row); }

void ListViewport::letGo(std::unique_ptr<Gtk::Widget> row, bool later) {
  std::unique_ptr<Gtk::Widget> slot;
  if (auto it = slots_.find(row.get()); it != slots_.end()) {
    slot = std::move(it->second);
    slots_.erase(it);
  }
  if (slot) {
    static_cast<RowSlot&>(*slot).release();
    if (slot->get_parent() == this) slot->unparent();
  } else if (row->get_parent() == this) {
    row->unparent();
  }
  if (!later) return;  // both go here, the empty slot first
  destroyLater(std::move(row));
  if (slot) destroyLater(std::move(slot));
}

void ListViewport::lost(Gtk::Widget& row) {
  for (auto it = rows_.begin(); it != rows_.end(); ++it) {
    if (it->second.get() != &row) continue;
    letGo(std::move(it->second), true);
    rows_.erase(it);
    queue_allocate();
    return;
  }
}

void ListViewport::placeArea() {
  if (!area_) return;
  const int width = std::max(1, get_allocated_width());
  const int height = get_allocated_height() + 2 * kAreaReach;
  const int y = static_cast<int>(areaTop_ - std::lround(value_));
  int x0 = 0, y0 = 0;
  gdk_window_get_position(area_, &x0, &y0);
  const bool resized = gdk_window_get_width(area_) != width || gdk_window_get_height(area_) != height;
  if (x0 != 0 || y0 != y || resized) {
    // A move leaves what the picture holds as it is (in the area's coordinates); a new size
    // starts it again.
    if (resized) dropPicture();
    gdk_window_move_resize(area_, 0, y, width, height);
  }
}

Glib::RefPtr<Gtk::StyleContext> ListViewport::separatorStyle() {
  if (!separatorStyle_) {
    // A "separator" node below this widget, so the theme's separator colour applies.
    GtkWidgetPath* path = gtk_widget_path_copy(gtk_widget_get_path(Gtk::Widget::gobj()));
    gtk_widget_path_append_type(path, GTK_TYPE_SEPARATOR);
    gtk_widget_path_iter_set_object_name(path, -1, "separator");
    gtk_widget_path_iter_add_class(path, -1, "horizontal");
    GtkStyleContext* context = gtk_style_context_new();
    gtk_style_context_set_path(context, path);
    gtk_style_context_set_parent(context, gtk_widget_get_style_context(Gtk::Widget::gobj()));
    gtk_widget_path_unref(path);
    separatorStyle_ = Glib::wrap(context);
  }
  return separatorStyle_;
}

void ListViewport::on_style_updated() {
  separatorStyle_.reset();
  Gtk::Container::on_style_updated();
}

void ListViewport::areaInvalidated(GdkWindow* window, cairo_region_t* region) {
  auto* list = static_cast<ListViewport*>(g_object_get_data(G_OBJECT(window), kAreaListKey));
  if (!list || !list->pictureValid_) return;
  cairo_region_subtract(list->pictureValid_, region);
}

void ListViewport::dropPicture() {
  picture_.clear();
  if (pictureValid_) cairo_region_destroy(pictureValid_);
  pictureValid_ = nullptr;
  pictureRect_ = GdkRectangle{0, 0, 0, 0};
}

bool ListViewport::paintFromPicture(const Cairo::RefPtr<Cairo::Context>& cr) {
  int areaX = 0, areaY = 0;
  gdk_window_get_position(area_, &areaX, &areaY);
  const int width = gdk_window_get_width(area_);
  const int areaHeight = gdk_window_get_height(area_);
  const int viewHeight = std::max(1, get_allocated_height());
  // The view, in the area's coordinates.
  const GdkRectangle view{0, -areaY, width, viewHeight};
  const int scale = gdk_window_get_scale_factor(area_);
  const bool holdsView = picture_ && pictureScale_ == scale && pictureRect_.width == width &&
                         view.y >= pictureRect_.y && view.y + view.height <= pictureRect_.y + pictureRect_.height;
  if (!holdsView) {
    // Around the view, half a view above and below; what the old picture holds of it stays.
    const int height = std::min(areaHeight, 2 * viewHeight);
    const int top = std::clamp(view.y - (height - viewHeight) / 2, 0, std::max(0, areaHeight - height));
    const GdkRectangle rect{0, top, width, height};
    cairo_surface_t* surface = gdk_window_create_similar_surface(area_, CAIRO_CONTENT_COLOR_ALPHA, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface);
      dropPicture();
      return false;
    }
    auto fresh = Cairo::RefPtr<Cairo::Surface>(new Cairo::Surface(surface, true));
    cairo_region_t* valid = cairo_region_create();
    if (picture_ && pictureScale_ == scale && pictureRect_.width == width) {
      cairo_region_union_rectangle(valid, &rect);
      cairo_region_intersect(valid, pictureValid_);
      if (!cairo_region_is_empty(valid)) {
        cairo_t* copy = cairo_create(surface);
        cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
        cairo_translate(copy, 0, -rect.y);
        gdk_cairo_region(copy, valid);
        cairo_clip(copy);
        cairo_set_source_surface(copy, picture_->cobj(), 0, pictureRect_.y);
        cairo_paint(copy);
        cairo_destroy(copy);
      }
    }
    dropPicture();
    picture_ = fresh;
    pictureRect_ = rect;
    pictureScale_ = scale;
    pictureValid_ = valid;
  }

  // What the paint asks for of the area, and what of it the picture lacks.
  GdkRectangle asked;
  if (!gdk_cairo_get_clip_rectangle(cr->cobj(), &asked)) return true;
  asked.x -= areaX;
  asked.y -= areaY;
  cairo_region_t* missing = cairo_region_create_rectangle(&asked);
  cairo_region_intersect_rectangle(missing, &pictureRect_);
  cairo_region_subtract(missing, pictureValid_);
  if (!cairo_region_is_empty(missing)) {
    auto painter = Cairo::Context::create(picture_);
    painter->translate(0, -pictureRect_.y);
    gdk_cairo_region(painter->cobj(), missing);
    painter->clip();
    painter->save();
    painter->set_operator(Cairo::OPERATOR_CLEAR);
    painter->paint();
    painter->restore();
    // In the list's coordinates, as GTK's own paint of the area is.
    painter->translate(-areaX, -areaY);
    drawArea(painter);
    cairo_region_union(pictureValid_, missing);
  }
  cairo_region_destroy(missing);
  cr->save();
  cr->set_source(picture_, areaX, areaY + pictureRect_.y);
  cr->paint();
  cr->restore();
  return true;
}

bool ListViewport::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // GTK's paint of the window comes from the picture; a paint into an image in memory (a
  // snapshot, a screenshot) is made directly.
  if (area_ && get_mapped() && cairo_surface_get_type(cairo_get_target(cr->cobj())) != CAIRO_SURFACE_TYPE_IMAGE &&
      paintFromPicture(cr)) {
    return false;
  }
  return drawArea(cr);
}

bool ListViewport::drawArea(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The separators lie between the rows, in the rows' area (in its coordinates, as the rows'
  // allocations are), painted when GTK paints that window.
  const bool inArea = !area_ || gtk_cairo_should_draw_window(cr->cobj(), area_);
  if (inArea && separators_ && extents_.spacing() > 0) {
    cr->save();
    if (area_) gtk_cairo_transform_to_window(cr->cobj(), Gtk::Widget::gobj(), area_);
    GtkStyleContext* style = separatorStyle()->gobj();
    const int gap = extents_.spacing();
    for (auto it = rows_.begin(); it != rows_.end(); ++it) {
      auto next = std::next(it);
      if (next == rows_.end() || next->first != it->first + 1) continue;
      const int y = next->second->get_allocation().get_y() - gap + (gap - 1) / 2;
      gtk_render_background(style, cr->cobj(), padding_.left, y, rowWidth_, 1);
    }
    cr->restore();
  }
  return Gtk::Container::on_draw(cr);
}

std::vector<Gtk::Widget*> ListViewport::builtChildren() const {
  std::vector<Gtk::Widget*> children;
  if (indicator_) children.push_back(indicator_.get());
  if (header_) children.push_back(header_.get());
  for (const auto& [index, row] : rows_) children.push_back(&slotOf(*row));
  return children;
}

void ListViewport::on_remove(Gtk::Widget* widget) {
  // Only when something else takes a child away (gtk_widget_destroy on a row); the list
  // itself unparents its rows before it lets them go.
  if (header_.get() == widget) {
    header_->unparent();
    destroyLater(std::move(header_));
    queue_allocate();
    return;
  }
  if (indicator_.get() == widget) {
    indicator_->unparent();
    destroyLater(std::move(indicator_));
    queue_allocate();
    return;
  }
  // A slot GTK destroyed: its row went first (lost).
  for (auto it = slots_.begin(); it != slots_.end(); ++it) {
    if (it->second.get() != widget) continue;
    for (auto row = rows_.begin(); row != rows_.end(); ++row) {
      if (row->second.get() != it->first) continue;
      letGo(std::move(row->second), true);
      rows_.erase(row);
      queue_allocate();
      return;
    }
    return;
  }
}

Gtk::SizeRequestMode ListViewport::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_CONSTANT_SIZE;
}

void ListViewport::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  if (header_ && header_->get_visible()) header_->get_preferred_width(minimum, natural);
  minimum += padding_.left + padding_.right;
  natural += padding_.left + padding_.right;
}

void ListViewport::get_preferred_height_vfunc(int& minimum, int& natural) const {
  // The scrolled window gives the list whatever height it has; the rows are not asked.
  minimum = natural = 0;
}

void ListViewport::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void ListViewport::get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const {
  get_preferred_height_vfunc(minimum, natural);
}

}  // namespace diro::ui::detail
