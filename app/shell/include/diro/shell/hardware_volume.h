#pragma once

// DiroHardwareVolume: what the volume and mute keys do. Volume steps run one after another in
// the order the keys came (a failing step is logged and the next one goes on): read the level,
// set it 5 higher or lower, and show the confirmed level for two seconds. Mute flips the
// output's mute when its state is known. The busy flag holds while a step or a mute runs.

#include <diro/devices/device_controller.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/serial_queue.h>
#include <diro/platform/timer.h>
#include <diro/platform/value_notifier.h>

#include <memory>
#include <optional>

namespace diro::shell {

class DiroHardwareVolume {
 public:
  static constexpr platform::Milliseconds kOverlayDuration{2000};

  DiroHardwareVolume(std::shared_ptr<devices::DiroDeviceController> device, platform::Clock& clock);
  ~DiroHardwareVolume();
  DiroHardwareVolume(const DiroHardwareVolume&) = delete;
  DiroHardwareVolume& operator=(const DiroHardwareVolume&) = delete;

  // Queues a step of `delta` percent behind the ones already queued.
  void queueStep(int delta);
  // Flips the mute in the background.
  void toggleMute();

  bool busy() const { return busy_; }
  // The level to show, or none while nothing is shown.
  platform::ValueNotifier<std::optional<int>>& shownLevel() { return shownLevel_; }
  const platform::ValueNotifier<std::optional<int>>& shownLevel() const { return shownLevel_; }

 private:
  platform::Task<void> runStep(int delta);
  platform::Task<void> runMute();

  std::shared_ptr<devices::DiroDeviceController> device_;
  platform::Clock& clock_;
  platform::SerialQueue steps_;
  bool busy_ = false;
  platform::ValueNotifier<std::optional<int>> shownLevel_{std::nullopt};
  platform::TimerHandle hideTimer_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::shell
