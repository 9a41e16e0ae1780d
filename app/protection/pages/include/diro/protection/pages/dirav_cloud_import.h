#pragma once

// Locking a phone file into the Dirav vault ("Lock · <name>"): the user picks the layers that
// will guard the cloud copy (DiroDiravLayerChoices), the lock step sets up the Dirav 1 profile
// when there is none, asks for a GPS area for Dirav 2 and shows the key card of Dirav 3, then
// uploads the file behind a progress bar and, once the vault confirms the copy ("Locked in
// Dirav"), offers to delete the phone copy. With `pending` (the vault's entry of an unfinished
// import) the same import continues with its layers.
//
//   bool locked = co_await showDiroDiravCloudImport(page, auth, file, home, {.pending = entry});

#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/protection/dirav_setup.h>
#include <diro/protection/pages/dirav_services.h>

#include <gtkmm/box.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::accounts {
class DiroAuthController;
}

namespace diro::protection::pages {

struct DiroDiravImportOptions {
  std::optional<platform::Json> pending;
  // Re-checks the removable storage that holds the file; its failure's sentence is shown.
  DiroStorageCheck validateStorage;
};

// True only when the dialog closed after the vault confirmed the protected copy.
platform::Task<bool> showDiroDiravCloudImport(const Gtk::Widget& context,
                                              std::shared_ptr<accounts::DiroAuthController> auth,
                                              std::filesystem::path file, std::string home,
                                              DiroDiravImportOptions options = {}, DiroDiravServices services = {});

// The checklist of the three layers; rows keyed "<keyPrefix><layer>". A toggle hands a new set
// (the given one with that layer added at the end, or removed) to `onChanged`; disabled rows
// do not react.
class DiroDiravLayerChoices : public Gtk::Box {
 public:
  DiroDiravLayerChoices(std::vector<int> selected, std::function<void(std::vector<int>)> onChanged, bool enabled,
                        const std::string& keyPrefix = "dirav-layer-");
};

}  // namespace diro::protection::pages
