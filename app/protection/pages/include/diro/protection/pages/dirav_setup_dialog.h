#pragma once

// Locking a file with Dirav. showDiroDiravFileChooser asks which file ("Dirav · choose a
// file"); a local one goes to `importLocal` when given, anything else to showDiroDirav, the flow
// for one item: its status, the repair of a half-finished shared or cloud lock, the unlock
// dialog for a protected item, then the setup dialog, where the user picks the layers ("Dirav 1"
// to "Dirav 3"), fills them in and saves ("Dirav protection saved.").

#include <diro/platform/task.h>
#include <diro/protection/dirav_setup.h>
#include <diro/protection/dirav_target.h>
#include <diro/protection/pages/dirav_services.h>

#include <gtkmm/widget.h>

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

struct DiroDiravChoice {
  std::optional<std::filesystem::path> file;
  std::string name;
  std::optional<DiroDiravTarget> target;
};

struct DiroDiravChooserOptions {
  std::function<platform::Task<void>(std::filesystem::path)> importLocal;
  DiroStorageCheck validateStorage;
};

// The chosen row's target when its protection was saved; nothing otherwise.
platform::Task<std::optional<DiroDiravTarget>> showDiroDiravFileChooser(
    const Gtk::Widget& context, std::shared_ptr<accounts::DiroAuthController> auth,
    std::vector<DiroDiravChoice> choices, DiroDiravChooserOptions options = {}, DiroDiravServices services = {});

// True only when the setup dialog saved protection.
platform::Task<bool> showDiroDirav(const Gtk::Widget& context, std::shared_ptr<accounts::DiroAuthController> auth,
                                   std::optional<std::filesystem::path> file, std::string name,
                                   std::optional<DiroDiravTarget> target, DiroStorageCheck storageCheck = nullptr,
                                   DiroDiravServices services = {});

}  // namespace diro::protection::pages
