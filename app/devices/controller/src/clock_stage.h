#pragma once

// The sleep clock's stage: the whole area the clock covers, holding the face (a square of side
// min(0.88 × width, 0.58 × height), centred; key "sleep-clock-face") and, above it, the twelve
// hour orbs (keys "sleep-clock-hour-0" to "-11") on a ring of 0.415 × the side, orb 0 at the top
// and the others clockwise.
//
// The face is its own repaint layer: its painter's picture is kept in an image and painted
// again only when a new painter asks for it, never when an orb above it moves.

#include "clock_artwork.h"

#include <diro/devices/hour_orb.h>
#include <diro/ui/placed_widget.h>

#include <cairomm/surface.h>
#include <gtkmm/container.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace diro::devices::clock {

// The stage gives the face its place and size.
class ClockFaceLayer : public ui::PlacedWidget {
 public:

  void setPainter(const DiroClockPainter& painter);
  // How often the layer's picture was painted.
  int paints() const { return paints_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  std::optional<DiroClockPainter> painter_;
  Cairo::RefPtr<Cairo::ImageSurface> picture_;
  bool stale_ = true;
  int pictureWidth_ = 0, pictureHeight_ = 0, pictureScale_ = 0;
  int paints_ = 0;
};

class ClockStage : public Gtk::Container {
 public:
  static constexpr int kOrbs = 12;

  // `sideChanged` runs when the face's side changes, while the stage is laid out and before the
  // orbs are placed, so the owner can size the orbs for it.
  explicit ClockStage(std::function<void(int side)> sideChanged);
  ~ClockStage() override;

  ClockFaceLayer& face() { return *face_; }
  const ClockFaceLayer& face() const { return *face_; }
  DiroHourOrb& orb(int index) { return *orbs_[index]; }
  // The face's side (0 before the first layout).
  int side() const { return side_; }

  static int sideFor(int width, int height);
  // The centre of orb `index` in a face of `side`, from the face's top left corner.
  static ClockPoint orbCentre(int index, double side);

 protected:
  void on_remove(Gtk::Widget* child) override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  GType child_type_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  std::vector<Gtk::Widget*> children() const;

  std::function<void(int)> sideChanged_;
  // Managed children of the stage, the face first: they go when the stage goes.
  ClockFaceLayer* face_ = nullptr;
  std::array<DiroHourOrb*, kOrbs> orbs_{};
  int side_ = 0;
};

}  // namespace diro::devices::clock
