#include <diro/ui/list_view.h>

#include "list_viewport.h"

#include <diro/platform/lifetime.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/focus.h>
#include <diro/ui/media_query.h>
#include <diro/ui/page_storage.h>
#include <diro/ui/pointer_events.h>
#include <diro/ui/scroll_behavior.h>

#include <gtkmm/settings.h>

#include <cmath>

namespace diro::ui {
namespace {

// How far a finger pulls a list down from its top to refresh it.
constexpr double kPullDistance = 80;

}  // namespace

// A pull-to-refresh: the page's refresh, run once at a time under the view's lifetime.
struct ListView::Refresh {
  std::function<platform::Task<void>()> run;
  bool running = false;
  platform::Lifetime lifetime;
};

ListView::ListView(ListModel& model, RowBuilder buildRow, ListViewOptions options)
    : ListView(model, std::move(buildRow), std::move(options), {}) {}

ListView::ListView(ListModel& model, RowBuilder buildRow, ListViewOptions options,
                   WidthListener widthChanged)
    : model_(model) {
  const bool dropFocusOnDrag = options.dropFocusOnDrag;
  const std::string storageKey = options.storageKey;
  if (options.onRefresh) {
    refresh_ = std::make_unique<Refresh>();
    refresh_->run = options.onRefresh;
  }
  viewport_ = std::make_unique<detail::ListViewport>(model, std::move(buildRow), std::move(options),
                                                     std::move(widthChanged));
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  DiroScrollBehavior::apply(*this);
  set_hexpand(true);
  set_vexpand(true);
  add(*viewport_);

  if (refresh_) {
    // GTK tells a scroll past the top (the wheel, a touchpad); the list needs to scroll for
    // that even when short. A finger's pull is watched below.
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
    signal_edge_overshot().connect([this](Gtk::PositionType edge) {
      if (edge == Gtk::POS_TOP) startRefresh();
    });
  }
  if (dropFocusOnDrag || refresh_) {
    add_events(Gdk::TOUCH_MASK);
    // One finger's drag: where it went down, whether the list was at its top then, and what it
    // has done since.
    struct Drag {
      bool down = false;
      bool fromTop = false;
      bool dropped = false;
      bool pulled = false;
      double x = 0, y = 0;
    };
    auto drag = std::make_shared<Drag>();
    dragWatch_ = listenToPointers(*this, [this, drag, dropFocusOnDrag](const PointerEvent& event) {
      if (!event.touch) return;
      if (event.kind == PointerKind::down) {
        *drag = {true, scrollOffset() < 0.5, false, false, event.x, event.y};
        return;
      }
      if (event.kind == PointerKind::up || event.kind == PointerKind::cancel) {
        drag->down = false;
        return;
      }
      if (event.kind != PointerKind::move || !drag->down) return;
      const int threshold = Gtk::Settings::get_default()->property_gtk_dnd_drag_threshold();
      if (dropFocusOnDrag && !drag->dropped && std::hypot(event.x - drag->x, event.y - drag->y) >= threshold) {
        drag->dropped = true;
        if (FocusManager* focus = FocusManager::maybeOf(*this)) focus->unfocus();
      }
      // Pulled down past the top by a good stretch.
      if (refresh_ && drag->fromTop && !drag->pulled && event.y - drag->y >= kPullDistance) {
        drag->pulled = true;
        startRefresh();
      }
    });
  }
  mediaAnchoring_ = onAnchored(*this, [this](Gtk::Window&) { followMedia(); }, [this] { media_.cancel(); });
  if (!storageKey.empty()) {
    // The place goes to the page storage after every layout, and a list that comes into a
    // window takes up a place kept there.
    viewport_->placeChanged = [this, storageKey] {
      if (PageStorage* storage = PageStorage::maybeOf(*this)) storage->write(storageKey, viewport_->place());
    };
    anchoring_ = onAnchored(*this, [this, storageKey](Gtk::Window&) {
      PageStorage* storage = PageStorage::maybeOf(*this);
      if (!storage) return;
      if (std::optional<detail::ListPlace> kept = storage->read<detail::ListPlace>(storageKey)) {
        viewport_->restorePlace(*kept);
      }
    });
  }
}

void ListView::followMedia() {
  media_.cancel();
  if (MediaQuery* query = MediaQuery::maybeOf(*this)) media_ = query->listen([this] { coverBottom(); });
  coverBottom();
}

void ListView::coverBottom() {
  // What the bottom view inset covers of this list.
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  const double inset = MediaQuery::of(*this).viewInsets.bottom;
  int covered = 0;
  if (window && window->get_is_toplevel() && inset > 0) {
    int x = 0, top = 0;
    translate_coordinates(*window, 0, 0, x, top);
    covered = static_cast<int>(top + get_allocated_height() - (window->get_allocated_height() - inset));
  }
  viewport_->setCoveredBottom(covered);
}

ListView::~ListView() {
  if (refresh_) refresh_->lifetime.end();
  media_.cancel();
  mediaAnchoring_.cancel();
  anchoring_.cancel();
  dragWatch_.cancel();
  // A managed list goes when its container is destroyed: GTK has then taken the viewport out
  // already, and the wrapper no longer holds its GTK object.
  if (gobj() && get_child()) remove();
}

void ListView::startRefresh() {
  if (!refresh_ || refresh_->running) return;
  refresh_->running = true;
  viewport_->setRefreshing(true);
  refresh_->lifetime.spawn(
      [](ListView& view, platform::LifetimeTicket ticket) -> platform::Task<void> {
        // The page's own captures must outlive the view while its wait unwinds.
        std::function<platform::Task<void>()> run = view.refresh_->run;
        std::exception_ptr failure;
        try {
          co_await run();
        } catch (...) {
          failure = std::current_exception();
        }
        // The view is gone: nothing of it is touched.
        if (!ticket.holds()) co_return;
        view.refresh_->running = false;
        view.viewport_->setRefreshing(false);
        // A failure is the page's to show; it is logged like any escaped one.
        if (failure) std::rethrow_exception(failure);
      }(*this, refresh_->lifetime.ticket()),
      "Refreshing a list");
}

bool ListView::isRefreshing() const { return refresh_ && refresh_->running; }

Gtk::Widget* ListView::header() const { return viewport_->header(); }

void ListView::scrollToIndex(int index, double alignment, std::chrono::milliseconds duration) {
  viewport_->scrollToIndex(index, alignment, duration);
}

bool ListView::scrollToKey(std::string_view key, double alignment) {
  std::optional<int> index = model_.indexOfKey(key);
  if (!index) return false;
  viewport_->scrollToIndex(*index, alignment, {});
  return true;
}

bool ListView::isAnimating() const { return viewport_->isAnimating(); }

bool ListView::isAtEnd() const { return viewport_->isAtEnd(); }

double ListView::scrollOffset() const { return viewport_->offset(); }

void ListView::jumpToOffset(double offset) { viewport_->jumpToOffset(offset); }

Gtk::Widget* ListView::builtRow(int index) const { return viewport_->builtRow(index); }

int ListView::builtRowCount() const { return viewport_->builtRowCount(); }

}  // namespace diro::ui
