#pragma once

// DiroSoundGlowMeter: the level of what the phone plays, read from the monitor of the active
// speaker-contour filter sink (raw 16-bit mono samples at 8 kHz): the loudest of every four
// 50 ms blocks, five levels a second. Refreshes and stops run one at a time; a refresh that a
// later refresh, stop or dispose overtook does nothing, and a monitor started for an outdated
// request is stopped at once. A monitor that cannot start, fails or ends gives level 0.

#include <diro/platform/completer.h>
#include <diro/platform/serial_queue.h>
#include <diro/platform/signal.h>
#include <diro/platform/task.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace diro::sound {

// A running level monitor: its raw byte stream and its stop.
class DiroSoundGlowInput {
 public:
  struct Listener {
    std::function<void(std::string_view bytes)> bytes;
    std::function<void()> error;
    std::function<void()> end;
  };
  virtual ~DiroSoundGlowInput() = default;
  // One listener at a time; none after unlisten().
  virtual void listen(Listener listener) = 0;
  virtual void unlisten() = 0;
  // Every call shares the first call's operation.
  virtual platform::Task<void> stop() = 0;
};

// Starts a monitor on a sink's ".monitor" source.
using DiroSoundGlowInputStarter =
    std::function<platform::Task<std::shared_ptr<DiroSoundGlowInput>>(std::string sink)>;

struct DiroSoundGlowMeterSetup {
  // While the home lives and no call is busy.
  std::function<bool()> isGlowAllowed;
  // The active filter sink, or none.
  std::function<std::optional<std::string>()> currentSink;
  DiroSoundGlowInputStarter start;
};

class DiroSoundGlowMeter : public std::enable_shared_from_this<DiroSoundGlowMeter> {
 public:
  static constexpr std::size_t kBlockBytes = 800;
  static constexpr int kBlocksPerLevel = 4;

  static std::shared_ptr<DiroSoundGlowMeter> create(DiroSoundGlowMeterSetup setup);

  platform::Subscription listen(std::function<void(const double&)> listener) {
    return levels_.subscribe(std::move(listener));
  }
  // (Re)attaches the monitor to the current sink while the glow is allowed.
  platform::Task<void> refreshSink();
  // Detaches and publishes 0.
  platform::Task<void> stop();
  // Once; later calls share the first.
  platform::Task<void> dispose();

  const std::optional<std::string>& listeningTo() const { return inputSink_; }

 private:
  struct Operation {
    platform::Completer<bool> done;
    std::exception_ptr error;
  };

  explicit DiroSoundGlowMeter(DiroSoundGlowMeterSetup setup) : setup_(std::move(setup)) {}

  std::shared_ptr<Operation> queue(std::function<platform::Task<void>()> step);
  static platform::Task<void> awaitOperation(std::shared_ptr<Operation> operation);
  platform::Task<void> refreshNow(int generation, std::optional<std::string> wanted);
  platform::Task<void> stopInput();
  void consume(std::string_view bytes);
  void publish(double level);

  DiroSoundGlowMeterSetup setup_;
  platform::Signal<double> levels_;
  bool closed_ = false;
  bool disposed_ = false;
  int generation_ = 0;
  platform::SerialQueue queue_;
  std::shared_ptr<Operation> pending_;
  std::optional<std::string> pendingSink_;
  std::shared_ptr<Operation> disposal_;
  std::shared_ptr<DiroSoundGlowInput> input_;
  std::optional<std::string> inputSink_;
  std::array<char, kBlockBytes> block_{};
  std::size_t fill_ = 0;
  int blocks_ = 0;
  double groupMaximum_ = 0;
};

}  // namespace diro::sound
