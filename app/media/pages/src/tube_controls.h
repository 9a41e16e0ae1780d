#pragma once

// The buttons of the lesson screen: a label with an icon before it, in one of the theme's
// button styles, keyed for automation.

#include <gtkmm/button.h>

#include <string>

namespace diro::media {

// Managed. `icon` is a theme icon name, or null for none; `styleClass` "diro-filled",
// "diro-outlined" or "diro-text".
Gtk::Button& tubeButton(const std::string& label, const char* icon, const char* styleClass,
                        const std::string& key = {});

}  // namespace diro::media
