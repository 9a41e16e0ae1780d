#pragma once

// The reader of packaged study assets: the records files that ship with the application (a
// Hebrew lexicon, a Greek lexicon and two topical concordances), each checked against the
// SHA-256 digest sealed into this build. The phone has no native SD read cache, so every read
// comes from the asset bundle.
//
//   std::string bytes = co_await OstrelStudyAssetReader::shared().read("assets/bible/study_greek-lexicon.json");

#include <diro/platform/task.h>

#include <cstddef>
#include <map>
#include <string>

namespace diro::files {

inline constexpr std::size_t kStudyAssetReadBound = 20971520;

class OstrelStudyAssetReader {
 public:
  // Asset path -> lower-case hex SHA-256 of its bytes.
  using DigestTable = std::map<std::string, std::string>;

  // The reader of this build's four packaged study assets.
  static OstrelStudyAssetReader& shared();
  explicit OstrelStudyAssetReader(DigestTable digests) : digests_(std::move(digests)) {}

  // The verified bytes of a known asset, read and hashed on a worker. FormatError "Asset is
  // outside the public SD cache scope." for any other path, "Bundled
  // study resource exceeds the read bound." beyond 20,971,520 bytes (nothing more is read),
  // "Bundled study resource integrity failed." for a digest mismatch; a missing or unreadable
  // asset is a StateError.
  platform::Task<std::string> read(std::string assetPath) const;

  const DigestTable& digests() const { return digests_; }

 private:
  DigestTable digests_;
};

}  // namespace diro::files
