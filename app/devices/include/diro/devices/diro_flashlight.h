#pragma once

// The flashlight: the white flash LED, a Linux LED class device that knows only on ("1") and
// off ("0") in its "brightness" file. Any level below full is made in software by a pulse
// loop with a 10 ms period: "1", N ms, "0", 10 - N ms, N = round(level x 10) in 1..9; a level
// of 0.995 or more is a steady "1".
//
// DiroLinuxFlashlightDriver owns the file and the loop: every request raises its generation,
// which ends the running loop, and waits for that loop's end before it writes, so at most one
// loop writes the file. DiroFlashlightController orders every request (slider moves, presses,
// the page's end) on one queue and holds what the page shows: ready, available, on, the level
// (0.1..1.0, 0.5 at start, kept while off) and one sentence.

#include <diro/platform/change_notifier.h>
#include <diro/platform/completer.h>
#include <diro/platform/listener_list.h>
#include <diro/platform/serial_queue.h>
#include <diro/platform/signal.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::devices {

class DiroFlashlightIo {
 public:
  virtual ~DiroFlashlightIo() = default;
  // Throws on failure.
  virtual void write(const std::filesystem::path& path, const std::string& text) const = 0;
  virtual bool exists(const std::filesystem::path& path) const = 0;
};

// Real files: each write opens the file for writing (created or truncated), writes, flushes
// and closes it.
class DiroFileFlashlightIo final : public DiroFlashlightIo {
 public:
  void write(const std::filesystem::path& path, const std::string& text) const override;
  bool exists(const std::filesystem::path& path) const override;
};

class DiroFlashlightDriver {
 public:
  virtual ~DiroFlashlightDriver() = default;
  // Failures of a running pulse loop.
  virtual platform::Signal<std::string>& errors() = 0;
  virtual bool isAvailable() = 0;
  // Completes once the LED is lit at `level` (0..1; 0 is off), or throws FileSystemError.
  virtual platform::Task<void> setLevel(double level) = 0;
  virtual platform::Task<void> turnOff() = 0;
};

struct DiroLinuxFlashlightOptions {
  std::filesystem::path ledDirectory = "/sys/class/leds/white:flash";
  // None: real files.
  std::shared_ptr<const DiroFlashlightIo> io;
  // Waits the given time; none: a timer on the system clock.
  std::function<platform::Task<void>(platform::Milliseconds)> delay;
};

class DiroLinuxFlashlightDriver final : public DiroFlashlightDriver,
                                        public std::enable_shared_from_this<DiroLinuxFlashlightDriver> {
 public:
  static std::shared_ptr<DiroLinuxFlashlightDriver> create(DiroLinuxFlashlightOptions options = {});

  platform::Signal<std::string>& errors() override { return errors_; }
  bool isAvailable() override;
  platform::Task<void> setLevel(double level) override;
  platform::Task<void> turnOff() override;

  std::filesystem::path brightnessPath() const { return options_.ledDirectory / "brightness"; }
  // Whether a pulse loop is running.
  bool pulsing() const { return pulse_.has_value() && !pulse_->isCompleted(); }
  std::uint64_t generation() const { return generation_; }

 private:
  explicit DiroLinuxFlashlightDriver(DiroLinuxFlashlightOptions options);
  platform::Task<void> endPulse();
  platform::Task<void> runPulse(std::uint64_t generation, int on, int off, platform::Completer<bool> lit,
                                platform::Completer<void> ended);

  DiroLinuxFlashlightOptions options_;
  platform::Signal<std::string> errors_;
  std::uint64_t generation_ = 0;
  std::optional<platform::Completer<void>> pulse_;
};

class DiroFlashlightController : public platform::ChangeNotifier,
                                 public std::enable_shared_from_this<DiroFlashlightController> {
 public:
  static std::shared_ptr<DiroFlashlightController> create(std::shared_ptr<DiroFlashlightDriver> driver);
  ~DiroFlashlightController() override;

  platform::Task<void> initialize();
  platform::Task<void> setLevel(double level);
  platform::Task<void> toggle();
  platform::Task<void> turnOff();
  // No more notifications; the LED goes off after every request already queued.
  void dispose();

  bool ready() const { return ready_; }
  bool available() const { return available_; }
  bool isOn() const { return isOn_; }
  double level() const { return level_; }
  const std::optional<std::string>& message() const { return message_; }

 private:
  explicit DiroFlashlightController(std::shared_ptr<DiroFlashlightDriver> driver);
  platform::Task<void> enqueue(std::function<platform::Task<void>()> operation);
  platform::Task<void> applyLevel(double level);
  platform::Task<void> bestEffortOff();
  void notify();

  std::shared_ptr<DiroFlashlightDriver> driver_;
  platform::SerialQueue queue_;
  platform::Subscription errorSubscription_;
  bool subscribed_ = false;
  bool disposed_ = false;
  bool available_ = false;
  bool ready_ = false;
  bool isOn_ = false;
  double level_ = 0.5;
  std::optional<std::string> message_;
};

}  // namespace diro::devices
