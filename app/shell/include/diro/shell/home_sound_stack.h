#pragma once

// DiroHomeSoundStack: the home's three sound services and their only owner: the
// speaker-contour filter (DiroSoundService, with the diro_sound plug-in), the OS sound runtime
// that plays the sound theme (which starts only over a ready filter) and the screen-edge sound
// glow. It starts them without waiting, tells the root what came of the OS sound runtime, and
// lets them go in order. It outlives the home while a start-up or the release still runs, and
// a result that arrives after dispose() is released, never kept.
//
// Without HOME, or without the plug-in file, the shell runs without the filter and without OS
// sounds, and the glow loads as off and saves nothing.

#include <diro/platform/completer.h>
#include <diro/platform/task.h>
#include <diro/sound/os_sound_runtime.h>
#include <diro/sound/sound_glow_controller.h>
#include <diro/sound/sound_glow_meter.h>
#include <diro/sound/sound_glow_preferences.h>
#include <diro/sound/sound_preferences.h>
#include <diro/sound/sound_service.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::shell {

class DiroHomeSoundStack : public std::enable_shared_from_this<DiroHomeSoundStack> {
 public:
  static constexpr const char* kPluginName = "diro_sound.so";
  static constexpr const char* kFiltersUnavailable = "Sound filters are unavailable right now";

  struct Setup {
    // True while a call is busy.
    std::function<bool()> callBusy;
    // False once the home is no longer shown.
    std::function<bool()> homeShown;
    // Told of the OS sound runtime's start (the root's callback).
    std::function<void(sound::DiroOsSoundRuntimeStartResult)> onOsSoundRuntime;
    // HOME; none or empty: nothing is read or written.
    std::optional<std::string> home;
    // The directory of the plug-in; none: it could not be found.
    std::optional<std::filesystem::path> libraryDirectory;
    sound::DiroSoundServiceDependencies soundService;
    std::optional<sound::DiroOsSoundRuntimeBootstrap::Setup> bootstrap;
    // A running runtime taken as the start's result instead of the bootstrap's.
    std::shared_ptr<sound::DiroOsSoundRuntime> givenRuntime;
    // The level meter's input; none: parec on the filter sink's monitor.
    sound::DiroSoundGlowInputStarter glowInput;
  };

  static std::shared_ptr<DiroHomeSoundStack> create(Setup setup);
  ~DiroHomeSoundStack();
  DiroHomeSoundStack(const DiroHomeSoundStack&) = delete;
  DiroHomeSoundStack& operator=(const DiroHomeSoundStack&) = delete;

  // The filter, then the OS sound runtime, the glow and its start; nothing waits here. Once.
  void start();
  // Sets the disposed flag, lets the glow and its meter go and starts the release of the OS
  // sound runtime, then the filter, without waiting.
  void dispose();
  bool disposing() const { return disposed_; }
  // Completes when the release has ended.
  platform::Task<void> disposed();

  platform::Task<void> soundReady() { return wait(soundReady_); }
  platform::Task<void> osSoundReady() { return wait(osSoundReady_); }
  platform::Task<void> soundGlowReady() { return wait(soundGlowReady_); }
  // The running runtime once its start has ended, or none.
  platform::Task<std::shared_ptr<sound::DiroOsSoundRuntime>> readyOsSoundRuntime();
  // "System Sounds are unavailable (<status>)." with "not_ready" while there is no status.
  std::string osSoundUnavailableMessage() const;

  // The assistant's filter operations; StateError kFiltersUnavailable without a filter.
  platform::Task<void> apply(int frequency, int contour);
  platform::Task<void> readState();

  const std::shared_ptr<sound::DiroSoundService>& soundService() const { return soundService_; }
  bool soundServiceReady() const { return soundServiceReady_; }
  const std::shared_ptr<sound::DiroOsSoundRuntime>& osSoundRuntime() const { return osSoundRuntime_; }
  const std::optional<sound::DiroOsSoundRuntimeStartResult>& osSoundStart() const { return osSoundStart_; }
  const std::shared_ptr<sound::DiroSoundGlowController>& soundGlow() const { return soundGlow_; }
  const std::array<int, 2>& lastSoundFilter() const { return lastSoundFilter_; }

 private:
  explicit DiroHomeSoundStack(Setup setup);
  static platform::Task<void> wait(platform::Completer<void> done);
  static platform::Task<void> initializeSound(std::shared_ptr<DiroHomeSoundStack> self);
  static platform::Task<void> initializeOsSoundRuntime(std::shared_ptr<DiroHomeSoundStack> self);
  static platform::Task<void> initializeSoundGlow(std::shared_ptr<DiroHomeSoundStack> self);
  static platform::Task<void> disposeSoundStack(std::shared_ptr<DiroHomeSoundStack> self);
  std::shared_ptr<sound::DiroSoundService> makeService(const std::filesystem::path& plugin);
  platform::Task<sound::DiroOsSoundRuntimeStartResult> startBootstrap();
  platform::Task<void> persist(int frequency, int contour);
  static platform::Task<void> persistOf(std::weak_ptr<DiroHomeSoundStack> weak, int frequency, int contour);
  void createSoundGlow();
  bool glowAllowed() const;
  bool stopped() const { return disposed_ || !setup_.homeShown(); }

  Setup setup_;
  std::shared_ptr<sound::DiroSoundService> soundService_;
  bool soundServiceReady_ = false;
  std::array<int, 2> lastSoundFilter_{0, 0};
  std::unique_ptr<sound::DiroSoundPreferences> soundPreferences_;
  // The stored setting was damaged: the first save replaces it.
  bool recoverOnSave_ = false;
  platform::Completer<void> soundReady_;
  std::unique_ptr<sound::DiroOsSoundRuntimeBootstrap> osSoundBootstrap_;
  platform::Completer<void> osSoundReady_;
  std::optional<sound::DiroOsSoundRuntimeStartResult> osSoundStart_;
  std::shared_ptr<sound::DiroOsSoundRuntime> osSoundRuntime_;
  std::shared_ptr<sound::DiroSoundGlowMeter> soundGlowMeter_;
  std::unique_ptr<sound::DiroSoundGlowPreferences> soundGlowPreferences_;
  std::shared_ptr<sound::DiroSoundGlowController> soundGlow_;
  platform::Completer<void> soundGlowReady_;
  platform::Completer<void> released_;
  bool started_ = false;
  bool disposed_ = false;
};

}  // namespace diro::shell
