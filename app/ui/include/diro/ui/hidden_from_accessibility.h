#pragma once

// HiddenFromAccessibility: a box whose content assistive technology does not see while it is
// hidden: its accessible object then has no children and is neither visible nor showing, the
// way a widget that is not shown reads, so a screen reader passes it and all below it by. What
// the box holds is drawn and takes input as before. For what only decorates (a fan of faint
// cards, butterflies over a garden), for what lies turned away (a cube's side face), and for a
// game while an overlay covers it.
//
//   ui::HiddenFromAccessibility decoration;
//   decoration.add(butterflies);
//   decoration.setHidden(true);

#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>

namespace diro::ui {

class HiddenFromAccessibilityClassInit : public Glib::ExtraClassInit {
 protected:
  HiddenFromAccessibilityClassInit();
};

class HiddenFromAccessibility : public HiddenFromAccessibilityClassInit, public Gtk::Box {
 public:
  explicit HiddenFromAccessibility(bool hidden = true);

  // Readers are told at once that the content went or came back.
  void setHidden(bool hidden);
  bool hidden() const { return hidden_; }

 protected:
  void on_add(Gtk::Widget* child) override;

 private:
  bool hidden_;
};

}  // namespace diro::ui
