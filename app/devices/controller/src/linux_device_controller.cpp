#include <diro/devices/linux_device_controller.h>

#include <algorithm>
#include <regex>

namespace diro::devices {
namespace {

constexpr platform::Milliseconds kToolTimeout{5000};

}  // namespace

DiroLinuxDeviceController::DiroLinuxDeviceController(platform::ToolResolver& tools)
    : tools_(tools) {}

std::optional<int> DiroLinuxDeviceController::parseVolume(const std::string& pactlOutput) {
  static const std::regex percent(R"((\d{1,3})%)");
  std::smatch match;
  if (!std::regex_search(pactlOutput, match, percent)) return std::nullopt;
  return std::clamp(std::stoi(match[1].str()), 0, 100);
}

std::optional<bool> DiroLinuxDeviceController::parseMuted(const std::string& pactlOutput) {
  if (pactlOutput.find("Mute: yes") != std::string::npos) return true;
  if (pactlOutput.find("Mute: no") != std::string::npos) return false;
  return std::nullopt;
}

platform::Task<platform::ProcessResult> DiroLinuxDeviceController::pactl(
    std::vector<std::string> arguments) {
  std::optional<std::filesystem::path> tool = tools_.find("pactl");
  if (!tool) co_return platform::ProcessResult{};
  platform::ProcessOptions options;
  options.timeout = kToolTimeout;
  platform::ProcessResult result = co_await platform::runProcess(*tool, std::move(arguments), options);
  co_return result;
}

platform::Task<std::optional<int>> DiroLinuxDeviceController::readVolume() {
  try {
    std::vector<std::string> arguments{"get-sink-volume", "@DEFAULT_SINK@"};
    platform::ProcessResult result = co_await pactl(std::move(arguments));
    if (!result.ok()) co_return std::nullopt;
    co_return parseVolume(result.stdoutText);
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

platform::Task<std::optional<bool>> DiroLinuxDeviceController::readMuted() {
  try {
    std::vector<std::string> arguments{"get-sink-mute", "@DEFAULT_SINK@"};
    platform::ProcessResult result = co_await pactl(std::move(arguments));
    if (!result.ok()) co_return std::nullopt;
    co_return parseMuted(result.stdoutText);
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

platform::Task<DiroDeviceSnapshot> DiroLinuxDeviceController::read() {
  std::optional<int> volume = co_await readVolume();
  std::optional<bool> muted = co_await readMuted();
  co_return DiroDeviceSnapshot{volume, muted};
}

platform::Task<DiroDeviceOperation> DiroLinuxDeviceController::setVolume(int level) {
  const int target = std::clamp(level, 0, 100);
  DiroDeviceOperation operation = co_await operations_.run([this, target]() -> platform::Task<DiroDeviceOperation> {
    std::vector<std::string> arguments{"set-sink-volume", "@DEFAULT_SINK@", std::to_string(target) + "%"};
    platform::ProcessResult set = co_await pactl(std::move(arguments));
    if (!set.ok()) co_return DiroDeviceOperation{false, "PulseAudio did not confirm the volume change.", std::nullopt};
    std::optional<int> confirmed = co_await readVolume();
    if (!confirmed) co_return DiroDeviceOperation{false, "PulseAudio did not confirm the volume change.", std::nullopt};
    co_return DiroDeviceOperation{true, "Volume confirmed.", confirmed};
  });
  co_return operation;
}

platform::Task<DiroDeviceOperation> DiroLinuxDeviceController::setMuted(bool muted) {
  DiroDeviceOperation operation = co_await operations_.run([this, muted]() -> platform::Task<DiroDeviceOperation> {
    std::vector<std::string> arguments{"set-sink-mute", "@DEFAULT_SINK@", muted ? "1" : "0"};
    platform::ProcessResult set = co_await pactl(std::move(arguments));
    std::optional<bool> now;
    if (set.ok()) now = co_await readMuted();
    if (!now || *now != muted) {
      co_return DiroDeviceOperation{false, "PulseAudio did not confirm the mute change.", std::nullopt};
    }
    co_return DiroDeviceOperation{true, muted ? "Sound mute confirmed." : "Sound output confirmed.",
                                  std::nullopt};
  });
  co_return operation;
}

platform::Task<DiroDeviceOperation> DiroLinuxDeviceController::askLogind(std::string method,
                                                                         std::string done,
                                                                         std::string refused) {
  std::optional<std::filesystem::path> busctl = tools_.find("busctl");
  if (!busctl) co_return DiroDeviceOperation{false, refused, std::nullopt};
  platform::ProcessOptions options;
  options.timeout = kToolTimeout;
  // "interactive" lets polkit ask the user when the session alone is not allowed to.
  std::vector<std::string> arguments{"call", "org.freedesktop.login1", "/org/freedesktop/login1",
                                     "org.freedesktop.login1.Manager", method, "b", "true"};
  platform::ProcessResult result = co_await platform::runProcess(*busctl, std::move(arguments), options);
  if (!result.ok()) co_return DiroDeviceOperation{false, refused, std::nullopt};
  co_return DiroDeviceOperation{true, done, std::nullopt};
}

platform::Task<DiroDeviceOperation> DiroLinuxDeviceController::sleep() {
  return askLogind("Suspend", "Sleep requested through systemd-logind.",
                   "systemd-logind did not accept the sleep request.");
}

platform::Task<DiroDeviceOperation> DiroLinuxDeviceController::restart() {
  return askLogind("Reboot", "Restart requested through systemd-logind.",
                   "systemd-logind did not accept the restart request.");
}

platform::Task<DiroDeviceOperation> DiroLinuxDeviceController::powerOff() {
  return askLogind("PowerOff", "Power off requested through systemd-logind.",
                   "systemd-logind did not accept the power off request.");
}

}  // namespace diro::devices
