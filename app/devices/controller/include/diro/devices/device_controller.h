#pragma once

// DiroDeviceController: volume, mute and the power actions of the phone. Every operation
// answers a DiroDeviceOperation with one user-facing sentence; none throws.

#include <diro/platform/task.h>

#include <optional>
#include <string>

namespace diro::devices {

struct DiroDeviceSnapshot {
  std::optional<int> volume;  // output volume in percent
  std::optional<bool> muted;
};

struct DiroDeviceOperation {
  bool ok = false;
  std::string message;
  std::optional<int> value;  // the confirmed volume of setVolume
};

class DiroDeviceController {
 public:
  virtual ~DiroDeviceController() = default;
  virtual platform::Task<DiroDeviceSnapshot> read() = 0;
  // The output volume in percent, or none when it cannot be read. By default the volume of
  // read(); a controller that can read the volume alone answers sooner.
  virtual platform::Task<std::optional<int>> readVolume();
  // The level is clamped to 0..100; operations run one after another.
  virtual platform::Task<DiroDeviceOperation> setVolume(int level) = 0;
  virtual platform::Task<DiroDeviceOperation> setMuted(bool muted) = 0;
  virtual platform::Task<DiroDeviceOperation> sleep() = 0;
  virtual platform::Task<DiroDeviceOperation> restart() = 0;
  virtual platform::Task<DiroDeviceOperation> powerOff() = 0;
};

// The controller outside a native Linux session: every operation is refused.
class DiroUnavailableDeviceController final : public DiroDeviceController {
 public:
  static constexpr const char* kMessage =
      "Hardware controls are available only in the native Linux DIRO session.";
  platform::Task<DiroDeviceSnapshot> read() override;
  platform::Task<DiroDeviceOperation> setVolume(int level) override;
  platform::Task<DiroDeviceOperation> setMuted(bool muted) override;
  platform::Task<DiroDeviceOperation> sleep() override;
  platform::Task<DiroDeviceOperation> restart() override;
  platform::Task<DiroDeviceOperation> powerOff() override;
};

}  // namespace diro::devices
