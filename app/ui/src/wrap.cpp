/*
 * Lays out children in lines from left to right and starts a new line when the next child does not
 * fit. Measuring and placing share one layout pass, so the height asked for matches the lines
 * placed at the same width. Hidden children take neither room nor spacing.
 */
#include <diro/ui/wrap.h>
#include <diro/ui/widget_tree.h>

#include <algorithm>

namespace diro::ui {

Wrap::Wrap(WrapOptions options) : options_(options) {}

Wrap::~Wrap() {
  while (!children_.empty()) removeAndDestroy(*this, *children_.back());
}

void Wrap::setOptions(WrapOptions options) {
  options_ = options;
  queue_resize();
}

// At least as wide as the widest child; naturally, every child on one line.
void Wrap::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  int shown = 0;
  for (Gtk::Widget* child : children_) {
    if (!child->get_visible()) continue;
    int childMinimum = 0, childNatural = 0;
    child->get_preferred_width(childMinimum, childNatural);
    minimum = std::max(minimum, childMinimum);
    natural += childNatural;
    ++shown;
  }
  if (shown > 1) natural += options_.spacing * (shown - 1);
}

// With no width given, the height is the one needed at the minimum width.
void Wrap::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int width = 0, ignored = 0;
  get_preferred_width_vfunc(width, ignored);
  get_preferred_height_for_width_vfunc(width, minimum, natural);
}

void Wrap::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  int height = 0;
  layout(width, height);
  minimum = natural = height;
}

void Wrap::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

// Places the visible children from the origin and sets `height` to the total. With width 100,
// spacing 10 and children 40, 40 and 30 wide, the first two fill 90; the third would need 130 and
// starts a new line.
std::vector<Wrap::Placed> Wrap::layout(int width, int& height) const {
  std::vector<Placed> placed;
  std::vector<Placed> line;
  int lineWidth = 0;
  int lineHeight = 0;
  int y = 0;
  auto finishLine = [&] {
    if (line.empty()) return;
    // A child whose minimum exceeds the width makes the line too long; the free space is then 0,
    // not negative.
    const int free = std::max(0, width - lineWidth);
    int offset = 0;
    int gap = options_.spacing;
    switch (options_.alignment) {
      case WrapAlignment::start:
        break;
      case WrapAlignment::center:
        offset = free / 2;
        break;
      case WrapAlignment::end:
        offset = free;
        break;
      case WrapAlignment::spaceBetween:
        // Integer division leaves a remainder: 11 free pixels among three children add 5 to each
        // gap, and the last pixel falls before the last child.
        if (line.size() > 1) gap += free / static_cast<int>(line.size() - 1);
        break;
    }
    int x = offset;
    for (std::size_t i = 0; i < line.size(); ++i) {
      Placed& child = line[i];
      // The last child of a spread line ends at the edge, whatever the rounding.
      if (options_.alignment == WrapAlignment::spaceBetween && line.size() > 1 && i + 1 == line.size()) {
        x = std::max(x, width - child.width);
      }
      child.x = x;
      child.y = y;
      x += child.width + gap;
      placed.push_back(child);
    }
    y += lineHeight + options_.runSpacing;
    line.clear();
    lineWidth = 0;
    lineHeight = 0;
  };
  for (Gtk::Widget* child : children_) {
    if (!child->get_visible()) continue;
    int minimumWidth = 0, naturalWidth = 0;
    child->get_preferred_width(minimumWidth, naturalWidth);
    // The natural width, cut to the room there is but not below the minimum: for 50 to 120, a
    // width of 100 gives 100 and a width of 40 gives 50.
    const int childWidth = std::min(std::max(minimumWidth, naturalWidth), std::max(minimumWidth, width));
    const int needed = line.empty() ? childWidth : lineWidth + options_.spacing + childWidth;
    if (!line.empty() && needed > width) finishLine();
    int minimumHeight = 0, naturalHeight = 0;
    child->get_preferred_height_for_width(childWidth, minimumHeight, naturalHeight);
    // Worked out again because finishLine may just have emptied the line, which makes `needed`
    // stale.
    lineWidth = line.empty() ? childWidth : lineWidth + options_.spacing + childWidth;
    lineHeight = std::max(lineHeight, naturalHeight);
    // A child keeps its natural height and sits at the top of its line, even beside a taller one.
    line.push_back({child, 0, 0, childWidth, naturalHeight});
  }
  finishLine();
  // Each finished line adds the run spacing below it; the last line's is taken off again.
  height = placed.empty() ? 0 : y - options_.runSpacing;
  return placed;
}

void Wrap::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  int height = 0;
  for (const Placed& child : layout(allocation.get_width(), height)) {
    // Layout positions count from the widget's own corner, so the allocation's origin is added.
    Gtk::Allocation area(allocation.get_x() + child.x, allocation.get_y() + child.y, child.width, child.height);
    child.child->size_allocate(area);
  }
}

}  // namespace diro::ui
