/*
 * Places the paged view on the stage and draws what moves with it: the cube's turned faces, the
 * faint fan of cards behind a flat swipe, and the page dots. The stage computes the cube's side
 * during allocation, and each face reads that side and the position through callbacks whenever it
 * is laid out or drawn. A turned face is painted into a picture first and then projected, so its
 * widgets never move. The fan likewise asks for its opacity at each draw, so its owner has to
 * queue a redraw when the position changes.
 */
#include "temple_stage.h"

#include <diro/dashboard/suite_catalogue.h>
#include <diro/dashboard/temple_hub.h>
#include <diro/ui/keys.h>
#include <diro/ui/painting.h>
#include <diro/ui/perspective_paint.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/tinted_icon.h>

#include <gdkmm/general.h>

#include <cmath>

namespace diro::dashboard::detail {

TempleStage::TempleStage(Gtk::Widget& view, std::function<bool()> cube) : view_(view), cube_(std::move(cube)) {
  put(view_, 0, 0);
}

// Asking for nothing keeps the pages' own sizes from enlarging the window; the stage takes
// whatever space it is given.
void TempleStage::get_preferred_width_vfunc(int& minimum, int& natural) const { minimum = natural = 0; }
void TempleStage::get_preferred_height_vfunc(int& minimum, int& natural) const { minimum = natural = 0; }

void TempleStage::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  side_ = DiroDashTempleHub::cubeSide(allocation.get_width(), allocation.get_height());
  int minimum = 0, natural = 0;
  // The results are not used, but GTK expects a widget to be measured before it is given a size.
  view_.get_preferred_width(minimum, natural);
  view_.get_preferred_height(minimum, natural);
  Gtk::Allocation placed = allocation;
  if (cube_()) {
    // In an area of 800 by 600 the side is min(520, 760, 560) = 520, so the view starts 140 pixels
    // in and 40 down. A flat view keeps the full area.
    const int side = static_cast<int>(side_);
    placed = Gtk::Allocation(allocation.get_x() + (allocation.get_width() - side) / 2,
                             allocation.get_y() + (allocation.get_height() - side) / 2, side, side);
  }
  view_.size_allocate(placed);
}

CubeFace::CubeFace(int page, std::function<double()> position, std::function<double()> side)
    : page_(page), position_(std::move(position)), side_(std::move(side)) {
  ui::setKey(*this, "temple-cube-face-" + std::to_string(page));
  pack_start(cover_, Gtk::PACK_EXPAND_WIDGET);
}

void CubeFace::setCover(Gtk::Widget& cover) { cover_.add(cover); }

// A positive difference means the page is still ahead: page 5 at position 4.75 gives 0.25, a
// quarter of a step to go.
CubeTurn CubeFace::turn() const {
  const double current = position_();
  return {page_ - current, current, side_()};
}

void CubeFace::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const CubeTurn t = turn();
  // A turned face takes no touches; what it shows is not where its widgets lie, so it also
  // counts as disabled for whoever reads the screen.
  const bool atRest = std::abs(t.diff) <= 0.01;
  if (get_sensitive() != atRest) set_sensitive(atRest);
  // Turned more than halfway away, the face is not what a reader should find on the stage.
  cover_.setHidden(std::abs(t.diff) > 0.5);
  // The face is drawn where the cube stands, not where the paged view slid its page.
  const int width = allocation.get_width();
  // GTK limits drawing to the clip, which is normally the allocation. Two widths are added on both
  // sides, so a face 300 wide at x = 100 may draw from -500 to 1000.
  Gtk::Allocation clip(allocation.get_x() - 2 * width, allocation.get_y(), 5 * width, allocation.get_height());
  set_clip(clip);
}

bool CubeFace::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  std::vector<Gtk::Widget*> children = get_children();
  if (children.empty()) return false;
  Gtk::Widget* child = children.front();
  const CubeTurn t = turn();
  if (!t.visible()) return true;
  const double scale = DiroDashTempleHub::_cubeScale(t.current - std::floor(t.current));
  // At rest the scale comes out as exactly 1, so the widgets are drawn directly and stay sharp,
  // with no picture in between.
  if (std::abs(t.diff) < 1e-9 && scale == 1) return Gtk::Box::on_draw(cr);
  const int width = get_allocated_width(), height = get_allocated_height();
  if (width <= 0 || height <= 0) return true;
  auto picture = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  gtk_widget_draw(child->gobj(), Cairo::Context::create(picture)->cobj());

  DiroDashTempleHub::paintCubeFace(cr, picture, page_, t.current, t.side);
  return true;
}

TempleCurve::TempleCurve(std::function<double()> opacity) : opacity_(std::move(opacity)) {
  set_can_focus(false);
}

void TempleCurve::setLook(const DiroDashPalette& palette) {
  palette_ = palette;
  queue_draw();
}

namespace {

// One small card of the fan: surface, a border in the action colour, the face's icon and name.
Cairo::RefPtr<Cairo::ImageSurface> curveCard(const Gtk::Widget& context, const DiroDashSuiteCategory& category,
                                             const DiroDashPalette& palette, double a) {
  // Rounding up and the minimum of 1 keep the picture valid on a tiny stage. At the largest size,
  // a = 180, the card is 180 by 225.
  const int width = std::max(1, static_cast<int>(std::ceil(a)));
  const int height = std::max(1, static_cast<int>(std::ceil(a * 1.25)));
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  auto cr = Cairo::Context::create(surface);
  // The half-pixel inset puts the one-pixel border on whole pixels.
  ui::roundedRectangle(cr, 0.5, 0.5, width - 1, height - 1, ui::CornerRadii::all(18));
  ui::setSource(cr, palette.surface);
  cr->fill_preserve();
  ui::setSource(cr, palette.action);
  cr->set_line_width(1);
  cr->stroke();

  ui::TintedIcon icon(std::string(category.icon), 24, palette.action);
  auto layout = ui::styledLayout(context, std::string(category.name), {.size = 10, .color = palette.ink}, 1.0,
                                 std::max(1, width - 24));
  layout->set_alignment(Pango::ALIGN_CENTER);
  // For Pango a negative height counts lines, so a long name gets two lines and then an ellipsis.
  layout->set_height(-2);
  layout->set_ellipsize(Pango::ELLIPSIZE_END);
  int textWidth = 0, textHeight = 0;
  layout->get_pixel_size(textWidth, textHeight);
  // Icon, gap and text are centred as one block: with a height of 225 and text 30 high the total
  // is 64, so the icon starts at 80.5 and the text at 114.5.
  const double total = 24 + 10 + textHeight;
  const double top = (height - total) / 2;
  if (Glib::RefPtr<Gdk::Pixbuf> pixbuf = icon.get_pixbuf()) {
    Gdk::Cairo::set_source_pixbuf(cr, pixbuf, (width - 24) / 2.0, top);
    cr->paint();
  }
  cr->move_to(12, top + 34);
  layout->show_in_cairo_context(cr);
  return surface;
}

}  // namespace

bool TempleCurve::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double o = opacity_();
  if (o <= 0) return true;
  const double width = get_allocated_width(), height = get_allocated_height();
  const double a = std::min(width / 4.8, 180.0);
  // The cards overlap, so they are drawn opaque into a group and faded together; fading them
  // singly would let one show through another.
  cr->push_group();
  for (int i = 0; i < kDiroDashSuiteFaces; ++i) {
    // With four cards e runs from -1.5 to 1.5. The outer ones sit 2.25 * 24 = 54 pixels below the
    // middle, the inner ones 6, and they turn in opposite directions.
    const double e = i - 1.5;
    auto card = curveCard(*this, diroDashSuiteCategory(i), palette_, a);
    ui::Matrix4 m = ui::Matrix4::identity();
    m.setEntry(3, 2, 0.001);
    m.rotateY(-0.2 * e);
    cr->save();
    cr->translate(width / 2 + e * a * 0.95, height / 2 + e * e * 24);
    ui::paintInPerspective(cr, card, -card->get_width() / 2.0, -card->get_height() / 2.0, m, {8, 2});
    cr->restore();
  }
  cr->pop_group_to_source();
  cr->paint_with_alpha(o);
  return true;
}

TempleDots::TempleDots() {
  // Four dots of 7 and three gaps of 6 make 46 pixels, which matches the step of 13 used when
  // drawing.
  set_size_request(4 * 7 + 3 * 6, 7);
  set_halign(Gtk::ALIGN_CENTER);
}

// The hub calls this on every rebuild, so unchanged values cause no redraw.
void TempleDots::show(int selected, ui::Argb on, ui::Argb off) {
  if (selected == selected_ && on == on_ && off == off_) return;
  selected_ = selected;
  on_ = on;
  off_ = off;
  queue_draw();
}

bool TempleDots::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  for (int i = 0; i < 4; ++i) {
    cr->arc(3.5 + i * 13, 3.5, 3.5, 0, 2 * M_PI);
    ui::setSource(cr, i == selected_ ? on_ : off_);
    cr->fill();
  }
  return true;
}

}  // namespace diro::dashboard::detail
