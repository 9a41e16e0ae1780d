#include <diro/devices/device_controller.h>

namespace diro::devices {
namespace {

platform::Task<DiroDeviceOperation> refused() {
  co_return DiroDeviceOperation{false, DiroUnavailableDeviceController::kMessage, std::nullopt};
}

}  // namespace

platform::Task<std::optional<int>> DiroDeviceController::readVolume() {
  DiroDeviceSnapshot snapshot = co_await read();
  co_return snapshot.volume;
}

platform::Task<DiroDeviceSnapshot> DiroUnavailableDeviceController::read() {
  co_return DiroDeviceSnapshot{};
}
platform::Task<DiroDeviceOperation> DiroUnavailableDeviceController::setVolume(int) { return refused(); }
platform::Task<DiroDeviceOperation> DiroUnavailableDeviceController::setMuted(bool) { return refused(); }
platform::Task<DiroDeviceOperation> DiroUnavailableDeviceController::sleep() { return refused(); }
platform::Task<DiroDeviceOperation> DiroUnavailableDeviceController::restart() { return refused(); }
platform::Task<DiroDeviceOperation> DiroUnavailableDeviceController::powerOff() { return refused(); }

}  // namespace diro::devices
