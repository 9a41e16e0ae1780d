#include <diro/files/ostrel_study_asset_reader.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/worker.h>

#include <fstream>

namespace diro::files {
namespace {

std::string readBounded(const std::filesystem::path& file, const std::string& digest) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw StateError("The bundled study resource cannot be read.");
  in.seekg(0, std::ios::end);
  const auto size = static_cast<std::size_t>(in.tellg());
  if (size > kStudyAssetReadBound) throw FormatError("Bundled study resource exceeds the read bound.");
  in.seekg(0);
  // The size seen is all that is read; a file changed meanwhile fails its digest.
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) throw StateError("The bundled study resource cannot be read.");
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (platform::sha256Hex(bytes) != digest) throw FormatError("Bundled study resource integrity failed.");
  return bytes;
}

}  // namespace

OstrelStudyAssetReader& OstrelStudyAssetReader::shared() {
  static OstrelStudyAssetReader reader(DigestTable{
      {"assets/bible/study_hebrew-lexicon.json", DIRO_STUDY_HEBREW_LEXICON_SHA256},
      {"assets/bible/study_greek-lexicon.json", DIRO_STUDY_GREEK_LEXICON_SHA256},
      {"assets/bible/study_topical-concordance.json", DIRO_STUDY_TOPICAL_CONCORDANCE_SHA256},
      {"assets/bible/study_topical-themes.json", DIRO_STUDY_TOPICAL_THEMES_SHA256},
  });
  return reader;
}

platform::Task<std::string> OstrelStudyAssetReader::read(std::string assetPath) const {
  auto known = digests_.find(assetPath);
  if (known == digests_.end()) throw FormatError("Asset is outside the public SD cache scope.");
  std::filesystem::path file = platform::AssetBundle::root() / assetPath;
  std::string digest = known->second;
  auto reading = platform::runOnWorker([file, digest] { return readBounded(file, digest); });
  co_return co_await std::move(reading);
}

}  // namespace diro::files
