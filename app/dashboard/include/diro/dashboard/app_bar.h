#pragma once

// DiroAppBar: the top bar of nearly every page. On a narrow phone screen with large text,
// every icon control is exactly 48 x 48, a row of many icons moves under the toolbar instead of
// overflowing it, and every action that is not an icon (a text or filled button) gets a full
// 48-pixel row of its own under the toolbar. Colours come from the theme (.diro-app-bar).
//
// Without a `usableWidth` of the caller's, the bar follows its own width: when that changes
// (the window turned, a tablet form), it lays its icons out again. It is told whether the
// on-screen keyboard is open, or follows the media query (keyboard_inset.h). Callers that
// finish their buttons (the action finishes of action_finish.h) give the finish for a phone
// and for a tablet: the bar's own back or close button takes the one that holds, and so does
// every action that is a ui::FinishedButton.
//
// DiroCornerControl is the 48 x 48 box used for that; DiroCornerHeader lays out a header row by
// the same rules for pages that build their own header.

#include <diro/ui/button_finish.h>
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

// An icon control for a bar or a page's header: a button showing only `icon` (a theme icon name),
// marked as an icon control, with `tooltip` as its tooltip and its name for assistive
// technology, keyed `key`. Managed: it becomes its container's.
Gtk::Button& diroIconButton(const char* icon, const std::string& tooltip, const std::string& key);

class DiroAppBar : public Gtk::Box {
 public:
  struct Options {
    // The width the bar may use; none: the bar's own width (before it has one,
    // usableWidthOf(bar)).
    std::optional<double> usableWidth;
    // Whether the on-screen keyboard is open; none: as the media query says.
    std::optional<bool> keyboardOpen;
    Gtk::Widget* leading = nullptr;
    Gtk::Widget* title = nullptr;
    bool automaticallyImplyLeading = true;
    std::vector<Gtk::Widget*> leadingActions;
    std::vector<Gtk::Widget*> actions;
    Gtk::Widget* bottom = nullptr;
    double bottomHeight = 0;  // the preferred height of `bottom`
    std::optional<double> toolbarHeight;
    // Only with a leading control; a bar without one gives its title the whole start.
    std::optional<double> leadingWidth;
    // The room on either side of the title; none: the app-bar theme's, else 16.
    std::optional<double> titleSpacing;
    // The bar's own colours (the title takes the foreground) and its elevation, in place of
    // the theme's; an elevation of 0 or less draws no shadow.
    std::optional<ui::Argb> backgroundColor;
    std::optional<ui::Argb> foregroundColor;
    std::optional<double> elevation;
    // The finish of the bar's buttons, and the one on a tablet (a presentation above and a
    // screen of 760 or more); none: plain buttons.
    std::optional<ui::ButtonFinish> buttonFinish;
    std::optional<ui::ButtonFinish> tabletButtonFinish;
  };

  // The widgets in `options` become the bar's (managed) children.
  explicit DiroAppBar(Options options);
  ~DiroAppBar() override;

  // The screen width less the left and right safe-area insets, never below 0.
  static double usableWidthOf(const Gtk::Widget& widget);

  // max(56, toolbarHeight) + the actions' height + the bottom's preferred height.
  double preferredHeight() const;
  double toolbarHeight() const;
  double leadingWidth() const;
  double titleSpacing() const;
  bool iconsBelow() const;
  double iconsHeight() const;
  double actionsHeight() const;
  // The leading control in force (the given one, an implied back or close button, or null).
  Gtk::Widget* leadingControl() const { return leadingControl_; }
  // The width the layout was made for.
  double usableWidth() const { return width_; }
  bool keyboardOpen() const;
  // The button finish in force now (phone or tablet), if the caller gave one.
  const std::optional<ui::ButtonFinish>& buttonFinish() const;
  // New colours of the bar's own (an appearance that changed), for the bar, its title and its
  // icon controls.
  void setColours(ui::Argb background, ui::Argb foreground);

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  double wantedWidth() const;
  // Puts the icons in the toolbar or under it for the width; true when it changed.
  void arrange(double width);
  void placeLeading();
  // The leading slot as wide as its control (none: no room), the title spaced from it.
  void spaceToolbar();
  void onAnchored();
  void applyOwnLook();
  void takeForeground(Gtk::Widget& widget);
  // The theme's icon size for the icons of the bar's icon controls that have none of their own.
  void sizeIcons();
  void applyFinish();

  Options options_;
  double width_ = 0;
  bool tablet_ = false;
  std::vector<Gtk::Widget*> icons_;
  std::vector<Gtk::Widget*> natural_;
  // Each icon in its corner control, held here (a reference of ours) while the layout moves it.
  std::vector<Gtk::Widget*> corners_;
  Gtk::Box toolbar_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box leadingSlot_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box actionsColumn_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box* wrap_ = nullptr;
  Gtk::Widget* leadingControl_ = nullptr;
  bool leadingImplied_ = false;
  int iconSize_ = 0;  // the size the bar last gave its icons
  sigc::connection pendingArrange_;
  sigc::connection anchored_;
  sigc::connection mapped_;
};

class DiroCornerHeader : public Gtk::Box {
 public:
  // A child marked expanded (set_hexpand(true)) splits the header in two rows.
  explicit DiroCornerHeader(std::vector<Gtk::Widget*> children);
};

}  // namespace diro::dashboard
