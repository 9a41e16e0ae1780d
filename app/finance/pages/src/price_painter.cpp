/*
 * Scales a series of prices and times to the widget's current size and strokes it as one line.
 * `on_draw` computes the path anew from the stored points each time, so a resize needs no extra
 * handling. The points must come in time order, because the first and last give the time span.
 */
#include "price_painter.h"

#include <diro/ui/keys.h>
#include <diro/ui/theme_host.h>

#include <algorithm>

namespace diro::finance {

std::vector<PricePoint> pricePath(const std::vector<ZuVaderezuzChartPoint>& points, double width,
                                  double height) {
  if (points.size() < 2) return {};
  auto [low, high] = std::minmax_element(points.begin(), points.end(),
                                         [](const auto& a, const auto& b) { return a.price < b.price; });
  const double min = low->price;
  // The floor keeps a flat series from dividing by zero: at a constant price of 200 the range is
  // 0.2 and the line lies at the lower inset.
  const double range = std::max(high->price - min, min * 0.001);
  const double first = points.front().time;
  const double span = std::max(points.back().time - first, 1.0);
  const double inset = PricePainter::kInset;
  std::vector<PricePoint> path;
  path.reserve(points.size());
  for (const ZuVaderezuzChartPoint& point : points) {
    // Cairo's y grows downwards, hence the subtraction. With height 100 and prices from 10 to 20,
    // 20 lands at y 8, 15 at 50 and 10 at 92.
    path.push_back({(point.time - first) / span * width,
                    height - inset - (point.price - min) / range * (height - 2 * inset)});
  }
  return path;
}

PricePainter::PricePainter(std::vector<ZuVaderezuzChartPoint> points) : points_(std::move(points)) {
  ui::setKey(*this, "zu-vaderezuz-price-chart");
}

bool PricePainter::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  std::vector<PricePoint> path = pricePath(points_, get_allocated_width(), get_allocated_height());
  if (path.empty()) return true;
  const ui::Argb color = ui::Theme::of(*this).colorScheme.primary;
  cr->set_source_rgba(ui::redOf(color) / 255.0, ui::greenOf(color) / 255.0, ui::blueOf(color) / 255.0,
                      ui::alphaOf(color) / 255.0);
  cr->set_line_width(kStroke);
  cr->move_to(path.front().x, path.front().y);
  for (std::size_t i = 1; i < path.size(); ++i) cr->line_to(path[i].x, path[i].y);
  cr->stroke();
  return true;
}

}  // namespace diro::finance
