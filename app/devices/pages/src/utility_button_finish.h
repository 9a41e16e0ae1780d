#pragma once

// The finish of a utility app's buttons: in the tablet layout the palette-based style
// (the palette's surface, its panel when disabled, the soft accent as the wash, a border in
// the palette's border colour, corners of radius 14); otherwise the shared style of the
// current appearance (awake or dream).

#include <diro/ui/button_finish.h>

#include <gtkmm/widget.h>

namespace diro::devices {

ui::ButtonFinish utilityTabletFinish(const Gtk::Widget& context);
ui::ButtonFinish utilityButtonFinish(const Gtk::Widget& context, bool tablet);

}  // namespace diro::devices
