#pragma once

// A row of the Dara dialogs and sheets that answers a question: an icon, a title, perhaps a
// subtitle; a press closes the route it is on with `value`. Managed. And the sheet of such rows
// under a heading that the menus of files and folders are.

#include <diro/platform/task.h>

#include <gtkmm/button.h>

#include <any>
#include <optional>
#include <string>
#include <vector>

namespace diro::files::orbs {

Gtk::Button& orbChoiceRow(const char* icon, const std::string& title, const std::string& subtitle,
                          const std::string& key, std::any value);

// A bottom sheet with a drag handle, `heading`, `subheading` (none when empty) and `rows`
// (orbChoiceRows with string values); the chosen row's value, nothing when dismissed.
platform::Task<std::optional<std::string>> chooseOrbInSheet(const Gtk::Widget& context, std::string heading,
                                                            std::string subheading, std::vector<Gtk::Button*> rows,
                                                            std::string key);

}  // namespace diro::files::orbs
