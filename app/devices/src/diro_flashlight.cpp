/*
 * Drives a flashlight through its brightness file and keeps the state a page shows for it. The
 * driver can only write 1 or 0, so it gets levels in between by switching the light on and off in
 * a repeating period. Raising generation_ ends a running pulse, and each new request waits for
 * that end before writing. The controller queues its requests so they do not overlap, and turns
 * failures into messages.
 */
#include <diro/devices/diro_flashlight.h>

#include <diro/platform/errors.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cerrno>

namespace diro::devices {
namespace {

using platform::Milliseconds;
using platform::Task;

constexpr double kSteadyLevel = 0.995;
constexpr int kPeriodMs = 10;

}  // namespace

// ---- DiroFileFlashlightIo

void DiroFileFlashlightIo::write(const std::filesystem::path& path, const std::string& text) const {
  // The e in the mode sets close-on-exec, so a child process started meanwhile does not inherit
  // the file.
  std::FILE* file = std::fopen(path.c_str(), "we");
  if (!file) throw platform::FileSystemError("Cannot open " + path.string() + ": " + std::strerror(errno));
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Text is buffered, so a device that refuses it usually shows this at the flush, not at fwrite.
  // errno is saved next because fclose may change it.
  const bool flushed = std::fflush(file) == 0;
  const int error = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !flushed || !closed) {
    throw platform::FileSystemError("Cannot write " + path.string() + ": " + std::strerror(error));
  }
}

bool DiroFileFlashlightIo::exists(const std::filesystem::path& path) const {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// ---- DiroLinuxFlashlightDriver

std::shared_ptr<DiroLinuxFlashlightDriver> DiroLinuxFlashlightDriver::create(DiroLinuxFlashlightOptions options) {
  return std::shared_ptr<DiroLinuxFlashlightDriver>(new DiroLinuxFlashlightDriver(std::move(options)));
}

DiroLinuxFlashlightDriver::DiroLinuxFlashlightDriver(DiroLinuxFlashlightOptions options) : options_(std::move(options)) {
  if (!options_.io) options_.io = std::make_shared<DiroFileFlashlightIo>();
  if (!options_.delay) {
    options_.delay = [](Milliseconds duration) { return platform::delay(platform::systemClock(), duration); };
  }
}

bool DiroLinuxFlashlightDriver::isAvailable() { return options_.io->exists(brightnessPath()); }

Task<void> DiroLinuxFlashlightDriver::endPulse() {
  // The caller must have raised generation_ first; otherwise the pulse loop has no reason to end
  // and this wait would not finish.
  if (std::optional<platform::Completer<void>> pulse = std::exchange(pulse_, std::nullopt)) co_await *pulse;
}

Task<void> DiroLinuxFlashlightDriver::setLevel(double level) {
  // Holds the driver alive across the waits below, even if its owner lets go of it.
  auto self = shared_from_this();
  level = std::clamp(level, 0.0, 1.0);
  if (level == 0) {
    co_await turnOff();
    co_return;
  }
  if (!isAvailable()) throw platform::FileSystemError("Flashlight hardware is unavailable.");
  const std::uint64_t generation = ++generation_;
  co_await endPulse();
  if (level >= kSteadyLevel) {
    options_.io->write(brightnessPath(), "1");
    co_return;
  }
  // The on time in milliseconds of each period: 0.3 gives 3 on and 7 off. The clamp keeps both
  // parts at least 1 ms, so 0.01 gives 1 rather than 0, and 0.97 gives 9 rather than 10.
  const int on = std::clamp(static_cast<int>(std::lround(level * kPeriodMs)), 1, kPeriodMs - 1);
  platform::Completer<bool> lit;
  platform::Completer<void> ended;
  pulse_ = ended;
  platform::spawn(runPulse(generation, on, kPeriodMs - on, lit, ended), "Pulsing the flashlight");
  // Waits for the first write only, while the pulse goes on in the background. Later failures
  // reach the caller's side through errors_.
  if (!co_await lit) throw platform::FileSystemError("Flashlight brightness failed.");
}

Task<void> DiroLinuxFlashlightDriver::runPulse(std::uint64_t generation, int on, int off,
                                               platform::Completer<bool> lit, platform::Completer<void> ended) {
  auto self = shared_from_this();
  try {
    while (generation_ == generation) {
      options_.io->write(brightnessPath(), "1");
      lit.tryComplete(true);
      co_await options_.delay(Milliseconds(on));
      // A newer request writes the LED's next state itself.
      if (generation_ != generation) break;
      options_.io->write(brightnessPath(), "0");
      co_await options_.delay(Milliseconds(off));
    }
  } catch (const std::exception&) {
    lit.tryComplete(false);
    errors_.emit("Flashlight brightness failed. It has been turned off.");
    try {
      // A last attempt to leave the light dark; its own failure is swallowed because the error has
      // already been reported.
      options_.io->write(brightnessPath(), "0");
    } catch (const std::exception&) {
    }
  }
  // Without this, a pulse overtaken before its first write would leave setLevel waiting on lit.
  // After an earlier result it changes nothing.
  lit.tryComplete(true);
  ended.tryComplete();
}

Task<void> DiroLinuxFlashlightDriver::turnOff() {
  auto self = shared_from_this();
  ++generation_;
  co_await endPulse();
  // With no brightness file there is nothing to switch off, so this succeeds quietly, unlike
  // setLevel.
  if (options_.io->exists(brightnessPath())) options_.io->write(brightnessPath(), "0");
}

// ---- DiroFlashlightController

std::shared_ptr<DiroFlashlightController> DiroFlashlightController::create(std::shared_ptr<DiroFlashlightDriver> driver) {
  return std::shared_ptr<DiroFlashlightController>(new DiroFlashlightController(std::move(driver)));
}

DiroFlashlightController::DiroFlashlightController(std::shared_ptr<DiroFlashlightDriver> driver)
    : driver_(std::move(driver)) {}

DiroFlashlightController::~DiroFlashlightController() = default;

void DiroFlashlightController::notify() {
  if (!disposed_) notifyListeners();
}

Task<void> DiroFlashlightController::initialize() {
  auto self = shared_from_this();
  if (!subscribed_) {
    subscribed_ = true;
    // A pulse can fail long after setLevel has returned, so this handler corrects the shown state
    // outside the queue.
    errorSubscription_ = driver_->errors().subscribe([this](const std::string& sentence) {
      isOn_ = false;
      message_ = sentence;
      notify();
    });
  }
  try {
    available_ = driver_->isAvailable();
  } catch (const std::exception&) {
    available_ = false;
  }
  if (!available_) message_ = "Flashlight is unavailable on this device.";
  ready_ = true;
  notify();
  co_return;
}

Task<void> DiroFlashlightController::enqueue(std::function<Task<void>()> operation) {
  // Queued operations capture a bare this; holding self here keeps the controller alive until they
  // have run.
  auto self = shared_from_this();
  Task<void> queued = queue_.run(std::move(operation));
  co_await std::move(queued);
}

Task<void> DiroFlashlightController::setLevel(double level) {
  // A request for 0 becomes 0.1, so switching off goes through turnOff.
  level = std::clamp(level, 0.1, 1.0);
  // Queued outside the co_await: a capturing callable inside one is destroyed twice by GCC 12.
  Task<void> queued = enqueue([this, level] { return applyLevel(level); });
  co_await std::move(queued);
}

Task<void> DiroFlashlightController::applyLevel(double level) {
  if (!available_) co_return;
  bool failed = false;
  try {
    co_await driver_->setLevel(level);
  } catch (const std::exception&) {
    // co_await is not allowed inside a catch handler, so the failure is noted here and handled
    // after it.
    failed = true;
  }
  if (failed) {
    isOn_ = false;
    // Set before switching off, since bestEffortOff keeps a message that is already there.
    message_ = "Flashlight could not be changed. It has been turned off.";
    co_await bestEffortOff();
  } else {
    // Stored only after success, so toggle comes back to the last level that worked.
    level_ = level;
    isOn_ = true;
    message_.reset();
  }
  notify();
}

Task<void> DiroFlashlightController::turnOff() {
  Task<void> queued = enqueue([this]() -> Task<void> {
    co_await bestEffortOff();
    // Shown as off even when the driver failed; in that case the message carries the doubt.
    isOn_ = false;
    notify();
  });
  co_await std::move(queued);
}

Task<void> DiroFlashlightController::toggle() {
  if (isOn_) {
    co_await turnOff();
  } else {
    co_await setLevel(level_);
  }
}

Task<void> DiroFlashlightController::bestEffortOff() {
  bool failed = false;
  try {
    co_await driver_->turnOff();
  } catch (const std::exception&) {
    failed = true;
  }
  if (failed && !message_) message_ = "Flashlight could not confirm that it is off.";
}

void DiroFlashlightController::dispose() {
  if (disposed_) return;
  disposed_ = true;
  errorSubscription_ = {};
  // dispose does not wait. The switch-off takes its place behind requests already queued, so none
  // of them can light the LED again after it.
  platform::spawn(enqueue([this] { return bestEffortOff(); }), "Turning the flashlight off");
  ChangeNotifier::dispose();
}

}  // namespace diro::devices
