#pragma once

// DiroLinuxDeviceController: the device controller of a native Linux session. Volume and
// mute go through pactl on the default sink; sleep, restart and power off are asked of
// systemd-logind over the system bus.

#include <diro/devices/device_controller.h>
#include <diro/platform/process.h>
#include <diro/platform/serial_queue.h>

namespace diro::devices {

class DiroLinuxDeviceController final : public DiroDeviceController {
 public:
  explicit DiroLinuxDeviceController(platform::ToolResolver& tools = platform::ToolResolver::shared());

  platform::Task<DiroDeviceSnapshot> read() override;
  // The output volume in percent, or none on any failure.
  platform::Task<std::optional<int>> readVolume() override;
  platform::Task<DiroDeviceOperation> setVolume(int level) override;
  platform::Task<DiroDeviceOperation> setMuted(bool muted) override;
  platform::Task<DiroDeviceOperation> sleep() override;
  platform::Task<DiroDeviceOperation> restart() override;
  platform::Task<DiroDeviceOperation> powerOff() override;

  // The first percentage in pactl's volume line, or none.
  static std::optional<int> parseVolume(const std::string& pactlOutput);
  // "Mute: yes" / "Mute: no", or none.
  static std::optional<bool> parseMuted(const std::string& pactlOutput);

 private:
  platform::Task<platform::ProcessResult> pactl(std::vector<std::string> arguments);
  platform::Task<std::optional<bool>> readMuted();
  platform::Task<DiroDeviceOperation> askLogind(std::string method, std::string done,
                                                std::string refused);

  platform::ToolResolver& tools_;
  platform::SerialQueue operations_;
};

}  // namespace diro::devices
