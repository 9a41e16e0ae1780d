/*
 * Tells listeners when a widget enters or leaves a toplevel window. A single GTK handler per
 * widget feeds a signal, and each subscription turns its window pointer into one of two callbacks.
 */
#include <diro/ui/anchoring.h>

#include <diro/platform/signal.h>

#include "widget_data.h"

namespace diro::ui {
namespace {

// One hierarchy-changed handler per widget, whatever the number of listeners. A null window
// means the widget left its window.
struct AnchorHooks {
  platform::Signal<Gtk::Window*> changed;
};

void hierarchyChanged(GtkWidget* widget, GtkWidget*, gpointer data) {
  auto* hooks = static_cast<AnchorHooks*>(data);
  hooks->changed.emit(anchoringWindow(*Glib::wrap(widget)));
}

}  // namespace

Gtk::Window* anchoringWindow(const Gtk::Widget& widget) {
  GtkWidget* top = gtk_widget_get_toplevel(const_cast<GtkWidget*>(widget.gobj()));
  // For a widget outside any window, GTK returns the topmost ancestor, or the widget itself, hence
  // the further checks.
  if (!top || !gtk_widget_is_toplevel(top) || !GTK_IS_WINDOW(top)) return nullptr;
  return Glib::wrap(GTK_WINDOW(top));
}

platform::Subscription onAnchored(Gtk::Widget& widget, std::function<void(Gtk::Window&)> anchored,
                        std::function<void()> left) {
  static const GQuark key = g_quark_from_static_string("diro-ui-anchor-hooks");
  // The key finds the hooks made by an earlier call, so the handler is connected once.
  AnchorHooks& hooks = detail::widgetData<AnchorHooks>(widget, key, [&widget] {
    auto* made = new AnchorHooks;
    g_signal_connect(widget.gobj(), "hierarchy-changed", G_CALLBACK(hierarchyChanged), made);
    return made;
  });
  Gtk::Window* now = anchoringWindow(widget);
  platform::Subscription subscription = hooks.changed.subscribe(
      [anchored, left = std::move(left)](Gtk::Window* const& window) {
        if (window) {
          if (anchored) anchored(*window);
        } else if (left) {
          left();
        }
      });
  // A widget already in a window gets no signal for it, so the callback runs at once. Without a
  // window, `left` is not called here.
  if (now && anchored) anchored(*now);
  return subscription;
}

}  // namespace diro::ui
