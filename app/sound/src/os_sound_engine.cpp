/*
 * Turns sound events into played files, one at a time. A request enters through schedule, which
 * applies the settings, the call state and the cooldown and offers a cue to the queue. A single
 * pump coroutine takes the cues in turn, tests admission again and lets playCue choose a
 * variation, resolve it and run the player. These steps share the engine's members without a lock,
 * so calls and resumed coroutines must not run on several threads at once.
 */
#include <diro/sound/os_sound_engine.h>

#include "os_sound_cue_queue.h"
#include "os_sound_shuffle_bags.h"
#include "os_sound_tasks.h"

#include <diro/platform/errors.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace diro::sound {
namespace {

// An unseeded generator: variations need variety, not secrecy.
std::function<std::size_t(std::size_t)> defaultRandom() {
  // Held by shared_ptr so that copies of the returned function advance one generator. The function
  // needs n of at least 1, since n - 1 wraps round at 0.
  auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
  return [engine](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(*engine);
  };
}

void requireCollaborator(bool present, const char* what) {
  if (!present) throw ArgumentError(std::string("The OS sound engine needs ") + what + ".");
}


}  // namespace

// The pump and the settings task call shared_from_this, which needs an engine owned by a
// shared_ptr.
std::shared_ptr<DiroOsSoundEngine> DiroOsSoundEngine::create(Setup setup) {
  return std::shared_ptr<DiroOsSoundEngine>(new DiroOsSoundEngine(std::move(setup)));
}

DiroOsSoundEngine::DiroOsSoundEngine(Setup setup)
    : library_(std::move(setup.library)),
      dependencies_(std::move(setup.dependencies)),
      clock_(dependencies_.clock ? *dependencies_.clock : platform::systemClock()),
      settings_(setup.settings),
      queue_(std::make_unique<detail::CueQueue>()),
      bags_(std::make_unique<detail::ShuffleBags>(dependencies_.random ? dependencies_.random : defaultRandom())) {
  requireCollaborator(static_cast<bool>(dependencies_.callBusy), "a call provider");
  requireCollaborator(static_cast<bool>(dependencies_.player), "a player");
  requireCollaborator(static_cast<bool>(dependencies_.resolver), "a resolver");
  requireCollaborator(static_cast<bool>(dependencies_.persistSettings), "a settings persister");
  requireCollaborator(static_cast<bool>(dependencies_.playbackBackendReady), "a playback-backend test");
  requireCollaborator(static_cast<bool>(dependencies_.verifiedFilteredSink), "a filtered-sink test");
  checkOsSoundVolume(settings_.volume);
  // An asset counts once for each list it appears in. The declared package size must cover that
  // sum and may equal it or the ceiling.
  std::int64_t assetBytes = 0;
  for (DiroOsSoundTheme theme : kPackagedOsSoundThemes) {
    for (const DiroOsSoundEventFields& fields : allOsSoundEvents()) {
      for (const DiroOsSoundAsset& asset : library_.assetsFor(theme, fields.event)) {
        ++assetCount_;
        assetBytes += asset.bytes;
      }
    }
  }
  if (setup.packagedBytes < assetBytes || setup.packagedBytes > kDiroOsSoundMaximumBytes) {
    throw ArgumentError("Must include every asset byte and stay within the package ceiling");
  }
  packagedBytes_ = setup.packagedBytes;
  if (!setup.startupFailureCode.empty()) recordFailure(setup.startupFailureCode, std::nullopt);
}

DiroOsSoundEngine::~DiroOsSoundEngine() = default;

void DiroOsSoundEngine::requireLive() const {
  if (disposed_) throw StateError("OS sound engine is disposed");
}

void DiroOsSoundEngine::recordFailure(const std::string& code, std::optional<DiroOsSoundEvent> event) {
  diagnostics_.recordFailure(code, event, clock_.now());
}

void DiroOsSoundEngine::emit(DiroOsSoundEvent event) {
  if (disposed_) return;
  schedule(event, ScheduleOptions{});
}

// Runs at scheduling and again just before playing. The settings come first, so callSuppressed_ is
// refreshed only for an event they let through. A call test that throws counts as a call in
// progress.
bool DiroOsSoundEngine::allowed(DiroOsSoundEvent event) {
  if (!settings_.effectsEnabled || settings_.volume == 0) return false;
  const DiroOsSoundPolicy rule = policy(event);
  if (!settings_.groupEnabled(rule.category)) return false;
  if (settings_.quietMode && !rule.passesQuietMode) return false;
  try {
    callSuppressed_ = dependencies_.callBusy();
  } catch (...) {
    callSuppressed_ = true;
    recordFailure("call_state_unavailable", event);
  }
  return !callSuppressed_;
}

void DiroOsSoundEngine::schedule(DiroOsSoundEvent event, ScheduleOptions options) {
  // Built before the tests so that a refusal can complete it with false and release a waiting
  // caller.
  detail::PendingCue cue{event, std::move(options.explicitAsset), options.themeOverride, options.essentialGeneration,
                         std::move(options.completion)};
  if (disposed_ || !allowed(event)) {
    cue.complete(false);
    return;
  }
  // Only an accepted cue restarts the cooldown. If it were 100 ms, an event accepted at 0 would be
  // refused at 60 and pass at 100.
  const auto now = clock_.steadyNow();
  if (!options.bypassCooldown) {
    auto last = lastAccepted_.find(event);
    if (last != lastAccepted_.end() && now - last->second < policy(event).cooldown) {
      cue.complete(false);
      return;
    }
  }
  if (!queue_->offer(std::move(cue), playing_)) return;
  ++emissionCount_;
  lastAccepted_[event] = now;
  startPump();
}

// The completer travels with the cue, and whichever step refuses or plays it supplies the result.
// The cooldown is skipped but still restarted on acceptance, so a preview can hold back a later
// emit of the same event.
platform::Task<bool> DiroOsSoundEngine::scheduleForResult(DiroOsSoundEvent event, ScheduleOptions options) {
  platform::Completer<bool> outcome;
  options.bypassCooldown = true;
  options.completion = outcome;
  schedule(event, std::move(options));
  return detail::awaitOutcome(outcome);
}

void DiroOsSoundEngine::startPump() {
  if (pumping_ || disposed_) return;
  // Set before the spawn, so a cue scheduled during the run joins it instead of starting a second
  // pump.
  pumping_ = true;
  pumpIdle_ = platform::Completer<void>();
  platform::spawn(runPump(shared_from_this()), "OS sound pump");
}

platform::Task<void> DiroOsSoundEngine::runPump(std::shared_ptr<DiroOsSoundEngine> self) {
  try {
    while (!self->disposed_ && !self->queue_->empty()) {
      detail::PendingCue cue = *self->queue_->takeFirst();
      // The essential test this cue belongs to was stopped or replaced while the cue waited.
      if (cue.essentialGeneration && *cue.essentialGeneration != self->essentialGeneration_) {
        cue.complete(false);
        continue;
      }
      // Settings and call state may have changed since the cue was accepted.
      if (!self->allowed(cue.event)) {
        cue.complete(false);
        continue;
      }
      // While this is set, the queue refuses a second cue of the same event.
      self->playing_ = cue.event;
      bool played = false;
      try {
        platform::Task<bool> playing = self->playCue(cue);
        played = co_await std::move(playing);
      } catch (...) {
        self->recordFailure("scheduler_failed", cue.event);
        played = false;
      }
      cue.complete(played);
      self->playing_.reset();
    }
  } catch (...) {
    // An unexpected error ends the run after the clean-up below; nobody awaits the pump.
  }
  // The state is cleared and the completer moved out before it fires, so code that reacts by
  // scheduling a cue can start a new run with its own completer.
  self->playing_.reset();
  self->pumping_ = false;
  std::optional<platform::Completer<void>> idle = std::move(self->pumpIdle_);
  self->pumpIdle_.reset();
  if (idle) idle->tryComplete();
  if (!self->disposed_ && !self->queue_->empty()) self->startPump();
}

// The coroutine uses the engine and the referenced cue after its await, so the caller must keep
// both alive until it ends, as runPump does.
platform::Task<bool> DiroOsSoundEngine::playCue(const detail::PendingCue& cue) {
  const DiroOsSoundEvent event = cue.event;
  const DiroOsSoundTheme theme = cue.themeOverride.value_or(settings_.theme);
  const DiroOsSoundAssetList candidates =
      cue.explicitAsset ? DiroOsSoundAssetList{*cue.explicitAsset} : library_.playbackAssetsFor(theme, event);
  if (candidates.empty()) {
    recordFailure("asset_unavailable", event);
    co_return false;
  }
  // In a version 2 package an event that plays its own list tries its extra variations first.
  const std::size_t variationCount = static_cast<std::size_t>(fieldsOf(event).variationCount);
  std::size_t base = 0;
  if (!cue.explicitAsset && library_.version() == 2 && candidates.size() > variationCount &&
      candidates == library_.assetsFor(theme, event)) {
    base = variationCount;
  }
  const std::size_t n = candidates.size() - base;
  // An explicit asset (a preview) is no variation choice: it leaves the shuffle bag as it was,
  // so the next emitted sound is the one it would have been.
  const std::size_t start =
      cue.explicitAsset ? 0 : bags_->next(std::string(themeId(theme)) + "/" + std::string(wireName(event)), n);
  std::vector<const DiroOsSoundAsset*> attempts;
  // Starts at the drawn variation and wraps round; the first base entries follow as a fallback.
  // With 5 candidates, base 3 and a draw of 1, n is 2 and the order is 4, 3, 0, 1, 2.
  for (std::size_t i = 0; i < n; ++i) attempts.push_back(&candidates[base + ((start + i) % n)]);
  for (std::size_t i = 0; i < base; ++i) attempts.push_back(&candidates[i]);

  // The first path that resolves wins. A throwing resolver only moves the search on, and a failure
  // is recorded when no candidate resolves.
  const DiroOsSoundAsset* chosen = nullptr;
  std::string resolved;
  for (const DiroOsSoundAsset* attempt : attempts) {
    try {
      resolved = dependencies_.resolver(attempt->path);
      chosen = attempt;
      break;
    } catch (...) {
    }
  }
  if (!chosen) {
    recordFailure("asset_unavailable", event);
    co_return false;
  }

  const bool emphasised = settings_.accessibilityEmphasis &&
                          policy(event).accessibilityRole != DiroOsSoundAccessibilityRole::decorative;
  const double emphasisDb = emphasised ? 3.0 : 0.0;
  // Volume 50 with gainDb -6 and emphasis gives 0.5 * 10^(-3/20), about 0.35. Volume 100 with
  // gainDb 0 and emphasis gives about 1.41, cut to 1.0.
  const double gain =
      std::clamp(settings_.volume / 100.0 * std::pow(10.0, (chosen->gainDb + emphasisDb) / 20.0), 0.0, 1.0);
  if (gain == 0.0) co_return false;

  // Stamped before the player starts, whereas the success below is stamped after it ends.
  DiroOsSoundPlaybackReceipt receipt{resolved, gain, clock_.now(), clock_.steadyNow()};
  try {
    platform::Task<void> playback = dependencies_.player(resolved, gain);
    co_await std::move(playback);
  } catch (...) {
    recordFailure("playback_failed", event);
    co_return false;
  }
  diagnostics_.recordSuccess(event, clock_.now());
  // A copy: an observer may add or remove observers.
  const std::vector<std::shared_ptr<DiroOsSoundPlaybackObserver>> observers = observers_;
  for (const auto& observer : observers) {
    try {
      (*observer)(receipt);
    } catch (...) {
      // An observer's fault is its own; the sound has played.
    }
  }
  co_return true;
}

platform::Task<void> DiroOsSoundEngine::applySettings(DiroOsSoundSettingsState settings) {
  return applySettingsOf(shared_from_this(), settings);
}

// The shared_ptr parameter keeps the engine alive during the wait. The new settings take effect
// only once they are stored, so a throwing persister leaves the old ones in force; the second
// requireLive catches a disposal in between.
platform::Task<void> DiroOsSoundEngine::applySettingsOf(std::shared_ptr<DiroOsSoundEngine> self,
                                                        DiroOsSoundSettingsState settings) {
  self->requireLive();
  checkOsSoundVolume(settings.volume);
  platform::Task<void> persisting = self->dependencies_.persistSettings(settings);
  co_await std::move(persisting);
  self->requireLive();
  self->settings_ = settings;
}

void DiroOsSoundEngine::addPlaybackObserver(std::shared_ptr<DiroOsSoundPlaybackObserver> observer) {
  requireLive();
  if (!observer) throw ArgumentError("A playback observer is missing.");
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(std::move(observer));
  }
}

void DiroOsSoundEngine::removePlaybackObserver(const std::shared_ptr<DiroOsSoundPlaybackObserver>& observer) {
  std::erase(observers_, observer);
}

// Waits for the current run, which also plays cues added while it lasts.
platform::Task<void> DiroOsSoundEngine::whenIdle() {
  if (!pumping_ || !pumpIdle_) return detail::finishedTask();
  return detail::awaitSignal(*pumpIdle_);
}

// Repeated calls wait on the same completer. disposed_ is set before the queue is emptied, so no
// new cue gets in. A cue already playing is not cut off: disposal finishes when the pump run ends.
platform::Task<void> DiroOsSoundEngine::dispose() {
  if (!disposal_) {
    disposal_ = platform::Completer<void>();
    disposed_ = true;
    observers_.clear();
    ++essentialGeneration_;
    essentialRunning_ = false;
    queue_->dropAll();
    if (pumping_ && pumpIdle_) {
      pumpIdle_->then([done = *disposal_]() mutable { done.tryComplete(); });
    } else {
      disposal_->tryComplete();
    }
  }
  return detail::awaitSignal(*disposal_);
}

}  // namespace diro::sound
