#include <diro/files/ostrel_public_cache.h>
#include <diro/platform/errors.h>

namespace diro::files {

const OstrelPublicStudyAssets& OstrelPublicStudyAssets::thisBuild() {
  static const OstrelPublicStudyAssets assets({
      {"assets/bible/study_hebrew-lexicon.json", 1, DIRO_STUDY_HEBREW_LEXICON_SHA256, DIRO_STUDY_HEBREW_LEXICON_LENGTH},
      {"assets/bible/study_greek-lexicon.json", 2, DIRO_STUDY_GREEK_LEXICON_SHA256, DIRO_STUDY_GREEK_LEXICON_LENGTH},
      {"assets/bible/study_topical-concordance.json", 0, DIRO_STUDY_TOPICAL_CONCORDANCE_SHA256,
       DIRO_STUDY_TOPICAL_CONCORDANCE_LENGTH},
      {"assets/bible/study_topical-themes.json", 0, DIRO_STUDY_TOPICAL_THEMES_SHA256, DIRO_STUDY_TOPICAL_THEMES_LENGTH},
  });
  return assets;
}

const OstrelPublicStudyAsset& OstrelPublicStudyAssets::fromPath(std::string_view path) const {
  for (const OstrelPublicStudyAsset& asset : assets_) {
    if (asset.path == path) return asset;
  }
  throw FormatError("Asset is outside the public SD cache scope.");
}

std::shared_ptr<OstrelPublicCacheRequest> OstrelPublicCacheRequest::forAsset(const OstrelPublicStudyAsset& asset,
                                                                            std::string generation) {
  if (generation.empty()) throw FormatError("Missing cache generation.");
  if (asset.bundledOriginOnly()) throw FormatError("This resource is bundled-origin only.");
  return std::shared_ptr<OstrelPublicCacheRequest>(new OstrelPublicCacheRequest(asset, std::move(generation)));
}

void OstrelPublicCacheRequest::cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  cancellation_.emit();
}

}  // namespace diro::files
