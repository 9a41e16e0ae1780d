/*
 * Serves study assets from a read cache when it answers in time, else from the packaged file, and
 * accepts bytes from either only if they match the asset's digest. readAsset tries the cache
 * through attempt, falls back to readPackaged, and then offers the verified bytes to the cache in
 * the background through populate and fill. All of them share one State, whose inFlight flag
 * allows a single cache operation at a time; reads that find it set go straight to the package.
 * The volume generation is compared again after waits, so a result from a changed volume is
 * dropped.
 */
#include <diro/files/ostrel_public_cache_native.h>
#include <diro/files/ostrel_study_asset_reader.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/time_limit.h>
#include <diro/platform/worker.h>

#include <fstream>
#include <optional>

namespace diro::files {

struct OstrelStudyAssetReader::State {
  OstrelPublicStudyAssets assets;
  std::shared_ptr<OstrelStudyReadCache> cache;
  // Held by reference, so a clock passed to the constructor must outlive this state, which running
  // tasks can keep alive after the reader is gone.
  platform::Clock& clock;
  std::shared_ptr<OstrelPublicCacheRequest> requestInFlight;
  bool inFlight = false;

  // An empty generation and a throwing cache both become no value, which callers treat as no
  // usable cache.
  std::optional<std::string> generation() const {
    try {
      std::optional<std::string> generation = cache->volumeGeneration();
      if (generation && generation->empty()) return std::nullopt;
      return generation;
    } catch (...) {
      return std::nullopt;
    }
  }
};

namespace {

using State = OstrelStudyAssetReader::State;

// What one read shares with its cache attempt, which may outlive it.
struct ReadProgress {
  bool finished = false;
  std::shared_ptr<OstrelPublicCacheRequest> request;
  // Called once the read no longer needs the cache. An attempt still running sees the flag after
  // its next wait and gives up.
  void finish() {
    finished = true;
    if (request) request->cancel();
  }
};

std::string readPackaged(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw StateError("The bundled study resource cannot be read.");
  in.seekg(0, std::ios::end);
  const auto size = static_cast<std::size_t>(in.tellg());
  // Checked before the buffer is allocated. A failed tellg gives -1, which turns into the largest
  // size and is refused here too.
  if (size > kStudyAssetReadBound) throw FormatError("Bundled study resource exceeds the read bound.");
  in.seekg(0);
  // The size seen is all that is read; a file changed meanwhile fails its digest.
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) throw StateError("The bundled study resource cannot be read.");
  // A file that became shorter yields fewer bytes than size; cutting the buffer to what was read
  // leaves it to the digest check to refuse them.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// A copy of `bytes` when they are within the bound and carry the asset's digest.
std::optional<std::string> checkedCopy(const std::string& bytes, const std::string& digest) {
  if (bytes.size() > kStudyAssetReadBound) return std::nullopt;
  // The copy is what gets hashed and returned, so the digest holds for exactly these bytes.
  std::string copy = bytes;
  if (platform::sha256Hex(copy) != digest) return std::nullopt;
  return copy;
}

// Runs `work` as the reader's one cache operation: in flight until it ends in any way, when
// the request in flight is cancelled.
template <class T>
platform::Task<T> start(std::shared_ptr<State> state, std::shared_ptr<OstrelPublicCacheRequest> request,
                        platform::Task<T> work) {
  state->requestInFlight = std::move(request);
  state->inFlight = true;
  // A destructor does the cleanup so that it also runs when work throws or the coroutine is
  // destroyed; otherwise inFlight could stay set and shut out later cache operations.
  struct Done {
    State& state;
    ~Done() {
      if (state.requestInFlight) state.requestInFlight->cancel();
      state.requestInFlight.reset();
      state.inFlight = false;
    }
  } done{*state};
  co_return co_await std::move(work);
}

platform::Task<std::optional<std::string>> attempt(std::shared_ptr<State> state, OstrelPublicStudyAsset asset,
                                                   std::shared_ptr<ReadProgress> progress) {
  platform::Task<void> preparing = state->cache->prepare();
  co_await std::move(preparing);
  // The read may have timed out and moved on to the package during the wait, so this is checked
  // again after each one.
  if (progress->finished) co_return std::nullopt;
  const std::optional<std::string> generation = state->generation();
  if (!generation) co_return std::nullopt;
  auto request = OstrelPublicCacheRequest::forAsset(asset, *generation);
  progress->request = request;
  // start was given no request, because one can be made only when the generation is known; storing
  // it here lets Done cancel it.
  state->requestInFlight = request;
  platform::Task<std::optional<std::string>> reading = state->cache->read(request);
  std::optional<std::string> bytes = co_await std::move(reading);
  if (!bytes || bytes->size() > kStudyAssetReadBound || progress->finished || request->cancelled()) {
    co_return std::nullopt;
  }
  auto shared = std::make_shared<const std::string>(std::move(*bytes));
  const std::string digest = asset.sha256;
  auto checking = platform::runOnWorker([shared, digest] { return checkedCopy(*shared, digest); });
  std::optional<std::string> checked = co_await std::move(checking);
  // Hashing took time as well, so the volume is compared with the one the request was made for
  // before the bytes are released.
  if (!checked || progress->finished || request->cancelled() || state->generation() != generation) {
    co_return std::nullopt;
  }
  co_return checked;
}

platform::Task<void> fill(std::shared_ptr<State> state, std::shared_ptr<OstrelPublicCacheRequest> request,
                          std::shared_ptr<const std::string> bytes, std::string generation) {
  // The cache takes its own string while bytes stays shared, so the copy is made on a worker and
  // not on the main loop.
  auto copying = platform::runOnWorker([bytes] { return std::string(*bytes); });
  std::string copy = co_await std::move(copying);
  co_await platform::yieldToMainLoop();
  if (request->cancelled() || state->generation() != generation) co_return;
  platform::Task<void> populating = state->cache->populate(request, std::move(copy));
  co_await std::move(populating);
  // The volume changed while the cache was writing, so the request is withdrawn.
  if (state->generation() != generation) request->cancel();
}

platform::Task<void> populate(std::shared_ptr<State> state, OstrelPublicStudyAsset asset,
                              std::optional<std::string> generation, std::shared_ptr<const std::string> bytes) {
  // A timed-out attempt may still be in flight, in which case the offer is skipped. The generation
  // must still be the one seen before the read began.
  if (asset.bundledOriginOnly() || !generation || state->inFlight || state->generation() != generation ||
      bytes->size() > kStudyAssetReadBound) {
    co_return;
  }
  auto request = OstrelPublicCacheRequest::forAsset(asset, *generation);
  try {
    platform::Task<void> filling = start<void>(state, request, fill(state, request, bytes, *generation));
    platform::Task<void> bounded =
        platform::withTimeLimit(std::move(filling), state->clock, kStudyCacheFillLimit, "The study cache fill timed out.");
    co_await std::move(bounded);
  } catch (...) {
  }
  // Reached after success, failure and timeout alike, so a fill that is still running finds its
  // request cancelled.
  request->cancel();
}

platform::Task<std::string> readAsset(std::shared_ptr<State> state, std::string assetPath) {
  const OstrelPublicStudyAsset asset = state->assets.fromPath(assetPath);
  // Taken before the cache is tried, so that a volume change during the attempt shows up in the
  // comparison below.
  const std::optional<std::string> generation = state->generation();
  auto progress = std::make_shared<ReadProgress>();
  if (!asset.bundledOriginOnly() && !state->inFlight) {
    try {
      platform::Task<std::optional<std::string>> trying =
          start<std::optional<std::string>>(state, nullptr, attempt(state, asset, progress));
      platform::Task<std::optional<std::string>> bounded = platform::withTimeLimit(
          std::move(trying), state->clock, kStudyCacheAttemptLimit, "The study cache did not answer in time.");
      std::optional<std::string> cached = co_await std::move(bounded);
      if (cached && state->generation() == generation) {
        progress->finish();
        co_return std::move(*cached);
      }
    } catch (...) {
      // A slow or failing cache leaves the read to the packaged file.
    }
  }
  // Also reached when the attempt returned nothing, failed or ran out of time; from here on a late
  // cache answer is ignored.
  progress->finish();

  const std::filesystem::path file = platform::AssetBundle::root() / asset.path;
  const std::string digest = asset.sha256;
  auto loading = platform::runOnWorker([file, digest] {
    std::optional<std::string> checked = checkedCopy(readPackaged(file), digest);
    // There is no further source to fall back on, so this error reaches the caller.
    if (!checked) throw FormatError("Bundled study resource integrity failed.");
    return std::move(*checked);
  });
  std::string verified = co_await std::move(loading);
  auto offered = std::make_shared<const std::string>(verified);
  // Spawned, not awaited, so the caller gets the bytes without waiting for the cache to be filled.
  platform::spawn(populate(state, asset, generation, offered), "Offering a study asset to the read cache");
  co_return verified;
}

}  // namespace

OstrelStudyAssetReader& OstrelStudyAssetReader::shared() {
  static OstrelStudyAssetReader reader(OstrelPublicStudyAssets::thisBuild(),
                                       std::make_shared<OstrelNativePublicReadCache>());
  return reader;
}

OstrelStudyAssetReader::OstrelStudyAssetReader(OstrelPublicStudyAssets assets,
                                               std::shared_ptr<OstrelStudyReadCache> cache, platform::Clock* clock)
    : state_(std::make_shared<State>(State{std::move(assets), std::move(cache),
                                           clock ? *clock : platform::systemClock(), nullptr, false})) {}

OstrelStudyAssetReader::~OstrelStudyAssetReader() = default;

platform::Task<std::string> OstrelStudyAssetReader::read(std::string assetPath) const {
  // Not a coroutine itself: it hands over a shared state, so the task does not depend on the
  // reader staying alive.
  return readAsset(state_, std::move(assetPath));
}

const OstrelPublicStudyAssets& OstrelStudyAssetReader::assets() const { return state_->assets; }

bool OstrelStudyAssetReader::cacheOperationInFlight() const { return state_->inFlight; }

}  // namespace diro::files
