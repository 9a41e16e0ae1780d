#pragma once

// DiroAppSessionScreen: what the shell shows while an installed application opened from the
// launcher runs in its own window. It asks the apps controller to launch the application once
// (a launch already running for another application starts nothing), follows the controller's
// busy flag and message, and offers "Back to Apps", which leaves the application running. In
// the tablet presentation the content sits on a card of at most 800 x 620 over the dashboard
// backdrop, with the apps icon and the application's title above it.

#include <diro/devices/diro_app_store.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>

namespace diro::dashboard {
class DiroDashResponsiveChrome;
}

namespace diro::rings::pages {

class DiroAppSessionScreen : public Gtk::Box {
 public:
  static constexpr const char* kClosed = "App closed. Return to Apps.";
  static constexpr int kTabletMaxWidth = 800;
  static constexpr int kTabletMaxHeight = 620;

  // `controller` must outlive the screen (the home's does).
  DiroAppSessionScreen(devices::DiroAppsController& controller, devices::DiroLinuxApp app);
  ~DiroAppSessionScreen() override;

  bool tabletForm() const { return tablet_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void applyLook();
  void rebuild();

  devices::DiroAppsController& controller_;
  devices::DiroLinuxApp app_;
  Gtk::Box* content_ = nullptr;
  dashboard::DiroDashResponsiveChrome* chrome_ = nullptr;
  bool tablet_ = false;
  ui::RebuildSoon lookSoon_{[this] { applyLook(); }};
  platform::Subscription changes_;
  platform::Subscription anchoring_;
};

}  // namespace diro::rings::pages
