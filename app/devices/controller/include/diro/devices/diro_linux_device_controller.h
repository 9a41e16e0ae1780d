#pragma once

// DiroLinuxDeviceController: the device controller of a native Linux session. It runs
// /usr/bin/pactl against the default sink, /usr/bin/nmcli for the radios, /usr/bin/busctl for
// Bluetooth and systemd-logind's power actions, and reads the backlight files.
//
// Volume changes run one after another on a write chain; a volume read waits for the changes
// queued before it, is shared by callers while it runs, and reads again when a change came in
// meanwhile. Every read and every volume or mute step is bounded by `stepTimeout`: a tool that
// hangs is killed and only its own step fails. Power actions keep busctl's own 25-second call
// bound (logind may be waiting for the user to authorise), with `powerTimeout` only as a
// backstop behind it.

#include <diro/devices/device_controller.h>
#include <diro/platform/completer.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/process.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::devices {

struct DiroLinuxDeviceDependencies {
  using ProcessRunner = std::function<platform::Task<platform::ProcessResult>(
      std::filesystem::path executable, std::vector<std::string> arguments, platform::ProcessOptions options)>;
  using FileReader = std::function<platform::Task<std::string>(std::filesystem::path path)>;

  // Runs one tool to its end; platform::runProcess when empty.
  ProcessRunner runProcess;
  // Reads a whole (small) text file; a worker-thread read when empty.
  FileReader readFile;
  // Where pactl, nmcli and busctl are found.
  std::filesystem::path toolDirectory = "/usr/bin";
  // The directory holding "brightness" and "max_brightness".
  std::filesystem::path backlightDirectory = "/sys/class/backlight/backlight";
  // The clock of the time-outs; the system clock when null.
  platform::Clock* clock = nullptr;
  platform::Milliseconds stepTimeout{10000};
  platform::Milliseconds powerTimeout{60000};
};

class DiroLinuxDeviceController final : public DiroDeviceController {
 public:
  explicit DiroLinuxDeviceController(DiroLinuxDeviceDependencies dependencies = {});
  ~DiroLinuxDeviceController() override;

  // User percent 0..100 to the sound server's percent of the default sink, and back.
  static int userVolumeToPulse(int userVolume);
  static int pulseVolumeToUser(int pulseVolume);

  platform::Task<DiroDeviceSnapshot> read() override;
  // The volume in user percent after the changes queued before this call, or none on any
  // failure.
  platform::Task<std::optional<int>> readVolume() override;
  platform::Task<DiroDeviceOperation> setVolume(int volume) override;
  platform::Task<DiroDeviceOperation> setMuted(bool muted) override;
  platform::Task<DiroDeviceOperation> sleep() override;
  platform::Task<DiroDeviceOperation> restart() override;
  platform::Task<DiroDeviceOperation> powerOff() override;

 private:
  struct PendingVolumeRead {
    platform::Completer<std::optional<int>> result;
  };
  struct Brightness {
    int current = 0;
    int maximum = 0;
    int percent = 0;
  };

  platform::Task<std::string> checked(std::string tool, std::vector<std::string> arguments,
                                      platform::Milliseconds timeout);
  platform::Task<int> readPulseVolume();
  platform::Task<bool> readMuted();
  platform::Task<bool> readNmRadio(std::string radio);
  platform::Task<std::optional<std::string>> readWifiName();
  platform::Task<bool> readBluetooth();
  platform::Task<Brightness> readBrightness();

  // The shared volume read: none when it failed.
  platform::Task<std::optional<int>> sharedVolumeRead();
  platform::Task<void> runVolumeRead(std::shared_ptr<PendingVolumeRead> read, platform::Completer<void> after,
                                     std::uint64_t generation);
  platform::Task<void> runVolumeStep(platform::Completer<void> after, platform::Completer<void> done, int volume,
                                     platform::Completer<DiroDeviceOperation> result);
  platform::Task<DiroDeviceOperation> setVolumeNow(int volume);
  platform::Task<DiroDeviceOperation> requestLogindPowerAction(std::string refusal, std::string method,
                                                               std::string accepted, bool interactiveAuthorization);

  platform::Task<void> readVolumeProvider(std::shared_ptr<DiroDeviceSnapshot> snapshot);
  platform::Task<void> readBrightnessProvider(std::shared_ptr<DiroDeviceSnapshot> snapshot);
  platform::Task<void> readWifiProvider(std::shared_ptr<DiroDeviceSnapshot> snapshot);
  platform::Task<void> readBluetoothProvider(std::shared_ptr<DiroDeviceSnapshot> snapshot);
  platform::Task<void> readMobileDataProvider(std::shared_ptr<DiroDeviceSnapshot> snapshot);

  DiroLinuxDeviceDependencies dependencies_;
  std::shared_ptr<PendingVolumeRead> pendingVolumeRead_;
  // Completes when the last volume change queued so far has ended.
  platform::Completer<void> writeChain_;
  // Counts setVolume calls: a volume read that saw it change reads again, so it never reports
  // a level from before a change it raced with.
  std::uint64_t volumeGeneration_ = 0;
  platform::Lifetime lifetime_;
};

}  // namespace diro::devices
