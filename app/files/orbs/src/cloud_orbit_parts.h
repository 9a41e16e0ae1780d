#pragma once

// The Cloud Orbit screen's small parts: a cloud file's icon and the name component that keeps
// a file's extension in view when the name is cut.

#include <diro/cloud/orb_records.h>

#include <gtkmm/widget.h>

#include <string>

namespace diro::files::orbs {

// The theme icon of a cloud file's kind (diroCloudFileKind of its content type and name).
const char* cloudFileIcon(const cloud::DiroOrbFile& file);

// One line naming `name`, its tooltip and accessible name the whole name. A file with a short
// extension shows its stem cut with an ellipsis and the extension after it; any other name is
// cut at its end. Managed.
Gtk::Widget& cloudOrbitName(const std::string& name, bool isFile, const char* styleClass, const std::string& key = {});

}  // namespace diro::files::orbs
