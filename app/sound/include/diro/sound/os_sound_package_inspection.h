#pragma once

// Inspecting the installed sound package before any of it plays: the root holds exactly the
// manifest, the three receipts, a LICENSES directory of licence files and the three theme
// directories of WAV files; nothing is a link or otherwise not canonical; every theme file is
// hashed (as a stream, on a worker thread, one file at a time). Verification then holds every
// file the manifest names to its size and digest. Any failure is a filesystem_error.

#include <diro/platform/task.h>
#include <diro/sound/os_sound_asset_resolver.h>
#include <diro/sound/os_sound_manifest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace diro::sound {

struct DiroOsSoundPackageFile {
  std::int64_t bytes = 0;
  // Lower-case hexadecimal SHA-256.
  std::string sha256;
};

struct DiroOsSoundPackageInventory {
  // "<theme id>/<file>.wav" -> size and digest.
  std::map<std::string, DiroOsSoundPackageFile> themeFiles;
  // Every file counted: the four top-level files, the licences and the theme files.
  std::int64_t totalBytes = 0;

  std::set<std::string> themeFilePaths() const;
};

platform::Task<DiroOsSoundPackageInventory> inspectOsSoundPackage(DiroOsSoundAssetResolver resolver);

// "OS sound asset integrity verification failed" unless every file the library names for a
// packaged theme is in the inventory with the same size and digest.
void verifyInstalledOsSoundAssets(const DiroOsSoundLibrary& library, const DiroOsSoundPackageInventory& inventory);

}  // namespace diro::sound
