#pragma once

// DiroDeviceController: the shell's one way to read and change the phone's hardware: output
// volume and mute, screen brightness, the radios, and sleep, restart and power off. Every
// change answers a DiroDeviceOperation with one user-facing sentence; nothing throws towards
// the caller, a failure becomes a refusal sentence or an unavailable provider.

#include <diro/platform/task.h>

#include <optional>
#include <string>
#include <vector>

namespace diro::devices {

// What one read found; every value is none when it could not be read.
struct DiroDeviceSnapshot {
  std::optional<int> volume;  // user percent, 0..100
  std::optional<bool> muted;
  std::optional<int> brightness;  // percent, 0..100
  std::optional<bool> wifiEnabled;
  std::optional<std::string> wifiName;  // read only while the radio is on
  std::optional<bool> bluetoothEnabled;
  std::optional<bool> mobileDataEnabled;
  // The providers that failed, in provider order ("Volume", "Brightness", "Wi-Fi",
  // "Bluetooth", "Mobile data").
  std::vector<std::string> unavailable;
};

struct DiroDeviceOperation {
  bool ok = false;
  std::string message;
  std::optional<int> value;  // the confirmed volume in user percent; none otherwise
};

// The provider names of a snapshot, in provider order.
const std::vector<std::string>& diroDeviceProviderNames();

class DiroDeviceController {
 public:
  virtual ~DiroDeviceController() = default;
  virtual platform::Task<DiroDeviceSnapshot> read() = 0;
  // The output volume in user percent, or none when it cannot be read. By default the volume
  // of read(); the Linux controller reads the volume alone.
  virtual platform::Task<std::optional<int>> readVolume();
  // The volume is clamped to 0..100.
  virtual platform::Task<DiroDeviceOperation> setVolume(int volume) = 0;
  virtual platform::Task<DiroDeviceOperation> setMuted(bool muted) = 0;
  virtual platform::Task<DiroDeviceOperation> sleep() = 0;
  virtual platform::Task<DiroDeviceOperation> restart() = 0;
  virtual platform::Task<DiroDeviceOperation> powerOff() = 0;
};

// The controller outside a native Linux session: a constant object that refuses everything
// and reads nothing.
class DiroUnavailableDeviceController final : public DiroDeviceController {
 public:
  static constexpr const char* kMessage =
      "Hardware controls are available only in the native Linux DIRO session.";
  platform::Task<DiroDeviceSnapshot> read() override;
  platform::Task<DiroDeviceOperation> setVolume(int volume) override;
  platform::Task<DiroDeviceOperation> setMuted(bool muted) override;
  platform::Task<DiroDeviceOperation> sleep() override;
  platform::Task<DiroDeviceOperation> restart() override;
  platform::Task<DiroDeviceOperation> powerOff() override;
};

}  // namespace diro::devices
