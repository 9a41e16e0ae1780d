#pragma once

// The sheet that follows a drop of one orb on another: "Merge" (combine the files into one
// larger orb) or "Initiate" (keep the dragged orb as a subfolder inside the target), each only
// enabled when the screen offers it. Answers "merge", "initiate" or nothing when dismissed.

#include <diro/platform/task.h>

#include <gtkmm/widget.h>

#include <optional>
#include <string>

namespace diro::cloud::pages {

platform::Task<std::optional<std::string>> chooseDiroVeshCombination(const Gtk::Widget& context, bool mergeEnabled,
                                                                     bool initiateEnabled);

}  // namespace diro::cloud::pages
