#pragma once

// A row of the Dara dialogs and sheets that answers a question: an icon, a title, perhaps a
// subtitle; a press closes the route it is on with `value`. Managed.

#include <gtkmm/button.h>

#include <any>
#include <string>

namespace diro::files::orbs {

Gtk::Button& orbChoiceRow(const char* icon, const std::string& title, const std::string& subtitle,
                          const std::string& key, std::any value);

}  // namespace diro::files::orbs
