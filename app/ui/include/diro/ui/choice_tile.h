#pragma once

// The list tile a sheet or dialog offers as one answer to its question: an icon, a title and,
// when there is one, a subtitle under it, in the theme's list-tile look. Managed. What a press
// does is the caller's (most close their route with the answer).

#include <gtkmm/button.h>

#include <string>

namespace diro::ui {

Gtk::Button& choiceTile(const char* icon, const std::string& title, const std::string& subtitle,
                        const std::string& key);

}  // namespace diro::ui
