#include <diro/ui/scaled_down_box.h>

#include <cairomm/surface.h>

#include <algorithm>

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
  if (scale() < 1) laid = Gtk::Allocation(allocation.get_x(), allocation.get_y(), designWidth_, designHeight_);
  shown->size_allocate(laid);
}

bool ScaledDownBox::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  Gtk::Widget* shown = child();
  const double factor = scale();
  if (!shown || factor >= 1) return Gtk::Box::on_draw(cr);
  auto picture = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, designWidth_, designHeight_);
  gtk_widget_draw(shown->gobj(), Cairo::Context::create(picture)->cobj());
  cr->save();
  cr->translate((get_allocated_width() - designWidth_ * factor) / 2,
                (get_allocated_height() - designHeight_ * factor) / 2);
  cr->scale(factor, factor);
  cr->set_source(picture, 0, 0);
  cr->paint();
  cr->restore();
  return true;
}

}  // namespace diro::ui
