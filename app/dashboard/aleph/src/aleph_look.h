#pragma once

// The colours of the Aleph pages: each asked of the community colour helpers, with the reader's
// own colours as the fallback, by dream or awake appearance.

#include <diro/dashboard/aleph_library.h>
#include <diro/ui/color.h>

#include <gtkmm/button.h>
#include <gtkmm/widget.h>

#include <string>

namespace diro::dashboard {

struct AlephLook {
  ui::Argb background, topbar, headerInk, ink, muted, action, surface, panel, softAccent, border;
  double radius;

  static AlephLook of(const Gtk::Widget& context, DiroAlephVolume volume);
};

// An icon button of these pages (clear search, copy): the Italian action finish in the dream
// appearance outside every palette, the theme's own button otherwise. Managed.
Gtk::Button& alephIconButton(const Gtk::Widget& context, const char* icon, const std::string& tooltip,
                             const std::string& key);

// "color: ...;" and the other declarations the pages give their labels.
std::string alephTextLook(ui::Argb colour, int pixelSize, int weight);

}  // namespace diro::dashboard
