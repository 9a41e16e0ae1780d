#pragma once

// DiroGlowController: the one light show of the run. It plays a mode (two timed colour tables,
// a steady blue, two that follow the sound level) on the indicator LEDs and, with the ultra
// output, tells the light frame what to draw around the page: the dim of the surrounding
// screen, a fixed circle colour or the flowing spectrum, and the smoothed level. Listeners hear
// every change (and, with the ultra output in the sound modes, every render step).
//
// Every start, stop, failure and render step runs on one chain, so they never overlap; a
// generation counter turns every queued step of an older request into a no-op. Nothing throws
// to the caller: failures become one sentence in `error`.

#include <diro/platform/change_notifier.h>
#include <diro/platform/completer.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/periodic_timer.h>
#include <diro/platform/serial_queue.h>
#include <diro/platform/timer.h>
#include <diro/wellbeing/glow_audio.h>
#include <diro/wellbeing/glow_lights.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace diro::wellbeing {

enum class DiroGlowOutput { rgb, ultra };
enum class DiroGlowMode { night, calm, prayer, breathing, sound, voice };

// The mode's name as other parts store it ("night", "calm", ...).
const char* glowModeName(DiroGlowMode mode);
bool followsSound(DiroGlowMode mode);

struct DiroGlowState {
  bool running = false;
  DiroGlowOutput output = DiroGlowOutput::ultra;
  DiroGlowMode mode = DiroGlowMode::night;
  double surroundingDim = 0.6;           // 0 to 1
  std::optional<std::uint32_t> ultraRgb;  // 0xRRGGBB; none: the flowing spectrum
  double level = 0;                       // 0 to 1
  bool busy = false;
  std::optional<std::string> error;
  int colorCode = 0;                      // red 4, green 2, blue 1
  bool operator==(const DiroGlowState&) const = default;
};

class DiroGlowController : public platform::ChangeNotifier {
 public:
  // Without lights (or, for the sound modes, without audio) every start fails.
  DiroGlowController(std::shared_ptr<DiroGlowAudio> audio, std::shared_ptr<DiroGlowLights> lights,
                     platform::Clock& clock = platform::systemClock());
  ~DiroGlowController() override;

  bool running() const { return state_.running; }
  bool busy() const { return state_.busy; }
  DiroGlowOutput output() const { return state_.output; }
  DiroGlowMode mode() const { return state_.mode; }
  double surroundingDim() const { return state_.surroundingDim; }
  std::optional<std::uint32_t> ultraRgb() const { return state_.ultraRgb; }
  // 0.0 while a fixed colour is set, else none.
  std::optional<double> ultraHue() const { return state_.ultraRgb ? std::optional<double>(0.0) : std::nullopt; }
  double level() const { return state_.level; }
  const std::optional<std::string>& error() const { return state_.error; }
  int colorCode() const { return state_.colorCode; }
  const DiroGlowState& state() const { return state_; }

  // Starts or stops the show, in `mode` when given. Stopping takes `running` down at once.
  // The completion finishes when this request's work is done; it never fails.
  platform::Completer<void> setEnabled(bool enabled, std::optional<DiroGlowMode> mode = std::nullopt);
  void setUltraRgb(std::optional<std::uint32_t> rgb);
  void setSurroundingDim(double dim);
  // Ignored while a request is in progress.
  void setOutput(DiroGlowOutput output);

  // Waits for the chain and gives the LEDs back; later requests are ignored. Idempotent.
  platform::Task<void> close();
  // close() without waiting, then releases the listeners.
  void dispose();

 protected:
  // For stand-ins that show a state without a show (tests of the pages around it).
  void publish(DiroGlowState state);

 private:
  // What a step holds across its waits: it goes on only while the controller lives.
  using Alive = platform::LifetimeTicket;

  platform::Task<void> request(std::uint64_t g, bool enabled, DiroGlowMode mode, platform::Completer<void> done);
  platform::Task<void> requestStep(std::uint64_t g, bool enabled, DiroGlowMode mode, Alive alive);
  platform::Task<void> startShow(std::uint64_t g, DiroGlowMode mode, Alive alive);
  platform::Task<void> stopShow(Alive alive);
  platform::Task<void> renderStep(std::uint64_t g, Alive alive);
  platform::Task<void> failStep(std::string message, Alive alive);
  void fail(std::uint64_t g, std::string message);
  void tick(std::uint64_t g);
  void sample(std::uint64_t g, double level);
  void setErrorUnlessSet(const char* message);
  void stopAudioNow();
  bool current(std::uint64_t g) const { return !closed_ && g == generation_; }
  std::chrono::microseconds elapsed() const;
  void notify();

  std::shared_ptr<DiroGlowAudio> audio_;
  std::shared_ptr<DiroGlowLights> lights_;
  platform::Clock& clock_;
  DiroGlowState state_;

  platform::SerialQueue chain_;
  platform::PeriodicTimer timer_;
  std::shared_ptr<DiroGlowLevels> levels_;
  std::optional<std::chrono::steady_clock::time_point> startedAt_;
  std::chrono::microseconds stoppedAt_{0};
  std::int64_t lastWriteMs_ = -1000;
  std::chrono::microseconds lastSample_{0};
  std::uint64_t generation_ = 0;
  bool tickPending_ = false;
  bool closed_ = false;
  platform::Lifetime lifetime_;
};

}  // namespace diro::wellbeing
