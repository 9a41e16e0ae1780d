#include <diro/bible/elvar_bible.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/worker.h>

#include "elvar_sealed_digest.h"

namespace diro::bible {
namespace {

// The SHA-256 of the shipped edition, sealed by the build that packaged it.
constexpr std::string_view kSealedDigest = DIRO_ELVAR_SEALED_DIGEST;
constexpr const char* kAssetName = "assets/bible/elvar_complete.json";

using SharedBible = std::shared_ptr<const ElvarBible>;

// The process-wide load slot, touched on the main loop only: the running load (shared by
// every caller that arrives meanwhile) and, once one has succeeded, its Bible for good. A
// failed flight ends, so the next call starts a fresh read.
platform::SharedPending<SharedBible>& pendingLoad() {
  static platform::SharedPending<SharedBible> pending;
  return pending;
}
SharedBible& loadedBible() {
  static SharedBible bible;
  return bible;
}

SharedBible decodeShipped(const std::string& bytes) { return ElvarBible::fromBytes(bytes); }

platform::Task<SharedBible> loadAsset() {
  std::string bytes = co_await platform::AssetBundle::read(kAssetName);
  auto decoded = platform::runOnWorker([bytes = std::move(bytes)] { return decodeShipped(bytes); });
  co_return co_await std::move(decoded);
}

}  // namespace

std::shared_ptr<const ElvarBible> ElvarBible::fromBytes(std::string_view bytes) {
  return detail::decodeElvar(bytes, kSealedDigest);
}

platform::Task<std::shared_ptr<const ElvarBible>> ElvarBible::load() {
  if (loadedBible()) co_return loadedBible();
  SharedBible bible = co_await pendingLoad().get([] { return loadAsset(); });
  loadedBible() = bible;
  co_return bible;
}

}  // namespace diro::bible
