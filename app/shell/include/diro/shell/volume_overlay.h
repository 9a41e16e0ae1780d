#pragma once

// The volume overlay: a small dark card at the top centre showing "Volume N%" with a bar while
// a level is set, nothing otherwise. It never takes a pointer.

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>

#include <optional>

namespace diro::shell {

class DiroVolumeOverlay : public Gtk::EventBox {
 public:
  DiroVolumeOverlay();
  // Null hides the card.
  void show(std::optional<int> level);
  std::optional<int> level() const { return level_; }

 private:
  std::optional<int> level_;
  Gtk::Box card_;
  Gtk::Box row_;
  Gtk::Image icon_;
  Gtk::Label text_;
  Gtk::ProgressBar bar_;
};

}  // namespace diro::shell
