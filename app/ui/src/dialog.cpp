/*
 * Builds alert dialogs and pushes dialog content as modal routes onto a navigator. showAlertDialog
 * turns a description into a widget and hands it to showDialog, which settles the barrier and key,
 * wraps the content in a ModalRoute and returns what the push gives. Inside an alert, a button
 * either runs its own callback or closes the route around it with its value.
 */
#include <diro/ui/dialog.h>

#include <diro/ui/fitting_scroller.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/theme_host.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/buttonbox.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

namespace diro::ui {
namespace {

// Owns the content given to an alert dialog, which GTK must not delete behind its back.
class AlertDialogContent : public Gtk::Box {
 public:
  explicit AlertDialogContent(AlertDialog alert)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), extra_(std::move(alert.content)) {
    set_border_width(24);
    auto* texts = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16));
    if (!alert.title.empty()) {
      auto* title = Gtk::manage(new Gtk::Label(alert.title));
      title->get_style_context()->add_class("diro-dialog-title");
      title->set_xalign(0);
      title->set_line_wrap(true);
      title->set_max_width_chars(40);
      texts->pack_start(*title, Gtk::PACK_SHRINK);
    }
    if (!alert.message.empty()) {
      auto* message = Gtk::manage(new Gtk::Label(alert.message));
      message->set_xalign(0);
      message->set_line_wrap(true);
      message->set_max_width_chars(50);
      texts->pack_start(*message, Gtk::PACK_SHRINK);
    }
    if (extra_) texts->pack_start(*extra_, Gtk::PACK_EXPAND_WIDGET);
    if (alert.scrollable) {
      auto* scroller = Gtk::manage(new FittingScroller());
      // Only the vertical direction scrolls; with the horizontal policy at never, long text has to
      // wrap.
      scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
      // FittingScroller corrects its height request only while this is on, so the dialog's fit to
      // wrapped text depends on it.
      scroller->set_propagate_natural_height(true);
      scroller->set_propagate_natural_width(true);
      scroller->add(*texts);
      pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
    } else {
      pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    }
    if (!alert.actions.empty()) {
      auto* row = Gtk::manage(new Gtk::ButtonBox(Gtk::ORIENTATION_HORIZONTAL));
      row->set_layout(Gtk::BUTTONBOX_END);
      row->set_spacing(8);
      // Taken by non-const reference, because the callback or the value is moved out of the action
      // into the click handler.
      for (DialogAction& action : alert.actions) {
        auto* button = Gtk::manage(new Gtk::Button(action.label));
        if (!action.key.empty()) setKey(*button, action.key);
        if (action.filled) button->get_style_context()->add_class("diro-filled");
        if (!action.icon.empty()) {
          button->set_image_from_icon_name(action.icon, Gtk::ICON_SIZE_BUTTON);
          button->set_always_show_image(true);
        }
        // A callback replaces the default handler: the action's value is then not used, and
        // closing the dialog is up to the callback, which gets the button to find its route from.
        if (action.onPressed) {
          button->signal_clicked().connect([button, pressed = std::move(action.onPressed)] { pressed(*button); });
        } else {
          button->signal_clicked().connect([button, value = std::move(action.value)] {
            // The route is looked up at the click, since the button is in no route yet while the
            // dialog is being built. With no route around it, the click does nothing.
            if (Route* route = Route::maybeOf(*button)) route->close(value);
          });
        }
        row->pack_start(*button, Gtk::PACK_SHRINK);
      }
      pack_start(*row, Gtk::PACK_SHRINK);
    }
    show_all();
  }

  ~AlertDialogContent() override {
    // The destructor body runs before extra_ is destroyed, so the content leaves its container
    // while both still exist, and the unique_ptr alone then deletes it. The parent is asked for,
    // not assumed, as it differs between layouts and may be null.
    if (extra_ && extra_->get_parent()) extra_->get_parent()->remove(*extra_);
  }

 private:
  std::unique_ptr<Gtk::Widget> extra_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> buildAlertDialog(AlertDialog alert) {
  return std::make_unique<AlertDialogContent>(std::move(alert));
}

RouteResult showDialog(const Gtk::Widget& context, std::unique_ptr<Gtk::Widget> content,
                       DialogOptions options) {
  Navigator& navigator =
      options.useRootNavigator ? Navigator::rootOf(context) : Navigator::of(context);
  ModalOptions modal;
  modal.placement = ModalPlacement::dialog;
  modal.key = std::move(options.key);
  modal.barrierDismissible = options.barrierDismissible;
  // The caller's colour wins over the theme's; when neither is set, the one ModalOptions starts
  // with stays.
  if (options.barrierColor) {
    modal.barrierColor = *options.barrierColor;
  } else if (const auto themed = Theme::of(context).dialog.barrierColor) {
    modal.barrierColor = Gdk::RGBA(cssColor(*themed));  // the theme's barrier, when it has one
  }
  auto route = std::make_shared<ModalRoute>(std::move(content), std::move(modal),
                                            std::move(options.settings));
  return navigator.push(route);
}

RouteResult showAlertDialog(const Gtk::Widget& context, AlertDialog alert, DialogOptions options) {
  return showDialog(context, buildAlertDialog(std::move(alert)), std::move(options));
}

}  // namespace diro::ui
