#include <diro/ui/scaled_down_box.h>

#include <cairomm/context.h>
#include <cairomm/surface.h>

#include <algorithm>
#include <cmath>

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
  auto picture = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  {
    auto context = Cairo::Context::create(picture);
    context->translate(before, above);
    gtk_widget_draw(shown->gobj(), context->cobj());
  }
  cr->save();
  cr->translate((get_allocated_width() - designWidth_ * factor) / 2 - before * factor,
                (get_allocated_height() - designHeight_ * factor) / 2 - above * factor);
  cr->scale(factor, factor);
  cr->set_source(picture, 0, 0);
  cr->paint();
  cr->restore();
  return true;
}

}  // namespace diro::ui
