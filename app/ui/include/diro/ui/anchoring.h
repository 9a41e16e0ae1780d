#pragma once

// "Now inside a window": a widget is anchored while its topmost ancestor is a window. What
// depends on the window (its keys, its state) or on the scopes above the widget is looked up
// again each time the widget is anchored, because a move out of one place and into another
// changes both.
//
//   platform::Subscription anchoring_ = onAnchored(*this, [this](Gtk::Window& window) { ... },
//                                        [this] { /* left its window */ });

#include <diro/platform/listener_list.h>

#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <functional>

namespace diro::ui {

// Calls `anchored` with the window each time `widget` comes into a window (GTK's
// hierarchy-changed, when the widget is then anchored), and at once when it already is in
// one. Calls `left`, when given, each time it leaves its window. Both stop when the
// subscription ends or the widget goes.
platform::Subscription onAnchored(Gtk::Widget& widget, std::function<void(Gtk::Window&)> anchored,
                        std::function<void()> left = {});

// The window `widget` is anchored in, or null.
Gtk::Window* anchoringWindow(const Gtk::Widget& widget);

}  // namespace diro::ui
