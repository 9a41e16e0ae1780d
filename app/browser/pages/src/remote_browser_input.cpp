/*
 * Turns pointer, wheel and key events on the page picture into commands for the remote browser,
 * passed to send(). The page view offers events to its handlers first; pointerEvent tells tap,
 * drag and long press apart with one gesture state, a slop and a timer. Drags, wheel turns and the
 * accessible scroll actions meet in queueScroll, which gathers distance along each axis, and
 * flushScroll sends it in whole pixels. cancelScroll throws the gathered distance away when the
 * page cannot take input or another action takes over. Positions pass through mapPoint, which
 * gives no point while the frame is not ready for input.
 */
#include "remote_browser_state.h"

#include <diro/ui/focus.h>
#include <diro/ui/pointer_events.h>
#include <diro/platform/utf16_text.h>

#include <glibmm/ustring.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace diro::browser {

namespace {

// How far a finger, or a mouse with a button held, moves before the touch is a drag; the
// usual slops of touch screens and of precise pointers.
constexpr double kTouchSlop = 18;
constexpr double kPreciseSlop = 2;
// Logical pixels per notch of a mouse wheel.
constexpr double kWheelStep = 50;
// Bounds the distance gathered on an axis, and so a single scroll message: 1500 gathered and 300
// more give 1600.
constexpr double kScrollLimit = 1600;

// The keys sent by name.
const std::map<guint, std::string>& pageKeys() {
  // GDK reports Tab with Shift held as ISO_Left_Tab, so both keys share one name and pageKey adds
  // the Shift itself.
  static const std::map<guint, std::string> keys = {
      {GDK_KEY_Return, "Enter"},     {GDK_KEY_KP_Enter, "Enter"},     {GDK_KEY_BackSpace, "Backspace"},
      {GDK_KEY_Delete, "Delete"},    {GDK_KEY_Tab, "Tab"},            {GDK_KEY_ISO_Left_Tab, "Tab"},
      {GDK_KEY_Escape, "Escape"},    {GDK_KEY_Up, "ArrowUp"},         {GDK_KEY_Down, "ArrowDown"},
      {GDK_KEY_Left, "ArrowLeft"},   {GDK_KEY_Right, "ArrowRight"},   {GDK_KEY_Home, "Home"},
      {GDK_KEY_End, "End"},          {GDK_KEY_Page_Up, "PageUp"},     {GDK_KEY_Page_Down, "PageDown"},
      {GDK_KEY_space, "Space"}};
  return keys;
}

// The names that take a "Shift+" prefix in pageKey. The others go without it, so Enter with Shift
// held is sent as "Enter".
const std::set<std::string>& shiftedNames() {
  static const std::set<std::string> names = {"Tab", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "End"};
  return names;
}

// A sum that changes direction starts again from nothing; a zero sum counts as its own sign.
void addAlongAxis(double& sum, double delta) {
  // A reversal takes effect at once instead of first using up the old distance: from 120, a delta
  // of -5 gives -5, not 115.
  if (delta != 0 && (sum == 0 || (sum > 0) != (delta > 0))) sum = 0;
  sum = std::clamp(sum + delta, -kScrollLimit, kScrollLimit);
}

}  // namespace

// ---- the page view -------------------------------------------------------------------------

RemoteBrowserPageView::RemoteBrowserPageView(EventHandler pointer, KeyHandler keys, std::function<void(bool)> focusChanged)
    : Glib::ObjectBase("DiroRemoteBrowserPageView"),
      pointer_(std::move(pointer)), keys_(std::move(keys)), focusChanged_(std::move(focusChanged)) {
  set_can_focus(true);
  // With a window of its own, the view's corner is the window's origin, which pointerEvent
  // subtracts.
  set_visible_window(true);
  // GDK delivers only the kinds of events asked for, so a new gesture may need its mask added
  // here.
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK | Gdk::SCROLL_MASK |
             Gdk::SMOOTH_SCROLL_MASK | Gdk::TOUCH_MASK | Gdk::KEY_PRESS_MASK | Gdk::FOCUS_CHANGE_MASK);
}

bool RemoteBrowserPageView::on_event(GdkEvent* event) {
  switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_MOTION_NOTIFY:
    case GDK_SCROLL:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
    case GDK_GRAB_BROKEN:
      // An event the handler does not take goes on to the base class, like the kinds not listed.
      if (pointer_(event)) return true;
      break;
    default:
      break;
  }
  return ui::ActionableBox::on_event(event);
}

bool RemoteBrowserPageView::on_key_press_event(GdkEventKey* event) {
  if (keys_(*event)) return true;
  return ui::ActionableBox::on_key_press_event(event);
}

bool RemoteBrowserPageView::on_focus(Gtk::DirectionType) {
  // Tab passes the page by; only a tap on it gives it the focus.
  return false;
}

bool RemoteBrowserPageView::on_focus_in_event(GdkEventFocus* event) {
  focusChanged_(true);
  return ui::ActionableBox::on_focus_in_event(event);
}

bool RemoteBrowserPageView::on_focus_out_event(GdkEventFocus* event) {
  focusChanged_(false);
  return ui::ActionableBox::on_focus_out_event(event);
}

// ---- gestures -------------------------------------------------------------------------------

bool DiroRemoteBrowserPage::State::pointerEvent(GdkEvent* event) {
  const GdkEventType type = event->type;
  // GDK also makes up mouse events for a touch; following both would count one tap twice.
  if ((type == GDK_BUTTON_PRESS || type == GDK_BUTTON_RELEASE || type == GDK_MOTION_NOTIFY) &&
      gdk_event_get_pointer_emulated(event)) {
    return true;  // the touch itself is followed
  }
  double rootX = 0;
  double rootY = 0;
  // Root coordinates less the window's origin give a position in the view, whichever window
  // reported the event: root (520, 340) with the view at (500, 300) is (20, 40).
  gdk_event_get_root_coords(event, &rootX, &rootY);
  int originX = 0;
  int originY = 0;
  if (Glib::RefPtr<Gdk::Window> window = pageView->get_window()) window->get_origin(originX, originY);
  const double x = rootX - originX;
  const double y = rootY - originY;
  const ui::PointerId pointer = ui::pointerIdOf(event);

  switch (type) {
    case GDK_BUTTON_PRESS:
    case GDK_TOUCH_BEGIN: {
      // Comes before the tests below, so a second finger or another button also stops scrolling
      // that waits to be sent.
      anyPointerDown();
      if (type == GDK_BUTTON_PRESS && event->button.button != 1) return true;
      if (gesture != Gesture::none) return true;  // one gesture at a time
      gesture = Gesture::possible;
      gesturePointer = pointer;
      gestureTouch = type == GDK_TOUCH_BEGIN;
      downX = lastX = x;
      downY = lastY = y;
      // The pan is prepared at the press, so its anchor is the point pressed and not the one where
      // the slop was passed.
      panDown(x, y);
      longPressTimer = clock.startTimer(kLongPressDelay, [this] { longPressFired(); });
      return true;
    }
    case GDK_MOTION_NOTIFY:
    case GDK_TOUCH_UPDATE: {
      if (gesture == Gesture::none || pointer != gesturePointer) return false;
      if (gesture == Gesture::possible) {
        // The distance is a straight line from the press. A touch moved by (12, 14) has gone about
        // 18.4 and becomes a drag; one moved by (10, 10), about 14.1, may still be a tap.
        if (std::hypot(x - downX, y - downY) > (gestureTouch ? kTouchSlop : kPreciseSlop)) {
          // The drag wins; the movement up to here was its slop.
          gesture = Gesture::drag;
          longPressTimer.cancel();
          lastX = x;
          lastY = y;
        }
      } else if (gesture == Gesture::drag) {
        const double dx = x - lastX;
        const double dy = y - lastY;
        lastX = x;
        lastY = y;
        panUpdate(dx, dy);
      }
      // Movement during a long press is taken too, but sends nothing.
      return true;
    }
    case GDK_BUTTON_RELEASE:
    case GDK_TOUCH_END: {
      if (gesture == Gesture::none || pointer != gesturePointer) return true;
      // The state is cleared and the timer stopped before the gesture is acted on, so no long
      // press can follow the release.
      const Gesture ended = gesture;
      gesture = Gesture::none;
      longPressTimer.cancel();
      if (ended == Gesture::drag) {
        panEnd();
      } else if (ended == Gesture::longPress) {
        send("press_end");
      } else {
        // Nothing of the pan prepared at the press may remain when the tap is sent.
        panCancel();
        tapUp(x, y);
      }
      return true;
    }
    case GDK_TOUCH_CANCEL:
    case GDK_GRAB_BROKEN: {
      cancelScroll();
      send("press_end");
      // Another pointer's cancelled touch leaves this gesture standing, though its scrolling has
      // been dropped; a broken grab ends it whichever pointer is named.
      if (pointer == gesturePointer || type == GDK_GRAB_BROKEN) {
        gesture = Gesture::none;
        longPressTimer.cancel();
      }
      return true;
    }
    case GDK_SCROLL:
      return wheel(event->scroll, x, y);
    default:
      return false;
  }
}

// Drops the gathered distance but leaves panActive and panAnchor, so a drag under way goes on from
// zero.
void DiroRemoteBrowserPage::State::anyPointerDown() {
  flushTimer.cancel();
  sumX = sumY = remainderX = remainderY = 0;
  pendingAnchor.reset();
  if (controller) controller->cancelPendingScroll();
}

void DiroRemoteBrowserPage::State::panDown(double x, double y) {
  panAnchor = mapPoint(x, y);
  firstPanUpdateSent = false;
  const OstrelBrowserViewportTransform shown = transform();
  const auto& rect = shown.drawRect;
  // Decided once for the whole drag: it must begin on the picture while input is accepted. The
  // right and bottom edges lie outside, so with a right edge of 400, 399.5 counts and 400 does
  // not.
  panActive = ready() && frameInputReady() && !viewportChangePending() && x >= rect.left && x < rect.right &&
              y >= rect.top && y < rect.bottom;
}

void DiroRemoteBrowserPage::State::panUpdate(double dx, double dy) {
  if (!panActive) return;
  const double scale = transform().scale;
  // Written as a negation so that a scale that is not a number is refused along with zero.
  if (!(scale > 0)) return;
  // The picture follows the finger, so the page scrolls the other way: at scale 0.5, a finger
  // moving up by 20 gives 40 page pixels down. The first movement goes out at once, the later ones
  // with the timer.
  queueScroll(-dx / scale, -dy / scale, panAnchor, !firstPanUpdateSent);
}

void DiroRemoteBrowserPage::State::panEnd() {
  if (panActive) {
    // Sends what still waits for the timer, so the end of the drag is not lost.
    flushScroll();
  } else {
    cancelScroll();
  }
  panActive = false;
}

void DiroRemoteBrowserPage::State::panCancel() { cancelScroll(); }

void DiroRemoteBrowserPage::State::tapUp(double x, double y) {
  const std::optional<std::pair<int, int>> point = mapPoint(x, y);
  // Without a page point the tap is dropped and the focus stays where it was.
  if (!point) return;
  pageView->grab_focus();
  send("tap", platform::Json{{"x", point->first}, {"y", point->second}});
}

void DiroRemoteBrowserPage::State::longPressFired() {
  if (gesture != Gesture::possible) return;
  gesture = Gesture::longPress;
  panCancel();
  // Uses the point pressed, not the small movement since within the slop.
  longPressStart(downX, downY);
}

void DiroRemoteBrowserPage::State::longPressStart(double x, double y) {
  const std::optional<std::pair<int, int>> point = mapPoint(x, y);
  if (!point) return;
  pageView->grab_focus();
  send("press_start", platform::Json{{"x", point->first}, {"y", point->second}});
}

bool DiroRemoteBrowserPage::State::wheel(const GdkEventScroll& event, double x, double y) {
  const OstrelBrowserViewportTransform shown = transform();
  const auto& rect = shown.drawRect;
  // A wheel event that cannot scroll the page is not taken, so the view's base class still gets
  // it.
  if (!(shown.scale > 0) || x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom || !ready() ||
      !frameInputReady() || viewportChangePending()) {
    return false;
  }
  double dx = 0;
  double dy = 0;
  switch (event.direction) {
    case GDK_SCROLL_UP:
      dy = -kWheelStep;
      break;
    case GDK_SCROLL_DOWN:
      dy = kWheelStep;
      break;
    case GDK_SCROLL_LEFT:
      dx = -kWheelStep;
      break;
    case GDK_SCROLL_RIGHT:
      dx = kWheelStep;
      break;
    case GDK_SCROLL_SMOOTH:
      // Smooth devices report parts of a notch: 0.3 makes 15 logical pixels, which at scale 0.5
      // are 30 page pixels.
      dx = event.delta_x * kWheelStep;
      dy = event.delta_y * kWheelStep;
      break;
  }
  // The wheel keeps its sign: it moves the page, where a drag moves the picture.
  queueScroll(dx / shown.scale, dy / shown.scale, mapPoint(x, y));
  return true;
}

OstrelBrowserViewportTransform DiroRemoteBrowserPage::State::transform() const {
  // Without a controller an empty geometry stands in, so callers need no test of their own.
  if (!controller) return OstrelBrowserViewportTransform::fromGeometry(0, 0, 0, 0);
  return OstrelBrowserController::viewportTransform(controller->viewportWidth(), controller->viewportHeight(),
                                                    pageView->get_allocated_width(),
                                                    pageView->get_allocated_height());
}

std::optional<std::pair<int, int>> DiroRemoteBrowserPage::State::mapPoint(double x, double y) const {
  if (!frameInputReady()) return std::nullopt;
  return transform().mapPoint(x, y);
}

// ---- scrolling ------------------------------------------------------------------------------

void DiroRemoteBrowserPage::State::queueScroll(double dx, double dy, std::optional<std::pair<int, int>> anchor,
                                               bool immediate) {
  // A movement that cannot be sent now is dropped with all that was gathered, not kept for a later
  // frame. A value that is not finite must not reach the sums, where it would spoil the following
  // ones.
  if (!ready() || !frameInputReady() || viewportChangePending() || !controller->navigationFrameReady() ||
      !std::isfinite(dx) || !std::isfinite(dy)) {
    cancelScroll();
    return;
  }
  if (dx == 0 && dy == 0) return;
  // Comes before the comparison, so without anchor support a moving pointer does not restart the
  // sums.
  if (!controller->supportsScrollAnchor()) anchor.reset();
  // Distance gathered at one point must not be sent as scrolling at another.
  if (anchor != pendingAnchor) {
    sumX = sumY = remainderX = remainderY = 0;
    pendingAnchor = anchor;
  }
  addAlongAxis(sumX, dx);
  addAlongAxis(sumY, dy);
  // Less than half a pixel would round to nothing, so it stays in the sum: 0.3 waits, and another
  // 0.3 makes 0.6, which is sent as 1.
  if (std::abs(sumX + remainderX) < 0.5 && std::abs(sumY + remainderY) < 0.5) return;
  if (immediate) {
    // Set only when there is enough to send, so a tiny first movement does not use up the
    // immediate send.
    firstPanUpdateSent = true;
    flushScroll();
  } else if (!flushTimer.active()) {
    // A running timer is not started again, so a steady drag is sent at intervals instead of being
    // put off until it stops.
    flushTimer = clock.startTimer(kScrollFlush, [this] { flushScroll(); });
  }
}

void DiroRemoteBrowserPage::State::flushScroll() {
  flushTimer.cancel();
  // The timer may fire long after the movement was queued, so the conditions are tested again.
  if (!ready() || !frameInputReady() || viewportChangePending()) {
    cancelScroll();
    return;
  }
  const double totalX = std::clamp(sumX + remainderX, -kScrollLimit, kScrollLimit);
  const double totalY = std::clamp(sumY + remainderY, -kScrollLimit, kScrollLimit);
  const double roundedX = std::round(totalX);
  const double roundedY = std::round(totalY);
  // The rounded-off part is carried over: 10.4 sends 10 and keeps 0.4, and a further 0.3 makes
  // 0.7, which sends 1 and keeps -0.3.
  remainderX = totalX - roundedX;
  remainderY = totalY - roundedY;
  sumX = sumY = 0;
  if (roundedX == 0 && roundedY == 0) return;
  platform::Json fields{{"dx", static_cast<std::int64_t>(roundedX)}, {"dy", static_cast<std::int64_t>(roundedY)}};
  if (pendingAnchor) {
    fields["x"] = pendingAnchor->first;
    fields["y"] = pendingAnchor->second;
  }
  send("scroll", std::move(fields));
}

// Forgets the gathered scrolling here and in the controller. It clears panActive but not the
// gesture, so the rest of a drag under way sends nothing until the next press.
void DiroRemoteBrowserPage::State::cancelScroll() {
  if (controller) controller->cancelPendingScroll();
  flushTimer.cancel();
  sumX = sumY = remainderX = remainderY = 0;
  pendingAnchor.reset();
  panAnchor.reset();
  panActive = false;
  firstPanUpdateSent = false;
}

void DiroRemoteBrowserPage::State::semanticScroll(int directionX, int directionY) {
  if (!ready() || !frameInputReady() || !controller || viewportChangePending() || !controller->navigationFrameReady()) {
    return;
  }
  // Distance left from a drag or the wheel would otherwise be added to this step.
  cancelScroll();
  const int width = controller->viewportWidth();
  const int height = controller->viewportHeight();
  // A step is four fifths of the page's view, anchored at its middle: in a view of 1000 by 700,
  // scrolling down gives 560 at (500, 350).
  queueScroll(directionX * width * 0.8, directionY * height * 0.8, std::pair<int, int>{width / 2, height / 2}, true);
}

void DiroRemoteBrowserPage::State::refreshScrollActions() {
  const bool offered = ready() && frameInputReady() && !viewportChangePending() && controller->navigationFrameReady();
  // The actions are set again only when their availability changes, so this may be called at each
  // refresh.
  if (offered == scrollActionsOffered) return;
  scrollActionsOffered = offered;
  if (!offered) {
    pageView->setAccessibleActions({});
    return;
  }
  pageView->setAccessibleActions({
      {.name = "Scroll up", .description = "Scroll towards the top of the page", .perform = [this] { semanticScroll(0, -1); }},
      {.name = "Scroll down", .description = "Scroll towards the end of the page", .perform = [this] { semanticScroll(0, 1); }},
      {.name = "Scroll left", .description = "Scroll the page to the left", .perform = [this] { semanticScroll(-1, 0); }},
      {.name = "Scroll right", .description = "Scroll the page to the right", .perform = [this] { semanticScroll(1, 0); }},
  });
}

// ---- keys -----------------------------------------------------------------------------------

bool DiroRemoteBrowserPage::State::pageKey(const GdkEventKey& event) {
  if (!ready() || viewportChangePending()) return false;
  if (event.type != GDK_KEY_PRESS) return false;
  const bool control = event.state & (GDK_CONTROL_MASK | GDK_META_MASK | GDK_SUPER_MASK);
  const bool alt = event.state & GDK_MOD1_MASK;
  const bool shift = event.state & GDK_SHIFT_MASK;
  const bool extended = controller->supportsExtendedKeyboard();
  if (control) {
    if ((event.keyval == GDK_KEY_a || event.keyval == GDK_KEY_A) && !alt) {
      // The shortcut is taken even when it cannot be sent, so that nothing around the page acts on
      // it.
      if (extended) send("key", platform::Json{{"key", "Control+A"}});
      return true;
    }
    return false;
  }
  if (alt) return false;
  const auto found = pageKeys().find(event.keyval);
  if (found == pageKeys().end()) {
    const gunichar character = gdk_keyval_to_unicode(event.keyval);
    // Keys without a character, and control characters, are left to the base class.
    if (character == 0 || character < 32 || character == 127) return false;
    send("text", platform::Json{{"text", Glib::ustring(1, character).raw()}});
    return true;
  }
  std::string name = found->second;
  // Without the extended keyboard a space goes as text, since its key name is not sent.
  if (name == "Space" && !extended) {
    send("text", platform::Json{{"text", " "}});
    return true;
  }
  if (shift && shiftedNames().count(name)) name = "Shift+" + name;
  // These keys are taken but not sent: Tab in place of "Shift+Tab" would move the focus the wrong
  // way.
  if (!extended && (name.rfind("Shift+", 0) == 0 || name == "PageUp" || name == "PageDown")) return true;
  send("key", platform::Json{{"key", name}});
  return true;
}

void DiroRemoteBrowserPage::State::pageFocusChanged(bool hasFocus) {
  if (hasFocus) return;
  cancelScroll();
  // Ends a long press that may still be held; its release might not reach the view any more.
  if (ready()) send("press_end");
}

void DiroRemoteBrowserPage::State::lifecycleChanged(ui::AppLifecycleState state) {
  if (state == ui::AppLifecycleState::resumed) return;
  cancelScroll();
  if (ready()) send("press_end");
  if (pageView->has_focus()) unfocus();
}

bool DiroRemoteBrowserPage::State::screenKey(const GdkEventKey& event) {
  if (event.type != GDK_KEY_PRESS) return false;
  if (event.keyval != GDK_KEY_l && event.keyval != GDK_KEY_L) return false;
  if (!(event.state & (GDK_CONTROL_MASK | GDK_META_MASK | GDK_SUPER_MASK))) return false;
  focusAddress();
  return true;
}

void DiroRemoteBrowserPage::State::focusAddress() {
  if (oauthMode()) return;
  cancelScroll();
  if (ready()) send("press_end");
  if (fullScreen) {
    fullScreen = false;
    refresh();
  }
  // Waits a frame so that the layout outside full screen is in place before the field takes the
  // focus.
  afterNextFrame([this] {
    addressField->requestFocus();
    // The selection counts UTF-16 units, in which a character beyond the basic plane takes two.
    address.setSelection({0, platform::utf16Length(address.text())});
  });
}

// ---- the page's size and full screen -----------------------------------------------------------

void DiroRemoteBrowserPage::State::resize(int width, int height) {
  if (!ready() || viewportChangePending()) return;
  // Clamped before it is compared, so changes beyond the bounds send nothing new: 1500 by 200
  // becomes 1280 by 240.
  const std::pair<int, int> target{std::clamp(width, 240, 1280), std::clamp(height, 240, 1600)};
  if (lastResize == target) return;
  lastResize = target;
  afterNextFrame([this, target] {
    // Several sizes may wait for the next frame; only a callback whose target is still the latest
    // sends it.
    if (!ready() || lastResize != target) return;
    cancelScroll();
    send("resize", platform::Json{{"width", target.first}, {"height", target.second}});
  });
}

void DiroRemoteBrowserPage::State::toggleFullscreen() {
  unfocus();
  fullScreen = !fullScreen;
  pageKeyboardShown = false;
  refresh();
}

}  // namespace diro::browser
