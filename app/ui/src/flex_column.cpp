/*
 * Stacks its visible children from top to bottom with a gap between them and shares the spare
 * height among the flexible ones. append() leaves the flex factor in nextFlex_, where entryOf()
 * picks it up for the child being added. Measuring and placing both work from shown(), so a hidden
 * child takes neither height nor a gap.
 */
#include <diro/ui/flex_column.h>
#include <diro/ui/widget_tree.h>

#include <algorithm>

namespace diro::ui {

FlexColumn::FlexColumn(int gap) : gap_(gap) {}

// Ends only because each removal takes the last entry out of children_.
FlexColumn::~FlexColumn() {
  while (!children_.empty()) removeAndDestroy(*this, *children_.back().widget);
}

void FlexColumn::append(Gtk::Widget& child, int flex) {
  // A negative factor counts as 0, which means the child keeps its natural height.
  nextFlex_ = std::max(0, flex);
  add(child);
}

detail::FlexChild FlexColumn::entryOf(Gtk::Widget& child) {
  const Child entry{&child, nextFlex_};
  // Reset, so that a child later added without append() does not inherit this factor.
  nextFlex_ = 0;
  return entry;
}

std::vector<const FlexColumn::Child*> FlexColumn::shown() const {
  std::vector<const Child*> shown;
  for (const Child& child : children_) {
    if (child.widget->get_visible()) shown.push_back(&child);
  }
  return shown;
}

void FlexColumn::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  for (const Child* child : shown()) {
    int m = 0, n = 0;
    child->widget->get_preferred_width(m, n);
    // The column is as wide as its widest child, so widths take the maximum where heights are
    // summed.
    minimum = std::max(minimum, m);
    natural = std::max(natural, n);
  }
}

void FlexColumn::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void FlexColumn::measureHeight(int width, int& minimum, int& natural) const {
  const std::vector<const Child*> children = shown();
  // Three children have two gaps, 16 in all for a gap of 8. The max keeps an empty column at 0
  // instead of minus one gap.
  minimum = natural = gap_ * std::max(0, static_cast<int>(children.size()) - 1);
  for (const Child* child : children) {
    int m = 0, n = 0;
    // A negative width stands for a width not yet known.
    if (width < 0) {
      child->widget->get_preferred_height(m, n);
    } else {
      child->widget->get_preferred_height_for_width(width, m, n);
    }
    minimum += m;
    natural += n;
  }
}

void FlexColumn::get_preferred_height_vfunc(int& minimum, int& natural) const { measureHeight(-1, minimum, natural); }

void FlexColumn::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  measureHeight(width, minimum, natural);
}

void FlexColumn::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  const std::vector<const Child*> children = shown();
  const int width = allocation.get_width();
  int left = allocation.get_height() - gap_ * std::max(0, static_cast<int>(children.size()) - 1);
  int flexTotal = 0;
  std::vector<int> heights(children.size(), 0);
  for (std::size_t i = 0; i < children.size(); ++i) {
    int minimumWidth = 0, naturalWidth = 0;  // GTK wants a child measured before it is placed
    children[i]->widget->get_preferred_width(minimumWidth, naturalWidth);
    if (children[i]->flex > 0) {
      flexTotal += children[i]->flex;
      continue;
    }
    int minimum = 0, natural = 0;
    children[i]->widget->get_preferred_height_for_width(width, minimum, natural);
    // A fixed child gets its natural height even when the column is shorter; left may then fall
    // below zero, is raised to 0 after the loop, and the flexible children get nothing.
    heights[i] = natural;
    left -= natural;
  }
  left = std::max(0, left);
  // The flexible children share what is left; the last one takes the rounding.
  int given = 0, flexSeen = 0;
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (children[i]->flex == 0) continue;
    flexSeen += children[i]->flex;
    // Each height is the difference between two running totals, so rounding loses no pixel: 100
    // left over for factors 1, 1 and 1 gives totals of 33, 66 and 100, and heights of 33, 33 and
    // 34.
    const int upTo = flexTotal > 0 ? left * flexSeen / flexTotal : 0;
    heights[i] = upTo - given;
    given = upTo;
  }
  int y = allocation.get_y();
  for (std::size_t i = 0; i < children.size(); ++i) {
    Gtk::Allocation place(allocation.get_x(), y, width, heights[i]);
    children[i]->widget->size_allocate(place);
    y += heights[i] + gap_;
  }
}

}  // namespace diro::ui
