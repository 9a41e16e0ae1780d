#pragma once

// The lion chamber behind the Throne Room: it announces a chamber that is not open yet and
// leads back, one page at a time (back) or straight to the first page (the home button).

#include <diro/platform/listener_list.h>

#include <gtkmm/box.h>

namespace diro::church {

class DiroNativeLionChamber : public Gtk::Box {
 public:
  DiroNativeLionChamber();
  ~DiroNativeLionChamber() override;

  // Removes every page above the first of the navigator the chamber is on; nothing when the
  // chamber is that first page.
  static void defaultHome(const Gtk::Widget& context);
  // Removes the top page when there is one below it.
  static void back(const Gtk::Widget& context);

 private:
  void paint();
  platform::Subscription anchoring_;
};

}  // namespace diro::church
