#pragma once

// The reader of packaged study assets: the records files that ship with the application (a
// Hebrew lexicon, a Greek lexicon and two topical concordances), each checked against the
// length bound and the SHA-256 digest sealed into this build.
//
//   std::string bytes = co_await OstrelStudyAssetReader::shared().read("assets/bible/study_greek-lexicon.json");
//
// Before the packaged file, the public read cache gets up to 40 ms to deliver the same bytes
// (the lexicons only; the concordances are bundled-origin only), and after a packaged read the
// verified bytes are offered to it in the background for up to 250 ms, without holding up the
// read. At most one cache operation runs per reader: while one does, reads go straight to the
// packaged file and fills are skipped. A timed-out cache attempt runs on to its end, its result
// ignored. The kernel library of this system exports no cache, so every read is the packaged
// load and its checks. Copies and digests run on workers.

#include <diro/files/ostrel_public_cache.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace diro::files {

inline constexpr std::size_t kStudyAssetReadBound = 20971520;
inline constexpr std::chrono::milliseconds kStudyCacheAttemptLimit{40};
inline constexpr std::chrono::milliseconds kStudyCacheFillLimit{250};

class OstrelStudyAssetReader {
 public:
  // The one reader of the process: this build's four assets, the application's asset bundle
  // and the native cache of the kernel library.
  static OstrelStudyAssetReader& shared();

  // `clock` times the attempt and the fill (the system clock unless given); it must outlive
  // the reader's background work.
  OstrelStudyAssetReader(OstrelPublicStudyAssets assets, std::shared_ptr<OstrelStudyReadCache> cache,
                         platform::Clock* clock = nullptr);
  ~OstrelStudyAssetReader();

  // The verified bytes of a known asset. FormatError "Asset is outside the public SD cache
  // scope." for any other path, "Bundled study resource exceeds the read bound." beyond
  // 20,971,520 bytes (nothing more is read), "Bundled study resource integrity failed." for a
  // digest mismatch; a missing or unreadable asset is a StateError. Never a partial or
  // unchecked copy.
  platform::Task<std::string> read(std::string assetPath) const;

  const OstrelPublicStudyAssets& assets() const;
  // Whether a cache attempt or fill runs now.
  bool cacheOperationInFlight() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace diro::files
