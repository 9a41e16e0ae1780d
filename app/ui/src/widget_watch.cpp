/*
 * Remembers a widget without owning it: a destroy callback clears the pointer, after which lookups
 * give null.
 */
#include <diro/ui/widget_watch.h>

#include <gtkmm/window.h>

namespace diro::ui {

WidgetWatch::WidgetWatch(const Gtk::Widget& widget) : widget_(const_cast<Gtk::Widget*>(&widget)) {
  widget_->add_destroy_notify_callback(this, &WidgetWatch::forget);
}

WidgetWatch::~WidgetWatch() {
  // The callback holds this watch's address, so it must not outlive the watch.
  if (widget_) widget_->remove_destroy_notify_callback(this);
}

void* WidgetWatch::forget(void* data) {
  static_cast<WidgetWatch*>(data)->widget_ = nullptr;
  return nullptr;
}

Gtk::Widget* WidgetWatch::get() const { return widget_; }

Gtk::Widget* WidgetWatch::mounted() const {
  if (!widget_) return nullptr;
  Gtk::Widget* top = widget_->get_toplevel();
  // get_toplevel returns the topmost ancestor even when that is no window.
  return top && top->get_is_toplevel() && dynamic_cast<Gtk::Window*>(top) ? widget_ : nullptr;
}

}  // namespace diro::ui
