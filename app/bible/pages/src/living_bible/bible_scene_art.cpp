/*
 * Paints a small landscape for a named art key with cairo calls. on_draw() keeps the finished
 * scene in picture_ and repaints it when the size, the scale factor or the key has changed; other
 * draws just copy it inside rounded corners. ScenePainter layers sky, disc, dots and ground, and
 * then adds the motif that motifOf() finds for the key. setArt() changes the key, renews the
 * accessible name and asks for a redraw.
 */
#include <diro/bible/pages/living_bible/bible_scene_art.h>

#include <diro/ui/color.h>
#include <diro/ui/painting.h>

#include <atkmm/object.h>

#include <cmath>

namespace diro::bible {
namespace {

using ui::Argb;
using ui::withOpacity;

enum class Motif { garden, water, light, building, none };

// Keys are compared exactly: "Garden" is no motif.
Motif motifOf(std::string_view art) {
  if (art == "garden") return Motif::garden;
  if (art == "storm" || art == "ark" || art == "rainbow") return Motif::water;
  if (art == "heaven" || art == "creation") return Motif::light;
  if (art == "palace" || art == "village") return Motif::building;
  // An unknown key is not an error: it gets the default sky, the disc, the dots and the ground,
  // with no motif on top.
  return Motif::none;
}

void fillCircle(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double radius, Argb colour) {
  ui::setSource(cr, colour);
  // Without a new sub-path, cairo would draw a line from the current point to the start of the
  // arc.
  cr->begin_new_sub_path();
  cr->arc(x, y, radius, 0, 2 * M_PI);
  cr->fill();
}

void fillRectangle(const Cairo::RefPtr<Cairo::Context>& cr, double left, double top, double right, double bottom,
                   Argb colour) {
  ui::setSource(cr, colour);
  cr->rectangle(left, top, right - left, bottom - top);
  cr->fill();
}

void strokeLine(const Cairo::RefPtr<Cairo::Context>& cr, double x0, double y0, double x1, double y1, double width,
                Argb colour) {
  ui::setSource(cr, colour);
  cr->set_line_width(width);
  cr->move_to(x0, y0);
  cr->line_to(x1, y1);
  cr->stroke();
}

void paintGarden(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h) {
  for (double x : {0.15 * w, 0.36 * w}) {
    fillRectangle(cr, x - 4, 45, x + 4, 140, 0xFF705C38);
    // Four overlapping circles form a crown, stepping 14 down and switching sides: the first is 16
    // left of the trunk's centre, the next 15 right. The mix runs 0, 0.25, 0.5, 0.75, so the
    // second colour is not reached in full.
    for (int j = 0; j < 4; ++j) {
      const double cx = j % 2 == 1 ? x + 15 : x - 16;
      fillCircle(cr, cx, 45 + 14.0 * j, 24, ui::mix(0xFF234E3D, 0xFF6C9F63, j / 4.0));
    }
  }
  // The stream: a quadratic curve, as the cubic cairo draws.
  const double x0 = 0.55 * w, y0 = 100, cx = 0.3 * w, cy = 130, x1 = 0.62 * w, y1 = h;
  ui::setSource(cr, withOpacity(0xFFB9D4C7, 0.45));
  cr->set_line_width(16);
  cr->move_to(x0, y0);
  // Each cubic control point lies two thirds of the way from an end point to the quadratic one.
  // For the start, y is 100 + 2/3 * (130 - 100) = 120.
  cr->curve_to(x0 + 2.0 / 3 * (cx - x0), y0 + 2.0 / 3 * (cy - y0), x1 + 2.0 / 3 * (cx - x1), y1 + 2.0 / 3 * (cy - y1),
               x1, y1);
  cr->stroke();
}

void paintWater(const Cairo::RefPtr<Cairo::Context>& cr, double w, bool rainbow) {
  ui::setSource(cr, 0xFFB68B51);
  cr->move_to(0.17 * w, 103);
  cr->line_to(0.7 * w, 103);
  cr->line_to(0.64 * w, 130);
  cr->line_to(0.25 * w, 130);
  cr->close_path();
  cr->fill();
  ui::setSource(cr, 0xFFD1B789);
  ui::roundedRectangle(cr, 0.26 * w, 77, 0.34 * w, 29, ui::CornerRadii::all(5));
  cr->fill();
  for (double y : {132.0, 140.0, 148.0}) strokeLine(cr, 0, y, w, y, 2, withOpacity(0xFF8FC5D2, 0.5));
  if (!rainbow) return;
  // Orange, amber, green, light blue and purple (the accent shades A200), outermost first.
  const Argb colours[] = {0xFFFFAB40, 0xFFFFD740, 0xFF69F0AE, 0xFF40C4FF, 0xFFE040FB};
  const double radii[] = {70, 65, 60, 55, 50};
  cr->set_line_width(4);
  // The count must match the length of both arrays. Radii 5 apart with strokes 4 wide leave a gap
  // of 1 between the bands.
  for (int i = 0; i < 5; ++i) {
    ui::setSource(cr, withOpacity(colours[i], 0.6));
    cr->begin_new_sub_path();
    // With y pointing down, the angles from pi to 2 pi run over the top, which gives the upper
    // half of the circle.
    cr->arc(0.7 * w, 98, radii[i], M_PI, 2 * M_PI);
    cr->stroke();
  }
}

void paintBuilding(const Cairo::RefPtr<Cairo::Context>& cr, double w, bool palace) {
  const double top = palace ? 48 : 82;
  for (int i = 0; i < 4; ++i) {
    // At a width of 400 the pillars start at 40, 112, 184 and 256, and the last ends at 274. The
    // lintel runs from 24 to 284, so it reaches past both outer pillars.
    const double left = 0.1 * w + 0.18 * w * i;
    fillRectangle(cr, left, top, left + 18, top + 100, withOpacity(0xFFD9C095, 0.65));
  }
  // The lintel is 12 high and overlaps the pillar tops: for a palace it covers 38 to 50 over
  // pillars from 48, otherwise 74 to 86 over pillars from 82.
  const double lintel = palace ? 38 : 74;
  fillRectangle(cr, 0.06 * w, lintel, 0.71 * w, lintel + 12, 0xFFB89F73);
}

void paintLight(const Cairo::RefPtr<Cairo::Context>& cr, double w) {
  strokeLine(cr, 0.5 * w, 40, 0.5 * w, 138, 2, withOpacity(0xFFFFE0A0, 0.35));
  ui::setSource(cr, withOpacity(0xFFFFE0A0, 0.14));
  cr->save();
  cr->translate(0.5 * w, 125);
  cr->scale(11, 70);
  cr->begin_new_sub_path();
  cr->arc(0, 0, 1, 0, 2 * M_PI);
  // Restored before the fill: cairo stores path points already transformed, so the unit circle
  // remains an ellipse with half-axes 11 and 70 while the context is back to its normal scale.
  cr->restore();
  cr->fill();
}

// The painter of one art key. A painter for the same key as the one before paints nothing
// new.
class ScenePainter {
 public:
  explicit ScenePainter(std::string_view art) : art_(art) {}
  bool shouldRepaint(std::string_view previousArt) const { return previousArt != art_; }

  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h) const {
    const Motif motif = motifOf(art_);
    const bool light = motif == Motif::light;
    struct Sky {
      Argb top, bottom;
    };
    const Sky sky = motif == Motif::garden  ? Sky{0xFF173F3A, 0xFF5C9B71}
                    : motif == Motif::water ? Sky{0xFF14294B, 0xFF557B90}
                    : light                 ? Sky{0xFF141735, 0xFF4C4166}
                                            : Sky{0xFF243B59, 0xFFA88E69};
    auto gradient = Cairo::LinearGradient::create(w / 2, 0, w / 2, h);
    for (auto [offset, colour] : {std::pair{0.0, sky.top}, std::pair{1.0, sky.bottom}}) {
      gradient->add_color_stop_rgba(offset, ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0,
                                    ui::blueOf(colour) / 255.0, ui::alphaOf(colour) / 255.0);
    }
    cr->set_source(gradient);
    cr->rectangle(0, 0, w, h);
    cr->fill();

    fillCircle(cr, 0.72 * w, 0.3 * h, light ? 22 : 18, withOpacity(0xFFFFDE9C, 0.9));
    // The remainders scatter the dots by a fixed rule, so a repaint puts them in the same places.
    // Dot 0 is at 19/101 of the width and 11/100 of the height. A remainder of 71 is at most 70,
    // so no dot lies below 0.7 of the height. Every third one is larger.
    for (int i = 0; i < 28; ++i) {
      const double x = ((47 * i + 19) % 101) / 101.0 * w;
      const double y = ((23 * i + 11) % 71) / 100.0 * h;
      fillCircle(cr, x, y, i % 3 == 0 ? 1.6 : 0.8, withOpacity(ui::kWhite, light ? 0.7 : 0.18));
    }

    // Drawn after the sky, disc and dots so that it covers them, and before the motif, which
    // stands on it. The outline has at least its starting point, so front() is valid.
    const std::vector<std::pair<double, double>> ground = BibleSceneArt::groundOutline(w, h);
    ui::setSource(cr, withOpacity(0xFF122C31, 0.85));
    cr->move_to(ground.front().first, ground.front().second);
    for (std::size_t i = 1; i < ground.size(); ++i) cr->line_to(ground[i].first, ground[i].second);
    cr->close_path();
    cr->fill();

    switch (motif) {
      case Motif::garden:
        paintGarden(cr, w, h);
        break;
      case Motif::water:
        paintWater(cr, w, art_ == "rainbow");
        break;
      case Motif::building:
        paintBuilding(cr, w, art_ == "palace");
        break;
      case Motif::light:
        paintLight(cr, w);
        break;
      case Motif::none:
        break;
    }
  }

 private:
  std::string art_;
};

}  // namespace

BibleSceneArt::BibleSceneArt(std::string art) : art_(std::move(art)) {
  set_hexpand(true);
  announce();
}

BibleSceneArt::~BibleSceneArt() = default;

void BibleSceneArt::setArt(std::string art) {
  // Compared before the move, while both keys are intact. The same key again causes neither a
  // redraw nor a new accessible name.
  if (!ScenePainter(art).shouldRepaint(art_)) return;
  art_ = std::move(art);
  announce();
  queue_draw();
}

void BibleSceneArt::announce() {
  Glib::RefPtr<Atk::Object> accessible = get_accessible();
  if (!accessible) return;
  accessible->set_role(Atk::ROLE_IMAGE);
  accessible->set_name("Illustration of " + art_);
}

void BibleSceneArt::paint(const Cairo::RefPtr<Cairo::Context>& cr, std::string_view art, double width, double height) {
  cr->save();
  // The painters change colour, line width and path settings freely; the save and restore around
  // them keep the caller's context state.
  ScenePainter(art).paint(cr, width, height);
  cr->restore();
}

std::vector<std::pair<double, double>> BibleSceneArt::groundOutline(double w, double h) {
  std::vector<std::pair<double, double>> outline{{0, 0.76 * h}};
  // Points 8 apart along a sine wave between 0.67 and 0.81 of the height. A width of 20 gives x =
  // 0, 8 and 16, followed by the two bottom corners.
  for (double x = 0; x <= w; x += 8) outline.emplace_back(x, (0.74 + 0.07 * std::sin(x / 52)) * h);
  outline.emplace_back(w, h);
  outline.emplace_back(0, h);
  return outline;
}

bool BibleSceneArt::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int width = get_allocated_width();
  const int height = get_allocated_height();
  // There is nothing to paint without an area, and the code below counts on positive dimensions
  // for its surface.
  if (width <= 0 || height <= 0) return true;
  const int scale = get_scale_factor();
  // The surface is measured in device pixels: a width of 300 at scale 2 needs 600. Moving to a
  // screen with another scale therefore also leads to a repaint.
  const bool sized = picture_ && picture_->get_width() == width * scale && picture_->get_height() == height * scale;
  if (!sized || ScenePainter(art_).shouldRepaint(pictureArt_)) {
    picture_ = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width * scale, height * scale);
    auto painting = Cairo::Context::create(picture_);
    // Lets the painters work in widget units while filling the larger surface.
    painting->scale(scale, scale);
    paint(painting, art_, width, height);
    pictureArt_ = art_;
    // Counts real paintings, not draws served from picture_.
    ++paints_;
  }
  cr->save();
  ui::roundedRectangle(cr, 0, 0, width, height, ui::CornerRadii::all(kCornerRadius));
  cr->clip();
  // Undoes the enlargement, so 600 surface pixels cover 300 units again. It follows the clip,
  // whose corner radius is meant in widget units.
  cr->scale(1.0 / scale, 1.0 / scale);
  cr->set_source(picture_, 0, 0);
  cr->paint();
  cr->restore();
  return true;
}

// The height does not depend on the width, so GTK can ask for each on its own.
Gtk::SizeRequestMode BibleSceneArt::get_request_mode_vfunc() const { return Gtk::SIZE_REQUEST_CONSTANT_SIZE; }

void BibleSceneArt::get_preferred_width_vfunc(int& minimum, int& natural) const {
  // Asks for no width of its own; the horizontal expand flag set in the constructor lets it take
  // what the parent has to spare.
  minimum = 0;
  natural = 0;
}

void BibleSceneArt::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = kHeight;
  natural = kHeight;
}

}  // namespace diro::bible
