#pragma once

// KeptSubtree: one widget subtree that moves between parents instead of being built again,
// for frames that change their layout (a phone form and a tablet form) around the same page.
// The subtree keeps its widgets and so its state (text, scroll, selection); when the focus was
// inside it, the same widget has the focus again after the move, with its cursor and
// selection, as long as the new parent is in the same window.

#include <gtkmm/container.h>

#include <memory>

namespace diro::ui {

class KeptSubtree {
 public:
  explicit KeptSubtree(std::unique_ptr<Gtk::Widget> widget);
  ~KeptSubtree();
  KeptSubtree(const KeptSubtree&) = delete;
  KeptSubtree& operator=(const KeptSubtree&) = delete;

  Gtk::Widget& widget() { return *widget_; }
  // Moves the subtree into `parent` (from wherever it is now); no effect when it is there.
  void placeIn(Gtk::Container& parent);

 private:
  std::unique_ptr<Gtk::Widget> widget_;
};

}  // namespace diro::ui
