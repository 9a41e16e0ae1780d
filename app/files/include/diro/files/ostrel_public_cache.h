#pragma once

// The public study assets and the read cache that may hold copies of them on a removable
// volume. An asset is one of the packaged study modules, known by its exact packaged path,
// with the SHA-256 digest and the exact length of the file that ships; a non-zero native id
// names it to the cache, 0 marks an asset that only ever comes from the packaged file.
//
// A cache request is made for one asset and one volume generation ("ostrel-sd:<session>") and
// can be cancelled once; a cache that runs native work for it hears the cancellation at once
// (onCancel). Requests, and the cache interfaces below, belong to the main loop.

#include <diro/platform/signal.h>
#include <diro/platform/task.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::files {

struct OstrelPublicStudyAsset {
  std::string path;         // "assets/bible/study_<module id>.json"
  std::int64_t nativeId = 0;
  std::string sha256;       // 64 lower-case hexadecimal digits
  std::uint64_t length = 0; // bytes
  bool bundledOriginOnly() const { return nativeId == 0; }
};

class OstrelPublicStudyAssets {
 public:
  explicit OstrelPublicStudyAssets(std::vector<OstrelPublicStudyAsset> assets) : assets_(std::move(assets)) {}

  // The four study modules of this build (Hebrew lexicon 1, Greek lexicon 2, the two topical
  // concordances 0), with the digests and lengths sealed into it.
  static const OstrelPublicStudyAssets& thisBuild();

  // The asset whose path is exactly `path`; FormatError "Asset is outside the public SD cache
  // scope." otherwise.
  const OstrelPublicStudyAsset& fromPath(std::string_view path) const;
  const std::vector<OstrelPublicStudyAsset>& all() const { return assets_; }

 private:
  std::vector<OstrelPublicStudyAsset> assets_;
};

class OstrelPublicCacheRequest {
 public:
  // FormatError "Missing cache generation." for an empty generation, "This resource is
  // bundled-origin only." for an asset with native id 0.
  static std::shared_ptr<OstrelPublicCacheRequest> forAsset(const OstrelPublicStudyAsset& asset,
                                                            std::string generation);

  const OstrelPublicStudyAsset& asset() const { return asset_; }
  const std::string& generation() const { return generation_; }
  // Fires the cancellation the first time; later calls do nothing.
  void cancel();
  bool cancelled() const { return cancelled_; }
  // Runs `listener` when the request is cancelled (not when it already was).
  platform::Subscription onCancel(std::function<void()> listener) { return cancellation_.subscribe(std::move(listener)); }

 private:
  OstrelPublicCacheRequest(OstrelPublicStudyAsset asset, std::string generation)
      : asset_(std::move(asset)), generation_(std::move(generation)) {}
  OstrelPublicStudyAsset asset_;
  std::string generation_;
  bool cancelled_ = false;
  platform::Signal<> cancellation_;
};

class OstrelPublicReadCache {
 public:
  virtual ~OstrelPublicReadCache() = default;
  // The asset's verified bytes from the cache, or nothing; never fails.
  virtual platform::Task<std::optional<std::string>> read(std::shared_ptr<OstrelPublicCacheRequest> request) = 0;
  // "ostrel-sd:<session>" while a volume is there, else nothing.
  virtual std::optional<std::string> volumeGeneration() = 0;
};

class OstrelPreparingPublicReadCache {
 public:
  virtual ~OstrelPreparingPublicReadCache() = default;
  // Binds the cache the first time; later calls wait for that one preparation. Never fails.
  virtual platform::Task<void> prepare() = 0;
};

class OstrelPublicPopulatingReadCacher {
 public:
  virtual ~OstrelPublicPopulatingReadCacher() = default;
  // Offers verified bytes of the request's asset to the cache; never fails.
  virtual platform::Task<void> populate(std::shared_ptr<OstrelPublicCacheRequest> request, std::string bytes) = 0;
};

// What the study asset reader needs of its cache: all three.
class OstrelStudyReadCache : public OstrelPublicReadCache,
                             public OstrelPreparingPublicReadCache,
                             public OstrelPublicPopulatingReadCacher {};

}  // namespace diro::files
