#pragma once

// Seeing every pointer event of a widget tree on its way down, before any child can take it
// (the toolkit's pointer router, for gesture arbiters such as edge swipes and for counting
// activity). The listener only looks: the event always goes on to where it was going.
//
//   platform::Subscription pointers_ = listenToPointers(*this, [this](const PointerEvent& event) {
//     if (event.kind == PointerKind::down) ...
//   });

#include <diro/platform/listener_list.h>

#include <gdk/gdk.h>
#include <gtkmm/widget.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace diro::ui {

// One finger, pen or mouse: the touch sequence of a touch event, else its device.
using PointerId = std::uintptr_t;

// The pointer `event` belongs to.
PointerId pointerIdOf(const GdkEvent* event);

enum class PointerKind {
  down,    // a touch begins, a button is pressed
  move,    // a touch moves, the pointer moves (with or without a button)
  up,      // a touch ends, a button is released
  cancel,  // a touch is taken away (another gesture claimed it)
  scroll,  // a scroll step or wheel turn
  panZoom, // a touchpad swipe or pinch, in any of its phases
};

// What made a pointer event, as pointer handlers tell devices apart. A pen's eraser end (or a
// pen held upside down) is the inverted stylus.
enum class PointerDeviceKind { mouse, touch, stylus, invertedStylus };

// Bits of PointerEvent::buttons.
inline constexpr unsigned kPrimaryButton = 1u << 0;    // left mouse button, a touch, a pen tip
inline constexpr unsigned kSecondaryButton = 1u << 1;  // right mouse button, a pen's barrel button
inline constexpr unsigned kMiddleButton = 1u << 2;

struct PointerEvent {
  PointerKind kind = PointerKind::down;
  PointerId pointer = 0;
  // In the toplevel window, in its coordinates.
  double x = 0;
  double y = 0;
  // The event's time stamp, in ms.
  std::uint32_t time = 0;
  // From a touch sequence; otherwise a button, motion, scroll or touchpad event (which a
  // touchscreen may also emulate).
  bool touch = false;
  // The kind of the device that made it; a mouse when the event does not say.
  GdkInputSource source = GDK_SOURCE_MOUSE;
  // The device kind: a touch for touch sequences and for the pointer events a touchscreen
  // emulates; a stylus or an inverted stylus from the device's source or the pen tool's type.
  PointerDeviceKind deviceKind = PointerDeviceKind::mouse;
  // The buttons held once this event has happened: a press adds its button, a release takes
  // it away; a touch holds the primary button until it ends.
  unsigned buttons = 0;
  // The pressure, between pressureMin and pressureMax. A device that reads no pressure (a
  // mouse, most touchscreens) has pressureMin == pressureMax == 1 and a pressure of 1 while a
  // button is held, else 0. GDK scales a pen's pressure axis to 0..1.
  double pressure = 0;
  double pressureMin = 1;
  double pressureMax = 1;
};

// The description of `event` that listeners get, with its position in the toplevel window
// whose origin on the screen is (originX, originY); null when the event is no pointer event.
std::optional<PointerEvent> describePointerEvent(const GdkEvent* event, int originX = 0, int originY = 0);

// Calls `listener` with each pointer event that goes to `widget` or a widget inside it,
// before they see it, until the subscription ends or the widget goes. The widget must ask
// for the events it wants to see (add_events), as for its own handlers.
platform::Subscription listenToPointers(Gtk::Widget& widget,
                              std::function<void(const PointerEvent&)> listener);

// Lets the moves of a hovering mouse over `widget` and everything in it reach its pointer
// listeners (mouse edges, hover states). GDK gives a move only to the deepest window under the
// pointer that asks for moves, or to the first one around it that does; an event box's window
// asks only for moves with a button held and swallows the others, and most windows of a page
// ask for none. So every window of the subtree, now and later, is made to ask.
void reportHoverMoves(Gtk::Widget& widget);

}  // namespace diro::ui
