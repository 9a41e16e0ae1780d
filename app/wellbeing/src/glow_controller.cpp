/*
 * Runs a light show on the lights and, in the modes that follow sound, feeds it from an audio
 * capture. Requests, render steps and failures are queued on one chain because they share the same
 * state, lights and capture. A generation number, raised by a request, a failure or closing, marks
 * older work as overtaken, and a lifetime ticket tells a resumed coroutine whether the controller
 * still exists. Starting takes the lights, then the capture, then draws once before the timer
 * runs; stopping ends the timer and levels first, then the capture, then releases the lights.
 */
#include <diro/wellbeing/glow_controller.h>

#include <diro/platform/errors.h>
#include <diro/wellbeing/glow_show.h>

#include <algorithm>
#include <cmath>

namespace diro::wellbeing {

namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr const char* kStartFailed = "Deze could not start. Check light access and audio availability.";
constexpr milliseconds kRenderPeriod(250);
// Least time between two colour writes. With a render step every 250 ms, about every fourth one
// may write.
constexpr std::int64_t kWriteSpacingMs = 1000;

// Whether the work failed; its failure goes no further.
platform::Task<bool> failed(platform::Task<void> work) {
  bool failure = false;
  try {
    co_await std::move(work);
  } catch (...) {
    failure = true;
  }
  co_return failure;
}

platform::Task<void> ignoringFailure(platform::Task<void> work) {
  try {
    co_await std::move(work);
  } catch (...) {  // the caller asked not to hear of it
  }
}

// The capture is kept until its stop has ended: the controller, which may be its only holder,
// can go while the stop still waits for its tools.
platform::Task<void> stopIgnoringFailure(std::shared_ptr<DiroGlowAudio> audio) {
  platform::Task<void> stopping = ignoringFailure(audio->stop());
  co_await std::move(stopping);
}

}  // namespace

const char* glowModeName(DiroGlowMode mode) {
  switch (mode) {
    case DiroGlowMode::night: return "night";
    case DiroGlowMode::calm: return "calm";
    case DiroGlowMode::prayer: return "prayer";
    case DiroGlowMode::breathing: return "breathing";
    case DiroGlowMode::sound: return "sound";
    case DiroGlowMode::voice: return "voice";
  }
  // Reached only by a value outside the enumerators, which is then named as night.
  return "night";
}

bool followsSound(DiroGlowMode mode) { return mode == DiroGlowMode::sound || mode == DiroGlowMode::voice; }

DiroGlowController::DiroGlowController(std::shared_ptr<DiroGlowAudio> audio, std::shared_ptr<DiroGlowLights> lights,
                                       platform::Clock& clock)
    : audio_(std::move(audio)), lights_(std::move(lights)), clock_(clock) {}

// Ending the lifetime makes every ticket stop holding, so coroutines still waiting return without
// touching the freed controller.
DiroGlowController::~DiroGlowController() {
  closed_ = true;
  timer_.cancel();
  if (levels_) levels_->cancel();
  lifetime_.end();
}

void DiroGlowController::notify() {
  if (!isDisposed()) notifyListeners();
}

// Clamps before comparing, so a level of 1.4 over a stored 1.0 counts as no change and listeners
// aren't called.
void DiroGlowController::publish(DiroGlowState state) {
  state.surroundingDim = std::clamp(state.surroundingDim, 0.0, 1.0);
  state.level = std::clamp(state.level, 0.0, 1.0);
  if (state == state_) return;
  state_ = std::move(state);
  notify();
}

// While a show runs this is the time since its start; afterwards it stays at the value stopShow
// kept.
std::chrono::microseconds DiroGlowController::elapsed() const {
  if (!startedAt_) return stoppedAt_;
  return duration_cast<microseconds>(clock_.steadyNow() - *startedAt_);
}

void DiroGlowController::stopAudioNow() {
  if (audio_) platform::spawn(stopIgnoringFailure(audio_), "Stopping the light show's capture");
}

// Each call overtakes the one before. The returned completer ends for overtaken requests too and
// carries no failure: that is found in the state's error. After closing, it comes back already
// completed.
platform::Completer<void> DiroGlowController::setEnabled(bool enabled, std::optional<DiroGlowMode> mode) {
  platform::Completer<void> done;
  if (closed_) {
    done.complete();
    return done;
  }
  const std::uint64_t g = ++generation_;
  // Turning off takes effect at once, without waiting for the chain: queued render steps see
  // running as false and do nothing. The lights are released later, in the queued step.
  if (!enabled) {
    state_.running = false;
    timer_.cancel();
    stopAudioNow();
  }
  state_.busy = true;
  notify();
  platform::spawn(request(g, enabled, mode.value_or(state_.mode), done), "A light show request");
  return done;
}

platform::Task<void> DiroGlowController::request(std::uint64_t g, bool enabled, DiroGlowMode mode,
                                                 platform::Completer<void> done) {
  const Alive alive = lifetime_.ticket();
  auto step = [this, g, enabled, mode, alive] { return requestStep(g, enabled, mode, alive); };
  platform::Task<void> work = chain_.run(step);
  try {
    co_await std::move(work);
  } catch (...) {  // the chain swallows a step's failure; the sentence is already set
  }
  // Only the newest request clears busy. If on is followed quickly by off, the first one ends
  // quietly and busy stays set until the second is done.
  if (!!alive.holds() && current(g)) {
    state_.busy = false;
    notify();
  }
  done.tryComplete();
}

// The old show is stopped even when turning on, so a change of mode is a full restart.
platform::Task<void> DiroGlowController::requestStep(std::uint64_t g, bool enabled, DiroGlowMode mode, Alive alive) {
  platform::Task<void> stopping = stopShow(alive);
  co_await std::move(stopping);
  if (!alive.holds() || !current(g)) co_return;
  state_.mode = mode;
  state_.error.reset();
  if (!enabled) co_return;
  platform::Task<bool> starting = failed(startShow(g, mode, alive));
  const bool refused = co_await std::move(starting);
  if (!alive.holds() || !refused) co_return;
  // Set before the cleanup, because stopShow reports its own troubles only where no error stands
  // yet.
  state_.error = kStartFailed;
  platform::Task<void> cleanup = stopShow(alive);
  co_await std::move(cleanup);
}

// A throw from here, or from taking the lights or the capture, is caught in requestStep, which
// shows one general sentence. After each wait the ticket is checked first, since current() reads
// the controller.
platform::Task<void> DiroGlowController::startShow(std::uint64_t g, DiroGlowMode mode, Alive alive) {
  if (!lights_) throw StateError("There are no lights here.");
  // The parts are held here while they are waited for: the controller, maybe their only
  // holder, can go meanwhile, and their waits end after it.
  const std::shared_ptr<DiroGlowLights> lights = lights_;
  const std::shared_ptr<DiroGlowAudio> audio = audio_;
  co_await lights->acquire();
  if (!alive.holds()) co_return;
  // The lights were taken for a request that has been overtaken, so they are given back here.
  if (!current(g)) {
    platform::Task<void> stopping = stopShow(alive);
    co_await std::move(stopping);
    co_return;
  }
  startedAt_ = clock_.steadyNow();
  // Set one spacing into the past so the first step may write: at 0 ms, 0 - (-1000) = 1000 meets
  // the limit.
  lastWriteMs_ = -kWriteSpacingMs;
  lastSample_ = microseconds(0);
  if (followsSound(mode)) {
    if (!audio) throw StateError("There is no sound capture here.");
    std::shared_ptr<DiroGlowLevels> levels = co_await audio->start(mode == DiroGlowMode::voice);
    if (!alive.holds()) co_return;
    if (!current(g)) {
      platform::Task<void> stopping = stopShow(alive);
      co_await std::move(stopping);
      co_return;
    }
    levels_ = levels;
    levels_->listen({
        .data = [this, g](double level) { sample(g, level); },
        .error = [this, g](std::exception_ptr) { fail(g, "Audio capture stopped. Try turning the show on again."); },
        .done = [this, g] { fail(g, "Audio capture ended. The lights are off."); },
    });
  }
  // Must come before the first step, which returns at once unless running is set.
  state_.running = true;
  platform::Task<void> firstStep = renderStep(g, alive);
  co_await std::move(firstStep);
  // If the first write failed, fail() has raised the generation, so no timer is started for a dead
  // show.
  if (!alive.holds() || !current(g)) co_return;
  timer_.start(clock_, kRenderPeriod, [this, g](std::int64_t) { tick(g); });
}

void DiroGlowController::setErrorUnlessSet(const char* message) {
  if (!state_.error) state_.error = message;
}

// Works on a show that is running, half started or already stopped. Each part is tried even if an
// earlier one failed, and the first error is the one kept.
platform::Task<void> DiroGlowController::stopShow(Alive alive) {
  state_.running = false;
  timer_.cancel();
  // Must precede the reset, since elapsed() measures from startedAt_.
  if (startedAt_) stoppedAt_ = elapsed();
  startedAt_.reset();
  if (levels_) {
    try {
      levels_->cancel();
    } catch (...) {
      setErrorUnlessSet("Audio cleanup failed.");
    }
    levels_.reset();
  }
  // Held while waited for, as in startShow.
  const std::shared_ptr<DiroGlowAudio> audio = audio_;
  const std::shared_ptr<DiroGlowLights> lights = lights_;
  if (audio) {
    platform::Task<bool> stopping = failed(audio->stop());
    const bool refused = co_await std::move(stopping);
    if (!alive.holds()) co_return;
    if (refused) setErrorUnlessSet("Audio capture could not be stopped.");
  }
  if (lights) {
    platform::Task<bool> releasing = failed(lights->release());
    const bool refused = co_await std::move(releasing);
    if (!alive.holds()) co_return;
    if (refused) setErrorUnlessSet("The light state could not be restored.");
  }
  // Back to 0 so that the next show's first colour, 1 in calm and breathing, differs and gets
  // written.
  state_.colorCode = 0;
  state_.level = 0;
}

void DiroGlowController::tick(std::uint64_t g) {
  // At most one timed step is pending, so slow light writes don't pile up further steps on the
  // chain.
  if (tickPending_ || g != generation_) return;
  tickPending_ = true;
  const Alive alive = lifetime_.ticket();
  auto step = [this, g, alive] { return renderStep(g, alive); };
  // The coroutine takes what it needs as parameters, which live in its frame. Captures would live
  // in the lambda, which is gone once tick returns.
  auto render = [](DiroGlowController* self, platform::Task<void> work, Alive held) -> platform::Task<void> {
    try {
      co_await std::move(work);
    } catch (...) {  // a render step reports through fail()
    }
    if (held.holds()) self->tickPending_ = false;
  };
  platform::spawn(render(this, chain_.run(step), alive), "A light show render step");
}

platform::Task<void> DiroGlowController::renderStep(std::uint64_t g, Alive alive) {
  if (!state_.running || !current(g)) co_return;
  const microseconds t = elapsed();
  const bool sound = followsSound(state_.mode);
  // After more than a second without a sample the level fades at each step: 1.0, 0.65, 0.4225.
  if (sound && t - lastSample_ > std::chrono::seconds(1)) state_.level *= 0.65;
  // Calm and breathing keep colour 1, so they write once and then leave the lights alone.
  int color = 1;
  if (sound) {
    color = DiroGlowShow::responsive(t, state_.level);
  } else if (state_.mode == DiroGlowMode::night || state_.mode == DiroGlowMode::prayer) {
    color = DiroGlowShow::night(t);
  }
  const std::int64_t ms = duration_cast<milliseconds>(t).count();
  if (color != state_.colorCode && ms - lastWriteMs_ >= kWriteSpacingMs) {
    const std::shared_ptr<DiroGlowLights> lights = lights_;  // held while waited for, as in startShow
    platform::Task<bool> writing = failed(lights->setColor(color));
    const bool refused = co_await std::move(writing);
    if (!alive.holds()) co_return;
    if (refused) {
      fail(g, "The light connection failed. Deze has stopped.");
      co_return;
    }
    state_.colorCode = color;
    // Measured again after the write, so the spacing counts from its end: a write from 1000 to
    // 1600 ms allows the next from 2600 ms.
    lastWriteMs_ = duration_cast<milliseconds>(elapsed()).count();
    if (current(g)) notify();
  } else if (state_.running && state_.output == DiroGlowOutput::ultra && sound) {
    notify();
  }
}

void DiroGlowController::sample(std::uint64_t g, double level) {
  if (!current(g)) return;
  const double x = std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0.0;
  // Rises faster than it falls: from 0 towards 1 it goes to 0.4, then 0.64; from 1 towards 0 it
  // goes to 0.82. A reading that isn't finite counts as silence.
  state_.level += (x - state_.level) * (x > state_.level ? 0.4 : 0.18);
  lastSample_ = elapsed();
}

void DiroGlowController::fail(std::uint64_t g, std::string message) {
  if (!current(g)) return;
  // Makes the show's later callbacks stale, so when an error is followed by the end of the stream,
  // the first message stays.
  ++generation_;
  const Alive alive = lifetime_.ticket();
  auto step = [this, message = std::move(message), alive] { return failStep(message, alive); };
  platform::spawn(ignoringFailure(chain_.run(step)), "A light show failure");
}

platform::Task<void> DiroGlowController::failStep(std::string message, Alive alive) {
  state_.error = std::move(message);
  platform::Task<void> stopping = stopShow(alive);
  co_await std::move(stopping);
  if (!alive.holds()) co_return;
  state_.busy = false;
  if (!closed_) notify();
}

void DiroGlowController::setUltraRgb(std::optional<std::uint32_t> rgb) {
  // No value clears the colour; one above 0xFFFFFF is ignored and the old colour stays.
  if (closed_ || (rgb && *rgb > 0xFFFFFF)) return;
  state_.ultraRgb = rgb;
  notify();
}

void DiroGlowController::setSurroundingDim(double dim) {
  // Unlike publish(), which clamps, this ignores a value outside 0 to 1.
  if (closed_ || !std::isfinite(dim) || dim < 0 || dim > 1) return;
  state_.surroundingDim = dim;
  notify();
}

void DiroGlowController::setOutput(DiroGlowOutput output) {
  if (closed_ || state_.busy || output == state_.output) return;
  state_.output = output;
  notify();
}

// Later calls return at once. The capture is told to stop before the wait, and the empty step lets
// work already on the chain finish before the last stopShow.
platform::Task<void> DiroGlowController::close() {
  if (closed_) co_return;
  closed_ = true;
  ++generation_;
  stopAudioNow();
  timer_.cancel();
  const Alive alive = lifetime_.ticket();
  auto settle = []() -> platform::Task<void> { co_return; };
  platform::Task<void> drained = chain_.run(settle);
  co_await std::move(drained);
  if (!alive.holds()) co_return;
  platform::Task<void> stopping = stopShow(alive);
  co_await std::move(stopping);
}

void DiroGlowController::dispose() {
  platform::spawn(close(), "Closing the light show");
  ChangeNotifier::dispose();
}

}  // namespace diro::wellbeing
