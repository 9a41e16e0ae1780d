#pragma once

// The sound package's manifest, read strictly: unambiguous JSON (no key twice in one object),
// exactly the expected keys at every level, the vocabulary repeated exactly, the right number
// of files per event, a 200,000,000-byte budget, and the named files equal to the installed
// ones. DiroOsSoundLibrary answers which files play for a theme and an event.

#include <diro/sound/os_sound_event.h>
#include <diro/sound/os_sound_theme.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace diro::sound {

inline constexpr std::int64_t kDiroOsSoundMaximumBytes = 200000000;

// One sound file of the package.
struct DiroOsSoundAsset {
  // Relative to the package root, as the manifest writes it: "<theme id>/<file>.wav".
  std::string path;
  // Lower-case hexadecimal SHA-256 of the file.
  std::string sha256;
  std::int64_t bytes = 0;
  // The level correction applied at playback.
  double gainDb = 0;

  bool operator==(const DiroOsSoundAsset&) const = default;
};

using DiroOsSoundAssetList = std::vector<DiroOsSoundAsset>;

// One packaged theme: each event's files in manifest order.
class DiroOsSoundThemeManifest {
 public:
  explicit DiroOsSoundThemeManifest(std::array<DiroOsSoundAssetList, kDiroOsSoundEventCount> assets)
      : assets_(std::move(assets)) {}
  const DiroOsSoundAssetList& assetsFor(DiroOsSoundEvent event) const {
    return assets_.at(static_cast<std::size_t>(event));
  }

 private:
  std::array<DiroOsSoundAssetList, kDiroOsSoundEventCount> assets_;
};

class DiroOsSoundLibrary {
 public:
  // `installedFiles`: the relative paths ("<theme id>/<file>.wav") of the sound files found in
  // the package's theme directories. Throws FormatError with the reason of the first check
  // that fails.
  static DiroOsSoundLibrary parse(std::string_view text, const std::set<std::string>& installedFiles);

  // 1 or 2.
  int version() const { return version_; }
  std::int64_t maximumBytes() const { return kDiroOsSoundMaximumBytes; }
  // Awake, lucid and dreaming.
  const std::map<DiroOsSoundTheme, DiroOsSoundThemeManifest>& themes() const { return *themes_; }

  // The theme's files for the event; smooth and luminous have none of their own and answer
  // awake's.
  const DiroOsSoundAssetList& assetsFor(DiroOsSoundTheme theme, DiroOsSoundEvent event) const;
  // The files the engine plays from for the event in this theme.
  DiroOsSoundAssetList playbackAssetsFor(DiroOsSoundTheme theme, DiroOsSoundEvent event) const;

 private:
  DiroOsSoundLibrary(int version, std::shared_ptr<const std::map<DiroOsSoundTheme, DiroOsSoundThemeManifest>> themes)
      : version_(version), themes_(std::move(themes)) {}

  int version_;
  std::shared_ptr<const std::map<DiroOsSoundTheme, DiroOsSoundThemeManifest>> themes_;
};

// Non-empty, no NUL, no backslash, no leading or trailing "/", and no empty, "." or ".."
// segment. The package reader and the asset resolver apply the same rule.
bool isSafeRelativeSoundPath(std::string_view path);

}  // namespace diro::sound
