#pragma once

// DiroPowerMenuFlow: the phone power menu from start to end. It opens the menu sheet on the root
// navigator, asks for confirmation of power off and restart (sleep runs at once), asks the device
// controller, and shows its refusal in a snack bar. One menu at a time; the open flag clears on
// every way out.

#include <diro/devices/device_controller.h>
#include <diro/platform/lifetime.h>
#include <diro/shell/power_menu.h>
#include <diro/sound/os_sound_event.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>

#include <functional>
#include <memory>

namespace diro::shell {

class DiroPowerMenuFlow {
 public:
  struct Setup {
    // The navigator the sheet and the dialog are shown on; null: no menu.
    std::function<ui::Navigator*()> navigator;
    ui::OverlayHost* overlayHost = nullptr;
    std::shared_ptr<devices::DiroDeviceController> device;
    std::function<void(sound::DiroOsSoundEvent)> emit;
    // Runs before the menu opens (the sleep clock gives way to it).
    std::function<platform::Task<void>()> beforeOpening;
    // Runs once a restart or power off was accepted.
    std::function<void()> shuttingDown;
  };

  explicit DiroPowerMenuFlow(Setup setup) : setup_(std::move(setup)) {}
  DiroPowerMenuFlow(const DiroPowerMenuFlow&) = delete;
  DiroPowerMenuFlow& operator=(const DiroPowerMenuFlow&) = delete;

  // Opens the menu in the background unless it is open.
  void show();
  // The whole flow; ends at once when the menu is open already.
  platform::Task<void> run();
  bool open() const { return open_; }

 private:
  platform::Task<bool> confirm(PowerAction action);
  platform::Task<void> perform(PowerAction action);

  Setup setup_;
  bool open_ = false;
  platform::Lifetime lifetime_;
};

}  // namespace diro::shell
