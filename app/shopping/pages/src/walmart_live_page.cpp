/*
 * Shows the frames of a remote browser session inside the Walmart page and turns pointer and wheel
 * input back into actions on that remote page. liveCard builds the widgets once, and refreshLive
 * then picks between a notice, a waiting label and the current frame. pointer uses gesture_ to
 * sort each press into a tap, a drag or a long press; taps go to select, while drags and wheel
 * turns meet in scrollBy. Input without a browser controller is dropped.
 */
#include "walmart_page_state.h"

#include <diro/correction/wendril_exclusion.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/pointer_events.h>

#include <gtkmm/frame.h>
#include <gtkmm/overlay.h>

#include <atk/atk.h>

#include <algorithm>
#include <cmath>

namespace diro::shopping {

namespace {

// Used only while the remote page asks for human verification; at other times no long press timer
// is started.
constexpr platform::Milliseconds kLongPressDelay{500};
// Movement in widget pixels that still counts as a tap. A shift of 5 and 6 is about 7.8 and stays
// a tap; 6 and 6 is about 8.5 and becomes a drag.
constexpr double kTouchSlop = 8;
// Distance in widget pixels for one wheel notch, before scrollBy converts it to page pixels.
constexpr double kWheelStep = 50;

void setAccessibleName(Gtk::Widget& widget, const std::string& name) {
  if (AtkObject* accessible = gtk_widget_get_accessible(widget.gobj())) atk_object_set_name(accessible, name.c_str());
}

}  // namespace

Gtk::Widget& DiroWalmartPage::State::liveCard() {
  auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  lines->set_border_width(12);
  liveText_ = &ui::wrappingLabel("");
  ui::setKey(*liveText_, "walmart-live-text");
  // refreshLive decides whether this notice is visible, so show_all must pass over it.
  liveText_->set_no_show_all(true);
  lines->pack_start(*liveText_, Gtk::PACK_SHRINK);

  liveArea_ = Gtk::make_managed<Gtk::EventBox>();
  ui::setKey(*liveArea_, "walmart-live-area");
  liveArea_->set_size_request(-1, kWalmartLiveHeight);
  // An event box receives only the events it asks for; without the scroll and touch masks the
  // handlers below would miss that input.
  liveArea_->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK |
                        Gdk::TOUCH_MASK | Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  liveFrameSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  overlay->add(*liveFrameSlot_);
  liveWaiting_ = Gtk::make_managed<Gtk::Label>("");
  ui::setKey(*liveWaiting_, "walmart-live-waiting");
  liveWaiting_->set_halign(Gtk::ALIGN_CENTER);
  liveWaiting_->set_valign(Gtk::ALIGN_CENTER);
  overlay->add_overlay(*liveWaiting_);
  liveArea_->add(*overlay);
  liveArea_->signal_scroll_event().connect([this](GdkEventScroll* event) { return wheel(event); });
  pointers_ = ui::listenToPointers(*liveArea_, [this](const ui::PointerEvent& event) { pointer(event); });
  // Taps, drags and wheel turns on the page stay on it, and it is never corrected.
  auto* excluded = Gtk::make_managed<correction::DiroWendrilExclusion>(*liveArea_);
  // Points at the wrapper and not at liveArea_, so hiding it takes the whole area away and leaves
  // no empty wrapper behind.
  liveAreaShown_ = excluded;
  lines->pack_start(*excluded, Gtk::PACK_SHRINK);

  auto* frame = Gtk::make_managed<Gtk::Frame>();
  frame->get_style_context()->add_class("diro-card");
  ui::setKey(*frame, "walmart-live");
  frame->add(*lines);
  return *frame;
}

// Handles three cases in turn: no controller, a controller without a frame, and a frame to draw.
// When a frame goes away, an image made earlier is left in place and the waiting label lies over
// it.
void DiroWalmartPage::State::refreshLive() {
  browser::OstrelBrowserController* controller = browser();
  liveText_->set_visible(!controller);
  liveAreaShown_->set_visible(controller != nullptr);
  if (!controller) {
    liveText_->set_text("Your shopping controls are ready. Sign in to Orvonix OS and reopen Walmart to connect the live shop.");
    return;
  }
  const std::optional<browser::DiroBrowserFramePayload>& frame = controller->frame();
  liveWaiting_->set_visible(!frame);
  if (!frame) {
    liveWaiting_->set_text(session_->busy() ? "Connecting to Walmart\u2026" : "Walmart is waiting for a connection.");
    return;
  }
  browser::DiroRemoteFrameImage::Frame shown{*frame, controller->shownIdentity(), {}};
  // The image widget is made with the first frame and kept; later frames go through setFrame, so
  // the widget tree does not change with each one.
  if (!frameImage_) {
    frameImage_ = Gtk::make_managed<browser::DiroRemoteFrameImage>(std::move(shown));
    ui::setKey(*frameImage_, "walmart-live-frame");
    frameImage_->set_vexpand(true);
    liveFrameSlot_->pack_start(*frameImage_, Gtk::PACK_EXPAND_WIDGET);
    frameImage_->show_all();
  } else {
    frameImage_->setFrame(std::move(shown));
  }
  setAccessibleName(*liveArea_, controller->requiresHumanVerification() ? "Walmart verification"
                                                                         : "Walmart items. Scroll and select an item.");
}

// Converts window coordinates to coordinates inside the live area. With the area's corner at (16,
// 120), the window point (116, 220) becomes (100, 100). Gives nothing when the area has no place
// in a window.
std::optional<std::pair<double, double>> DiroWalmartPage::State::areaPoint(double windowX, double windowY) const {
  Gtk::Widget* top = liveArea_->get_toplevel();
  int x = 0;
  int y = 0;
  if (!top || !liveArea_->translate_coordinates(*top, 0, 0, x, y)) return std::nullopt;
  return std::make_pair(windowX - x, windowY - y);
}

void DiroWalmartPage::State::pointer(const ui::PointerEvent& event) {
  browser::OstrelBrowserController* controller = browser();
  if (!controller) return;
  const std::optional<std::pair<double, double>> at = areaPoint(event.x, event.y);
  if (!at) return;
  const double width = liveArea_->get_allocated_width();
  const double height = liveArea_->get_allocated_height();
  switch (event.kind) {
    case ui::PointerKind::down: {
      controller->cancelPendingScroll();
      // A second finger is ignored while a gesture is under way; gesturePointer_ keeps the later
      // events of the first one apart.
      if (gesture_ != Gesture::none) return;
      gesture_ = Gesture::possible;
      gesturePointer_ = event.pointer;
      downX_ = at->first;
      downY_ = lastY_ = at->second;
      if (controller->requiresHumanVerification()) {
        ui::OverlayHost* host = ui::OverlayHost::maybeOf(page_);
        platform::Clock& clock = host ? host->clock() : platform::systemClock();
        longPress_ = clock.startTimer(kLongPressDelay, [this, width, height] {
          browser::OstrelBrowserController* pressed = browser();
          // Half a second has passed, so everything is checked again: the finger may have lifted
          // or moved, and the verification may be over.
          if (gesture_ != Gesture::possible || !pressed || !pressed->requiresHumanVerification()) return;
          // Set before the point is mapped, so lifting the finger afterwards does not count as a
          // tap even if the press missed the page.
          gesture_ = Gesture::longPress;
          const auto point = browser::OstrelBrowserController::mapPoint(
              pressed->viewportWidth(), pressed->viewportHeight(), downX_, downY_, width, height);
          if (!point) return;
          try {
            pressed->startPress(point->first, point->second);
          } catch (const std::exception&) {
            // A press the session refuses is not passed on.
          }
        });
      }
      return;
    }
    case ui::PointerKind::move: {
      if (gesture_ == Gesture::none || event.pointer != gesturePointer_) return;
      // Only an undecided press can turn into a drag. A long press stays one however far the
      // finger moves.
      if (gesture_ == Gesture::possible && std::hypot(at->first - downX_, at->second - downY_) > kTouchSlop) {
        gesture_ = Gesture::drag;
        longPress_.cancel();
      }
      if (gesture_ == Gesture::drag) {
        // The sign is turned so the content follows the finger: from y 300 to 280 scrolls down by
        // 20. lastY_ starts at the press, so the distance used to pass the slop is scrolled too.
        scrollBy(0, -(at->second - lastY_));
        lastY_ = at->second;
      }
      return;
    }
    case ui::PointerKind::up: {
      if (gesture_ == Gesture::none || event.pointer != gesturePointer_) return;
      const Gesture ended = gesture_;
      // Cleared before the gesture is acted on, so the next press can start a new one.
      gesture_ = Gesture::none;
      longPress_.cancel();
      if (ended == Gesture::possible) {
        run(select(at->first, at->second, width, height), "Selecting on Walmart");
      } else if (ended == Gesture::longPress) {
        try {
          controller->endPress();
        } catch (const std::exception&) {
        }
      }
      return;
    }
    case ui::PointerKind::cancel: {
      controller->cancelPendingScroll();
      try {
        controller->endPress();
      } catch (const std::exception&) {
      }
      gesture_ = Gesture::none;
      longPress_.cancel();
      return;
    }
    default:
      return;
  }
}

// Returns false without a browser, which lets the surrounding list scroll; true keeps the event
// here. A smooth delta of 0.5 gives 25 pixels.
bool DiroWalmartPage::State::wheel(GdkEventScroll* event) {
  if (!browser()) return false;
  double dx = 0;
  double dy = 0;
  switch (event->direction) {
    case GDK_SCROLL_UP: dy = -kWheelStep; break;
    case GDK_SCROLL_DOWN: dy = kWheelStep; break;
    case GDK_SCROLL_LEFT: dx = -kWheelStep; break;
    case GDK_SCROLL_RIGHT: dx = kWheelStep; break;
    case GDK_SCROLL_SMOOTH:
      dx = event->delta_x * kWheelStep;
      dy = event->delta_y * kWheelStep;
      break;
  }
  scrollBy(dx, dy);
  return true;
}

void DiroWalmartPage::State::scrollBy(double dx, double dy) {
  browser::OstrelBrowserController* controller = browser();
  if (!enabled() || !controller || controller->viewportWidth() <= 0 || controller->viewportHeight() <= 0) return;
  // The page is fitted whole into the area, so the smaller ratio is the drawn scale. An 800 by
  // 1200 page in a 400 by 700 area gives 0.5, and a wheel step of 50 becomes 100 page pixels.
  const double scale = std::min(liveArea_->get_allocated_width() / double(controller->viewportWidth()),
                                liveArea_->get_allocated_height() / double(controller->viewportHeight()));
  // Written as a negation so that NaN is refused along with zero, which an area without a size
  // would give.
  if (!(scale > 0)) return;
  const double pageX = std::round(dx / scale);
  const double pageY = std::round(dy / scale);
  if (!std::isfinite(pageX) || !std::isfinite(pageY) || (pageX == 0 && pageY == 0)) return;
  try {
    controller->control("scroll", platform::Json{{"dx", static_cast<int>(pageX)}, {"dy", static_cast<int>(pageY)}});
  } catch (const std::exception&) {
    // Scrolling is best effort: the next gesture tries again.
  }
}

}  // namespace diro::shopping
