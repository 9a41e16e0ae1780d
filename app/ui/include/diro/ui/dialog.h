#pragma once

// Dialogs: showDialog pushes any content as a centred dialog on the outermost navigator above
// `context` (the nearest one without useRootNavigator) and returns its result;
// showAlertDialog builds the common one of a title, a message and a row of actions, each of
// which closes the dialog with its value (or, with `onPressed`, does its own work first).
//
//   std::optional<bool> sure = co_await showAlertDialog(*this, AlertDialog{
//       .title = "Restart this phone?",
//       .actions = {{.label = "Cancel", .value = false}, {.label = "Restart", .value = true,
//                    .filled = true}}}).as<bool>();

#include <diro/ui/modal_route.h>
#include <diro/ui/route_result.h>

#include <gdkmm/rgba.h>
#include <gtkmm/button.h>
#include <gtkmm/widget.h>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {

struct DialogOptions {
  std::string key;
  bool barrierDismissible = true;
  std::optional<Gdk::RGBA> barrierColor;
  bool useRootNavigator = true;
  RouteSettings settings;
};

struct DialogAction {
  std::string label;
  // What the dialog completes with when the action is pressed; empty for nothing.
  std::any value;
  std::string key;
  // A filled button (the main action) rather than a text button.
  bool filled = false;
  // An icon (a GTK icon name) before the label.
  std::string icon;
  // When given, a press runs this instead of closing the dialog: an action that first has
  // work to do closes the dialog itself (Route::maybeOf(button)->close(value)) once it is done.
  std::function<void(Gtk::Button& button)> onPressed;
};

struct AlertDialog {
  std::string title;
  std::string message;
  // Shown below the message, when given.
  std::unique_ptr<Gtk::Widget> content;
  std::vector<DialogAction> actions;
  // The title, message and content scroll when they do not fit.
  bool scrollable = false;
};

RouteResult showDialog(const Gtk::Widget& context, std::unique_ptr<Gtk::Widget> content,
                       DialogOptions options = {});

RouteResult showAlertDialog(const Gtk::Widget& context, AlertDialog alert,
                            DialogOptions options = {});

// The content of an alert dialog, for callers that push the route themselves.
std::unique_ptr<Gtk::Widget> buildAlertDialog(AlertDialog alert);

}  // namespace diro::ui
