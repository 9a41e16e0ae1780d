#pragma once

// DiroSavedFileOrbitsScreen ("Orbits"): the saved Orbits of one location, each as a card that
// opens its folder as a card page and can be brought back to the File Manager (its record
// removed; the folder stays). The orb directory view opens it and reads its preferences again
// when it closes.

#include <diro/files/orbs/orb_directory_screen.h>

#include <gtkmm/box.h>

namespace diro::files::orbs {

class DiroSavedFileOrbitsScreen : public Gtk::Box {
 public:
  // `view`: what every opened folder view is given (its store, root, location, account,
  // loaders and hand-offs); the title, path and card flags are the Orbit's.
  DiroSavedFileOrbitsScreen(DiroOrbDirectoryInputs view, DiroOrbSdGuardDependencies sdDependencies = {});
  ~DiroSavedFileOrbitsScreen() override;

 private:
  platform::Task<void> load();
  platform::Task<void> open(DiroOrbitRecord orbit);
  platform::Task<void> remove(DiroOrbitRecord orbit);
  void show();
  std::unique_ptr<Gtk::Widget> card(const DiroOrbitRecord& orbit);
  void notice(const std::string& sentence);

  DiroOrbDirectoryInputs view_;
  DiroOrbSdGuardDependencies sdDependencies_;
  DiroFileOrbStore store_;
  std::optional<DiroFileOrbPreferences> preferences_;
  ui::VectorListModel<DiroOrbitRecord> orbits_;
  Gtk::Box* body_ = nullptr;
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::files::orbs
