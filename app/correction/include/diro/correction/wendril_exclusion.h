#pragma once

// DiroWendrilExclusion: wraps a surface (a remote page, a shop) whose pointer presses must stay
// inside it: a press, touch or scroll inside its area goes to its child and never on to what
// lies behind or around it.

#include <gtkmm/eventbox.h>

namespace diro::correction {

class DiroWendrilExclusion : public Gtk::EventBox {
 public:
  explicit DiroWendrilExclusion(Gtk::Widget& child, bool excluding = true);
  bool excluding() const { return excluding_; }

 protected:
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_event(GdkEvent* event) override;
  bool on_scroll_event(GdkEventScroll* event) override;

 private:
  bool excluding_;
};

}  // namespace diro::correction
