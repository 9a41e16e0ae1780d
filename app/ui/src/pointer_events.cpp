#include <diro/ui/pointer_events.h>

#include <diro/platform/signal.h>

#include "subtree_windows.h"
#include "widget_data.h"

#include <gtk/gtk.h>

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

PointerEvent describe(GtkWidget* widget, const GdkEvent* event, PointerKind kind) {
  PointerEvent described;
  described.kind = kind;
  described.pointer = pointerIdOf(event);
  described.time = gdk_event_get_time(event);
  described.touch = event->type == GDK_TOUCH_BEGIN || event->type == GDK_TOUCH_UPDATE ||
                    event->type == GDK_TOUCH_END || event->type == GDK_TOUCH_CANCEL;
  if (GdkDevice* device = gdk_event_get_source_device(event)) {
    described.source = gdk_device_get_source(device);
  }
  double rootX = 0;
  double rootY = 0;
  gdk_event_get_root_coords(event, &rootX, &rootY);
  int originX = 0;
  int originY = 0;
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  if (GdkWindow* window = top ? gtk_widget_get_window(top) : nullptr) {
    gdk_window_get_origin(window, &originX, &originY);
  }
  described.x = rootX - originX;
  described.y = rootY - originY;
  return described;
}

gboolean captured(GtkWidget* widget, GdkEvent* event) {
  auto* hooks = static_cast<PointerHooks*>(g_object_get_qdata(G_OBJECT(widget), hooksKey()));
  if (!hooks) return FALSE;
  if (std::optional<PointerKind> kind = kindOf(event->type)) {
    // Held for the call: a listener may drop the last subscription, or the widget.
    CapturedEventHandler previous = hooks->previous;
    g_object_ref(widget);
    hooks->events.emit(describe(widget, event, *kind));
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
