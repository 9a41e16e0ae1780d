/*
 * Checks the layout of an installed sound package and records the size and SHA-256 of its theme
 * files, then compares that record with a parsed library. inspectOsSoundPackage goes through the
 * top level, the licences and the theme directories in turn, and raises an error at the first
 * entry that does not belong. The inventory names files as "awake/name.wav", the form used by
 * manifest paths, so themeFilePaths can supply the installed set that DiroOsSoundLibrary::parse
 * expects. verifyInstalledOsSoundAssets comes last, as it needs both the library and the
 * inventory.
 */
#include <diro/sound/os_sound_package_inspection.h>

#include <diro/platform/crypto.h>
#include <diro/platform/worker.h>
#include <diro/sound/os_sound_theme.h>

#include <regex>
#include <system_error>
#include <vector>

namespace diro::sound {
namespace {

namespace fs = std::filesystem;
using detail::throwSoundFileError;

const std::set<std::string> kTopFiles = {"manifest.json", "provenance.json", "source-lock.json", "build-receipt.json"};
const std::set<std::string> kTopDirectories = {"LICENSES", "awake", "lucid", "dreaming"};

struct Entry {
  std::string name;
  fs::path path;
  fs::file_type type;
};

// The entries of `directory`, links not followed, each a direct child.
std::vector<Entry> listDirectly(const fs::path& directory) {
  std::vector<Entry> entries;
  // The directory must be given without a trailing slash: "/a/" would make the prefix "/a//",
  // which no entry's path starts with, and every entry would be refused.
  const std::string prefix = directory.string() + "/";
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    const std::string path = entry.path().string();
    if (path.compare(0, prefix.size(), prefix) != 0) {
      throwSoundFileError("OS sound package entry escapes its root", entry.path());
    }
    std::string name = path.substr(prefix.size());
    if (name.empty() || name.find('/') != std::string::npos) {
      throwSoundFileError("OS sound package entry is not direct", entry.path());
    }
    // symlink_status describes the link and not its target, so a link has neither the regular nor
    // the directory type and is refused by the callers.
    entries.push_back({std::move(name), entry.path(), entry.symlink_status().type()});
  }
  return entries;
}

// Resolves links and dots and expects the same path back. A relative path therefore fails, and so
// does one with a link in any parent directory, which means the package root must itself be
// absolute and resolved.
bool isCanonical(const fs::path& path) {
  std::error_code error;
  const fs::path canonical = fs::canonical(path, error);
  return !error && canonical == path;
}

std::int64_t sizeOf(const fs::path& path) { return static_cast<std::int64_t>(fs::file_size(path)); }

// A licence directory's or a theme directory's files: regular, canonical, with accepted names.
std::vector<Entry> listFiles(const fs::path& directory, const std::function<bool(const std::string&)>& accepted,
                             const char* unrecognized) {
  std::vector<Entry> files = listDirectly(directory);
  for (const Entry& entry : files) {
    if (!accepted(entry.name)) throwSoundFileError(unrecognized, entry.path);
    if (entry.type != fs::file_type::regular) {
      throwSoundFileError("OS sound package contains a non-regular file", entry.path);
    }
    if (!isCanonical(entry.path)) throwSoundFileError("OS sound package file is not canonical", entry.path);
  }
  return files;
}

platform::Task<std::string> hashOffTheMainLoop(fs::path path) {
  // The path is moved into the lambda, so the worker has its own copy and does not depend on the
  // caller's variables.
  return platform::runOnWorker([path = std::move(path)] { return platform::sha256FileHex(path); });
}

}  // namespace

std::set<std::string> DiroOsSoundPackageInventory::themeFilePaths() const {
  std::set<std::string> paths;
  for (const auto& [path, file] : themeFiles) paths.insert(path);
  return paths;
}

// resolver is taken by value and so lives in the coroutine's frame, which keeps root usable after
// each co_await. Errors surface when the task is awaited, and no partial inventory is returned.
platform::Task<DiroOsSoundPackageInventory> inspectOsSoundPackage(DiroOsSoundAssetResolver resolver) {
  const fs::path& root = resolver.root();
  DiroOsSoundPackageInventory inventory;
  std::set<std::string> files;
  std::set<std::string> directories;
  for (const Entry& entry : listDirectly(root)) {
    if (entry.type == fs::file_type::regular && kTopFiles.count(entry.name)) {
      files.insert(entry.name);
      if (!isCanonical(entry.path)) throwSoundFileError("OS sound package file is not canonical", entry.path);
      inventory.totalBytes += sizeOf(entry.path);
    } else if (entry.type == fs::file_type::directory && kTopDirectories.count(entry.name)) {
      directories.insert(entry.name);
      if (!isCanonical(entry.path)) throwSoundFileError("OS sound package directory is not canonical", entry.path);
    } else {
      throwSoundFileError("OS sound package contains an unrecognized entry", entry.path);
    }
  }
  // The loop has refused whatever is extra; this comparison finds what is missing, for example a
  // package without "lucid".
  if (files != kTopFiles || directories != kTopDirectories) {
    throwSoundFileError("OS sound package topology is incomplete", root);
  }

  // At least one letter or digit must come before "-License.txt", so "A-License.txt" matches and
  // "License.txt" does not. Being static, the pattern is compiled once and the lambda needs no
  // capture.
  static const std::regex kLicence("^[A-Za-z0-9][A-Za-z0-9._-]*-License\\.txt$");
  std::vector<Entry> licences =
      listFiles(root / "LICENSES", [](const std::string& name) { return std::regex_match(name, kLicence); },
                "OS sound package contains an unrecognized license entry");
  if (licences.empty()) throwSoundFileError("OS sound package has no license receipt", root / "LICENSES");
  for (const Entry& licence : licences) inventory.totalBytes += sizeOf(licence.path);

  for (DiroOsSoundTheme theme : kPackagedOsSoundThemes) {
    const std::string id(themeId(theme));
    std::vector<Entry> sounds = listFiles(
        root / id,
        [](const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0; },
        "OS sound theme contains an unrecognized file");
    for (const Entry& sound : sounds) {
      // Up to 200 MB of sound: hashed as a stream on a worker, one file at a time.
      // Named first: a temporary with a destructor inside a co_await expression is destroyed
      // twice by this compiler.
      platform::Task<std::string> hashing = hashOffTheMainLoop(sound.path);
      std::string digest = co_await std::move(hashing);
      const std::int64_t bytes = sizeOf(sound.path);
      inventory.themeFiles[id + "/" + sound.name] = {bytes, std::move(digest)};
      // This total also counts the top-level files and licences, so it is larger than the sum of
      // the manifest's assets.
      inventory.totalBytes += bytes;
    }
  }
  co_return inventory;
}

// Looks from the library to the disk: each listed asset must exist with the same size and digest.
// A file on disk that the library does not list goes unnoticed here, as parse has that check.
// Digests are compared as text, and the manifest's are lowercase.
void verifyInstalledOsSoundAssets(const DiroOsSoundLibrary& library, const DiroOsSoundPackageInventory& inventory) {
  for (DiroOsSoundTheme theme : kPackagedOsSoundThemes) {
    for (const DiroOsSoundEventFields& fields : allOsSoundEvents()) {
      for (const DiroOsSoundAsset& asset : library.assetsFor(theme, fields.event)) {
        auto found = inventory.themeFiles.find(asset.path);
        if (found == inventory.themeFiles.end() || found->second.bytes != asset.bytes ||
            found->second.sha256 != asset.sha256) {
          throwSoundFileError("OS sound asset integrity verification failed", asset.path);
        }
      }
    }
  }
}

}  // namespace diro::sound
