#pragma once

// Objects that the layer keeps on a widget for as long as it lives: the per-widget hook
// records, and what a subscription made for a widget holds.

#include <diro/platform/listener_list.h>

#include <glib-object.h>
#include <gtkmm/widget.h>

#include <map>
#include <memory>

namespace diro::ui::detail {

// The T kept on `widget` under `key`, made with `make()` at the first call; deleted when the
// widget is finalised (after GLib has dropped its signal handlers).
template <class T, class Make>
T& widgetData(Gtk::Widget& widget, GQuark key, Make make) {
  GObject* object = G_OBJECT(widget.gobj());
  if (auto* found = static_cast<T*>(g_object_get_qdata(object, key))) return *found;
  T* made = make();
  g_object_set_qdata_full(object, key, made, [](gpointer data) { delete static_cast<T*>(data); });
  return *made;
}

// Keeps `state` until the returned subscription ends or `widget` goes, whichever is first.
// For subscriptions that hold several of their own (a hook and what it connected).
platform::Subscription keepWhileWidgetLives(Gtk::Widget& widget, std::shared_ptr<void> state);

}  // namespace diro::ui::detail
