#pragma once

// FlexColumn: children from top to bottom, each as wide as the column, with a fixed gap between
// them. A child of flex 0 keeps its natural height; the height left is shared by the others in
// proportion to their flex, whatever they would ask for (a display over a key pad, 3 : 5).
//
//   ui::FlexColumn column{14};
//   column.append(display, 3);
//   column.append(pad, 5);

#include <diro/ui/child_containers.h>

#include <vector>

namespace diro::ui {

namespace detail {
struct FlexChild {
  Gtk::Widget* widget;
  int flex;
};
}  // namespace detail

class FlexColumn : public detail::ChildListContainer<detail::FlexChild> {
 public:
  explicit FlexColumn(int gap = 0);
  ~FlexColumn() override;

  // Adds `child` (which becomes the column's) below the others.
  void append(Gtk::Widget& child, int flex);

 protected:
  detail::FlexChild entryOf(Gtk::Widget& child) override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  using Child = detail::FlexChild;
  std::vector<const Child*> shown() const;
  void measureHeight(int width, int& minimum, int& natural) const;

  int gap_;
  int nextFlex_ = 0;
};

}  // namespace diro::ui
