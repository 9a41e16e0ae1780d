#pragma once

// DiroDashBackdrop: the full-page dashboard backdrop, painted from the nearest presentation's
// palette behind its child.

#include <gtkmm/eventbox.h>

namespace diro::dashboard {

class DiroDashBackdrop : public Gtk::EventBox {
 public:
  DiroDashBackdrop();

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
};

}  // namespace diro::dashboard
