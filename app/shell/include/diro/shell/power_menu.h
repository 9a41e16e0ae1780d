#pragma once

// The phone power menu (a bottom sheet) and the confirmation of the destructive actions.

#include <diro/ui/dialog.h>

#include <gtkmm/widget.h>

#include <memory>

namespace diro::shell {

enum class PowerAction { powerOff, restart, sleep };

// The sheet's content: "Phone power", the three actions (each closes the sheet with its
// action) and "Cancel" (closes it with nothing).
std::unique_ptr<Gtk::Widget> buildPowerMenu();

// The confirmation of powerOff or restart: answers true or false.
ui::AlertDialog powerConfirmation(PowerAction action);

}  // namespace diro::shell
