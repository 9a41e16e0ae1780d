/*
 * Handles volume and mute keys for a device. Volume steps go through steps_, and each reads the
 * level, changes it and shows the result in shownLevel_ until a timer clears it; the mute key runs
 * outside that queue.
 */
#include <diro/shell/hardware_volume.h>

#include "flag_hold.h"

#include <glib.h>

#include <algorithm>

namespace diro::shell {

using detail::FlagHold;

DiroHardwareVolume::DiroHardwareVolume(std::shared_ptr<devices::DiroDeviceController> device,
                                       platform::Clock& clock)
    : device_(std::move(device)), clock_(clock) {}

DiroHardwareVolume::~DiroHardwareVolume() {
  // Ended first, so steps still waiting on the device find their ticket void and leave the members
  // alone.
  lifetime_.end();
  hideTimer_.cancel();
  shownLevel_.dispose();
}

void DiroHardwareVolume::queueStep(int delta) {
  auto step = [this, ticket = lifetime_.ticket(), delta]() -> platform::Task<void> {
    if (!ticket.holds()) co_return;
    try {
      co_await runStep(delta);
    } catch (const std::exception& error) {
      // A failing step never stops the ones behind it.
      g_message("Volume step failed: %s", error.what());
    }
  };
  platform::spawn(steps_.run(step), "Volume step");
}

void DiroHardwareVolume::toggleMute() { platform::spawn(runMute(), "Mute key"); }

platform::Task<void> DiroHardwareVolume::runStep(int delta) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // A local reference keeps the device alive should this object be destroyed during a wait.
  auto device = device_;
  FlagHold busy(busy_, ticket);
  std::optional<int> current = co_await device->readVolume();
  if (!current || !ticket.holds()) co_return;
  // With the level at 97, a delta of 5 asks for 100, not 102.
  const int target = std::clamp(*current + delta, 0, 100);
  devices::DiroDeviceOperation operation = co_await device->setVolume(target);
  if (!operation.ok) co_return;
  std::optional<int> level = operation.value;
  // A device may accept the change without naming the new level, so it is read back.
  if (!level) {
    if (!ticket.holds()) co_return;
    level = co_await device->readVolume();
  }
  if (!ticket.holds() || !level) co_return;
  shownLevel_.setValue(std::clamp(*level, 0, 100));
  hideTimer_ = clock_.startTimer(kOverlayDuration, [this, ticket] {
    if (ticket.holds()) shownLevel_.setValue(std::nullopt);
  });
}

platform::Task<void> DiroHardwareVolume::runMute() {
  auto device = device_;
  FlagHold busy(busy_, lifetime_.ticket());
  devices::DiroDeviceSnapshot snapshot = co_await device->read();
  // With the mute state unknown there is nothing to invert, so the key does nothing.
  if (!snapshot.muted) co_return;
  devices::DiroDeviceOperation ignored = co_await device->setMuted(!*snapshot.muted);
  (void)ignored;
}

}  // namespace diro::shell
