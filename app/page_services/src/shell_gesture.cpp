/*
 * Walks up the widget tree from an exclusion area and hands each pointer that goes down there to
 * the hosts around it. A host attaches itself as a scope on its widget, which is how the walk
 * finds it.
 */
#include <diro/page_services/shell_gesture.h>

#include <diro/ui/widget_tree.h>

namespace diro::page_services {

DiroShellGestureHost::DiroShellGestureHost(Gtk::Widget& around,
                                           std::function<void(PointerId)> releasePointer)
    : around_(around), releasePointer_(std::move(releasePointer)),
      attachment_(ui::Scope<DiroShellGestureHost>::attach(around, *this)) {}

DiroShellGestureExclusion::DiroShellGestureExclusion() {
  // Takes events without painting a window of its own, so the parent's background stays visible.
  set_visible_window(false);
  set_name("diro-shell-gesture-exclusion");
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::TOUCH_MASK);
  pointers_ = ui::listenToPointers(*this, [this](const ui::PointerEvent& event) {
    if (event.kind == ui::PointerKind::down) releaseToHosts(event.pointer);
  });
}

void DiroShellGestureExclusion::releaseToHosts(PointerId pointer) {
  // Every enclosing host, not only the nearest one.
  for (DiroShellGestureHost* host = DiroShellGestureHost::maybeOf(*this); host;) {
    host->releasePointer(pointer);
    // The lookup starts at the given widget itself, so the walk steps to the parent first;
    // starting again from host->widget() would find the same host forever.
    Gtk::Widget* above = ui::parentOf(host->widget());
    host = above ? DiroShellGestureHost::maybeOf(*above) : nullptr;
  }
}

}  // namespace diro::page_services
