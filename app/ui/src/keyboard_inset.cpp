#include <diro/ui/keyboard_inset.h>

#include <diro/ui/editable_text.h>
#include <diro/ui/focus.h>
#include <diro/ui/media_query.h>
#include <diro/ui/scheduling.h>

#include "widget_data.h"

#include <gtkmm/scrolledwindow.h>

#include <algorithm>

namespace diro::ui {
namespace {

// The bottom of the room a widget in `window` can be seen in: above the bottom view inset.
double visibleBottom(Gtk::Widget& widget, Gtk::Window& window) {
  return window.get_allocated_height() - MediaQuery::of(widget).viewInsets.bottom;
}

// Follows the focus of one window and scrolls it into view when the keyboard takes room.
class FocusedFieldKeeper {
 public:
  explicit FocusedFieldKeeper(Gtk::Window& window) : window_(window) {
    insets_ = KeyboardInset::of(window).listen([this] {
      const int shrink = KeyboardInset::of(window_).shrink();
      if (shrink > lastShrink_) scheduleKeep();
      lastShrink_ = shrink;
    });
    focus_ = FocusManager::of(window).listen([this] { followMedia(); });
    followMedia();
  }
  ~FocusedFieldKeeper() { step_.cancel(); }

 private:
  // The bottom inset the focused widget sees comes from the nearest media query above it.
  void followMedia() {
    media_.cancel();
    Gtk::Widget* focus = window_.get_focus();
    MediaQuery* query = focus ? MediaQuery::maybeOf(*focus) : nullptr;
    lastInset_ = query ? query->data().viewInsets.bottom : 0;
    if (!query) return;
    media_ = query->listen([this, query] {
      const double inset = query->data().viewInsets.bottom;
      if (inset > lastInset_) scheduleKeep();
      lastInset_ = inset;
    });
  }

  // After the layout that the new room brings, and once more after the frame that follows
  // (scrolling lists place their rows at their next layout).
  void scheduleKeep(int rounds = 2) {
    step_.cancel();
    step_ = addPostFrameCallback(window_, [this, rounds] {
      Gtk::Widget* focus = window_.get_focus();
      if (!focus) return;
      EditableText* field = EditableText::maybeOf(*focus);
      const bool shown = scrollIntoViewAboveInset(field ? static_cast<Gtk::Widget&>(*field) : *focus);
      if (!shown && rounds > 1) scheduleKeep(rounds - 1);
    });
  }

  Gtk::Window& window_;
  platform::Subscription insets_;
  platform::Subscription focus_;
  platform::Subscription media_;
  ScheduledStep step_;
  int lastShrink_ = 0;
  double lastInset_ = 0;
};

}  // namespace

KeyboardInset& KeyboardInset::of(Gtk::Window& window) {
  static const GQuark key = g_quark_from_static_string("diro-ui-keyboard-inset");
  return detail::widgetData<KeyboardInset>(window, key, [&window] { return new KeyboardInset(window); });
}

KeyboardInset::KeyboardInset(Gtk::Window& window) {
  if (window.get_realized()) allocated(window.get_allocated_width(), window.get_allocated_height());
  window.signal_size_allocate().connect(
      [this](Gtk::Allocation& allocation) { allocated(allocation.get_width(), allocation.get_height()); }, true);
}

void KeyboardInset::allocated(int width, int height) {
  if (width != width_) {
    width_ = width;
    fullHeight_ = height;
  }
  fullHeight_ = std::max(fullHeight_, height);
  const int shrink = fullHeight_ - height;
  if (shrink == shrink_) return;
  shrink_ = shrink;
  notifyListeners();
}

void keepFocusedFieldInView(Gtk::Window& window) {
  static const GQuark key = g_quark_from_static_string("diro-ui-focused-field-keeper");
  detail::widgetData<FocusedFieldKeeper>(window, key, [&window] { return new FocusedFieldKeeper(window); });
}

namespace {

const GQuark kRoomKey = g_quark_from_static_string("diro-ui-room-above-keyboard");

// The nearest widget from `widget` up that asked for room above the keyboard, with that room.
std::pair<Gtk::Widget*, int> roomAskedAround(Gtk::Widget& widget) {
  for (Gtk::Widget* at = &widget; at; at = at->get_parent()) {
    if (gpointer room = g_object_get_qdata(G_OBJECT(at->gobj()), kRoomKey))
      return {at, static_cast<int>(GPOINTER_TO_INT(room)) - 1};
  }
  return {&widget, 0};
}

}  // namespace

void keepRoomAboveKeyboard(Gtk::Widget& widget, int room) {
  // Stored plus one, so that no room is told from no request.
  g_object_set_qdata(G_OBJECT(widget.gobj()), kRoomKey, GINT_TO_POINTER(std::max(0, room) + 1));
}

bool scrollIntoViewAboveInset(Gtk::Widget& focus) {
  auto [shown, room] = roomAskedAround(focus);
  Gtk::Widget& widget = *shown;
  auto* window = dynamic_cast<Gtk::Window*>(widget.get_toplevel());
  if (!window || !window->get_is_toplevel() || !widget.get_mapped()) return false;
  const double limit = visibleBottom(widget, *window) - room;
  // The innermost scrolling ancestors first; each scrolls as far as it needs and can.
  for (Gtk::Widget* at = widget.get_parent(); at; at = at->get_parent()) {
    auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(at);
    if (!scroller) continue;
    int top = 0, bottom = 0, scrollerTop = 0, x = 0;
    widget.translate_coordinates(*scroller, 0, 0, x, top);
    bottom = top + widget.get_allocated_height();
    scroller->translate_coordinates(*window, 0, 0, x, scrollerTop);
    const double seenBottom = std::min<double>(scroller->get_allocated_height() - room, limit - scrollerTop);
    if (bottom <= seenBottom) continue;
    Glib::RefPtr<Gtk::Adjustment> adjustment = scroller->get_vadjustment();
    // Up until the bottom is shown, but never so far that the top goes out of view.
    const double by = std::min<double>(bottom - seenBottom, std::max(0, top));
    const double end = adjustment->get_upper() - adjustment->get_page_size();
    adjustment->set_value(std::clamp(adjustment->get_value() + by, adjustment->get_lower(), end));
  }
  int x = 0, top = 0;
  widget.translate_coordinates(*window, 0, 0, x, top);
  return top >= 0 && top + widget.get_allocated_height() <= limit;
}

}  // namespace diro::ui
