#pragma once

// Wrap: children side by side in lines that break when the next child would not fit, as a
// toolbar of buttons that goes onto a second line on a narrow screen or a grid of swatches.
// Children keep their natural widths (never less than their minimum); `spacing` lies between
// neighbours in a line and `runSpacing` between lines. Each line is aligned on its own: at the
// start, in the middle, at the end, or spread so that its first and last child touch the ends.
//
//   ui::Wrap bar({.spacing = 8, .runSpacing = 8, .alignment = ui::WrapAlignment::spaceBetween});
//   bar.add(back);  bar.add(colors);  ...

#include <diro/ui/child_containers.h>

#include <vector>

namespace diro::ui {

enum class WrapAlignment { start, center, end, spaceBetween };

struct WrapOptions {
  int spacing = 0;
  int runSpacing = 0;
  WrapAlignment alignment = WrapAlignment::start;
};

class Wrap : public detail::ChildListContainer<Gtk::Widget*> {
 public:
  explicit Wrap(WrapOptions options = {});
  ~Wrap() override;

  const WrapOptions& options() const { return options_; }
  void setOptions(WrapOptions options);

 protected:
  Gtk::Widget* entryOf(Gtk::Widget& child) override { return &child; }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  struct Placed {
    Gtk::Widget* child;
    int x, y, width, height;
  };
  // Where the shown children go in `width`, and the height that takes.
  std::vector<Placed> layout(int width, int& height) const;

  WrapOptions options_;
};

}  // namespace diro::ui
