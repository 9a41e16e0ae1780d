#include "page_stack.h"

#include <algorithm>
#include <cmath>

namespace diro::ui::detail {

PageStack::PageStack() = default;

PageStack::~PageStack() { removeAll(); }

PageStack::Page* PageStack::find(Gtk::Widget& widget) {
  auto found =
      std::find_if(children_.begin(), children_.end(), [&](const Page& page) { return page.widget == &widget; });
  return found == children_.end() ? nullptr : &*found;
}

void PageStack::addPage(Gtk::Widget& page) { add(page); }

StackedPage PageStack::entryOf(Gtk::Widget& child) {
  // Hidden until shown: a child that is not child-visible is never mapped.
  gtk_widget_set_child_visible(child.gobj(), false);
  return Page{&child, {}};
}

void PageStack::letGo(StackedPage& page) { page.widget->set_opacity(1); }

void PageStack::order(const std::vector<Gtk::Widget*>& bottomFirst) {
  std::vector<Page> ordered;
  for (Gtk::Widget* widget : bottomFirst) {
    if (Page* page = find(*widget)) ordered.push_back(*page);
  }
  for (const Page& page : children_) {
    if (std::find(bottomFirst.begin(), bottomFirst.end(), page.widget) == bottomFirst.end()) ordered.push_back(page);
  }
  children_ = std::move(ordered);
  queue_draw();
}

void PageStack::setShown(Gtk::Widget& page, bool shown) {
  if (!find(page) || gtk_widget_get_child_visible(page.gobj()) == shown) return;
  gtk_widget_set_child_visible(page.gobj(), shown);
  // A page shown before the stack has its size is placed by the first allocation.
  if (Page* held = find(page); shown && held && allocated_) allocate(*held);
  queue_resize();
}

void PageStack::present(Gtk::Widget& page, PagePresentation presentation) {
  Page* held = find(page);
  if (!held || held->presentation == presentation) return;
  held->presentation = presentation;
  page.set_opacity(presentation.opacity);
  allocate(*held);
  queue_draw();
}

// As a homogeneous stack: as large as the largest page, so switching pages never resizes.
template <class Measure>
void PageStack::largest(int& minimum, int& natural, Measure measure) const {
  minimum = natural = 0;
  for (const Page& page : children_) {
    if (!page.widget->get_visible()) continue;
    int pageMinimum = 0, pageNatural = 0;
    measure(*page.widget, pageMinimum, pageNatural);
    minimum = std::max(minimum, pageMinimum);
    natural = std::max(natural, pageNatural);
  }
}

void PageStack::get_preferred_width_vfunc(int& minimum, int& natural) const {
  largest(minimum, natural, [](Gtk::Widget& page, int& m, int& n) { page.get_preferred_width(m, n); });
}

void PageStack::get_preferred_height_vfunc(int& minimum, int& natural) const {
  largest(minimum, natural, [](Gtk::Widget& page, int& m, int& n) { page.get_preferred_height(m, n); });
}

void PageStack::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  largest(minimum, natural,
          [width](Gtk::Widget& page, int& m, int& n) { page.get_preferred_height_for_width(width, m, n); });
}

void PageStack::get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const {
  largest(minimum, natural,
          [height](Gtk::Widget& page, int& m, int& n) { page.get_preferred_width_for_height(height, m, n); });
}

void PageStack::allocate(Page& page) {
  if (!allocated_ || !page.widget->get_visible() || !gtk_widget_get_child_visible(page.widget->gobj())) return;
  Gtk::Allocation area = get_allocation();
  int minimum = 0, natural = 0;  // GTK wants a child measured before it is placed
  page.widget->get_preferred_width(minimum, natural);
  page.widget->get_preferred_height_for_width(area.get_width(), minimum, natural);
  area.set_y(area.get_y() + int(std::lround(page.presentation.offsetFraction * area.get_height())));
  page.widget->size_allocate(area);
}

void PageStack::on_size_allocate(Gtk::Allocation& allocation) {
  // The stack's clip stays its own allocation, so a page moved down draws nothing below it.
  set_allocation(allocation);
  allocated_ = true;
  for (Page& page : children_) allocate(page);
}

}  // namespace diro::ui::detail
