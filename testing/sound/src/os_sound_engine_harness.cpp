/*
 * Wires a real engine to fakes that the test steers through the harness's public fields. The
 * constructor settles the package first, then builds the engine's dependencies as callbacks into
 * this object, and creates the engine last. What the engine plays lands in the recording player,
 * and the query methods translate those paths back into events and variations.
 */
#include <diro/testing/os_sound_engine_harness.h>

#include <algorithm>
#include <stdexcept>

namespace diro::testing {

OsSoundEngineHarness::OsSoundEngineHarness(Options options) : package(options.version), random_(options.seed) {
  // Must come before the package is written, measured or parsed below, or the engine would not see
  // the change.
  if (options.adjustPackage) options.adjustPackage(package);
  sound::DiroOsSoundEngine::Dependencies dependencies;
  // The callbacks capture `this` and read the fields when called, so a test can flip them after
  // the engine exists.
  dependencies.callBusy = [this] {
    if (callThrows) throw std::runtime_error("The voice service is not ready.");
    return callBusy;
  };
  dependencies.player = player.player();
  if (options.filesRoot) package.writeTo(*options.filesRoot);
  const std::string root = options.filesRoot ? options.filesRoot->string() + "/" : std::string(kRoot);
  dependencies.resolver = [this, root](const std::string& relativePath) {
    if (unresolvable.count(relativePath) != 0) throw std::runtime_error("OS sound asset is missing or is not a regular file");
    return root + relativePath;
  };
  if (options.persistSettings) {
    dependencies.persistSettings = std::move(options.persistSettings);
  } else {
    dependencies.persistSettings = [this](sound::DiroOsSoundSettingsState settings) -> platform::Task<void> {
      // A failure leaves `persisted` untouched, so that list holds only the settings that were
      // stored.
      if (persistFailure) throw std::runtime_error(*persistFailure);
      persisted.push_back(settings);
      co_return;
    };
  }
  dependencies.playbackBackendReady = [this] {
    if (healthTestsThrow) throw std::runtime_error("The sound service went away.");
    return backendReady;
  };
  dependencies.verifiedFilteredSink = [this] {
    if (healthTestsThrow) throw std::runtime_error("The sound service went away.");
    return filteredSink;
  };
  dependencies.clock = &clock;
  // Both bounds are inclusive, hence n - 1: n = 3 yields 0 to 2. n must be at least 1, since 0
  // would wrap.
  dependencies.random = [this](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); };
  engine = sound::DiroOsSoundEngine::create(sound::DiroOsSoundEngine::Setup{
      package.library(), options.packagedBytes.value_or(package.totalBytes()), options.settings, options.startupFailureCode, std::move(dependencies)});
}

OsSoundEngineHarness::~OsSoundEngineHarness() {
  if (!engine) return;
  // Disposal starts before the held sounds are released. Clearing `holding` first keeps a late
  // playback from being held again while the loop drains the queue.
  platform::Task<void> disposal = engine->dispose();
  player.holding = false;
  while (player.releaseOne()) {
  }
  // An exception leaving a destructor would end the whole test program.
  try {
    platform::runUntilComplete(std::move(disposal));
  } catch (...) {
    // A test that ends with the main loop stuck has failed already.
  }
}

std::vector<sound::DiroOsSoundEvent> OsSoundEngineHarness::playedEvents() const {
  std::vector<sound::DiroOsSoundEvent> events;
  // Paths that name no generated variation are skipped, so the result can be shorter than
  // `player.calls`.
  for (const RecordingSoundPlayer::Call& call : player.calls) {
    if (auto variation = GeneratedSoundPackage::variationOf(call.path)) events.push_back(variation->first);
  }
  return events;
}

int OsSoundEngineHarness::count(sound::DiroOsSoundEvent event) const {
  const std::vector<sound::DiroOsSoundEvent> events = playedEvents();
  return static_cast<int>(std::count(events.begin(), events.end(), event));
}

std::vector<std::size_t> OsSoundEngineHarness::playedVariations(sound::DiroOsSoundEvent event) const {
  std::vector<std::size_t> indices;
  for (const RecordingSoundPlayer::Call& call : player.calls) {
    auto variation = GeneratedSoundPackage::variationOf(call.path);
    if (variation && variation->first == event) indices.push_back(variation->second);
  }
  return indices;
}

}  // namespace diro::testing
