#pragma once

// DiroCloudFilePicker ("Choose a File"): a page that walks the phone's folders from a start
// folder and pops with the file the user taps, or with nothing when the user goes back. Folders
// open in place; "Parent folder" goes up (not above "/"); "Search phone files" finds names
// below the start folder. Links are listed, never followed: choosing one says so and chooses
// nothing, so what the caller gets is always the file that was listed.
//
//   std::optional<std::filesystem::path> file = co_await pickDiroCloudFile(*this, home);

#include <diro/files/file_system.h>
#include <diro/files/folder_reader.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/ui/list_model.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace diro::files::orbs {

inline constexpr const char* kDiroPickerLinkSentence = "This is a link, not a file. Choose the file itself.";

class DiroCloudFilePicker : public Gtk::Box {
 public:
  explicit DiroCloudFilePicker(std::string start, DiroDirectoryLoader loadDirectory = loadDiroDirectory);
  ~DiroCloudFilePicker() override;

  const std::string& path() const { return folder_.path(); }

 private:
  void rebuild();
  void choose(const DiroDirectoryEntry& entry);
  void search();
  std::unique_ptr<Gtk::Widget> row(const DiroDirectoryEntry& entry);

  std::string start_;
  ui::VectorListModel<DiroDirectoryEntry> rows_;
  Gtk::Button* up_ = nullptr;
  Gtk::Box* body_ = nullptr;
  platform::Subscription anchoring_;
  DiroFolderReader folder_;
  platform::Lifetime lifetime_;
};

// Pushes the picker at `start` on the navigator above `context`; the chosen file, or nothing.
platform::Task<std::optional<std::filesystem::path>> pickDiroCloudFile(Gtk::Widget& context, std::string start,
                                                                       DiroDirectoryLoader loadDirectory = loadDiroDirectory);

}  // namespace diro::files::orbs
