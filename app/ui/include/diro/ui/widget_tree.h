#pragma once

// Walking up the widget tree. A widget that is shown somewhere else than where it belongs (an
// overlay entry shown over the whole window for a navigator deep inside it) names a logical
// parent; lookups then continue from there, so the entry sees the scopes of its navigator.

#include <gtkmm/container.h>
#include <gtkmm/widget.h>

#include <functional>
#include <memory>

namespace diro::ui {

// The logical parent when one was set, else the GTK parent; null at the top.
Gtk::Widget* parentOf(const Gtk::Widget& widget);

// Makes `parent` the widget whose scopes `child` sees. Null clears it. The link does not keep
// the parent alive.
void setLogicalParent(Gtk::Widget& child, Gtk::Widget* parent);

// The nearest widget, starting with `widget` itself, for which `test` holds; null when none.
Gtk::Widget* findAncestor(const Gtk::Widget& widget,
                          const std::function<bool(Gtk::Widget&)>& test);

// Deletes a widget that the caller owned at a later main-loop iteration, after taking it out
// of its parent now. Used when a route goes away from inside a handler of its own page.
void destroyLater(std::unique_ptr<Gtk::Widget> widget);

// Takes `child` out of `container` and, when it is managed, destroys it now. gtkmm keeps a
// managed widget that was taken out of its container alive for good, and with it whatever the
// widget still has under way (an idle, a timer, a wait) that calls back into what it showed; a
// page that takes its widgets apart before its state in its destructor destroys them with this.
// An unmanaged child (a member, a unique_ptr) is only taken out: its owner destroys it.
// Not for the viewport that Gtk::ScrolledWindow::add puts around a child that cannot scroll
// itself: the scrolled window's remove already frees that viewport (and leaves its child
// alive); take the child out of the viewport instead.
void removeAndDestroy(Gtk::Container& container, Gtk::Widget& child);
// The same for every child of `container`.
void removeAndDestroyChildren(Gtk::Container& container);

}  // namespace diro::ui
