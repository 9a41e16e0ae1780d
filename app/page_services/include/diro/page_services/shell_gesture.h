#pragma once

// Edge swipes of the tab host can be switched off inside an area (a game board, the paint
// canvas): a pointer that goes down inside a DiroShellGestureExclusion is reported to every
// enclosing DiroShellGestureHost, which then neither starts nor completes a swipe with it.

#include <diro/platform/listener_list.h>
#include <diro/ui/pointer_events.h>
#include <diro/ui/scope.h>

#include <gtkmm/eventbox.h>

#include <functional>

namespace diro::page_services {

using PointerId = ui::PointerId;

class DiroShellGestureHost {
 public:
  DiroShellGestureHost(Gtk::Widget& around, std::function<void(PointerId)> releasePointer);

  Gtk::Widget& widget() const { return around_; }
  void releasePointer(PointerId pointer) const { releasePointer_(pointer); }

  // The nearest host at or above `context`, or null.
  static DiroShellGestureHost* maybeOf(const Gtk::Widget& context) {
    return ui::Scope<DiroShellGestureHost>::maybeOf(context);
  }

 private:
  Gtk::Widget& around_;
  std::function<void(PointerId)> releasePointer_;
  ui::ScopeAttachment attachment_;
};

class DiroShellGestureExclusion : public Gtk::EventBox {
 public:
  DiroShellGestureExclusion();

 private:
  // Tells every enclosing host to leave `pointer` alone.
  void releaseToHosts(PointerId pointer);

  platform::Subscription pointers_;
};

}  // namespace diro::page_services
