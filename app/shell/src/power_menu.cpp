/*
 * Builds the power sheet's widgets and the text of its confirmation dialog, without carrying out
 * any power action. Each button closes the route around it with a result: a PowerAction for the
 * three action rows, an empty value for Cancel. The code that showed the sheet reads that result
 * and decides what follows.
 */
#include <diro/shell/power_menu.h>

#include <diro/ui/keys.h>
#include <diro/ui/route.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

namespace diro::shell {
namespace {

// Closes the sheet that holds `widget` with `result`.
void closeSheet(Gtk::Widget& widget, std::any result) {
  // Without a surrounding route, or once that route is no longer active, a press does nothing, so
  // one sheet isn't closed twice.
  if (ui::Route* route = ui::Route::maybeOf(widget); route && route->isActive()) {
    route->close(std::move(result));
  }
}

Gtk::Button* actionRow(Gtk::Box& into, const char* icon, const char* label, const char* key,
                       PowerAction action) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  row->pack_start(*Gtk::make_managed<Gtk::Image>(icon, Gtk::ICON_SIZE_LARGE_TOOLBAR), Gtk::PACK_SHRINK);
  auto* text = Gtk::make_managed<Gtk::Label>(label);
  text->set_xalign(0);
  row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  button->add(*row);
  button->set_relief(Gtk::RELIEF_NONE);
  ui::setKey(*button, key);
  // The PowerAction itself goes into the std::any, so the awaiting side has to ask for that same
  // type to get it back.
  button->signal_clicked().connect([button, action] { closeSheet(*button, action); });
  into.pack_start(*button, Gtk::PACK_SHRINK);
  return button;
}

}  // namespace

std::unique_ptr<Gtk::Widget> buildPowerMenu() {
  auto sheet = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  sheet->set_border_width(16);
  auto* heading = Gtk::make_managed<Gtk::Label>();
  heading->set_markup("<b>Phone power</b>");
  heading->set_xalign(0);
  if (auto accessible = heading->get_accessible()) accessible->set_role(Atk::ROLE_HEADING);
  sheet->pack_start(*heading, Gtk::PACK_SHRINK);
  actionRow(*sheet, "system-shutdown-symbolic", "Power Off", "power-menu-power-off", PowerAction::powerOff);
  actionRow(*sheet, "system-reboot-symbolic", "Restart", "power-menu-restart", PowerAction::restart);
  actionRow(*sheet, "weather-clear-night-symbolic", "Sleep", "power-menu-sleep", PowerAction::sleep);
  auto* cancel = Gtk::make_managed<Gtk::Button>("Cancel");
  cancel->set_relief(Gtk::RELIEF_NONE);
  cancel->set_halign(Gtk::ALIGN_END);
  ui::setKey(*cancel, "power-menu-cancel");
  // An empty result carries no PowerAction, so the flow ends without touching the device.
  cancel->signal_clicked().connect([cancel] { closeSheet(*cancel, {}); });
  sheet->pack_start(*cancel, Gtk::PACK_SHRINK);
  return sheet;
}

ui::AlertDialog powerConfirmation(PowerAction action) {
  // Every action other than powerOff gets the restart wording, so sleep shouldn't be passed; the
  // flow skips confirmation for it.
  const bool off = action == PowerAction::powerOff;
  ui::AlertDialog dialog;
  dialog.title = off ? "Power off this phone?" : "Restart this phone?";
  dialog.message = off ? "DIRO will close safely before the phone powers off."
                       : "DIRO will close safely and the phone will start again.";
  dialog.actions.push_back({"Cancel", false, "power-confirm-cancel", false});
  dialog.actions.push_back({off ? "Power Off" : "Restart", true, "power-confirm-accept", true});
  dialog.scrollable = true;
  return dialog;
}

}  // namespace diro::shell
