#include <diro/devices/device_controller.h>

namespace diro::devices {
namespace {

platform::Task<DiroDeviceOperation> refused() {
  co_return DiroDeviceOperation{false, DiroUnavailableDeviceController::kMessage, std::nullopt};
}

}  // namespace

const std::vector<std::string>& diroDeviceProviderNames() {
  static const std::vector<std::string> names{"Volume", "Brightness", "Wi-Fi", "Bluetooth", "Mobile data"};
  return names;
}

platform::Task<std::optional<int>> DiroDeviceController::readVolume() {
  DiroDeviceSnapshot snapshot = co_await read();
  co_return snapshot.volume;
}

platform::Task<DiroDeviceSnapshot> DiroUnavailableDeviceController::read() {
  DiroDeviceSnapshot snapshot;
  snapshot.unavailable = diroDeviceProviderNames();
  co_return snapshot;
}
platform::Task<DiroDeviceOperation> DiroUnavailableDeviceController::setVolume(int) { return refused(); }
platform::Task<DiroDeviceOperation> DiroUnavailableDeviceController::setMuted(bool) { return refused(); }
platform::Task<DiroDeviceOperation> DiroUnavailableDeviceController::sleep() { return refused(); }
platform::Task<DiroDeviceOperation> DiroUnavailableDeviceController::restart() { return refused(); }
platform::Task<DiroDeviceOperation> DiroUnavailableDeviceController::powerOff() { return refused(); }

}  // namespace diro::devices
