#pragma once

// DiroFlashlightPage: the flashlight app (the home opens it as "Flashlight", the temple suite as
// "Lights"). Under the shared app bar, in a centred column at most 520 wide: the power button
// (key "flashlight-power", "Turn flashlight on" / "Turn flashlight off", in a circle that glows
// while lit), "ON" or "OFF", "Brightness N%", the brightness slider (key
// "flashlight-brightness", 10 % to 100 % in steps of 10; moving it while off lights the LED at
// the new level), the controller's sentence in the error colour (key "flashlight-message") and
// a note on pulsing. In the tablet layout (a presentation above, 760 or more wide) the body sits
// in a centred card of at most 700 by 820 on the dashboard backdrop, the button takes the
// palette-based finish and the glow the palette's accent. Both controls are enabled only once the LED was found. The controller is
// made when the page opens; closing the page turns the LED off.

#include <diro/ui/rebuild_soon.h>
#include <diro/devices/diro_flashlight.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/listener_list.h>

#include <gtkmm/box.h>

#include <memory>
#include <string>

namespace Gtk {
class Label;
class Scale;
}  // namespace Gtk

namespace diro::ui {
class FinishedButton;
}  // namespace diro::ui

namespace diro::dashboard {
class DiroDashResponsiveChrome;
}

namespace diro::devices {

class DiroFlashlightHalo;

class DiroFlashlightPage : public Gtk::Box {
 public:
  // `driver`: none is the LED of the phone (/sys/class/leds/white:flash).
  explicit DiroFlashlightPage(std::string title = "Flashlight", std::shared_ptr<DiroFlashlightDriver> driver = nullptr);
  ~DiroFlashlightPage() override;

  DiroFlashlightController& controller() { return *controller_; }
  // Whether the power circle shows the LED lit.
  bool haloLit() const;
  bool tabletForm() const { return tablet_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void changed();
  void applyLook();

  std::shared_ptr<DiroFlashlightController> controller_;
  platform::Subscription changes_;
  platform::Subscription anchoring_;
  ui::RebuildSoon pendingLook_{[this] { applyLook(); }};
  bool tablet_ = false;
  dashboard::DiroDashResponsiveChrome* chrome_ = nullptr;
  DiroFlashlightHalo* halo_ = nullptr;
  ui::FinishedButton* power_ = nullptr;
  Gtk::Label* state_ = nullptr;
  Gtk::Label* brightness_ = nullptr;
  Gtk::Scale* slider_ = nullptr;
  Gtk::Label* message_ = nullptr;
  // A level the page puts on the slider itself is not a move of the user's.
  bool settingSlider_ = false;
};

}  // namespace diro::devices
