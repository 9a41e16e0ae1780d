#pragma once

// The pieces of the Dara canvases that the shared-files canvas draws too: a pan-and-zoom
// viewport over a canvas larger than the screen, and the sphere of one orb (a lit gradient
// ball over a soft glow, with its label above), painted once into a body that every frame
// only places.

#include <diro/files/orb_canvas_geometry.h>

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <pangomm/layout.h>

#include <cstdint>
#include <string>

namespace diro::files::orbs {

// Moves and zooms a canvas under fingers and the wheel: one finger pans, two pan and pinch,
// the wheel zooms about the pointer. Positions are in the viewport's pixels.
class DiroPanZoomViewport {
 public:
  const DiroOrbViewTransform& transform() const { return transform_; }
  void setTransform(const DiroOrbViewTransform& transform) { transform_ = transform; }

  void pan(double dx, double dy);
  // Zoomed by `factor` about `focal`, within 0.0001..2.5.
  void zoom(double factor, DiroOrbPoint focal);
  DiroOrbPoint toCanvas(DiroOrbPoint viewportPoint) const;
  DiroOrbPoint toViewport(DiroOrbPoint canvasPoint) const;
  // Applies the transform to `cr`.
  void apply(const Cairo::RefPtr<Cairo::Context>& cr) const;

 private:
  DiroOrbViewTransform transform_;
};

struct DiroOrbSphereLook {
  std::uint32_t colour = 0xFF1565C0;
  // The orb something is about to be dropped on: a cyan ring and a brighter glow.
  bool target = false;
};

// The sphere of `diameter` centred at (x, y).
void paintDiroOrbSphere(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double diameter,
                        const DiroOrbSphereLook& look);

// One orb's body as every frame draws it: `diameter` wide and diameter + 40 high (the label in
// the top 20 units, the sphere, 20 free units), with `icon` drawn in the sphere's middle.
// The surface reaches this far beyond the box on every side, for the glow.
inline constexpr int kDiroOrbBodyBleed = 36;
struct DiroOrbBody {
  Cairo::RefPtr<Cairo::ImageSurface> surface;
  double diameter = 0;
};
// Draws a painted body with its sphere centred at `centre`.
void placeDiroOrbBody(const Cairo::RefPtr<Cairo::Context>& cr, const DiroOrbBody& body, DiroOrbPoint centre);
DiroOrbBody paintDiroOrbBody(const Glib::RefPtr<Pango::Layout>& label, std::uint32_t labelColour,
                             const std::string& icon, double diameter, const DiroOrbSphereLook& look);

}  // namespace diro::files::orbs
