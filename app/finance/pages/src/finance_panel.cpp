/*
 * Keeps one content widget and changes what stands around it: a dashboard surface on a tablet, a
 * card on a phone, or no wrapper for the tab strip form on a phone. setTablet() makes the switch,
 * and the constructor calls it too.
 */
#include "finance_panel.h"

#include <diro/dashboard/dash_backdrop.h>
#include <diro/ui/keys.h>

#include "page_parts.h"

namespace diro::finance {

namespace {

constexpr int kPhoneMargin = 18;
constexpr double kSurfaceMargin = 22;
constexpr double kTabStripMargin = 8;

}  // namespace

FinancePanel::FinancePanel(std::unique_ptr<Gtk::Widget> content, Form form)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), form_(form), forms_(*this, std::move(content)) {
  tablet_ = true;  // so that the first call builds the phone form
  setTablet(false);
}

void FinancePanel::setTablet(bool tablet) {
  // Asking for the current mode again stops here, so no second wrapper is built.
  if (tablet == tablet_) return;
  tablet_ = tablet;
  if (tablet) {
    dashboard::DiroDashSurface::Options options;
    options.insets = dashboard::DiroDashSurfaceInsets::all(form_ == Form::tabStrip ? kTabStripMargin : kSurfaceMargin);
    auto* surface = Gtk::make_managed<dashboard::DiroDashSurface>(options);
    ui::setKey(*surface, "zu-vaderezuz-panel-surface");
    forms_.show(surface, surface);
    return;
  }
  if (form_ == Form::tabStrip) {
    forms_.show(nullptr, nullptr);
    return;
  }
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  forms_.show(card, &parts::cardBody(*card, kPhoneMargin, 0));
}

}  // namespace diro::finance
