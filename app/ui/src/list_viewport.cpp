#include "list_viewport.h"

#include <diro/platform/errors.h>
#include <diro/ui/keys.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/box.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace diro::ui::detail {
namespace {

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

ListViewport::ListViewport(ListModel& model, ListView::RowBuilder buildRow,
                           ListViewOptions options, std::function<void(int)> widthChanged)
    : Glib::ObjectBase("DiroListViewport"),
      Gtk::Scrollable(),
      Gtk::Container(),
      model_(model),
      buildRow_(std::move(buildRow)),
      header_(std::move(options.header)),
      padding_(options.padding),
      separators_(options.separators),
      cacheExtent_(std::max(0, options.cacheExtent)),
      widthChanged_(std::move(widthChanged)),
      extents_(options.estimatedRowHeight,
               options.separators ? std::max(1, options.rowSpacing) : options.rowSpacing) {
  set_has_window(true);
  extents_.reset(model_.count());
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
  for (auto& [index, row] : rows_) row->unparent();
  rows_.clear();
  if (header_) header_->unparent();
}

void ListViewport::adoptAdjustment() {
  valueChanged_.disconnect();
  adjustment_ = property_vadjustment().get_value();
  if (adjustment_) {
    valueChanged_ = adjustment_->signal_value_changed().connect([this] { onValueChanged(); });
  }
  queue_allocate();
}

void ListViewport::onValueChanged() {
  const double value = adjustment_->get_value();
  // Our own configure() after a layout reports the value we already hold.
  if (value == value_) return;
  value_ = value;
  pendingJump_.reset();
  anchorAtValue();
  queue_allocate();
}

void ListViewport::scrollToIndex(int index, double alignment) {
  if (index < 0 || index >= extents_.count()) {
    throw ArgumentError("Row " + std::to_string(index) + " is outside a list of " +
                        std::to_string(extents_.count()) + " rows.");
  }
  if (!(alignment >= 0 && alignment <= 1)) {
    throw ArgumentError("A row's alignment in the viewport goes from 0 to 1.");
  }
  pendingJump_ = ScrollTarget{index, alignment};
  queue_allocate();
}

void ListViewport::jumpToOffset(double offset) {
  pendingJump_ = std::max(0.0, offset);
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
  std::map<int, std::unique_ptr<Gtk::Widget>> kept;
  for (auto& [index, row] : rows_) {
    if (index < change.position) {
      kept.emplace(index, std::move(row));
    } else if (index < change.position + change.removed) {
      // The change may come from a handler inside this very row.
      row->unparent();
      destroyLater(std::move(row));
    } else {
      kept.emplace(index + change.added - change.removed, std::move(row));
    }
  }
  rows_ = std::move(kept);
  if (anchor_ >= 0) anchor_ = indexAfter(anchor_, change, newCount);
  if (pendingJump_) {
    if (auto* target = std::get_if<ScrollTarget>(&*pendingJump_)) {
      target->index = indexAfter(target->index, change, newCount);
      if (target->index < 0) pendingJump_.reset();
    }
  }
  syncAdjustment();
  queue_allocate();
}

void ListViewport::restart() {
  for (auto& [index, row] : rows_) {
    row->unparent();
    destroyLater(std::move(row));
  }
  rows_.clear();
  extents_.reset(model_.count());
  atTop_ = true;
  anchor_ = -1;
  pendingJump_.reset();
  queue_allocate();
}

std::int64_t ListViewport::rowTop(int index) const { return rowsTop_ + extents_.topOf(index); }

void ListViewport::anchorAtValue() {
  atTop_ = value_ < 0.5;
  if (extents_.count() == 0) {
    anchor_ = -1;
    return;
  }
  // The anchor is a row that is on screen, where the user sees it; a row that was never
  // built sits only where the estimate puts it, and measuring it would move what is shown.
  anchor_ = -1;
  for (const auto& [index, row] : rows_) {
    const std::int64_t top = rowTop(index);
    if (top >= value_ + viewportHeight_) break;
    if (top + extents_.heightOf(index) > value_) {
      anchor_ = index;
      break;
    }
  }
  if (anchor_ < 0) {
    anchor_ = extents_.indexAt(static_cast<std::int64_t>(std::floor(value_)) - rowsTop_);
  }
  anchorY_ = static_cast<double>(rowTop(anchor_)) - value_;
}

double ListViewport::derivedValue(int viewportHeight) const {
  const double end = std::max(0.0, static_cast<double>(contentHeight() - viewportHeight));
  if (atTop_ || anchor_ < 0) return 0;
  return std::clamp(static_cast<double>(rowTop(anchor_)) - anchorY_, 0.0, end);
}

std::pair<int, int> ListViewport::wantedRange(double value, int viewportHeight,
                                              int margin) const {
  if (extents_.count() == 0) return {0, -1};
  const auto from = static_cast<std::int64_t>(std::floor(value)) - margin - rowsTop_;
  const auto to = static_cast<std::int64_t>(std::ceil(value)) + viewportHeight + margin - rowsTop_;
  return {extents_.indexAt(from), extents_.indexAt(to)};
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
    row->set_parent(*this);
    moved = remeasure(index, *row) || moved;
    rows_.emplace(index, std::move(row));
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
  adjustment_->configure(value_, 0, std::max<double>(viewportHeight_, contentHeight()),
                         extents_.estimate(), viewportHeight_ * 0.9, viewportHeight_);
}

std::int64_t ListViewport::contentHeight() const {
  return extents_.count() == 0
             ? padding_.top + headerHeight_ + padding_.bottom
             : rowTop(extents_.count()) - extents_.spacing() + padding_.bottom;
}

void ListViewport::place(Gtk::Widget& widget, int y) {
  int minimumWidth = 0;
  int naturalWidth = 0;
  widget.get_preferred_width(minimumWidth, naturalWidth);
  int minimumHeight = 0;
  int naturalHeight = 0;
  const int width = std::max(rowWidth_, minimumWidth);
  widget.get_preferred_height_for_width(width, minimumHeight, naturalHeight);
  Gtk::Allocation allocation(padding_.left, y, width, naturalHeight);
  widget.size_allocate(allocation);
}

void ListViewport::layout(int width, int height) {
  const int rowWidth = std::max(1, width - padding_.left - padding_.right);
  if (rowWidth != rowWidth_) {
    rowWidth_ = rowWidth;
    if (widthChanged_) widthChanged_(rowWidth);
    extents_.forgetAll();
  }
  headerHeight_ = header_ && header_->get_visible() ? measure(*header_) : 0;
  rowsTop_ = padding_.top + headerHeight_ +
             (headerHeight_ > 0 && extents_.count() > 0 ? extents_.spacing() : 0);

  if (pendingJump_) {
    if (const auto* target = std::get_if<ScrollTarget>(&*pendingJump_)) {
      build(target->index, target->index);
      anchor_ = target->index;
      anchorY_ = target->alignment * (height - extents_.heightOf(target->index));
      atTop_ = false;
    } else {
      value_ = std::get<double>(*pendingJump_);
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
    auto [first, last] = wantedRange(value, height, 0);
    const bool moved = remeasure(keepFirst, keepLast);
    if (!build(first, last) && !moved) break;
    value = derivedValue(height);
  }
  viewportHeight_ = height;
  value_ = value;
  auto [first, last] = wantedRange(value_, height, cacheExtent_);
  for (auto it = rows_.begin(); it != rows_.end();) {
    if (it->first < first || it->first > last) {
      it->second->unparent();
      it = rows_.erase(it);
    } else {
      ++it;
    }
  }
  if (static_cast<int>(rows_.size()) < last - first + 1 && !prefetch_.connected()) {
    prefetch_ = Glib::signal_idle().connect(
        [this] {
          prefetch();
          return false;
        },
        Glib::PRIORITY_DEFAULT_IDLE);
  }

  const auto shown = [&](std::int64_t top) { return static_cast<int>(top - std::lround(value_)); };
  if (headerHeight_ > 0) place(*header_, shown(padding_.top));
  for (auto& [index, row] : rows_) place(*row, shown(rowTop(index)));

  syncAdjustment();
  anchorAtValue();
}

void ListViewport::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  if (get_realized()) {
    get_window()->move_resize(allocation.get_x(), allocation.get_y(), allocation.get_width(),
                              allocation.get_height());
  }
  layout(allocation.get_width(), allocation.get_height());
}

void ListViewport::on_realize() {
  set_realized();
  const Gtk::Allocation allocation = get_allocation();
  GdkWindowAttr attributes{};
  attributes.x = allocation.get_x();
  attributes.y = allocation.get_y();
  attributes.width = allocation.get_width();
  attributes.height = allocation.get_height();
  attributes.window_type = GDK_WINDOW_CHILD;
  attributes.wclass = GDK_INPUT_OUTPUT;
  attributes.visual = gtk_widget_get_visual(Gtk::Widget::gobj());
  // Scrolls and touches go on to the scrolled window above, as they do from a GtkViewport.
  attributes.event_mask = static_cast<int>(get_events()) | GDK_EXPOSURE_MASK |
                          GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_TOUCH_MASK;
  auto window =
      Gdk::Window::create(get_parent_window(), &attributes, GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL);
  set_window(window);
  register_window(window);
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

bool ListViewport::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (separators_ && extents_.spacing() > 0) {
    GtkStyleContext* style = separatorStyle()->gobj();
    const int gap = extents_.spacing();
    for (auto it = rows_.begin(); it != rows_.end(); ++it) {
      auto next = std::next(it);
      if (next == rows_.end() || next->first != it->first + 1) continue;
      const int y = next->second->get_allocation().get_y() - gap + (gap - 1) / 2;
      gtk_render_background(style, cr->cobj(), padding_.left, y, rowWidth_, 1);
    }
  }
  return Gtk::Container::on_draw(cr);
}

void ListViewport::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  // The callback may take children out (destroying a container does); walk a copy.
  std::vector<Gtk::Widget*> children;
  if (header_) children.push_back(header_.get());
  for (auto& [index, row] : rows_) children.push_back(row.get());
  for (Gtk::Widget* child : children) callback(child->gobj(), data);
}

void ListViewport::on_add(Gtk::Widget*) {
  g_critical("A list's rows come from its model and row builder; add() does nothing.");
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
  for (auto it = rows_.begin(); it != rows_.end(); ++it) {
    if (it->second.get() != widget) continue;
    widget->unparent();
    destroyLater(std::move(it->second));
    rows_.erase(it);
    queue_allocate();
    return;
  }
}

GType ListViewport::child_type_vfunc() const { return G_TYPE_NONE; }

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
