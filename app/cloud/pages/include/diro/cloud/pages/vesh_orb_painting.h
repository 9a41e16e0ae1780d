#pragma once

// How one orb of the shared-files canvas is painted. The sphere turns with the orbit, so it is
// painted again at every tick, from a gradient and two ring rectangles kept until its size
// changes; the face (the icon in the sphere, the check mark of a selected orb and the label
// under it) is painted once into a surface and only placed at every tick.

#include <diro/cloud/vesh_orbit_layout.h>

#include <cairomm/context.h>
#include <cairomm/pattern.h>
#include <cairomm/surface.h>
#include <pangomm/layout.h>

#include <cstdint>
#include <optional>
#include <string>

namespace diro::cloud::pages {

// The lit ball of one orb with its two rings, painted into a square `size` wide at (0, 0).
class DiroVeshSpherePainter {
 public:
  DiroVeshSpherePainter(int hueSeed, bool highlighted) : hueSeed_(hueSeed), highlighted_(highlighted) {}

  int hueSeed() const { return hueSeed_; }
  bool highlighted() const { return highlighted_; }
  // A painter made for other inputs only repaints when the seed or the highlight differ.
  bool differsFrom(const DiroVeshSpherePainter& other) const {
    return hueSeed_ != other.hueSeed_ || highlighted_ != other.highlighted_;
  }

  // `rotation` is the orbit's value, 0..1 for one turn.
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double size, double rotation);
  // How often the gradient and the rings were worked out.
  int shapesMade() const { return shapesMade_; }

 private:
  struct Shapes {
    double size = 0;
    double radius = 0;
    Cairo::RefPtr<Cairo::RadialGradient> fill;
    // The two rings' rectangles, centred on the sphere.
    double ringWidth = 0;
    double ringHeight = 0;
  };
  const Shapes& shapesFor(double size);

  int hueSeed_;
  bool highlighted_;
  std::optional<Shapes> shapes_;
  int shapesMade_ = 0;
};

// The base colour of a sphere: hue (seed + 175) mod 360, saturation 0.45, value 0.78, opaque.
std::uint32_t diroVeshSphereColour(int hueSeed);

// The face of one orb in its box (`diameter` wide, diameter + 45 high): the white icon of 30 in
// the sphere's middle, the check mark of a selected orb at its top right, the label centred
// under it in at most two lines.
struct DiroVeshOrbFace {
  std::string label;
  bool stacked = false;
  bool selected = false;
  double diameter = kDiroVeshOrbDiameter;
  std::uint32_t ink = 0xFFFFFFFF;
  bool operator==(const DiroVeshOrbFace&) const = default;
};

// The face painted at `scale` device pixels per unit: a surface of the box's size at that scale.
Cairo::RefPtr<Cairo::ImageSurface> paintDiroVeshOrbFace(const DiroVeshOrbFace& face, double scale,
                                                        const Pango::FontDescription& font);
// Draws a face painted at `scale` with the box's top-left corner at (x, y) of `cr`'s units.
void placeDiroVeshOrbFace(const Cairo::RefPtr<Cairo::Context>& cr, const Cairo::RefPtr<Cairo::ImageSurface>& face,
                          double scale, double x, double y);
// The glow around the sphere area of a combine target, `diameter` wide at (0, 0).
void paintDiroVeshCombineGlow(const Cairo::RefPtr<Cairo::Context>& cr, double diameter);

}  // namespace diro::cloud::pages
