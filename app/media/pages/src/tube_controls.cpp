/*
 * Makes a labelled button with an optional icon and key; it is managed, so the container it is
 * added to owns it and the returned reference lasts no longer.
 */
#include "tube_controls.h"

#include <diro/ui/keys.h>

namespace diro::media {

Gtk::Button& tubeButton(const std::string& label, const char* icon, const char* styleClass, const std::string& key) {
  auto* button = Gtk::make_managed<Gtk::Button>(label);
  if (icon) {
    button->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
    button->set_always_show_image(true);
  }
  button->get_style_context()->add_class(styleClass);
  button->set_halign(Gtk::ALIGN_START);
  if (!key.empty()) ui::setKey(*button, key);
  return *button;
}

}  // namespace diro::media
