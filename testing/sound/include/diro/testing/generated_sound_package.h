#pragma once

// A complete OS sound package made for tests: for each packaged theme and event the right
// number of short 48 kHz mono WAV files ("<theme>/<wire name>-<n>.wav", n from 1), a version 1
// or 2 manifest naming them with their sizes and SHA-256 digests, and the receipt and licence
// files an installed package carries. Tests change the manifest (a plain ordered JSON value)
// or the files, then parse or write it.

#include <diro/platform/json.h>
#include <diro/sound/os_sound_event.h>
#include <diro/sound/os_sound_manifest.h>
#include <diro/sound/os_sound_theme.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace diro::testing {

class GeneratedSoundPackage {
 public:
  // Every file lasts 60 ms unless said otherwise.
  explicit GeneratedSoundPackage(int version = 1);

  int version() const { return version_; }

  // The manifest as the package will hold it; tests may change it.
  platform::OrderedJson manifest;
  // The theme files: relative path -> bytes. Tests may add or remove files.
  std::map<std::string, std::string> themeFiles;

  std::string manifestText() const { return manifest.dump(2); }
  // The relative paths of the theme files, as the package inspection reports them.
  std::set<std::string> installedFiles() const;
  // The bytes of every file the package holds: the four top-level files, the licence and the
  // theme files.
  std::int64_t totalBytes() const;
  sound::DiroOsSoundLibrary library() const { return sound::DiroOsSoundLibrary::parse(manifestText(), installedFiles()); }

  // Sets "gainDb" of every variation of `event` in every theme.
  void setGain(sound::DiroOsSoundEvent event, double gainDb);
  // The manifest entry of one variation (`index` from 0).
  platform::OrderedJson& variation(sound::DiroOsSoundTheme theme, sound::DiroOsSoundEvent event, std::size_t index);

  // Writes the whole package below `root` (created when missing): manifest.json,
  // provenance.json, source-lock.json, build-receipt.json, LICENSES/ and the theme directories.
  void writeTo(const std::filesystem::path& root) const;

  static std::string variationPath(sound::DiroOsSoundTheme theme, sound::DiroOsSoundEvent event, std::size_t index);
  // The event and variation index (from 0) that a generated path names, or none; the path may
  // be relative or end in one.
  static std::optional<std::pair<sound::DiroOsSoundEvent, std::size_t>> variationOf(std::string_view path);

 private:
  struct Generate {};
  GeneratedSoundPackage(int version, Generate);

  int version_;
};

// A PCM WAV file (48 kHz, mono, 16-bit) of `durationMs` with a tone that `seed` chooses.
std::string makeTestWav(int durationMs, unsigned seed);

}  // namespace diro::testing
