#pragma once

// DiroAlephLoader: the loading emblem of the whole application, a three-dimensional aleph
// turning about its vertical axis, flat-shaded from the bundled mesh. While the mesh loads, and
// for the rest of the run when it cannot be read, the flat aleph stands in its place.
//
// The mesh is read once per process (DiroAlephMeshSource::shared()): the first emblem asks,
// every later one gets the same result, and a failure is never retried.

#include <diro/dashboard/aleph_mesh.h>
#include <diro/dashboard/aleph_painter.h>
#include <diro/platform/change_notifier.h>
#include <diro/ui/color.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/repeating_motion.h>

#include <cairomm/context.h>
#include <gtkmm/drawingarea.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace diro::dashboard {

// The shared mesh: pending until its one read has run (on the main loop's next idle moment),
// then a mesh or a failure for good.
class DiroAlephMeshSource : public platform::ChangeNotifier {
 public:
  // Returns the asset's bytes; throws when it cannot be read.
  using Reader = std::function<std::vector<std::uint8_t>()>;
  explicit DiroAlephMeshSource(Reader reader);
  ~DiroAlephMeshSource() override;

  // The process's source, reading "assets/common/aleph.glb" under the assets folder.
  static DiroAlephMeshSource& shared();
  // Where shared() reads from; the application sets it at start, before any emblem.
  static void setAssetsPath(std::filesystem::path assets);

  // Starts the one read if nobody has; no effect afterwards.
  void request();
  bool pending() const { return !mesh_ && !failure_; }
  const AlephMesh* mesh() const { return mesh_ ? &*mesh_ : nullptr; }
  std::exception_ptr failure() const { return failure_; }
  int reads() const { return reads_; }

 private:
  void read();
  Reader reader_;
  std::optional<AlephMesh> mesh_;
  std::exception_ptr failure_;
  sigc::connection idle_;
  int reads_ = 0;
};

class DiroAlephLoader : public Gtk::DrawingArea {
 public:
  struct Options {
    double size = 48;
    std::chrono::milliseconds turnPeriod{5000};
    ui::Argb color = ui::kBlack;
    std::string label = "Loading";
    DiroAlephMeshSource* source = nullptr;      // shared() when null
    ui::FrameSource* frames = nullptr;          // the window's frame clock when null
  };
  explicit DiroAlephLoader(Options options);

  // Whether the turning mesh (not the flat aleph) is drawn, and the turn now (0 to 1).
  bool drawsMesh() const { return source_.mesh() != nullptr; }
  double turn() const { return turn_.value(); }
  bool turning() const { return turn_.isRunning(); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  Options options_;
  DiroAlephMeshSource& source_;
  ui::RepeatingMotion turn_;
  platform::Subscription sourceChanged_;
};

}  // namespace diro::dashboard
