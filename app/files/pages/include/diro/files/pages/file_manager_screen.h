#pragma once

// DiroFileManagerScreen: the plain, read-only file manager (the home opens it for
// "utility/files"). In the "files" area theme, under the top bar "Files", one scrolling list
// (key "files-storage-list"; a finger's drag hides the keyboard) of the storage places:
// "COMPUTER" with the home folder as "Computer"; the Downloads folder (once its lookup ended;
// a failed lookup means <home>/Downloads; none when it is the home folder itself); and, once
// the mount discovery found any, "REMOVABLE STORAGE" with one tile per mount point, titled by
// its last segment. Tiles are keyed "files-storage-" + title and open the folder's page.
//
// A folder page lists one folder (key "files-directory-list"; rows "files-entry-" + path,
// folders first): a folder opens the next page, a playable file the native media player, any
// other file (a link too) the file viewer. "Showing the first 500 items in this folder." stands
// above a longer folder; "This folder could not be opened." and "This folder is empty." speak
// for themselves. In the refined presentation each file shows its kind's icon and the page a
// location header with the number of items. Each page loads once, when made.

#include <diro/files/file_system.h>
#include <diro/files/pages/file_viewer_screen.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::accounts {
class DiroAuthController;
}

namespace diro::dashboard {
class DiroDreamAreaTheme;
}

namespace diro::ui {
template <class T>
class VectorListModel;
}

namespace diro::files {

// The Downloads folder for a home folder (loadDiroDownloads).
using DiroDownloadsFinder = std::function<platform::Task<std::string>(std::string home)>;

struct DiroFileManagerLoaders {
  DiroRemovableMountFinder mounts = [] { return discoverDiroRemovableMounts(); };
  DiroDirectoryLoader directory = [](std::string path) { return loadDiroDirectory(std::move(path)); };
  DiroDownloadsFinder downloads;  // loadDiroDownloads when empty
  // What the viewer reads files with.
  DiroTextFileLoader text = diroTextFileLoader();
  DiroTextFileLoader pdf = diroPdfTextFileLoader();
};

// One row of the storage list: a section label or a storage tile.
struct DiroStoragePlace {
  std::string section;  // a label row when not empty
  std::string title;
  std::string path;
  const char* icon = "";
  bool operator==(const DiroStoragePlace&) const = default;
};

class DiroFileManagerScreen : public Gtk::Box {
 public:
  explicit DiroFileManagerScreen(accounts::DiroAuthController* session, DiroFileManagerLoaders loaders = {});
  ~DiroFileManagerScreen() override;

  // The rows shown now.
  const std::vector<DiroStoragePlace>& places() const;

 private:
  platform::Task<void> loadDownloads();
  platform::Task<void> loadMounts();
  void showPlaces();
  std::unique_ptr<Gtk::Widget> buildRow(const DiroStoragePlace& place);

  accounts::DiroAuthController* session_;
  DiroFileManagerLoaders loaders_;
  std::string home_;
  std::optional<std::string> downloads_;
  bool downloadsDone_ = false;
  std::optional<std::vector<std::string>> mounts_;
  std::unique_ptr<ui::VectorListModel<DiroStoragePlace>> rows_;
  platform::Lifetime lifetime_;
};

// Pushes the page of one folder above `context`, titled `title`.
void openDiroDirectory(const Gtk::Widget& context, std::string title, std::string path,
                       accounts::DiroAuthController* session, const DiroFileManagerLoaders& loaders);

}  // namespace diro::files
