#pragma once

// DiroOrbitShelfScreen: the Orbits of one kind (local, SD card or cloud) that the Dara home
// hands it, as a revolving orb canvas or as a list. Everything it does to Orbits goes through
// the home's callbacks, one at a time under a busy state (a second action asked meanwhile is
// dropped), and ends with a fresh list. Placements made on the shelf last while it is open.

#include <diro/files/file_orbs_store.h>
#include <diro/files/orbs/orb_canvas.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/ui/frame_source.h>

#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace diro::files::orbs {

struct DiroOrbitShelfInputs {
  std::string title;
  std::string emptyMessage;
  std::vector<DiroOrbitRecord> orbits;
  // Completes when the opened view closes.
  std::function<platform::Task<void>(DiroOrbitRecord)> onOpen;
  std::function<platform::Task<void>()> onAdd;
  std::function<platform::Task<std::vector<DiroOrbitRecord>>()> onLoad;
  // The cloud shelf's: every Orbit (nested ones too) for the list, and combining two.
  std::function<platform::Task<std::vector<DiroOrbitRecord>>()> onLoadAll;
  std::function<platform::Task<void>(DiroOrbitRecord source, DiroOrbitRecord target)> onMerge;
  std::function<platform::Task<void>(DiroOrbitRecord source, DiroOrbitRecord target)> onInitiate;
  std::function<void()> onOpenCenter;
  ui::FrameSource* frames = nullptr;
};

class DiroOrbitShelfScreen : public Gtk::Box {
 public:
  explicit DiroOrbitShelfScreen(DiroOrbitShelfInputs inputs);
  ~DiroOrbitShelfScreen() override;

  bool busy() const { return busy_; }
  const std::vector<DiroOrbitRecord>& orbits() const { return orbits_; }
  DiroOrbCanvas* canvas() const { return canvas_.get(); }

  // The path an Orbit's orb has on the shelf: "/cloud/<id>" for a Cloud Orbit, else its path.
  static std::string shelfPath(const DiroOrbitRecord& orbit);

 private:
  void rebuild();
  platform::Task<void> run(std::function<platform::Task<void>()> action);
  platform::Task<void> merge(std::string source, std::string target);
  const DiroOrbitRecord* orbitAt(const std::string& shelfPath) const;
  const std::vector<DiroOrbitRecord>& visible() const;
  DiroOrbCanvasInputs canvasInputs();

  DiroOrbitShelfInputs inputs_;
  std::vector<DiroOrbitRecord> orbits_;
  std::optional<std::vector<DiroOrbitRecord>> all_;
  std::shared_ptr<const DiroOrbLayouts> layouts_;
  bool stopped_ = false;
  bool listMode_ = false;
  bool busy_ = false;
  std::unique_ptr<DiroOrbCanvas> canvas_;
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::files::orbs
