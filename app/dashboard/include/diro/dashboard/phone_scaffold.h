#pragma once

// DiroPhoneScaffold: the page body of the native programs on a phone: a large home button
// across the top ("diro-phone-home", with the press sound) over the page, and a back handler
// that never lets the system's back action remove the page: a refused back calls onBack when
// the page is the one shown (never from a hidden retained tab).
//
// Colours come from the presentation's palette above; without one from the caller's colours;
// then, inside an appearance scope, the theme and the appearance (awake teal, dream gold);
// else the native programs' own dark blue.

#include <diro/dashboard/filled_strip.h>
#include <diro/ui/color.h>
#include <diro/ui/route.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::ui {
class TintedIcon;
}  // namespace diro::ui

namespace diro::dashboard {

struct DiroPhoneScaffoldLook {
  ui::Argb background;
  ui::Argb header;
  ui::Argb border;
  ui::Argb button;
  ui::Argb onButton;
  int labelWeight;
  bool operator==(const DiroPhoneScaffoldLook&) const = default;
};

// The colours for a scaffold placed under `context`.
DiroPhoneScaffoldLook diroPhoneScaffoldLook(const Gtk::Widget& context, std::optional<ui::Argb> backgroundColor,
                                            std::optional<ui::Argb> headerColor);

class DiroPhoneScaffold : public Gtk::Box {
 public:
  struct Options {
    std::function<void()> onBack;  // required
    std::function<void()> onHome;  // required
    std::optional<ui::Argb> backgroundColor;
    std::optional<ui::Argb> headerColor;
    std::string homeLabel = "DIRO Home";
    bool showHeader = true;
    std::string homeSemanticLabel = "Return to DIRO Home";
  };

  DiroPhoneScaffold(Options options, std::unique_ptr<Gtk::Widget> child);
  ~DiroPhoneScaffold() override;

  // The colours in force now.
  DiroPhoneScaffoldLook look() const;
  Gtk::Button& homeButton() { return home_; }
  Gtk::Label& homeLabel() { return label_; }
  ui::TintedIcon& homeIcon() { return *icon_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_hierarchy_changed(Gtk::Widget* previous) override;
  void on_map() override;

 private:
  class HomeButton;
  void restyle();
  void guardRoute();
  bool onPopAttempt();

  Options options_;
  std::unique_ptr<Gtk::Widget> child_;
  std::unique_ptr<DiroFilledStrip> header_;
  Gtk::Button& home_;
  ui::TintedIcon* icon_ = nullptr;
  Gtk::Label label_;
  std::weak_ptr<ui::Route> route_;
  platform::Subscription guard_;
  sigc::connection pendingGuard_;
};

}  // namespace diro::dashboard
