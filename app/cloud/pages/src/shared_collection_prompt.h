#pragma once

// The "Collection name" dialog: one field ("Company or group name") focused at once and filled
// with the current name; "Save" answers the trimmed name (and does nothing while it is blank),
// "Cancel" and every other way of closing answer nothing.

#include <diro/platform/task.h>

#include <gtkmm/widget.h>

#include <optional>
#include <string>

namespace diro::cloud::pages {

platform::Task<std::optional<std::string>> askDiroSharedCollectionName(const Gtk::Widget& context,
                                                                       std::string initialName);

}  // namespace diro::cloud::pages
