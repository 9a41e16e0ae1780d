#pragma once

// The running OS sound system that the shell keeps, and how it starts.
//
// DiroOsSoundRuntimeBootstrap::start runs once per run of the shell: it waits for the shell's
// audio service, inspects and verifies the installed sound package, loads the user's settings
// and builds the engine. It never throws: the result holds a running runtime, or a reason
// saying which stage failed. A package that fails any check gives no OS sounds at all.

#include <diro/platform/serial_queue.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/sound/os_sound_asset_resolver.h>
#include <diro/sound/os_sound_engine.h>
#include <diro/sound/os_sound_preferences.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::sound {

// The engine, with settings changes and disposal applied one after another in the order asked.
class DiroOsSoundRuntime {
 public:
  explicit DiroOsSoundRuntime(std::shared_ptr<DiroOsSoundEngine> engine) : engine_(std::move(engine)) {}
  virtual ~DiroOsSoundRuntime() = default;
  DiroOsSoundEngine& engine() const { return *engine_; }
  const std::shared_ptr<DiroOsSoundEngine>& sharedEngine() const { return engine_; }

  // The engine's applySettings, after every earlier change or disposal has ended.
  platform::Task<void> applySettings(DiroOsSoundSettingsState settings);
  // The engine's dispose, on the same chain.
  platform::Task<void> dispose();

 private:
  std::shared_ptr<DiroOsSoundEngine> engine_;
  platform::SerialQueue chain_;
};

// A running runtime (perhaps with a preferences reason), or none with the reason it failed:
// "sound_service_unavailable", "sound_library_unavailable", "sound_engine_unavailable";
// with a runtime: "preferences_path_unavailable", "preferences_unavailable" or a reason of the
// preferences file.
struct DiroOsSoundRuntimeStartResult {
  std::shared_ptr<DiroOsSoundRuntime> runtime;
  std::optional<std::string> reason;

  bool sameAs(const DiroOsSoundRuntimeStartResult& other) const {
    return runtime == other.runtime && reason == other.reason;
  }
};

class DiroOsSoundRuntimeBootstrap {
 public:
  struct Setup {
    // Reads an asset of the engine's asset bundle as text, with caching; may fail. None: the
    // manifest is read from the package directory.
    std::function<platform::Task<std::string>(std::string assetKey)> assetText;
    // Where the package is; by default beside the running program.
    std::function<DiroOsSoundAssetResolver()> locatePackage = &DiroOsSoundAssetResolver::fromResolvedExecutable;
    // The preferences file; by default under HOME (none when HOME is unset or empty).
    std::function<std::optional<std::filesystem::path>()> preferencesFile = &DiroOsSoundPreferences::defaultFile;
    DiroOsSoundPreferences::Rename rename;
    // Handed to the engine; none: the system clock and an unseeded generator.
    platform::Clock* clock = nullptr;
    std::function<std::size_t(std::size_t n)> random;
  };

  DiroOsSoundRuntimeBootstrap() : DiroOsSoundRuntimeBootstrap(Setup{}) {}
  explicit DiroOsSoundRuntimeBootstrap(Setup setup);
  DiroOsSoundRuntimeBootstrap(const DiroOsSoundRuntimeBootstrap&) = delete;
  DiroOsSoundRuntimeBootstrap& operator=(const DiroOsSoundRuntimeBootstrap&) = delete;

  // The first call starts the work; every later call waits for the same result, whatever its
  // arguments. `audioReady` completes when the shell's audio service has started; the tests
  // and the player go to the engine.
  platform::Task<DiroOsSoundRuntimeStartResult> start(
      std::function<bool()> callBusy, std::function<platform::Task<void>()> audioReady,
      std::function<platform::Task<void>(std::string path, double gain)> player,
      std::function<bool()> playbackBackendReady, std::function<bool()> verifiedFilteredSink);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace diro::sound
