/*
 * Brings up the OS sound engine in stages and hands back either a runtime around it or a reason
 * why there is none. The bootstrap waits for the audio service, loads and verifies the sound
 * package, reads the saved settings and then creates the engine. A failure in the service, package
 * or engine stage ends the start with a null runtime, while trouble with the preferences only adds
 * a reason. The finished result is kept in shared state, so later starts get the same answer. Once
 * running, settings changes and disposal go through one task chain.
 */
#include <diro/sound/os_sound_runtime.h>

#include <diro/platform/shared_result.h>
#include <diro/sound/os_sound_package_inspection.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace diro::sound {
namespace {

namespace fs = std::filesystem;
using Result = DiroOsSoundRuntimeStartResult;

// What the engine's settings persister writes through: the store (none without a file, or
// when loading it failed) and whether the next write must replace a damaged file.
struct Persistence {
  std::shared_ptr<DiroOsSoundPreferences> store;
  bool recovery = false;
};

// Without a store every write throws, so a settings change that cannot be saved is reported to the
// engine instead of being dropped silently.
platform::Task<void> persist(std::shared_ptr<Persistence> persistence, DiroOsSoundSettingsState settings) {
  if (!persistence->store) {
    throw fs::filesystem_error("OS sound preferences path is unavailable", std::make_error_code(std::errc::no_such_file_or_directory));
  }
  if (persistence->recovery) {
    co_await persistence->store->recoverAndSave(settings);
    // Cleared only once the recovery write has completed; if that write throws, the flag stays set
    // and the next write tries the recovery again.
    persistence->recovery = false;
  } else {
    co_await persistence->store->save(settings);
  }
}

std::string readTextFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A failed open sets failbit without eofbit and throws here; an empty file passes and gives an
  // empty string.
  if (!in.good() && !in.eof()) detail::throwSoundFileError("OS sound manifest could not be read", path);
  return text.str();
}

}  // namespace

platform::Task<void> DiroOsSoundRuntime::applySettings(DiroOsSoundSettingsState settings) {
  // The lambda holds its own reference to the engine, so the work does not depend on this runtime
  // object staying alive.
  return chain_.run([engine = engine_, settings] { return engine->applySettings(settings); });
}

platform::Task<void> DiroOsSoundRuntime::dispose() {
  return chain_.run([engine = engine_] { return engine->dispose(); });
}

struct DiroOsSoundRuntimeBootstrap::State {
  Setup setup;
  std::optional<Result> result;
  platform::SharedPending<Result> pending;

  struct Collaborators {
    std::function<bool()> callBusy;
    std::function<platform::Task<void>()> audioReady;
    std::function<platform::Task<void>(std::string path, double gain)> player;
    std::function<bool()> playbackBackendReady;
    std::function<bool()> verifiedFilteredSink;
  };

  static platform::Task<Result> run(std::shared_ptr<State> state, Collaborators with);
  static platform::Task<std::string> manifestText(const Setup& setup, const DiroOsSoundAssetResolver& resolver);
};

DiroOsSoundRuntimeBootstrap::DiroOsSoundRuntimeBootstrap(Setup setup) : state_(std::make_shared<State>()) {
  state_->setup = std::move(setup);
}

platform::Task<Result> DiroOsSoundRuntimeBootstrap::start(
    std::function<bool()> callBusy, std::function<platform::Task<void>()> audioReady,
    std::function<platform::Task<void>(std::string path, double gain)> player,
    std::function<bool()> playbackBackendReady, std::function<bool()> verifiedFilteredSink) {
  // A local reference keeps the state alive across the await even if the bootstrap object is
  // destroyed meanwhile.
  std::shared_ptr<State> state = state_;
  // Failures are kept as well: after "sound_service_unavailable" another call returns that same
  // result, and the callbacks it brought are not used.
  if (state->result) co_return *state->result;
  State::Collaborators with{std::move(callBusy), std::move(audioReady), std::move(player),
                            std::move(playbackBackendReady), std::move(verifiedFilteredSink)};
  platform::Task<Result> shared = state->pending.get([&] { return State::run(state, std::move(with)); });
  co_return co_await std::move(shared);
}

platform::Task<std::string> DiroOsSoundRuntimeBootstrap::State::manifestText(const Setup& setup,
                                                                             const DiroOsSoundAssetResolver& resolver) {
  if (setup.assetText) {
    // A separate flag, because an empty text that loaded successfully must be returned as it is
    // and not trigger the fallback.
    bool loaded = false;
    std::string text;
    try {
      // Named first: this compiler destroys a temporary inside a co_await expression twice.
      platform::Task<std::string> reading = setup.assetText(std::string(kOsSoundAssetKey) + "/manifest.json");
      text = co_await std::move(reading);
      loaded = true;
    } catch (const std::exception&) {
      // The asset bundle may not carry it; the package directory does.
    }
    if (loaded) co_return text;
  }
  co_return readTextFile(resolver.resolve("manifest.json"));
}

platform::Task<Result> DiroOsSoundRuntimeBootstrap::State::run(std::shared_ptr<State> state, Collaborators with) {
  const Setup& setup = state->setup;
  auto finish = [&state](Result result) {
    state->result = result;
    return result;
  };

  bool serviceReady = false;
  try {
    co_await with.audioReady();
    // Asked only after audioReady has finished; a false answer and an exception from either call
    // both end the start in the same way.
    serviceReady = with.playbackBackendReady();
  } catch (const std::exception&) {
    serviceReady = false;
  }
  if (!serviceReady) co_return finish({nullptr, "sound_service_unavailable"});

  // The detailed reason of a package failure is not kept: any of them means no OS sounds.
  std::optional<DiroOsSoundAssetResolver> resolver;
  std::optional<DiroOsSoundLibrary> library;
  std::int64_t packagedBytes = 0;
  try {
    resolver = setup.locatePackage();
    platform::Task<std::string> reading = manifestText(setup, *resolver);
    std::string text = co_await std::move(reading);
    platform::Task<DiroOsSoundPackageInventory> inspecting = inspectOsSoundPackage(*resolver);
    DiroOsSoundPackageInventory inventory = co_await std::move(inspecting);
    // Parsing needs the inventory's theme paths, so the package has to be inspected before the
    // manifest text can be turned into a library.
    library = DiroOsSoundLibrary::parse(text, inventory.themeFilePaths());
    verifyInstalledOsSoundAssets(*library, inventory);
    packagedBytes = inventory.totalBytes;
  } catch (const std::exception&) {
    // Verification can throw after the library was already assigned, so it is reset here; an empty
    // library is what marks the stage as failed below.
    library.reset();
  }
  if (!library) co_return finish({nullptr, "sound_library_unavailable"});

  auto persistence = std::make_shared<Persistence>();
  DiroOsSoundSettingsState settings;
  std::optional<std::string> reason;
  std::optional<fs::path> file;
  // From here to the engine stage nothing is fatal: without usable preferences the engine starts
  // with default settings and the result carries a reason.
  try {
    file = setup.preferencesFile();
  } catch (const std::exception&) {
    file.reset();
  }
  if (!file) {
    reason = "preferences_path_unavailable";
  } else {
    auto store = std::make_shared<DiroOsSoundPreferences>(*file, setup.rename);
    std::optional<DiroOsSoundPreferencesLoadResult> loaded;
    try {
      loaded = co_await store->load();
    } catch (const std::exception&) {
      loaded.reset();
    }
    if (!loaded) {
      reason = "preferences_unavailable";
    } else {
      // The store is handed over only after a load that did not throw, so a file that could not be
      // read is not overwritten by a later save.
      persistence->store = store;
      settings = loaded->settings;
      if (loaded->status == DiroOsSoundPreferencesLoadStatus::invalid) {
        // The first write after an invalid load goes through recoverAndSave; the settings the load
        // returned are still used until then.
        persistence->recovery = true;
        reason = loaded->reason.empty() ? "preferences_unavailable" : loaded->reason;
      }
    }
  }

  std::shared_ptr<DiroOsSoundEngine> engine;
  try {
    DiroOsSoundEngine::Dependencies dependencies;
    dependencies.callBusy = with.callBusy;
    dependencies.player = with.player;
    // The lambda copies the resolver, because the local one ends with this coroutine while the
    // engine goes on resolving paths.
    dependencies.resolver = [resolver = *resolver](const std::string& relativePath) {
      return resolver.resolve(relativePath).string();
    };
    // The persistence object is shared with the engine's callback, so a recovery flag cleared by
    // one write is seen by the next.
    dependencies.persistSettings = [persistence](DiroOsSoundSettingsState next) { return persist(persistence, next); };
    dependencies.playbackBackendReady = with.playbackBackendReady;
    dependencies.verifiedFilteredSink = with.verifiedFilteredSink;
    dependencies.clock = setup.clock;
    dependencies.random = setup.random;
    engine = DiroOsSoundEngine::create({*library, packagedBytes, settings, reason.value_or(""), std::move(dependencies)});
  } catch (const std::exception&) {
    engine.reset();
  }
  if (!engine) co_return finish({nullptr, "sound_engine_unavailable"});
  // A runtime and a reason can come together, for example a working engine with
  // "preferences_path_unavailable"; callers must test the runtime pointer to learn whether the
  // start succeeded.
  co_return finish({std::make_shared<DiroOsSoundRuntime>(std::move(engine)), reason});
}

}  // namespace diro::sound
