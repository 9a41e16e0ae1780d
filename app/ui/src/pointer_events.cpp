#include <diro/ui/pointer_events.h>

#include <diro/platform/signal.h>

#include "subtree_windows.h"
#include "widget_data.h"

#include <gtk/gtk.h>

#include <cmath>
#include <optional>

namespace diro::ui {
namespace {

// GTK 3 lets only its own widgets see events on their way down: gtk_main_do_event calls the
// handler stored as "captured-event-handler" on each widget from the toplevel down (the hook
// behind GtkScrolledWindow's kinetic scrolling). Its type is GtkCapturedEventHandler.
// GTK 3's public capture-phase controllers cannot take its place: a GtkGesture follows a fixed
// number of touch sequences (GtkGestureSingle one at a time, so a second finger goes unseen),
// touchpad swipes and pinches only at its own finger count, and no gesture sees a hovering
// pointer; a gesture on an ancestor also takes part in claiming sequences, so it is cancelled
// (and hears nothing more of that touch) once a child's gesture claims it, where this hook
// only looks. The controller class that could see every event is private in GTK 3, and a
// global gdk_event_handler_set() would miss events handed to gtk_main_do_event directly.
using CapturedEventHandler = gboolean (*)(GtkWidget*, GdkEvent*);
constexpr const char* kCapturedEventHandlerKey = "captured-event-handler";

struct PointerHooks {
  platform::Signal<PointerEvent> events;
  // A handler that GTK itself had put there; it still decides whether the event is taken.
  CapturedEventHandler previous = nullptr;
};

GQuark hooksKey() {
  static const GQuark key = g_quark_from_static_string("diro-ui-pointer-hooks");
  return key;
}

std::optional<PointerKind> kindOf(GdkEventType type) {
  switch (type) {
    case GDK_TOUCH_BEGIN:
    case GDK_BUTTON_PRESS:
      return PointerKind::down;
    case GDK_TOUCH_UPDATE:
    case GDK_MOTION_NOTIFY:
      return PointerKind::move;
    case GDK_TOUCH_END:
    case GDK_BUTTON_RELEASE:
      return PointerKind::up;
    case GDK_TOUCH_CANCEL:
      return PointerKind::cancel;
    case GDK_SCROLL:
      return PointerKind::scroll;
    case GDK_TOUCHPAD_SWIPE:
    case GDK_TOUCHPAD_PINCH:
      return PointerKind::panZoom;
    default:
      // Double and triple presses follow a press that was already reported.
      return std::nullopt;
  }
}

bool isTouchEvent(GdkEventType type) {
  return type == GDK_TOUCH_BEGIN || type == GDK_TOUCH_UPDATE || type == GDK_TOUCH_END || type == GDK_TOUCH_CANCEL;
}

PointerDeviceKind deviceKindOf(const GdkEvent* event, GdkInputSource source) {
  if (isTouchEvent(event->type) || source == GDK_SOURCE_TOUCHSCREEN) return PointerDeviceKind::touch;
  if (GdkDeviceTool* tool = gdk_event_get_device_tool(event)) {
    switch (gdk_device_tool_get_tool_type(tool)) {
      case GDK_DEVICE_TOOL_TYPE_ERASER:
        return PointerDeviceKind::invertedStylus;
      case GDK_DEVICE_TOOL_TYPE_PEN:
      case GDK_DEVICE_TOOL_TYPE_BRUSH:
      case GDK_DEVICE_TOOL_TYPE_PENCIL:
      case GDK_DEVICE_TOOL_TYPE_AIRBRUSH:
        return PointerDeviceKind::stylus;
      default:
        break;
    }
  }
  if (source == GDK_SOURCE_ERASER) return PointerDeviceKind::invertedStylus;
  if (source == GDK_SOURCE_PEN) return PointerDeviceKind::stylus;
  return PointerDeviceKind::mouse;
}

unsigned buttonBit(guint button) {
  switch (button) {
    case 1:
      return kPrimaryButton;
    case 2:
      return kMiddleButton;
    case 3:
      return kSecondaryButton;
    default:
      return 0;
  }
}

unsigned buttonsOf(const GdkEvent* event) {
  switch (event->type) {
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
      return kPrimaryButton;
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
      return 0;
    default:
      break;
  }
  // The state is the one before the event: a press adds its button, a release removes it.
  GdkModifierType state = static_cast<GdkModifierType>(0);
  gdk_event_get_state(event, &state);
  unsigned held = 0;
  if (state & GDK_BUTTON1_MASK) held |= kPrimaryButton;
  if (state & GDK_BUTTON2_MASK) held |= kMiddleButton;
  if (state & GDK_BUTTON3_MASK) held |= kSecondaryButton;
  guint button = 0;
  if (gdk_event_get_button(event, &button)) {
    if (event->type == GDK_BUTTON_PRESS) held |= buttonBit(button);
    if (event->type == GDK_BUTTON_RELEASE) held &= ~buttonBit(button);
  }
  return held;
}

}  // namespace

std::optional<PointerEvent> describePointerEvent(const GdkEvent* event, int originX, int originY) {
  std::optional<PointerKind> kind = kindOf(event->type);
  if (!kind) return std::nullopt;
  PointerEvent described;
  described.kind = *kind;
  described.pointer = pointerIdOf(event);
  described.time = gdk_event_get_time(event);
  described.touch = isTouchEvent(event->type);
  if (GdkDevice* device = gdk_event_get_source_device(event)) {
    described.source = gdk_device_get_source(device);
  }
  described.deviceKind = deviceKindOf(event, described.source);
  described.buttons = buttonsOf(event);
  double pressure = 0;
  if (gdk_event_get_axis(event, GDK_AXIS_PRESSURE, &pressure) && std::isfinite(pressure)) {
    described.pressure = pressure;
    described.pressureMin = 0;
    described.pressureMax = 1;
  } else {
    described.pressure = described.buttons != 0 ? 1 : 0;
  }
  double rootX = 0;
  double rootY = 0;
  gdk_event_get_root_coords(event, &rootX, &rootY);
  described.x = rootX - originX;
  described.y = rootY - originY;
  return described;
}

namespace {

PointerEvent describe(GtkWidget* widget, const GdkEvent* event) {
  int originX = 0;
  int originY = 0;
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  if (GdkWindow* window = top ? gtk_widget_get_window(top) : nullptr) {
    gdk_window_get_origin(window, &originX, &originY);
  }
  return *describePointerEvent(event, originX, originY);
}

gboolean captured(GtkWidget* widget, GdkEvent* event) {
  auto* hooks = static_cast<PointerHooks*>(g_object_get_qdata(G_OBJECT(widget), hooksKey()));
  if (!hooks) return FALSE;
  if (std::optional<PointerKind> kind = kindOf(event->type)) {
    // Held for the call: a listener may drop the last subscription, or the widget.
    CapturedEventHandler previous = hooks->previous;
    g_object_ref(widget);
    hooks->events.emit(describe(widget, event));
    const gboolean taken = previous ? previous(widget, event) : FALSE;
    g_object_unref(widget);
    return taken;
  }
  return hooks->previous ? hooks->previous(widget, event) : FALSE;
}

}  // namespace

PointerId pointerIdOf(const GdkEvent* event) {
  if (GdkEventSequence* sequence = gdk_event_get_event_sequence(event)) {
    return reinterpret_cast<PointerId>(sequence);
  }
  return reinterpret_cast<PointerId>(gdk_event_get_device(event));
}

platform::Subscription listenToPointers(Gtk::Widget& widget,
                              std::function<void(const PointerEvent&)> listener) {
  PointerHooks& hooks = detail::widgetData<PointerHooks>(widget, hooksKey(), [&widget] {
    auto* made = new PointerHooks;
    GObject* object = G_OBJECT(widget.gobj());
    made->previous =
        reinterpret_cast<CapturedEventHandler>(g_object_get_data(object, kCapturedEventHandlerKey));
    g_object_set_data(object, kCapturedEventHandlerKey, reinterpret_cast<gpointer>(&captured));
    return made;
  });
  return hooks.events.subscribe(std::move(listener));
}

void reportHoverMoves(Gtk::Widget& widget) {
  static const GQuark mark = g_quark_from_static_string("diro-ui-hover-moves");
  detail::applyToSubtreeWindows(widget.gobj(), mark, [](GdkWindow* window) {
    gdk_window_set_events(window, static_cast<GdkEventMask>(gdk_window_get_events(window) | GDK_POINTER_MOTION_MASK));
  });
}

}  // namespace diro::ui
