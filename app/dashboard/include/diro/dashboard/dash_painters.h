#pragma once

// The painters of the dashboard materials. Each is an immutable record of the values it paints
// with; a layer is repainted exactly when one of them differs from the previous painter's.
// Every texture is computed from loop indices alone (no randomness, no images), so two paints
// of one size give the same pixels.

#include <diro/ui/color.h>
#include <diro/ui/painting.h>

#include <cairomm/context.h>
#include <cairomm/surface.h>

#include <utility>
#include <vector>

namespace diro::dashboard {

struct AmbientLightPainter {
  ui::Argb primary;
  ui::Argb accent;
  bool night;
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) const;
  bool operator==(const AmbientLightPainter&) const = default;
};

struct LinenWeavePainter {
  ui::Argb thread;
  bool night;
  // Paints the weave, drawn once for each colour and size in use and kept for the next paint.
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) const;
  // Paints the same weave without keeping it, for a caller that keeps what it paints (the
  // backdrop's layer): a kept copy of the window-sized weave would be a second megabyte.
  void paintWithoutKeeping(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) const;
  bool operator==(const LinenWeavePainter&) const = default;

 private:
  Cairo::RefPtr<Cairo::ImageSurface> weave(double width, double height) const;
};

struct GlassGrainPainter {
  ui::Argb grain;
  bool night;
  // The top-left corners of the 0.6-pixel dots, row by row.
  static std::vector<std::pair<double, double>> dots(double width, double height);
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) const;
  bool operator==(const GlassGrainPainter&) const = default;
};

using ui::CornerRadii;

struct SurfaceEdgePainter {
  ui::Argb border;
  ui::Argb rim;
  CornerRadii radii;
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) const;
  bool operator==(const SurfaceEdgePainter&) const = default;
};

using ui::roundedRectangle;
using ui::setSource;

}  // namespace diro::dashboard
