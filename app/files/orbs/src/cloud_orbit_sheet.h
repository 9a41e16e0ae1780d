#pragma once

// The sheet a Cloud Orbit opens in: 88 % of the screen's height, inside the safe area, its top
// corners cut (bevelled in the awake appearance, round otherwise), with an overlay host of its
// own so that the screen's messages show inside the sheet.

#include <diro/ui/route_result.h>

#include <gtkmm/widget.h>

#include <memory>

namespace diro::files::orbs {

ui::RouteResult showCloudOrbitSheet(const Gtk::Widget& context, std::unique_ptr<Gtk::Widget> screen);

}  // namespace diro::files::orbs
