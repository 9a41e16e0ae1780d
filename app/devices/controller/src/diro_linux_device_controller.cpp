#include <diro/devices/diro_linux_device_controller.h>

#include "trimmed_text.h"

#include <diro/platform/errors.h>
#include <diro/platform/worker.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

namespace diro::devices {
namespace {

using detail::trimmed;

// A tool that ran but did not give what was asked: its own step fails, nothing else.
class ProviderFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr std::size_t kToolOutputLimit = 1024 * 1024;
constexpr std::size_t kBacklightFileLimit = 4096;

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Digits only (an optional leading minus), saturated to the int range.
std::optional<long long> parseInteger(std::string_view text) {
  if (text.empty()) return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) return text.front() == '-' ? INT_MIN : INT_MAX;
  if (error != std::errc()) return std::nullopt;
  return value;
}

int roundHalfAway(double value) { return static_cast<int>(std::lround(value)); }

platform::Task<std::string> readSmallFile(std::filesystem::path path) {
  auto job = [path] {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw ProviderFailure("Could not read " + path.string() + ".");
    std::string content(kBacklightFileLimit, '\0');
    file.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<std::size_t>(file.gcount()));
    return content;
  };
  platform::Task<std::string> reading = platform::runOnWorker(std::move(job));
  std::string text = co_await std::move(reading);
  co_return text;
}

// Runs every task at once and waits until all have ended; each handles its own failure.
platform::Task<void> countDown(platform::Task<void> task, std::shared_ptr<std::size_t> remaining,
                               platform::Completer<void> all) {
  try {
    co_await std::move(task);
  } catch (...) {
  }
  if (--*remaining == 0) all.tryComplete();
}

platform::Task<void> awaitAll(std::vector<platform::Task<void>> tasks) {
  platform::Completer<void> all;
  auto remaining = std::make_shared<std::size_t>(tasks.size());
  for (platform::Task<void>& task : tasks) platform::spawn(countDown(std::move(task), remaining, all), "Device read");
  co_await all;
}

// Runs one provider and marks it failed when it fails anywhere.
platform::Task<void> markFailure(platform::Task<void> provider, std::shared_ptr<std::vector<bool>> failed,
                                 std::size_t index) {
  try {
    co_await std::move(provider);
  } catch (const std::exception&) {
    (*failed)[index] = true;
  }
}

platform::Task<DiroDeviceSnapshot> collectSnapshot(std::vector<platform::Task<void>> reads,
                                                   std::shared_ptr<DiroDeviceSnapshot> snapshot,
                                                   std::shared_ptr<std::vector<bool>> failed) {
  platform::Task<void> all = awaitAll(std::move(reads));
  co_await std::move(all);
  for (std::size_t i = 0; i < failed->size(); ++i) {
    if ((*failed)[i]) snapshot->unavailable.push_back(diroDeviceProviderNames()[i]);
  }
  co_return *snapshot;
}

template <class T>
platform::Task<T> awaitCompleter(platform::Completer<T> completer) {
  T value = co_await completer;
  co_return value;
}

}  // namespace

DiroLinuxDeviceController::DiroLinuxDeviceController(DiroLinuxDeviceDependencies dependencies)
    : dependencies_(std::move(dependencies)) {
  if (!dependencies_.runProcess) dependencies_.runProcess = platform::runProcess;
  if (!dependencies_.readFile) dependencies_.readFile = readSmallFile;
  writeChain_.tryComplete();
}

DiroLinuxDeviceController::~DiroLinuxDeviceController() = default;

int DiroLinuxDeviceController::userVolumeToPulse(int userVolume) {
  const int u = std::clamp(userVolume, 0, 100);
  if (u == 0) return 0;
  return std::clamp(roundHalfAway(0.7 * u + 30.0), 31, 100);
}

int DiroLinuxDeviceController::pulseVolumeToUser(int pulseVolume) {
  const int p = std::clamp(pulseVolume, 0, 150);
  if (p == 0) return 0;
  if (p > 30) {
    const int b = roundHalfAway((p - 30) / 0.7);
    if (b > 0) return std::min(b, 100);
  }
  return 1;
}

platform::Task<std::string> DiroLinuxDeviceController::checked(std::string tool, std::vector<std::string> arguments,
                                                               platform::Milliseconds timeout) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::ProcessOptions options;
  options.timeout = timeout;
  options.clock = dependencies_.clock;
  options.cancel = ticket.token();
  options.outputLimit = kToolOutputLimit;
  const std::filesystem::path executable = dependencies_.toolDirectory / tool;
  platform::ProcessResult result =
      co_await dependencies_.runProcess(executable, std::move(arguments), std::move(options));
  ticket.check();
  if (result.ok()) co_return trimmed(result.stdoutText);
  if (result.outcome == platform::ProcessOutcome::timedOut) {
    throw ProviderFailure(tool + " did not answer in time.");
  }
  std::string error = trimmed(result.stderrText);
  throw ProviderFailure(error.empty() ? "Provider returned no data." : error);
}

platform::Task<int> DiroLinuxDeviceController::readPulseVolume() {
  std::vector<std::string> arguments{"get-sink-volume", "@DEFAULT_SINK@"};
  const std::string output = co_await checked("pactl", std::move(arguments), dependencies_.stepTimeout);
  static const std::regex firstChannel(R"(/\s*(\d+)%)");
  std::smatch match;
  if (!std::regex_search(output, match, firstChannel)) throw FormatError("Volume was not reported.");
  const std::optional<long long> percent = parseInteger(match[1].str());
  if (!percent) throw FormatError("Volume was not reported.");
  co_return static_cast<int>(std::clamp<long long>(*percent, 0, 150));
}

platform::Task<bool> DiroLinuxDeviceController::readMuted() {
  std::vector<std::string> arguments{"get-sink-mute", "@DEFAULT_SINK@"};
  const std::string output = co_await checked("pactl", std::move(arguments), dependencies_.stepTimeout);
  if (endsWith(output, "yes")) co_return true;
  if (endsWith(output, "no")) co_return false;
  throw FormatError("Mute state was not reported.");
}

platform::Task<bool> DiroLinuxDeviceController::readNmRadio(std::string radio) {
  std::vector<std::string> arguments{"radio", radio};
  std::string output = co_await checked("nmcli", std::move(arguments), dependencies_.stepTimeout);
  std::transform(output.begin(), output.end(), output.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (output == "enabled") co_return true;
  if (output == "disabled") co_return false;
  throw FormatError(radio + " radio state was not reported.");
}

platform::Task<std::optional<std::string>> DiroLinuxDeviceController::readWifiName() {
  std::vector<std::string> arguments{"-t", "-f", "ACTIVE,SSID", "device", "wifi", "list", "--rescan", "no"};
  const std::string output = co_await checked("nmcli", std::move(arguments), dependencies_.stepTimeout);
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("yes:", 0) != 0) continue;
    std::string name;
    const std::string_view rest = std::string_view(line).substr(4);
    for (std::size_t i = 0; i < rest.size(); ++i) {
      if (rest[i] == '\\' && i + 1 < rest.size() && rest[i + 1] == ':') continue;
      name.push_back(rest[i]);
    }
    co_return name;
  }
  co_return std::nullopt;
}

platform::Task<bool> DiroLinuxDeviceController::readBluetooth() {
  std::vector<std::string> arguments{"get-property", "org.bluez", "/org/bluez/hci0", "org.bluez.Adapter1", "Powered"};
  const std::string output = co_await checked("busctl", std::move(arguments), dependencies_.stepTimeout);
  if (endsWith(output, " true")) co_return true;
  if (endsWith(output, " false")) co_return false;
  throw FormatError("Bluetooth state was not reported.");
}

platform::Task<DiroLinuxDeviceController::Brightness> DiroLinuxDeviceController::readBrightness() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::string current = co_await dependencies_.readFile(dependencies_.backlightDirectory / "brightness");
  ticket.check();
  const std::string maximum = co_await dependencies_.readFile(dependencies_.backlightDirectory / "max_brightness");
  ticket.check();
  const std::optional<long long> level = parseInteger(trimmed(current));
  const std::optional<long long> range = parseInteger(trimmed(maximum));
  if (!level || !range) throw FormatError("Brightness was not reported.");
  if (*range < 1) throw FormatError("Brightness range is empty.");
  Brightness brightness;
  brightness.current = static_cast<int>(*level);
  brightness.maximum = static_cast<int>(*range);
  brightness.percent = std::clamp(roundHalfAway(static_cast<double>(*level) / static_cast<double>(*range) * 100.0), 0, 100);
  co_return brightness;
}

platform::Task<std::optional<int>> DiroLinuxDeviceController::sharedVolumeRead() {
  // Not a coroutine: the read joins the chain when it is asked for, not when it is awaited.
  std::shared_ptr<PendingVolumeRead> read = pendingVolumeRead_;
  if (!read) {
    read = std::make_shared<PendingVolumeRead>();
    pendingVolumeRead_ = read;
    // It may end before spawn returns (a tool that cannot start); `read` keeps its result.
    lifetime_.spawn(runVolumeRead(read, writeChain_, volumeGeneration_), "Volume read");
  }
  return awaitCompleter(read->result);
}

platform::Task<void> DiroLinuxDeviceController::runVolumeRead(std::shared_ptr<PendingVolumeRead> read,
                                                              platform::Completer<void> after,
                                                              std::uint64_t generation) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  co_await after;
  ticket.check();
  std::optional<int> volume;
  try {
    const int pulse = co_await readPulseVolume();
    ticket.check();
    if (generation == volumeGeneration_) {
      volume = pulseVolumeToUser(pulse);
    } else {
      // A change came in meanwhile: this level may be from before it.
      volume = co_await sharedVolumeRead();
      ticket.check();
    }
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
    volume = std::nullopt;
  }
  if (pendingVolumeRead_ == read) pendingVolumeRead_.reset();
  read->result.tryComplete(volume);
}

platform::Task<std::optional<int>> DiroLinuxDeviceController::readVolume() { return sharedVolumeRead(); }

platform::Task<DiroDeviceOperation> DiroLinuxDeviceController::setVolume(int volume) {
  // Not a coroutine: the change takes its place on the chain when it is asked for.
  ++volumeGeneration_;
  pendingVolumeRead_.reset();
  platform::Completer<void> after = writeChain_;
  platform::Completer<void> done;
  writeChain_ = done;
  platform::Completer<DiroDeviceOperation> result;
  lifetime_.spawn(runVolumeStep(after, done, std::clamp(volume, 0, 100), result), "Volume change");
  return awaitCompleter(result);
}

platform::Task<void> DiroLinuxDeviceController::runVolumeStep(platform::Completer<void> after,
                                                              platform::Completer<void> done, int volume,
                                                              platform::Completer<DiroDeviceOperation> result) {
  // The chain goes on whatever becomes of this step.
  struct ChainLink {
    platform::Completer<void> done;
    ~ChainLink() { done.tryComplete(); }
  } link{done};
  platform::LifetimeTicket ticket = lifetime_.ticket();
  co_await after;
  ticket.check();
  DiroDeviceOperation operation = co_await setVolumeNow(volume);
  ticket.check();
  result.tryComplete(std::move(operation));
}

platform::Task<DiroDeviceOperation> DiroLinuxDeviceController::setVolumeNow(int volume) {
  try {
    const int pulse = userVolumeToPulse(volume);
    std::vector<std::string> arguments{"set-sink-volume", "@DEFAULT_SINK@", std::to_string(pulse) + "%"};
    co_await checked("pactl", std::move(arguments), dependencies_.stepTimeout);
    const int confirmed = co_await readPulseVolume();
    const int user = pulseVolumeToUser(confirmed);
    co_return DiroDeviceOperation{std::abs(confirmed - pulse) < 2,
                                  "Volume confirmed at " + std::to_string(user) + "% through PulseAudio.", user};
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
  }
  co_return DiroDeviceOperation{false, "PulseAudio did not confirm the volume change.", std::nullopt};
}

platform::Task<DiroDeviceOperation> DiroLinuxDeviceController::setMuted(bool muted) {
  try {
    std::vector<std::string> arguments{"set-sink-mute", "@DEFAULT_SINK@", muted ? "1" : "0"};
    co_await checked("pactl", std::move(arguments), dependencies_.stepTimeout);
    const bool now = co_await readMuted();
    co_return DiroDeviceOperation{now == muted, now ? "Sound mute confirmed." : "Sound output confirmed.",
                                  std::nullopt};
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
  }
  co_return DiroDeviceOperation{false, "PulseAudio did not confirm the mute change.", std::nullopt};
}

platform::Task<DiroDeviceOperation> DiroLinuxDeviceController::requestLogindPowerAction(
    std::string refusal, std::string method, std::string accepted, bool interactiveAuthorization) {
  try {
    std::vector<std::string> arguments{"call",   "org.freedesktop.login1", "/org/freedesktop/login1",
                                       "org.freedesktop.login1.Manager", method, "b",
                                       interactiveAuthorization ? "true" : "false"};
    co_await checked("busctl", std::move(arguments), dependencies_.powerTimeout);
    co_return DiroDeviceOperation{true, accepted, std::nullopt};
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
  }
  co_return DiroDeviceOperation{false, refusal, std::nullopt};
}

platform::Task<DiroDeviceOperation> DiroLinuxDeviceController::sleep() {
  return requestLogindPowerAction("systemd-logind did not accept the sleep request.", "Suspend",
                                  "Sleep requested through systemd-logind.", true);
}

platform::Task<DiroDeviceOperation> DiroLinuxDeviceController::restart() {
  return requestLogindPowerAction("systemd-logind did not accept the restart request.", "Reboot",
                                  "Restart requested through systemd-logind.", false);
}

platform::Task<DiroDeviceOperation> DiroLinuxDeviceController::powerOff() {
  return requestLogindPowerAction("systemd-logind did not accept the power off request.", "PowerOff",
                                  "Power off requested through systemd-logind.", false);
}

// Each provider stores every value as soon as it has it; a failure anywhere marks it failed
// and keeps what it stored before.
platform::Task<void> DiroLinuxDeviceController::readVolumeProvider(std::shared_ptr<DiroDeviceSnapshot> snapshot) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  snapshot->volume = co_await sharedVolumeRead();
  ticket.check();
  if (!snapshot->volume) throw ProviderFailure("Volume was not read.");
  snapshot->muted = co_await readMuted();
}

platform::Task<void> DiroLinuxDeviceController::readBrightnessProvider(std::shared_ptr<DiroDeviceSnapshot> snapshot) {
  Brightness brightness = co_await readBrightness();
  snapshot->brightness = brightness.percent;
}

platform::Task<void> DiroLinuxDeviceController::readWifiProvider(std::shared_ptr<DiroDeviceSnapshot> snapshot) {
  snapshot->wifiEnabled = co_await readNmRadio("wifi");
  if (*snapshot->wifiEnabled) snapshot->wifiName = co_await readWifiName();
}

platform::Task<void> DiroLinuxDeviceController::readBluetoothProvider(std::shared_ptr<DiroDeviceSnapshot> snapshot) {
  snapshot->bluetoothEnabled = co_await readBluetooth();
}

platform::Task<void> DiroLinuxDeviceController::readMobileDataProvider(std::shared_ptr<DiroDeviceSnapshot> snapshot) {
  snapshot->mobileDataEnabled = co_await readNmRadio("wwan");
}

platform::Task<DiroDeviceSnapshot> DiroLinuxDeviceController::read() {
  // Not a coroutine: the five providers are made here and started together when awaited.
  auto snapshot = std::make_shared<DiroDeviceSnapshot>();
  auto failed = std::make_shared<std::vector<bool>>(diroDeviceProviderNames().size(), false);
  std::vector<platform::Task<void>> reads;
  reads.push_back(markFailure(readVolumeProvider(snapshot), failed, 0));
  reads.push_back(markFailure(readBrightnessProvider(snapshot), failed, 1));
  reads.push_back(markFailure(readWifiProvider(snapshot), failed, 2));
  reads.push_back(markFailure(readBluetoothProvider(snapshot), failed, 3));
  reads.push_back(markFailure(readMobileDataProvider(snapshot), failed, 4));
  return collectSnapshot(std::move(reads), std::move(snapshot), std::move(failed));
}

}  // namespace diro::devices
