#pragma once

// DiroOsSoundEngine turns emitted OS sound events into played sound files. A screen emits and
// never waits; the engine admits the event by the settings, quiet mode, a call in progress and
// the event's cooldown, queues it (at most 16 cues, louder events making room), plays one cue
// at a time through the shell's player, picks variations so that none repeats back to back,
// scales the level by the user's volume and the file's gain, and tells its playback observers
// what played. New settings become current only once they are persisted. For the diagnostics
// pages it also offers a snapshot, the essential sound test and previews.
//
// Cooldowns are measured on the monotonic clock: the phone setting its wall clock back at
// boot must not silence every event already played until the clock catches up.

#include <diro/platform/completer.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/sound/os_sound_diagnostics.h>
#include <diro/sound/os_sound_event.h>
#include <diro/sound/os_sound_manifest.h>
#include <diro/sound/os_sound_settings.h>
#include <diro/sound/os_sound_theme.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::sound {

namespace detail {
class CueQueue;
class ShuffleBags;
struct PendingCue;
}  // namespace detail

// One played OS sound, as playback observers see it.
struct DiroOsSoundPlaybackReceipt {
  // The absolute path of the file that played, as resolved.
  std::string path;
  // The linear gain given to the player, 0..1.
  double gain = 0;
  // The local time at which playback started.
  DiroOsSoundTime started;
  // The same moment on the monotonic clock, for placing the sound in a recording.
  std::chrono::steady_clock::time_point startedMonotonic;
};

using DiroOsSoundPlaybackObserver = std::function<void(const DiroOsSoundPlaybackReceipt&)>;

class DiroOsSoundEngine : public std::enable_shared_from_this<DiroOsSoundEngine> {
 public:
  // What the engine works with; all but the clock and the random source must be given.
  struct Dependencies {
    // Whether a call is busy; may throw.
    std::function<bool()> callBusy;
    // Plays an absolute path at a linear gain 0..1; completes when the sound has finished.
    std::function<platform::Task<void>(std::string path, double gain)> player;
    // A package-relative path to the canonical absolute path of its file; throws when it cannot.
    std::function<std::string(const std::string& relativePath)> resolver;
    // Stores settings before they become current; may fail.
    std::function<platform::Task<void>(DiroOsSoundSettingsState settings)> persistSettings;
    // Read only for the diagnostics snapshot; may throw.
    std::function<bool()> playbackBackendReady;
    std::function<bool()> verifiedFilteredSink;
    // None: the system clock.
    platform::Clock* clock = nullptr;
    // An integer in [0, n); none: an unseeded generator.
    std::function<std::size_t(std::size_t n)> random;
  };

  struct Setup {
    DiroOsSoundLibrary library;
    // The package's total size in bytes.
    std::int64_t packagedBytes = 0;
    DiroOsSoundSettingsState settings;
    // Recorded as the first failure when not empty.
    std::string startupFailureCode;
    Dependencies dependencies;
  };

  // ArgumentError for a volume outside 0..100, a package size below the assets' bytes or above
  // the ceiling, an unsafe start-up code or a missing collaborator.
  static std::shared_ptr<DiroOsSoundEngine> create(Setup setup);
  ~DiroOsSoundEngine();
  DiroOsSoundEngine(const DiroOsSoundEngine&) = delete;
  DiroOsSoundEngine& operator=(const DiroOsSoundEngine&) = delete;

  // Fire and forget; silent after disposal.
  void emit(DiroOsSoundEvent event);
  // Cues accepted into the queue so far: a press stays quiet when its action made a sound.
  std::uint64_t emissionCount() const { return emissionCount_; }
  const DiroOsSoundLibrary& library() const { return library_; }
  const DiroOsSoundSettingsState& settings() const { return settings_; }
  bool disposed() const { return disposed_; }

  // Persists `settings`, then makes them current. StateError "OS sound engine is disposed";
  // ArgumentError "Must be 0 through 100"; a persister failure passes on and the old settings
  // stay.
  platform::Task<void> applySettings(DiroOsSoundSettingsState settings);
  // The same observer added twice is kept once. StateError on a disposed engine.
  void addPlaybackObserver(std::shared_ptr<DiroOsSoundPlaybackObserver> observer);
  void removePlaybackObserver(const std::shared_ptr<DiroOsSoundPlaybackObserver>& observer);
  // Completes when the running pump run ends (every queued cue played or dropped), at once
  // when nothing plays.
  platform::Task<void> whenIdle();
  // Drops every queued cue and waits for the one playing; later calls wait for the same end.
  platform::Task<void> dispose();

  // What the diagnostics pages show; also on a disposed engine.
  DiroOsSoundDiagnosticsSnapshot snapshot() const;
  // Plays "essential_test_started", "speaker_test", "channel_check" and
  // "essential_test_completed" in order. StateError "Essential sound test is already running",
  // "Essential sound test could not play".
  platform::Task<void> runEssentialTest();
  // Ends a running test after the cue now playing; waits until nothing plays.
  platform::Task<void> stopEssentialTest();
  // Plays "speaker_test" in `theme`; StateError "OS sound preview could not play".
  platform::Task<void> previewTheme(DiroOsSoundTheme theme);
  // Whether that exact variation of `assetsFor(theme, event)` played. ArgumentError at once
  // for an index outside the list.
  platform::Task<bool> previewAsset(DiroOsSoundTheme theme, DiroOsSoundEvent event, int index);

 private:
  struct ScheduleOptions {
    bool bypassCooldown = false;
    std::optional<platform::Completer<bool>> completion;
    std::optional<std::uint64_t> essentialGeneration;
    std::optional<DiroOsSoundAsset> explicitAsset;
    std::optional<DiroOsSoundTheme> themeOverride;
  };

  explicit DiroOsSoundEngine(Setup setup);

  bool allowed(DiroOsSoundEvent event);
  void schedule(DiroOsSoundEvent event, ScheduleOptions options);
  // Schedules now, bypassing the cooldown; the task answers whether the cue played.
  platform::Task<bool> scheduleForResult(DiroOsSoundEvent event, ScheduleOptions options);
  void startPump();
  static platform::Task<void> runPump(std::shared_ptr<DiroOsSoundEngine> self);
  platform::Task<bool> playCue(const detail::PendingCue& cue);
  void recordFailure(const std::string& code, std::optional<DiroOsSoundEvent> event);
  void requireLive() const;

  static platform::Task<void> applySettingsOf(std::shared_ptr<DiroOsSoundEngine> self,
                                              DiroOsSoundSettingsState settings);
  static platform::Task<void> runEssentialTestOf(std::shared_ptr<DiroOsSoundEngine> self);
  static platform::Task<void> previewThemeOf(std::shared_ptr<DiroOsSoundEngine> self, DiroOsSoundTheme theme);

  DiroOsSoundLibrary library_;
  Dependencies dependencies_;
  platform::Clock& clock_;
  DiroOsSoundSettingsState settings_;
  std::unique_ptr<detail::CueQueue> queue_;
  std::unique_ptr<detail::ShuffleBags> bags_;
  std::optional<DiroOsSoundEvent> playing_;
  bool pumping_ = false;
  // Completes when the current pump run ends.
  std::optional<platform::Completer<void>> pumpIdle_;
  bool disposed_ = false;
  std::optional<platform::Completer<void>> disposal_;
  bool callSuppressed_ = false;
  std::uint64_t emissionCount_ = 0;
  std::map<DiroOsSoundEvent, std::chrono::steady_clock::time_point> lastAccepted_;
  std::vector<std::shared_ptr<DiroOsSoundPlaybackObserver>> observers_;
  std::int64_t assetCount_ = 0;
  std::int64_t packagedBytes_ = 0;
  std::uint64_t essentialGeneration_ = 0;
  bool essentialRunning_ = false;
  std::optional<std::string> essentialResult_;
  DiroOsSoundDiagnostics diagnostics_;
};

}  // namespace diro::sound
