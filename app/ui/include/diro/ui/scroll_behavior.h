#pragma once

// The application's scroll behaviour: clamped scrolling without overscroll bounce, flings no
// faster than 2400 logical pixels per second, and no fling at all with reduce motion on.

#include <gtkmm/scrolledwindow.h>

namespace diro::ui {

class DiroScrollPhysics {
 public:
  static constexpr double kMaxFlingVelocity = 2400.0;

  explicit DiroScrollPhysics(bool reduceMotion = false) : reduceMotion_(reduceMotion) {}
  bool reduceMotion() const { return reduceMotion_; }
  // The velocity a fling starts with for a finger leaving at `velocity` (pixels per second).
  double flingVelocity(double velocity) const;
  // Combined with a parent's physics, the reduce-motion flag is kept.
  DiroScrollPhysics applyTo(const DiroScrollPhysics&) const { return *this; }

 private:
  bool reduceMotion_;
};

class DiroScrollBehavior {
 public:
  // The platform's disable-animations setting (GTK's enable-animations off); off when unknown.
  static bool platformReducesMotion();
  static DiroScrollPhysics physics() { return DiroScrollPhysics(platformReducesMotion()); }
  // Sets up a scrollable: no overscroll, kinetic scrolling only without reduce motion.
  static void apply(Gtk::ScrolledWindow& scrollable);
};

}  // namespace diro::ui
