#pragma once

// The price line of the asset detail page: the chart's points joined in time order, the
// highest price 8 pixels below the top and the lowest 8 above the bottom, times spaced by their
// real distance. Nothing else is drawn; the page's High, Low and date lines carry the scale.

#include <diro/finance/zu_vaderezuz_asset.h>

#include <gtkmm/drawingarea.h>

#include <vector>

namespace diro::finance {

struct PricePoint {
  double x = 0;
  double y = 0;
};

// Where each point lies on a canvas of `width` by `height`; nothing for fewer than 2 points.
// A flat series keeps a range of its price times 0.001, and points at one time a span of 1.
std::vector<PricePoint> pricePath(const std::vector<ZuVaderezuzChartPoint>& points, double width,
                                  double height);

// The line in the theme's primary colour, 2.5 pixels wide.
class PricePainter : public Gtk::DrawingArea {
 public:
  static constexpr double kInset = 8;
  static constexpr double kStroke = 2.5;

  explicit PricePainter(std::vector<ZuVaderezuzChartPoint> points);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  std::vector<ZuVaderezuzChartPoint> points_;
};

}  // namespace diro::finance
