/*
 * Attaches a listener to a GTK widget as object data and registers deliver() as the handler, which
 * finds the listener again from the widget alone.
 */
#include "captured_events.h"

namespace diro::shell::detail {
namespace {

constexpr const char* kListenerKey = "diro-captured-event-listener";

gboolean deliver(GtkWidget* widget, GdkEvent* event) {
  auto* listener = static_cast<std::function<void(GdkEvent*)>*>(
      g_object_get_data(G_OBJECT(widget), kListenerKey));
  if (listener && *listener) (*listener)(event);
  // FALSE lets the event travel on to the widgets below.
  return FALSE;
}

}  // namespace

void listenToCapturedEvents(Gtk::Widget& widget, std::function<void(GdkEvent*)> listener) {
  // Storing under the same key again deletes the earlier listener, so a widget has one at a time.
  g_object_set_data_full(G_OBJECT(widget.gobj()), kListenerKey,
                         new std::function<void(GdkEvent*)>(std::move(listener)),
                         [](gpointer data) { delete static_cast<std::function<void(GdkEvent*)>*>(data); });
  // The handler's type is GtkCapturedEventHandler: gboolean (*)(GtkWidget*, GdkEvent*).
  g_object_set_data(G_OBJECT(widget.gobj()), "captured-event-handler", reinterpret_cast<gpointer>(&deliver));
}

}  // namespace diro::shell::detail
