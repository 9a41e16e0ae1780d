#include <diro/dashboard/dash_painters.h>

#include <algorithm>
#include <cmath>

namespace diro::dashboard {
namespace {

constexpr double kPi = 3.14159265358979323846;

void addStop(const Cairo::RefPtr<Cairo::Gradient>& gradient, double offset, ui::Argb colour) {
  gradient->add_color_stop_rgba(offset, ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0,
                                ui::blueOf(colour) / 255.0, ui::alphaOf(colour) / 255.0);
}

// A radial gradient centred at an alignment (-1..1 across the box) with a radius that is a
// fraction of the box's shorter side, from `inner` to `outer`, over the whole box.
void radialPool(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height, double alignX,
                double alignY, double radius, ui::Argb inner, ui::Argb outer) {
  const double cx = width / 2 + alignX * width / 2;
  const double cy = height / 2 + alignY * height / 2;
  auto gradient = Cairo::RadialGradient::create(cx, cy, 0, cx, cy, radius * std::min(width, height));
  addStop(gradient, 0, inner);
  addStop(gradient, 1, outer);
  cr->set_source(gradient);
  cr->rectangle(0, 0, width, height);
  cr->fill();
}

void line(const Cairo::RefPtr<Cairo::Context>& cr, double x0, double y0, double x1, double y1) {
  cr->move_to(x0, y0);
  cr->line_to(x1, y1);
  cr->stroke();
}

}  // namespace

void AmbientLightPainter::paint(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h) const {
  cr->save();
  radialPool(cr, w, h, -0.8, -0.7, 1.15, ui::withOpacity(accent, night ? 0.12 : 0.16), ui::withOpacity(accent, 0));
  radialPool(cr, w, h, 0.7, -0.15, 0.85, ui::withOpacity(primary, night ? 0.24 : 0.13), ui::withOpacity(primary, 0));
  radialPool(cr, w, h, -0.6, -0.95, 0.95, ui::withOpacity(ui::kWhite, night ? 0.055 : 0.42),
             ui::withOpacity(ui::kWhite, 0));
  setSource(cr, ui::withOpacity(primary, night ? 0.11 : 0.055));
  cr->set_line_width(0.17 * std::min(w, h));
  cr->move_to(-0.15 * w, 0.64 * h);
  cr->curve_to(0.22 * w, -0.12 * h, 0.65 * w, 1.2 * h, 1.12 * w, 0.17 * h);
  cr->stroke();
  cr->restore();
}

void LinenWeavePainter::paint(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h) const {
  cr->save();
  // Threads of one opacity share one path, so a full-screen weave is a handful of strokes.
  cr->set_line_width(0.4);
  for (int shade = 0; shade < 5; ++shade) {
    for (int i = shade; i * 2.2 < h; i += 5) {
      const double y = i * 2.2 + (i % 3) * 0.18;
      cr->move_to(0, y);
      cr->line_to(w, y + 0.45);
    }
    setSource(cr, ui::withOpacity(thread, (night ? 0.024 : 0.028) + shade * 0.002));
    cr->stroke();
  }
  for (int i = 0; i * 2.8 < w; ++i) {
    const double x = i * 2.8 + (i % 4) * 0.13;
    cr->move_to(x, 0);
    cr->line_to(x + 0.35, h);
  }
  setSource(cr, ui::withOpacity(thread, night ? 0.020 : 0.024));
  cr->stroke();
  cr->set_line_width(0.35);
  for (int i = 0; i * 2.8 < w; i += 3) {
    const double x = i * 2.8 + (i % 4) * 0.13;
    cr->move_to(x + 0.65, 0);
    cr->line_to(x + 1.0, h);
  }
  setSource(cr, ui::withOpacity(ui::kWhite, night ? 0.022 : 0.13));
  cr->stroke();
  cr->restore();
}

std::vector<std::pair<double, double>> GlassGrainPainter::dots(double w, double h) {
  std::vector<std::pair<double, double>> result;
  for (int r = 0; r * 6 < h; ++r) {
    for (int c = 0; c * 7 < w; ++c) {
      result.emplace_back(c * 7 + ((r * 13 + c * 7) % 5), r * 6 + ((r * 3 + c * 11) % 4));
    }
  }
  return result;
}

void GlassGrainPainter::paint(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h) const {
  cr->save();
  setSource(cr, ui::withOpacity(grain, night ? 0.035 : 0.026));
  for (const auto& [x, y] : dots(w, h)) cr->rectangle(x, y, 0.6, 0.6);
  cr->fill();
  cr->restore();
}

void SurfaceEdgePainter::paint(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h) const {
  cr->save();
  roundedRectangle(cr, 0.5, 0.5, w - 1, h - 1, radii);
  setSource(cr, ui::withOpacity(border, 0.65));
  cr->set_line_width(0.7);
  cr->stroke();
  setSource(cr, rim);
  cr->set_line_width(0.8);
  line(cr, radii.topLeft, 1, w - radii.topRight, 1);
  cr->restore();
}

}  // namespace diro::dashboard
