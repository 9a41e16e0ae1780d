#include <diro/ui/scaled_down_box.h>

#include <cairomm/context.h>
#include <cairomm/surface.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace diro::ui {

ScaledDownBox::ScaledDownBox(int designWidth, int designHeight)
    : designWidth_(std::max(1, designWidth)), designHeight_(std::max(1, designHeight)) {}

void ScaledDownBox::setDesignSize(int width, int height) {
  designWidth_ = std::max(1, width);
  designHeight_ = std::max(1, height);
  queue_resize();
}

double ScaledDownBox::scale() const {
  const int width = get_allocated_width(), height = get_allocated_height();
  if (width <= 0 || height <= 0) return 1;
  return std::min({1.0, double(width) / designWidth_, double(height) / designHeight_});
}

namespace {

struct PictureRect {
  int x, y, width, height;
};

// The parts of a `width` x `height` picture, painted at (originX, originY) scaled by `factor`,
// that a paint into the clip of `cr` samples: each rectangle of the clip in the picture's
// pixels, grown by the reach of the filter that scales it down (a pixel of the result mixes
// about 1 / factor pixels of the picture each way), within the picture.
std::vector<PictureRect> partsToDraw(const Cairo::RefPtr<Cairo::Context>& cr, double originX, double originY,
                                     double factor, int width, int height) {
  std::vector<cairo_rectangle_t> shown;
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr->cobj());
  if (list->status == CAIRO_STATUS_SUCCESS) {
    shown.assign(list->rectangles, list->rectangles + list->num_rectangles);
  } else {
    // A clip that is not a set of rectangles in these units (a turned context): its extents.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(cr->cobj(), &x0, &y0, &x1, &y1);
    shown.push_back({x0, y0, x1 - x0, y1 - y0});
  }
  cairo_rectangle_list_destroy(list);
  const int reach = static_cast<int>(std::ceil(2 / factor)) + 2;
  std::vector<PictureRect> parts;
  for (const cairo_rectangle_t& rect : shown) {
    const int x0 = std::max(0, static_cast<int>(std::floor((rect.x - originX) / factor)) - reach);
    const int y0 = std::max(0, static_cast<int>(std::floor((rect.y - originY) / factor)) - reach);
    const int x1 = std::min(width, static_cast<int>(std::ceil((rect.x + rect.width - originX) / factor)) + reach);
    const int y1 = std::min(height, static_cast<int>(std::ceil((rect.y + rect.height - originY) / factor)) + reach);
    if (x1 > x0 && y1 > y0) parts.push_back({x0, y0, x1 - x0, y1 - y0});
  }
  return parts;
}

}  // namespace

Gtk::Widget* ScaledDownBox::child() const {
  std::vector<Gtk::Widget*> children = const_cast<ScaledDownBox*>(this)->get_children();
  return children.empty() ? nullptr : children.front();
}

// It asks for no room of its own: it takes what its parent gives and fits the child into it.
void ScaledDownBox::get_preferred_width_vfunc(int& minimum, int& natural) const { minimum = natural = 0; }
void ScaledDownBox::get_preferred_height_vfunc(int& minimum, int& natural) const { minimum = natural = 0; }

void ScaledDownBox::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  Gtk::Widget* shown = child();
  if (!shown) return;
  int minimum = 0, natural = 0;
  shown->get_preferred_width(minimum, natural);
  shown->get_preferred_height(minimum, natural);
  // Laid out at the design size when the box is smaller, else at the box's own.
  Gtk::Allocation laid = allocation;
  const double factor = scale();
  if (factor < 1) laid = Gtk::Allocation(allocation.get_x(), allocation.get_y(), designWidth_, designHeight_);
  shown->size_allocate(laid);
  if (factor >= 1) return;
  // What the child draws beyond its place (a shadow) is drawn scaled down too: the box's clip
  // holds it.
  const Gtk::Allocation clip = shown->get_clip();
  const double left = allocation.get_x() + (allocation.get_width() - designWidth_ * factor) / 2 +
                      (clip.get_x() - laid.get_x()) * factor;
  const double top = allocation.get_y() + (allocation.get_height() - designHeight_ * factor) / 2 +
                     (clip.get_y() - laid.get_y()) * factor;
  GdkRectangle scaled{static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
                      static_cast<int>(std::ceil(clip.get_width() * factor)) + 1,
                      static_cast<int>(std::ceil(clip.get_height() * factor)) + 1};
  GdkRectangle own{allocation.get_x(), allocation.get_y(), allocation.get_width(), allocation.get_height()};
  GdkRectangle both;
  gdk_rectangle_union(&own, &scaled, &both);
  set_clip(Gtk::Allocation(both.x, both.y, both.width, both.height));
}

bool ScaledDownBox::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  Gtk::Widget* shown = child();
  const double factor = scale();
  if (!shown) return false;
  // Unscaled, the child is drawn as it lies. (Not through GtkBox's own drawing: the box never
  // lays its own parts out, and GTK warns of a box drawn with negative dimensions.)
  if (factor >= 1) {
    propagate_draw(*shown, cr);
    return false;
  }
  // The picture holds all the child draws, what it draws beyond its place included (a card's
  // shadow): cut at the design size, a shadow showed as a grey square behind the card's corners.
  const Gtk::Allocation laid = shown->get_allocation();
  const Gtk::Allocation clip = shown->get_clip();
  const int before = std::max(0, laid.get_x() - clip.get_x()), above = std::max(0, laid.get_y() - clip.get_y());
  const int width = std::max(designWidth_ + before, clip.get_width()), height = std::max(designHeight_ + above, clip.get_height());
  const double originX = (get_allocated_width() - designWidth_ * factor) / 2 - before * factor;
  const double originY = (get_allocated_height() - designHeight_ * factor) / 2 - above * factor;
  // Only the part of it that this repaint shows is drawn: a light moving over a still page
  // repaints a strip or a square of it many times a second, and the whole child drawn each
  // time, then sent to the window, was most of what that page cost while nothing on it moved.
  const std::vector<PictureRect> parts = partsToDraw(cr, originX, originY, factor, width, height);
  if (parts.empty()) return true;
  int left = width, top = height, right = 0, bottom = 0;
  for (const PictureRect& part : parts) {
    left = std::min(left, part.x);
    top = std::min(top, part.y);
    right = std::max(right, part.x + part.width);
    bottom = std::max(bottom, part.y + part.height);
  }
  // Whole pixels of the full picture, so that each lies where it would in the whole. (Through
  // a clip the scaled-down paint samples a picture a rounding apart from a paint of all of it, a
  // few levels on sharp edges, as it did when the whole picture was drawn at every repaint.)
  auto picture = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, right - left, bottom - top);
  {
    auto context = Cairo::Context::create(picture);
    for (const PictureRect& part : parts) context->rectangle(part.x - left, part.y - top, part.width, part.height);
    context->clip();
    context->translate(before - left, above - top);
    gtk_widget_draw(shown->gobj(), context->cobj());
  }
  cr->save();
  cr->translate(originX, originY);
  cr->scale(factor, factor);
  cr->set_source(picture, left, top);
  cr->paint();
  cr->restore();
  return true;
}

}  // namespace diro::ui
