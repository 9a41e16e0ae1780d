#pragma once

// The "Send file" picker of Shared Files: a small dialog that walks local folders downwards
// from a start folder and answers with one file, or nothing on "Cancel". "Parent folder" goes
// back the way the user came down and never above the start folder; only files and folders
// are listed (links are left out), and the chosen file is not read here.

#include <diro/files/file_system.h>
#include <diro/platform/task.h>

#include <gtkmm/widget.h>

#include <filesystem>
#include <optional>
#include <string>

namespace diro::cloud::pages {

platform::Task<std::optional<std::filesystem::path>> pickDiroSharedFile(const Gtk::Widget& context, std::string start,
                                                                        files::DiroDirectoryLoader loadDirectory);

}  // namespace diro::cloud::pages
