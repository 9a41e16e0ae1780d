/*
 * Launches one installed app as it opens and shows how that launch stands, with a button that
 * leads back. The constructor builds a fixed frame, an app bar and a responsive chrome around one
 * column, and then starts the launch through the controller. Later changes come as a controller
 * notification or as a switch between phone and tablet size; both end in rebuild(), which empties
 * the column and fills it again from the controller's current state. The controller is kept by
 * reference and has to outlive the screen.
 */
#include <diro/rings/pages/app_session_screen.h>

#include "rings_page_parts.h"

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/platform/task.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/own_look.h>
#include <diro/ui/tinted_icon.h>

namespace diro::rings::pages {

DiroAppSessionScreen::DiroAppSessionScreen(devices::DiroAppsController& controller, devices::DiroLinuxApp app)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), controller_(controller), app_(std::move(app)) {
  ui::setKey(*this, "app-session");
  get_style_context()->add_class("diro-scaffold");
  pack_start(ringsAppBar(app_.title, nullptr, {}), Gtk::PACK_SHRINK);
  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  content->set_halign(Gtk::ALIGN_CENTER);
  content->set_valign(Gtk::ALIGN_CENTER);
  content->set_margin_start(24);
  content->set_margin_end(24);
  // Taken before the move below, which leaves the local pointer empty; the chrome holds the column
  // from then on, and rebuild() refills it through content_.
  content_ = content.get();
  chrome_ = Gtk::make_managed<dashboard::DiroDashResponsiveChrome>(
      false, std::move(content), [](Gtk::Container& slot) {
        return dashboard::diroDashTabletCard(slot, kTabletMaxWidth, kTabletMaxHeight, "app-session-card");
      });
  chrome_->set_vexpand(true);
  pack_start(*chrome_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // Listening starts before the launch at the end, so a change reported as soon as the launch
  // begins already reaches rebuild().
  changes_ = controller_.listen([this] { rebuild(); });
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { applyLook(); });
  rebuild();
  // The application runs on after the screen is gone: the launch belongs to the controller.
  platform::spawn(controller_.launch(app_), "Opening an installed app");
}

DiroAppSessionScreen::~DiroAppSessionScreen() {
  changes_ = {};
  lookSoon_.cancel();
}

void DiroAppSessionScreen::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // The tree may not change while GTK lays the screen out: change it right after.
  if (dashboard::diroIsTablet(*this) != tablet_) lookSoon_.ask();
}

void DiroAppSessionScreen::applyLook() {
  const bool tablet = dashboard::diroIsTablet(*this);
  if (tablet == tablet_) return;
  // Stored before the rebuild: the new widgets can cause another size allocation, which then finds
  // the size class unchanged and asks for nothing more.
  tablet_ = tablet;
  chrome_->setTablet(tablet_);
  rebuild();
}

void DiroAppSessionScreen::rebuild() {
  clearChildren(*content_);
  if (tablet_) {
    auto* icon = Gtk::make_managed<ui::TintedIcon>("view-app-grid-symbolic", 56,
                                                   dashboard::diroCommunityAccent(*this, 0xFFD9B557));
    ui::setKey(*icon, "app-session-icon");
    content_->pack_start(*icon, Gtk::PACK_SHRINK);
    Gtk::Label& title = ringsLabel(app_.title, "diro-headline-small", "app-session-title", true);
    ui::setOwnLook(title, "font-family: 'Libre Caslon Display', serif;");
    content_->pack_start(title, Gtk::PACK_SHRINK);
  }
  if (controller_.launching()) {
    dashboard::DiroAlephLoader& loader = ringsLoadingEmblem(88);
    ui::setKey(loader, "app-session-loading");
    content_->pack_start(loader, Gtk::PACK_SHRINK);
  }
  // The controller's error takes the line when there is one, otherwise kClosed.
  content_->pack_start(ringsLabel(controller_.inventoryError().value_or(kClosed), "diro-body-large",
                                  "app-session-message", true),
                       Gtk::PACK_SHRINK);
  auto* back = Gtk::make_managed<Gtk::Button>("Back to Apps");
  back->get_style_context()->add_class("diro-text");
  back->set_halign(Gtk::ALIGN_CENTER);
  ui::setKey(*back, "app-session-back");
  back->signal_clicked().connect([this] { ui::popPageFrom(*this); });
  content_->pack_start(*back, Gtk::PACK_SHRINK);
  content_->show_all();
}

}  // namespace diro::rings::pages
