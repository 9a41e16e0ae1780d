#include <diro/ui/own_look.h>
#include <diro/ui/modal_route.h>

#include <diro/ui/focus.h>

#include <diro/ui/fitting_scroller.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/painting.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/widget_tree.h>
#include <diro_engine/errors.h>

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>

namespace diro::ui {

namespace {
constexpr int kSheetMaxWidth = 640;
}

// What a modal shows its content on. A sheet with a shape of its own paints that outline in the
// theme's sheet colour and clips what it holds to it; otherwise the style sheet draws it.
class ModalSurface : public Gtk::EventBox {
 public:
  explicit ModalSurface(std::optional<ShapeBorder> shape) : shape_(std::move(shape)) {
    if (shape_) setOwnLook(*this, "background-color: transparent; background-image: none; border-radius: 0;");
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    if (!shape_) return Gtk::EventBox::on_draw(cr);
    const BottomSheetTheme& sheet = Theme::of(*this).bottomSheet;
    cr->save();
    shapePath(cr, 0, 0, get_allocated_width(), get_allocated_height(), *shape_);
    cr->clip();
    setSource(cr, sheet.modalBackground.value_or(sheet.background));
    cr->paint();
    const bool handled = Gtk::EventBox::on_draw(cr);
    cr->restore();
    return handled;
  }

 private:
  std::optional<ShapeBorder> shape_;
};

// The barrier over the window with the route's surface on it.
class ModalBarrier : public Gtk::EventBox {
 public:
  ModalBarrier(ModalRoute& route, Gtk::Widget& content, const ModalOptions& options)
      : route_(route),
        placement_(options.placement),
        fullHeight_(options.fullHeight),
        surface_(options.placement == ModalPlacement::bottomSheet ? options.sheetShape : std::nullopt) {
    get_style_context()->add_class("diro-modal-barrier");
    setOwnLook(*this, "background-color: " + options.barrierColor.to_string() + ";");
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
    signal_button_press_event().connect([this](GdkEventButton* event) {
      pressed_ = event->button == 1;
      return true;
    });
    signal_button_release_event().connect([this](GdkEventButton* event) {
      bool tapped = pressed_ && event->button == 1;
      pressed_ = false;
      if (tapped) route_.dismiss();
      return true;
    });

    // The surface takes every click on it, so only clicks beside it reach the barrier.
    surface_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
    surface_.signal_button_press_event().connect([](GdkEventButton*) { return true; });
    surface_.signal_button_release_event().connect([](GdkEventButton*) { return true; });
    if (!options.key.empty()) setKey(surface_, options.key);

    if (placement_ == ModalPlacement::bottomSheet) {
      surface_.get_style_context()->add_class("diro-bottom-sheet");
      surface_.set_halign(Gtk::ALIGN_CENTER);
      surface_.set_valign(Gtk::ALIGN_END);
      if (options.showDragHandle) {
        handle_.get_style_context()->add_class("diro-drag-handle");
        handle_.set_halign(Gtk::ALIGN_CENTER);
        handle_.set_size_request(32, 4);
        handle_.set_margin_top(22);
        handle_.set_margin_bottom(6);
        column_.pack_start(handle_, Gtk::PACK_SHRINK);
      }
      scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
      scroller_.set_propagate_natural_height(true);
      scroller_.set_propagate_natural_width(true);
      scroller_.add(content);
      column_.pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
    } else {
      surface_.get_style_context()->add_class("diro-dialog");
      surface_.set_halign(Gtk::ALIGN_CENTER);
      surface_.set_valign(Gtk::ALIGN_CENTER);
      surface_.set_margin_start(24);
      surface_.set_margin_end(24);
      surface_.set_margin_top(40);
      surface_.set_margin_bottom(40);
      column_.pack_start(content, Gtk::PACK_EXPAND_WIDGET);
    }
    surface_.add(column_);
    add(surface_);
    show_all();
  }

  Gtk::Widget& surface() { return surface_; }

  // Sizes a sheet from the host's size: at most 640 wide, at most 9/16 of the height unless
  // it may take all of it.
  void fitInto(int width, int height) {
    if (placement_ != ModalPlacement::bottomSheet || width <= 0 || height <= 0) return;
    int sheetWidth = std::min(width, kSheetMaxWidth);
    if (surface_.property_width_request().get_value() != sheetWidth) surface_.set_size_request(sheetWidth, -1);
    int maxHeight = fullHeight_ ? height : height * 9 / 16;
    if (scroller_.get_max_content_height() != maxHeight) {
      scroller_.set_max_content_height(maxHeight);
    }
  }

 private:
  ModalRoute& route_;
  ModalPlacement placement_;
  bool fullHeight_;
  bool pressed_ = false;
  ModalSurface surface_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box handle_;
  // Sized by its content at the sheet's width: see fitting_scroller.h.
  FittingScroller scroller_;
};

ModalRoute::ModalRoute(std::unique_ptr<Gtk::Widget> content, ModalOptions options,
                       RouteSettings settings)
    : Route(std::move(settings)), content_(std::move(content)), options_(std::move(options)) {
  if (!content_) throw ArgumentError("A modal route needs content.");
}

ModalRoute::~ModalRoute() {
  // Normally gone with uninstall; a route never pushed still owns its widgets here.
  hostResized_.disconnect();
  barrier_.reset();
  content_.reset();
}

Gtk::Widget* ModalRoute::surface() const { return barrier_ ? &barrier_->surface() : nullptr; }

Gtk::Widget* ModalRoute::barrier() const { return barrier_.get(); }

bool ModalRoute::dismiss() {
  if (!options_.barrierDismissible || !isActive()) return false;
  close();
  return true;
}

void ModalRoute::install(Navigator& navigator) {
  OverlayHost& host = OverlayHost::of(navigator);
  barrier_ = std::make_unique<ModalBarrier>(*this, *content_, options_);
  // The content sees the navigator's scopes, and the navigator itself, above it.
  setLogicalParent(*barrier_, &navigator);
  attachScope(*barrier_);
  host_ = &host;
  hostLifetime_ = host.lifetimeTicket();
  barrier_->fitInto(host.get_allocated_width(), host.get_allocated_height());
  ModalBarrier* barrier = barrier_.get();
  hostResized_ = host.signal_size_allocate().connect([barrier](Gtk::Allocation& allocation) {
    barrier->fitInto(allocation.get_width(), allocation.get_height());
  });
  host.addModal(*barrier_);
  takeFocusInto(barrier_->surface());
}

void ModalRoute::setCovered(bool covered) {
  if (barrier_) barrier_->set_visible(!covered);
}

void ModalRoute::uninstall(WidgetRelease release) {
  if (!barrier_) {
    if (release == WidgetRelease::now) {
      content_.reset();
    } else {
      destroyLater(std::move(content_));
    }
    return;
  }
  hostResized_.disconnect();
  detachScope();
  if (hostLifetime_ && hostLifetime_->holds()) host_->removeModal(*barrier_);
  hostLifetime_.reset();
  host_ = nullptr;
  std::unique_ptr<Gtk::Widget> content = std::move(content_);
  std::unique_ptr<Gtk::Widget> barrier = std::move(barrier_);
  if (release == WidgetRelease::now) {
    barrier.reset();
    content.reset();
    return;
  }
  // The content goes with the barrier, later: the route may close from a handler inside it.
  destroyLater(std::move(barrier));
  destroyLater(std::move(content));
}

}  // namespace diro::ui
