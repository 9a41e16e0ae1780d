#include <diro/ui/paged_view.h>

#include <diro/platform/errors.h>
#include <diro/ui/animation_settings.h>
#include <diro/ui/keys.h>
#include <diro/ui/route_transition.h>
#include <diro/ui/pointer_events.h>
#include <diro/ui/widget_tree.h>

#include "own_window.h"

#include <gtkmm/box.h>
#include <gtkmm/settings.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace diro::ui {

PagedView::PagedView(int pageCount, PageBuilder buildPage, PagedViewOptions options)
    : Glib::ObjectBase("DiroPagedView"),
      ChildBuildingContainer("A paged view's pages come from its page builder; add() does nothing."),
      pageCount_(std::max(0, pageCount)),
      buildPage_(std::move(buildPage)),
      options_(std::move(options)),
      ticker_(*this, [this](FrameTime elapsed) { onTick(elapsed); },
              options_.frames ? *options_.frames : frameClockSource()) {
  set_has_window(true);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON_MOTION_MASK | Gdk::TOUCH_MASK);
  // Seen before the pages, which still get every event: a tap on a page's button is the
  // button's; a drag becomes the view's once it runs sideways past the drag threshold.
  pointers_ = listenToPointers(*this, [this](const PointerEvent& event) { onPointer(event); });
  buildAround(0);
}

PagedView::~PagedView() {
  pointers_.cancel();
  ticker_.stop();
  // Destroyed by GTK first (its container went), the pages are already out of it.
  for (auto& [page, widget] : pages_) {
    if (widget->gobj() && widget->get_parent() == this) widget->unparent();
  }
  pages_.clear();
}

void PagedView::setPageCount(int count) {
  pageCount_ = std::max(0, count);
  const int page = std::clamp(current_.value(), 0, std::max(0, pageCount_ - 1));
  snap_.reset();
  ticker_.stop();
  // Pages past the end go; the others are built again only when their place changed.
  for (auto it = pages_.begin(); it != pages_.end();) {
    if (it->first >= pageCount_) {
      it->second->unparent();
      destroyLater(std::move(it->second));
      it = pages_.erase(it);
    } else {
      ++it;
    }
  }
  settle(page);
}

void PagedView::jumpToPage(int page) {
  snap_.reset();
  ticker_.stop();
  settle(std::clamp(page, 0, std::max(0, pageCount_ - 1)));
}

void PagedView::animateToPage(int page, std::optional<std::chrono::milliseconds> duration) {
  page = std::clamp(page, 0, std::max(0, pageCount_ - 1));
  const std::chrono::milliseconds length = duration.value_or(options_.snapDuration);
  if (!get_mapped() || animationsDisabled() || length.count() <= 0) {
    jumpToPage(page);
    return;
  }
  snap_ = Snap{position_, page, length};
  current_.setValue(page);
  buildAround(page);
  ticker_.start();
}

void PagedView::rebuildPages() {
  for (auto& [page, widget] : pages_) {
    widget->unparent();
    destroyLater(std::move(widget));
  }
  pages_.clear();
  buildAround(current_.value());
  queue_allocate();
}

void PagedView::moveTo(double position) {
  position_ = position;
  positionNotifier_.setValue(position);
}

void PagedView::settle(int page) {
  moveTo(page);
  buildAround(page);
  current_.setValue(page);
  queue_allocate();
}

void PagedView::buildAround(int page) {
  if (pageCount_ == 0) return;
  // The page in view and its neighbours; during a move, the page on the way too.
  const int from = std::max(0, std::min(page, static_cast<int>(std::floor(position_))) - 1);
  const int to = std::min(pageCount_ - 1, std::max(page, static_cast<int>(std::ceil(position_))) + 1);
  for (auto it = pages_.begin(); it != pages_.end();) {
    if (it->first < from || it->first > to) {
      it->second->unparent();
      destroyLater(std::move(it->second));
      it = pages_.erase(it);
    } else {
      ++it;
    }
  }
  for (int index = from; index <= to; ++index) {
    if (pages_.count(index)) continue;
    std::unique_ptr<Gtk::Widget> widget = buildPage_(index);
    if (!widget) {
      g_critical("The page builder of a paged view gave no widget for page %d.", index);
      widget = std::make_unique<Gtk::Box>();
    }
    if (options_.pageKey) setKey(*widget, options_.pageKey(index));
    widget->show_all();
    widget->set_parent(*this);
    pages_.emplace(index, std::move(widget));
  }
}

void PagedView::onPointer(const PointerEvent& event) {
  switch (event.kind) {
    case PointerKind::down:
      if (drag_) return;  // one finger at a time
      drag_ = Drag{position_, event.x, event.y, event.x, event.time, 0, false};
      return;
    case PointerKind::move:
      break;
    case PointerKind::up:
    case PointerKind::cancel:
      endDrag();
      return;
    default:
      return;
  }
  if (!drag_ || get_allocated_width() <= 0 || !options_.followsFinger) return;
  Drag& drag = *drag_;
  const double dx = event.x - drag.startX;
  const double dy = event.y - drag.startY;
  if (!drag.claimed) {
    const int threshold = Gtk::Settings::get_default()->property_gtk_dnd_drag_threshold();
    if (std::abs(dx) < threshold || std::abs(dx) < std::abs(dy)) return;
    drag.claimed = true;
    snap_.reset();
    ticker_.stop();
  }
  if (event.time > drag.lastTime) {
    drag.velocity = (event.x - drag.lastX) * 1000.0 / (event.time - drag.lastTime);
    drag.lastX = event.x;
    drag.lastTime = event.time;
  }
  // One page on at most, either way, from where the drag began.
  const double moved = std::clamp(-dx / get_allocated_width(), -1.0, 1.0);
  moveTo(std::clamp(drag.startPosition + moved, 0.0, std::max(0.0, pageCount_ - 1.0)));
  buildAround(static_cast<int>(std::lround(position_)));
  queue_allocate();
}

void PagedView::endDrag() {
  if (!drag_) return;
  const Drag drag = *drag_;
  drag_.reset();
  if (!drag.claimed) return;
  const double start = std::round(drag.startPosition);
  const double moved = position_ - start;
  int target = static_cast<int>(start);
  if (moved > 0.5 || drag.velocity < -options_.flingVelocity) target += 1;
  else if (moved < -0.5 || drag.velocity > options_.flingVelocity) target -= 1;
  animateToPage(target);
}

void PagedView::onTick(FrameTime elapsed) {
  if (!snap_) return;
  const double t = std::min(1.0, std::chrono::duration<double>(elapsed) /
                                     std::chrono::duration<double>(snap_->duration));
  if (t >= 1) {
    const int to = snap_->to;
    snap_.reset();
    ticker_.stop();
    settle(to);
    return;
  }
  moveTo(snap_->from + (snap_->to - snap_->from) * easeOutCubic(t));
  queue_allocate();
}

Gtk::Widget* PagedView::builtPage(int page) const {
  auto found = pages_.find(page);
  return found == pages_.end() ? nullptr : found->second.get();
}

void PagedView::layout() {
  const int width = get_allocated_width();
  const int height = get_allocated_height();
  for (auto& [page, widget] : pages_) {
    const int x = static_cast<int>(std::lround((page - position_) * width));
    int minimum = 0, natural = 0;
    widget->get_preferred_height_for_width(width, minimum, natural);
    Gtk::Allocation allocation(x, 0, width, std::max(height, minimum));
    widget->size_allocate(allocation);
    // Only the pages that meet the view are drawn.
    widget->set_child_visible(x < width && x + width > 0);
  }
}

void PagedView::on_size_allocate(Gtk::Allocation& allocation) {
  detail::allocateOwnWindow(*this, allocation);
  layout();
}

void PagedView::on_realize() { detail::realizeOwnWindow(*this, 0); }

std::vector<Gtk::Widget*> PagedView::builtChildren() const {
  std::vector<Gtk::Widget*> children;
  for (const auto& [page, widget] : pages_) children.push_back(widget.get());
  return children;
}

void PagedView::on_remove(Gtk::Widget* widget) {
  for (auto it = pages_.begin(); it != pages_.end(); ++it) {
    if (it->second.get() != widget) continue;
    widget->unparent();
    destroyLater(std::move(it->second));
    pages_.erase(it);
    queue_allocate();
    return;
  }
}

Gtk::SizeRequestMode PagedView::get_request_mode_vfunc() const { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

void PagedView::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  for (const auto& [page, widget] : pages_) {
    int pageMinimum = 0, pageNatural = 0;
    widget->get_preferred_width(pageMinimum, pageNatural);
    minimum = std::max(minimum, pageMinimum);
    natural = std::max(natural, pageNatural);
  }
}

void PagedView::get_preferred_height_vfunc(int& minimum, int& natural) const {
  get_preferred_height_for_width_vfunc(-1, minimum, natural);
}

void PagedView::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void PagedView::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = 0;
  for (const auto& [page, widget] : pages_) {
    int pageMinimum = 0, pageNatural = 0;
    if (width > 0) widget->get_preferred_height_for_width(width, pageMinimum, pageNatural);
    else widget->get_preferred_height(pageMinimum, pageNatural);
    minimum = std::max(minimum, pageMinimum);
    natural = std::max(natural, pageNatural);
  }
}

}  // namespace diro::ui
