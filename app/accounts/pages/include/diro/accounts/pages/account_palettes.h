#pragma once

// The palette the account screens and the screens opened from them wear on a wide screen.

#include <diro/dashboard/dash_palette.h>

#include <gtkmm/widget.h>

namespace diro::accounts {

// On a screen at least 760 pixels wide, the dashboard palette above `context` (the nearest
// presentation's, else that of the dashboard extension of the theme in force); below that, or
// when there is none, null.
const dashboard::DiroDashPalette* accountTabletPalette(const Gtk::Widget& context);

}  // namespace diro::accounts
