#pragma once

// Modal routes: a bottom sheet or a dialog pushed on a navigator and shown in the overlay host
// above it, over a barrier that covers the window. A tap on the barrier closes a dismissible
// route with nothing. The content finds the route's navigator (Navigator::of) and the scopes
// above that navigator as if it were shown inside it, and closes the route with a value:
//
//   Navigator::of(*row).pop(PowerAction::sleep);

#include <diro/platform/lifetime.h>
#include <diro/ui/route.h>
#include <diro/ui/theme_data.h>

#include <gdkmm/rgba.h>
#include <gtkmm/eventbox.h>

#include <memory>
#include <optional>
#include <string>

namespace diro::ui {

class OverlayHost;
class ModalBarrier;

enum class ModalPlacement {
  bottomSheet,  // along the bottom edge, at most 640 wide
  dialog,       // centred
};

struct ModalOptions {
  ModalPlacement placement = ModalPlacement::dialog;
  // The key of the surface that holds the content.
  std::string key;
  bool barrierDismissible = true;
  Gdk::RGBA barrierColor = Gdk::RGBA("rgba(0,0,0,0.54)");
  // Bottom sheets: a drag handle above the content.
  bool showDragHandle = false;
  // Bottom sheets: the sheet may take the whole height instead of at most 9/16 of it.
  bool fullHeight = false;
  // Bottom sheets: the sheet's outline in place of the theme's. It is painted (bevelled
  // corners too, which style sheets cannot draw) and what the sheet holds is clipped to it.
  std::optional<ShapeBorder> sheetShape;
};

class ModalRoute : public Route {
 public:
  ModalRoute(std::unique_ptr<Gtk::Widget> content, ModalOptions options,
             RouteSettings settings = {});
  ~ModalRoute() override;
  bool isPage() const override { return false; }

  const ModalOptions& options() const { return options_; }
  // The keyed surface and the barrier while the route is shown; null otherwise.
  Gtk::Widget* surface() const;
  Gtk::Widget* barrier() const;

  // What a tap on the barrier does: closes the route with nothing when it is dismissible.
  // Returns whether it closed.
  bool dismiss();

 protected:
  void install(Navigator& navigator) override;
  void uninstall(WidgetRelease release) override;
  // A page pushed above the route shows over it, so the route hides until the page is gone.
  void setCovered(bool covered) override;

 private:
  std::unique_ptr<Gtk::Widget> content_;
  ModalOptions options_;
  std::unique_ptr<ModalBarrier> barrier_;
  OverlayHost* host_ = nullptr;
  // Holds while the host lives: a route may outlive the host it was shown in.
  std::optional<platform::LifetimeTicket> hostLifetime_;
  sigc::connection hostResized_;
};

}  // namespace diro::ui
