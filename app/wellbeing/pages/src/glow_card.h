#pragma once

// GlowCard: one of the Deze page's two cards, a column on the theme's card colour with rounded
// corners and a thin outline. The awake appearance draws it tighter and a little bolder
// (corners of 12, outline of 0.8) than the dream (20 and 0.5); it restyles whenever the theme
// or presentation above it changes and after each move in the tree.

#include <diro/dashboard/dash_backdrop.h>
#include <diro/ui/decorated_box.h>

#include <gtkmm/box.h>

namespace diro::wellbeing {

class GlowCard : public ui::DecoratedBox {
 public:
  GlowCard();
  Gtk::Box& column() { return column_; }

 private:
  void restyle();
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, 8};
  dashboard::DiroDashMaterialWatch watch_{*this, [this] { restyle(); }};
};

}  // namespace diro::wellbeing
