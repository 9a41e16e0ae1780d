#pragma once

// DiroWendrilHost: the correction host around every route of the application. It carries the
// platform's reduce-motion setting and whether the appearance is awake to the fields below.

#include <gtkmm/eventbox.h>

namespace diro::correction {

class DiroWendrilHost : public Gtk::EventBox {
 public:
  DiroWendrilHost(bool disableAnimations, bool awake);
  bool disableAnimations() const { return disableAnimations_; }
  bool awake() const { return awake_; }
  static DiroWendrilHost* maybeOf(const Gtk::Widget& widget);

 private:
  bool disableAnimations_;
  bool awake_;
};

}  // namespace diro::correction
