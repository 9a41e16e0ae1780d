#pragma once

// The save dialog of received shares: where the user's own copies go (this device's Downloads,
// a mounted SD card, or one of the user's Cloud Orbits). A card is captured while the dialog is
// open, so the copies later go only to the card the user chose; the capture counter makes the
// answer of a capture that a newer choice replaced void.

#include <diro/cloud/orb_cloud.h>
#include <diro/cloud/vesh_import.h>
#include <diro/files/orb_sd_guard.h>
#include <diro/platform/task.h>

#include <gtkmm/widget.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::cloud::pages {

struct DiroVeshSaveChoice {
  DiroVeshSaveTarget target = DiroVeshSaveTarget::local;
  // The selected mount point of "sd"; empty when none.
  std::string mount;
  std::shared_ptr<files::DiroOrbSdGuard> guard;
  std::string cloudFolderId = kLoadingDockSphereId;
};

struct DiroVeshSaveDialogInputs {
  std::size_t count = 0;
  std::int64_t totalBytes = 0;
  bool combine = false;
  bool initiate = false;
  std::string downloads;
  std::vector<std::string> mounts;
  // Lists the user's Cloud Orbits for "cloud".
  std::shared_ptr<DiroOrbCloud> cloud;
  files::DiroOrbSdGuardDependencies sd;
  // The screen is still shown with the generation the import started in.
  std::function<bool()> current;
};

// The choice when the confirm button closed the dialog; none otherwise.
platform::Task<std::optional<DiroVeshSaveChoice>> askDiroVeshSaveDestination(const Gtk::Widget& context,
                                                                             DiroVeshSaveDialogInputs inputs);

}  // namespace diro::cloud::pages
