#pragma once

// The painting of the Dara canvases: the view of a pan-and-zoom viewport (DiroPanZoomViewport,
// orb_canvas_geometry.h) applied to cairo, and the sphere of one orb (a lit gradient ball over a
// soft glow, with its label above), painted once into a body that every frame only places.

#include <diro/files/orb_canvas_geometry.h>

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <pangomm/layout.h>

#include <cstdint>
#include <string>

namespace diro::files::orbs {

// The canvas under `cr` as `transform` shows it in the viewport.
void applyDiroOrbView(const Cairo::RefPtr<Cairo::Context>& cr, const DiroOrbViewTransform& transform);

struct DiroOrbSphereLook {
  std::uint32_t colour = 0xFF1565C0;
  // How far the orb is lit as the one something is about to be dropped on, from 0 (at rest: a
  // faint white ring and a glow of its colour) to 1 (a cyan ring and a brighter cyan glow);
  // between the two while the highlight comes or goes.
  double target = 0;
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
