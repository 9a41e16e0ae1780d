#pragma once

// DiroAppBar: the top bar of nearly every page. On a narrow phone screen with large text,
// every icon control is exactly 48 x 48, a row of many icons moves under the toolbar instead of
// overflowing it, and every action that is not an icon (a text or filled button) gets a full
// 48-pixel row of its own under the toolbar. Colours come from the theme (.diro-app-bar).
//
// DiroCornerControl is the 48 x 48 box used for that; DiroCornerHeader lays out a header row by
// the same rules for pages that build their own header.

#include <diro/ui/color.h>

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>

#include <memory>
#include <optional>
#include <vector>

namespace diro::dashboard {

class DiroCornerControl : public Gtk::EventBox {
 public:
  static constexpr int kExtent = 48;
  explicit DiroCornerControl(Gtk::Widget& child);

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
};

// Whether `widget` counts as an icon control: a button showing only an image (or carrying the
// "diro-icon" style class), a menu button, or a DiroCornerControl.
bool diroIsIconControl(const Gtk::Widget& widget);

class DiroAppBar : public Gtk::Box {
 public:
  struct Options {
    double usableWidth = 0;  // normally usableWidthOf(page)
    Gtk::Widget* leading = nullptr;
    Gtk::Widget* title = nullptr;
    bool automaticallyImplyLeading = true;
    std::vector<Gtk::Widget*> leadingActions;
    std::vector<Gtk::Widget*> actions;
    Gtk::Widget* bottom = nullptr;
    double bottomHeight = 0;  // the preferred height of `bottom`
    std::optional<double> toolbarHeight;
    std::optional<double> leadingWidth;
    // The bar's own colours (the title takes the foreground) and its elevation, in place of
    // the theme's; an elevation of 0 or less draws no shadow.
    std::optional<ui::Argb> backgroundColor;
    std::optional<ui::Argb> foregroundColor;
    std::optional<double> elevation;
  };

  // The widgets in `options` become the bar's (managed) children.
  explicit DiroAppBar(Options options);

  // The screen width less the left and right safe-area insets, never below 0.
  static double usableWidthOf(const Gtk::Widget& widget);

  // max(56, toolbarHeight) + the actions' height + the bottom's preferred height.
  double preferredHeight() const;
  double toolbarHeight() const;
  double leadingWidth() const;
  bool iconsBelow() const;
  double iconsHeight() const;
  double actionsHeight() const;
  // The leading control in force (the given one, an implied back or close button, or null).
  Gtk::Widget* leadingControl() const { return leadingControl_; }

 private:
  void placeLeading();
  void onAnchored();
  void applyOwnLook();

  Options options_;
  std::vector<Gtk::Widget*> icons_;
  std::vector<Gtk::Widget*> natural_;
  Gtk::Box toolbar_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box leadingSlot_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box actionsColumn_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Widget* leadingControl_ = nullptr;
  bool leadingImplied_ = false;
};

class DiroCornerHeader : public Gtk::Box {
 public:
  // A child marked expanded (set_hexpand(true)) splits the header in two rows.
  explicit DiroCornerHeader(std::vector<Gtk::Widget*> children);
};

}  // namespace diro::dashboard
