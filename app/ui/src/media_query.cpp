#include <diro/ui/media_query.h>

#include <gtkmm/widget.h>
#include <gtkmm/window.h>

namespace diro::ui {

void MediaQuery::update(MediaQueryData data) {
  if (data == data_) return;
  data_ = data;
  notifyListeners();
}

MediaQueryData MediaQuery::of(const Gtk::Widget& widget) {
  if (MediaQuery* query = maybeOf(widget)) return query->data();
  MediaQueryData data;
  const Gtk::Widget* top = const_cast<Gtk::Widget&>(widget).get_toplevel();
  if (top && top->get_is_toplevel()) {
    data.width = top->get_allocated_width();
    data.height = top->get_allocated_height();
  }
  return data;
}

}  // namespace diro::ui
