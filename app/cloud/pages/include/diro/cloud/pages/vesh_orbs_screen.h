#pragma once

// DiroVeshOrbsScreen ("Shared Files"): the copies the user sent and received. This is its least
// form, until the Shared Files screen itself is built: a titled page that keeps what it was
// opened with and shows one sentence.

#include <diro/files/file_system.h>
#include <diro/platform/task.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::accounts {
class DiroAuthController;
}

namespace diro::cloud::pages {

// Where Downloads is for a home (loadDiroDownloads).
using DiroDownloadsFinder = std::function<platform::Task<std::string>(std::string home)>;

class DiroVeshOrbsScreen : public Gtk::Box {
 public:
  DiroVeshOrbsScreen(std::shared_ptr<accounts::DiroAuthController> auth, std::string home,
                     files::DiroRemovableMountFinder findMounts, DiroDownloadsFinder findDownloads,
                     files::DiroDirectoryLoader loadDirectory);

  const std::string& home() const { return home_; }

 private:
  std::shared_ptr<accounts::DiroAuthController> auth_;
  std::string home_;
  files::DiroRemovableMountFinder findMounts_;
  DiroDownloadsFinder findDownloads_;
  files::DiroDirectoryLoader loadDirectory_;
};

}  // namespace diro::cloud::pages
