#pragma once

// A page as a subsystem would write it, built against page_services alone: it says whether the
// appearance above it is awake and opens its detail page as a new tab through the ring-press
// binding. Tests use it to show that a subsystem needs nothing of the shell.

#include <diro/platform/listener_list.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <string>

namespace diro::sample_subsystem {

class SamplePage : public Gtk::Box {
 public:
  SamplePage();

  // What the page read from the appearance scope the last time it came into a window:
  // "awake", "dream", or "no appearance" without a scope above.
  std::string appearanceText() const { return appearance_.get_text(); }
  // Whether the last press found a binding that took the detail page.
  bool openedAsTab() const { return openedAsTab_; }

 private:
  void openDetail();

  Gtk::Label appearance_;
  Gtk::Button open_;
  bool openedAsTab_ = false;
  platform::Subscription anchoring_;
};

}  // namespace diro::sample_subsystem
