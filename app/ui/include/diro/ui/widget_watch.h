#pragma once

// WidgetWatch: whether a widget still exists, for work that waits and may outlive it (an
// operation handed a page it does not own):
//
//   ui::WidgetWatch watch(context);
//   Summary summary = co_await load(id);
//   Gtk::Widget* page = watch.mounted();   // null once the page was destroyed or left its window
//   if (!page) co_return;
//
// It hears the widget's destruction through sigc::trackable, so it holds no reference and keeps
// nothing alive. Watch and widget may go in either order. A watch over a widget it was given as
// const still hands out the widget, as its owner would.

#include <gtkmm/widget.h>

#include <memory>

namespace diro::ui {

class WidgetWatch {
 public:
  explicit WidgetWatch(const Gtk::Widget& widget);
  ~WidgetWatch();
  WidgetWatch(const WidgetWatch&) = delete;
  WidgetWatch& operator=(const WidgetWatch&) = delete;

  // The widget while it exists, else null.
  Gtk::Widget* get() const;
  // The widget while it exists and sits in a window, else null.
  Gtk::Widget* mounted() const;

 private:
  static void* forget(void* data);
  Gtk::Widget* widget_;
};

}  // namespace diro::ui
