/*
 * Paints the hallway, the door and the path from the size each widget has at the moment of
 * drawing, so a resize needs no stored geometry. The colours are constants and do not follow the
 * page's look. Only the hallway holds state: setPicture() stores the doors, the selection and the
 * laid-out words, and on_draw() reads them.
 */
#include "doorways_art.h"

#include <diro/ui/color.h>
#include <diro/ui/own_look.h>

#include <gtkmm/eventbox.h>

#include <cmath>

namespace diro::desktop::doorways {
namespace {

constexpr ui::Argb kBackdrop = 0xFF070B18;
constexpr ui::Argb kPale = 0xFFBDE4F4;
constexpr ui::Argb kGold = 0xFFF4C95D;
constexpr ui::Argb kLine = 0xFFC8D6E8;
constexpr ui::Argb kDoorFill = 0xFF10254B;

// Splits an ARGB colour into cairo's range of 0 to 1: the red of kGold is 0xF4, 244 / 255, about
// 0.957. The opacity multiplies the colour's own alpha.
void source(const Cairo::RefPtr<Cairo::Context>& cr, ui::Argb colour, double opacity = 1) {
  cr->set_source_rgba(((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0,
                      opacity * ((colour >> 24) & 0xFF) / 255.0);
}

void dot(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double radius, ui::Argb colour) {
  source(cr, colour);
  cr->arc(x, y, radius, 0, 2 * M_PI);
  cr->fill();
}

Glib::RefPtr<Pango::Layout> word(Gtk::Widget& context, const char* text, double scale) {
  Glib::RefPtr<Pango::Layout> layout = context.create_pango_layout(text);
  Pango::FontDescription font = layout->get_context()->get_font_description();
  // An absolute size is in device units, not points, so the screen's resolution does not scale it
  // again: a scale of 1.5 gives 16.5 pixels.
  font.set_absolute_size(11 * scale * PANGO_SCALE);
  font.set_weight(Pango::WEIGHT_ULTRABOLD);
  layout->set_font_description(font);
  int width = 0, height = 0;
  layout->get_pixel_size(width, height);  // laid out at once
  return layout;
}

}  // namespace

std::unique_ptr<Gtk::Widget> doorwaysArt(bool palette, std::unique_ptr<Gtk::Widget> painting) {
  if (!palette) return painting;
  auto backdrop = std::make_unique<Gtk::EventBox>();
  ui::setOwnLook(*backdrop, "background-color: " + ui::cssColor(kBackdrop) + "; border-radius: 18px;");
  backdrop->add(*Gtk::manage(painting.release()));
  return backdrop;
}

HallwayLabelLayout::HallwayLabelLayout(Gtk::Widget& context, double textScale, int fontsGeneration)
    : textScale_(textScale),
      fontsGeneration_(fontsGeneration),
      left_(word(context, "LEFT", textScale)),
      right_(word(context, "RIGHT", textScale)) {}

HallwayLabelLayout::~HallwayLabelLayout() = default;

HallwayDiagram::HallwayDiagram() { set_size_request(-1, 112); }

void HallwayDiagram::setPicture(DoorList doors, int selected, std::shared_ptr<const HallwayLabelLayout> labels) {
  // The lists and words are compared by pointer, so an equal list in a new object still repaints.
  if (doors == doors_ && selected == selected_ && labels == labels_) return;
  doors_ = std::move(doors);
  selected_ = selected;
  labels_ = std::move(labels);
  queue_draw();
}

bool HallwayDiagram::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  auto line = [&] {
    source(cr, kLine, 0.55);
    cr->set_line_width(2);
  };
  line();
  for (double y : {0.34 * h, 0.72 * h}) {
    cr->move_to(18, y);
    cr->line_to(w - 18, y);
  }
  cr->stroke();
  if (doors_) {
    for (const DiroDoorwaysDoor& door : *doors_) {
      const bool left = door.side == DiroDoorSide::left;
      const double y = left ? 0.34 * h : 0.72 * h;
      // Maps a position from 0 to 1 onto the wall between its insets of 18: at a width of 336,
      // position 0.5 lands on 18 + 0.5 * 300 = 168.
      const double x = 18 + door.position * (w - 36);
      const bool chosen = door.number == selected_;
      dot(cr, x, y, chosen ? 7 : 4, chosen ? kGold : kPale);
      // dot() has changed the source colour, so the line's has to be set again before each tick.
      line();
      cr->move_to(x, y);
      // Ticks point away from the corridor: up from the left wall, down from the right one.
      cr->line_to(x, left ? y - 13 : y + 13);
      cr->stroke();
    }
  }
  if (labels_) {
    source(cr, kLine);
    cr->move_to(18, 0);
    labels_->left()->show_in_cairo_context(cr);
    int width = 0, height = 0;
    labels_->right()->get_pixel_size(width, height);
    // Subtracting the word's own height lets it end at the bottom edge at any text scale.
    cr->move_to(18, h - height);
    labels_->right()->show_in_cairo_context(cr);
  }
  return true;
}

bool DoorOutline::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  const double x0 = 0.25 * w, x1 = 0.75 * w, y0 = 8, y1 = h - 8, r = 8;
  // Keeps cairo from joining an earlier point to the first corner. The arcs run clockwise from the
  // top right, and cairo draws the straight sides between them.
  cr->begin_new_sub_path();
  cr->arc(x1 - r, y0 + r, r, -M_PI / 2, 0);
  cr->arc(x1 - r, y1 - r, r, 0, M_PI / 2);
  cr->arc(x0 + r, y1 - r, r, M_PI / 2, M_PI);
  cr->arc(x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2);
  cr->close_path();
  source(cr, kDoorFill);
  // Keeps the path, so the same outline can be stroked.
  cr->fill_preserve();
  source(cr, kPale);
  cr->set_line_width(3);
  cr->stroke();
  dot(cr, 0.68 * w, 0.53 * h, 5, kGold);
  return true;
}

bool GodSpeedPath::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  const double points[3][2] = {{0.12 * w, 0.52 * h}, {0.5 * w, 0.22 * h}, {0.88 * w, 0.52 * h}};
  source(cr, kPale);
  cr->set_line_width(3);
  cr->move_to(points[0][0], points[0][1]);
  for (int i = 1; i < 3; ++i) cr->line_to(points[i][0], points[i][1]);
  cr->stroke();
  // Drawn after the line, so the dots cover its ends and its bend.
  for (const auto& point : points) dot(cr, point[0], point[1], 8, kGold);
  return true;
}

}  // namespace diro::desktop::doorways
