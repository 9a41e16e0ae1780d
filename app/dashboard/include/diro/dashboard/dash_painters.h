#pragma once

// The painters of the dashboard materials. Each is an immutable record of the values it paints
// with; a layer is repainted exactly when one of them differs from the previous painter's.
// Every texture is computed from loop indices alone (no randomness, no images), so two paints
// of one size give the same pixels.

#include <diro/ui/color.h>
#include <diro/ui/painting.h>

#include <cairomm/context.h>
#include <cairomm/surface.h>

#include <functional>
#include <optional>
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
  // Whether the weave of this colour and size is kept now.
  bool kept(double width, double height) const;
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

// The two soft shadows under a surface: its rounded shape offset down and spread in fading
// steps, a deep wide one and a near narrow one.
struct SurfaceShadowPainter {
  ui::Argb deep;
  ui::Argb near;
  CornerRadii radii;
  // How many whole pixels past each side of the surface's own rectangle the shadows touch.
  struct Reach {
    int left, top, right, bottom;
  };
  static Reach reach();
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) const;
  bool operator==(const SurfaceShadowPainter&) const = default;
};

// The shadows of one surface painted once into a picture and composited from it at every
// paint: a repaint of part of a still surface (a light moving over the page above it) costs one
// image instead of sixteen translucent fills. The picture is painted again when the painter,
// the size or the scale differs from the last paint's, and a surface whose picture would
// exceed kMaxPixels has its shadows painted directly instead of kept.
class KeptSurfaceShadows {
 public:
  // Makes the picture: `width` x `height` in user units at the given scale.
  using MakeSurface = std::function<Cairo::RefPtr<Cairo::Surface>(int width, int height)>;
  static constexpr long kMaxPixels = 1L << 20;

  // Paints the shadows of a `width` x `height` surface at the origin of `cr`.
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, const SurfaceShadowPainter& painter, int width,
             int height, int scale, const MakeSurface& make);
  void drop();
  bool kept() const { return static_cast<bool>(picture_); }
  // How often the picture was painted.
  int renders() const { return renders_; }

 private:
  struct Key {
    SurfaceShadowPainter painter;
    int width, height, scale;
    bool operator==(const Key&) const = default;
  };
  Cairo::RefPtr<Cairo::Surface> picture_;
  std::optional<Key> key_;
  int renders_ = 0;
};

using ui::roundedRectangle;
using ui::setSource;

}  // namespace diro::dashboard
