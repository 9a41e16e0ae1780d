#pragma once

// The offering mountain: where the altar stands after a confirmed offering (its level, the
// Rings toward the next level and what the offering was worth), shown until the user goes
// back. The page changes nothing; it reads the progress it is given.

#include <diro/church/offering_progress.h>

#include <gtkmm/box.h>

namespace diro::church {

class DiroOfferingMountainPage : public Gtk::Box {
 public:
  explicit DiroOfferingMountainPage(DiroOfferingProgress progress);

  const DiroOfferingProgress& progress() const { return progress_; }

 private:
  DiroOfferingProgress progress_;
};

}  // namespace diro::church
