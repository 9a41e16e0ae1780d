#include <diro/dashboard/dash_route_frame.h>

#include <diro/ui/keys.h>

namespace diro::dashboard {
namespace {

void wire(Gtk::Button& button, const char* icon, const char* tooltip, const char* key,
          std::function<void()> action) {
  button.set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  button.set_relief(Gtk::RELIEF_NONE);
  button.set_tooltip_text(tooltip);
  ui::setKey(button, key);
  button.set_sensitive(static_cast<bool>(action));
  if (action) button.signal_clicked().connect([action = std::move(action)] { action(); });
}

}  // namespace

DiroDashRouteFrame::DiroDashRouteFrame(std::function<void()> homeAction,
                                       std::function<void()> templeAction,
                                       std::function<void()> accountAction,
                                       std::unique_ptr<Gtk::Widget> page)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), bar_(Gtk::ORIENTATION_HORIZONTAL, 4),
      page_(std::move(page)) {
  ui::setKey(*this, "diro-route-frame");
  bar_.get_style_context()->add_class("diro-app-bar");
  bar_.set_border_width(4);
  wire(home_, "go-home-symbolic", "Home", "route-frame-home", std::move(homeAction));
  wire(temple_, "view-app-grid-symbolic", "Rorade Zizer", "route-frame-temple", std::move(templeAction));
  wire(account_, "avatar-default-symbolic", "Software sign in", "route-frame-account",
       std::move(accountAction));
  bar_.pack_start(home_, Gtk::PACK_SHRINK);
  bar_.pack_start(temple_, Gtk::PACK_SHRINK);
  bar_.pack_end(account_, Gtk::PACK_SHRINK);
  pack_start(bar_, Gtk::PACK_SHRINK);
  if (page_) {
    page_->set_hexpand(true);
    page_->set_vexpand(true);
    pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
  }
}

}  // namespace diro::dashboard
