#pragma once

// Sending a separate copy of a phone file or a Cloud Orbit file to a contact. This is the least
// form, until the share dialog itself is built: it completes at once and sends nothing.

#include <diro/cloud/orb_records.h>
#include <diro/platform/task.h>

#include <gtkmm/widget.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace diro::accounts {
class DiroAuthController;
}

namespace diro::cloud::pages {

platform::Task<void> showDiroShareFile(const Gtk::Widget& context, std::shared_ptr<accounts::DiroAuthController> auth,
                                       std::optional<std::filesystem::path> file,
                                       std::optional<DiroOrbFile> cloudFile);

}  // namespace diro::cloud::pages
