// The engine's side for the diagnostics pages and the sound gallery: the snapshot, the
// essential sound test and the previews. All of them play through the ordinary queue,
// admission test and player, and bypass only the cooldown.

#include <diro/sound/os_sound_engine.h>

#include "os_sound_cue_queue.h"
#include "os_sound_tasks.h"

#include <diro/platform/errors.h>

#include <array>

namespace diro::sound {
namespace {

// Played in this order, each cue scheduled only after the one before it has played.
constexpr std::array<DiroOsSoundEvent, 4> kEssentialSequence{
    DiroOsSoundEvent::essentialTestStarted, DiroOsSoundEvent::speakerTest, DiroOsSoundEvent::channelCheck,
    DiroOsSoundEvent::essentialTestCompleted};

// A health test read for display; `fallback` when it throws.
bool readTest(const std::function<bool()>& test, bool fallback) {
  try {
    return test();
  } catch (...) {
    return fallback;
  }
}

}  // namespace

// The values are positional, so their order must match the struct's fields. A health test that
// throws is shown as its unfavourable answer: backend not ready, sink not verified, call in
// progress. The resolver entry is a plain true because the constructor refuses an engine without
// one.
DiroOsSoundDiagnosticsSnapshot DiroOsSoundEngine::snapshot() const {
  const auto& failures = diagnostics_.failures();
  return DiroOsSoundDiagnosticsSnapshot{
      settings_.theme,
      settings_,
      library_.version(),
      static_cast<int>(kAllOsSoundThemes.size()),
      static_cast<int>(kDiroOsSoundEventCount),
      assetCount_,
      packagedBytes_,
      kDiroOsSoundMaximumBytes,
      std::max<std::int64_t>(0, kDiroOsSoundMaximumBytes - packagedBytes_),
      true,
      readTest(dependencies_.playbackBackendReady, false),
      readTest(dependencies_.verifiedFilteredSink, false),
      // Asked now; the engine's own flag stays as the last admission left it.
      readTest(dependencies_.callBusy, true),
      diagnostics_.lastSuccess(),
      std::vector<DiroOsSoundFailure>(failures.begin(), failures.end()),
      static_cast<std::int64_t>(queue_->size()),
      essentialRunning_,
      essentialResult_,
      disposed_,
  };
}

platform::Task<void> DiroOsSoundEngine::runEssentialTest() { return runEssentialTestOf(shared_from_this()); }

platform::Task<void> DiroOsSoundEngine::runEssentialTestOf(std::shared_ptr<DiroOsSoundEngine> self) {
  self->requireLive();
  if (self->essentialRunning_) throw StateError("Essential sound test is already running");
  // The number marks this run. If it is 5 and a stop raises the counter to 6, the resumed
  // coroutine sees the difference and returns without overwriting the "stopped" result or the flag
  // of a newer run.
  const std::uint64_t generation = ++self->essentialGeneration_;
  self->essentialRunning_ = true;
  self->essentialResult_.reset();
  for (DiroOsSoundEvent event : kEssentialSequence) {
    if (self->essentialGeneration_ != generation) co_return;
    ScheduleOptions options;
    options.essentialGeneration = generation;
    platform::Task<bool> cue = self->scheduleForResult(event, std::move(options));
    const bool played = co_await std::move(cue);
    // Stopped, replaced or disposed meanwhile: end quietly.
    if (self->disposed_ || self->essentialGeneration_ != generation) co_return;
    // Reached when the cue was refused as well as when playback failed. A theme preview also uses
    // speakerTest, so one that is queued or playing makes the test's own speakerTest cue a
    // duplicate and ends the run here.
    if (!played) {
      self->essentialResult_ = "failed";
      self->essentialRunning_ = false;
      throw StateError("Essential sound test could not play");
    }
  }
  self->essentialResult_ = "completed";
  self->essentialRunning_ = false;
}

platform::Task<void> DiroOsSoundEngine::stopEssentialTest() {
  if (disposed_) return detail::finishedTask();
  // The counter is raised before the cues are dropped: dropping completes them with false, and
  // with the old number the run would report "failed". A cue already playing continues, and the
  // returned task waits for the whole pump run, ordinary cues included.
  if (essentialRunning_) {
    ++essentialGeneration_;
    essentialRunning_ = false;
    essentialResult_ = "stopped";
    queue_->dropEssential();
  }
  return whenIdle();
}

platform::Task<void> DiroOsSoundEngine::previewTheme(DiroOsSoundTheme theme) {
  return previewThemeOf(shared_from_this(), theme);
}

platform::Task<void> DiroOsSoundEngine::previewThemeOf(std::shared_ptr<DiroOsSoundEngine> self,
                                                       DiroOsSoundTheme theme) {
  // The theme applies to this one cue and leaves the settings alone. Effects switched off, a busy
  // call or a queued speakerTest all give false, which becomes the StateError below.
  self->requireLive();
  ScheduleOptions options;
  options.themeOverride = theme;
  platform::Task<bool> cue = self->scheduleForResult(DiroOsSoundEvent::speakerTest, std::move(options));
  const bool played = co_await std::move(cue);
  if (!played) throw StateError("OS sound preview could not play");
}

platform::Task<bool> DiroOsSoundEngine::previewAsset(DiroOsSoundTheme theme, DiroOsSoundEvent event, int index) {
  // This is no coroutine, so a disposed engine or a bad index throws straight from the call,
  // before a task exists. A cue that cannot play gives false instead.
  requireLive();
  const DiroOsSoundAssetList& assets = library_.assetsFor(theme, event);
  // With 3 variations the indexes 0 to 2 pass. The negative test comes first because the cast
  // would turn -1 into a huge number.
  if (index < 0 || static_cast<std::size_t>(index) >= assets.size()) {
    throw ArgumentError("Variation index " + std::to_string(index) + " is outside the " +
                        std::to_string(assets.size()) + " variations of " + std::string(wireName(event)));
  }
  ScheduleOptions options;
  options.themeOverride = theme;
  // The cue gets its own copy of the asset, and playCue then plays this file alone, with no other
  // variation to fall back on.
  options.explicitAsset = assets[static_cast<std::size_t>(index)];
  return scheduleForResult(event, std::move(options));
}

}  // namespace diro::sound
