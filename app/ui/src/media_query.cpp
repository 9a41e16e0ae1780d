/*
 * Keeps window metrics for listeners and lets a widget look them up, falling back to its window's
 * size.
 */
#include <diro/ui/media_query.h>

#include <diro/ui/keyboard_inset.h>

#include <gtkmm/widget.h>
#include <gtkmm/window.h>

namespace diro::ui {

void MediaQuery::update(MediaQueryData data) {
  // Equal data returns early, so listeners are not notified without a change.
  if (data == data_) return;
  data_ = data;
  notifyListeners();
}

MediaQueryData MediaQuery::of(const Gtk::Widget& widget) {
  MediaQueryData data;
  if (MediaQuery* query = maybeOf(widget)) data = query->data();
  auto* window = dynamic_cast<Gtk::Window*>(const_cast<Gtk::Widget&>(widget).get_toplevel());
  // get_toplevel() may return a widget that is no window.
  if (!window || !window->get_is_toplevel()) return data;
  if (!maybeOf(widget)) {
    data.width = window->get_allocated_width();
    data.height = window->get_allocated_height();
  }
  data.windowShrink = KeyboardInset::of(*window).shrink();
  return data;
}

}  // namespace diro::ui
