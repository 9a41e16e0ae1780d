#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace diro::engine {

// Where the engine finds the application library, its asset bundle and the ICU data.
struct EngineProject {
  // The asset-bundle directory's name inside data/.
  static constexpr const char* kAssetBundleName = "diro_assets";
  static constexpr const char* kApplicationLibraryName = "libshell_app.so";
  static constexpr const char* kIcuDataName = "icudtl.dat";

  std::filesystem::path applicationLibraryPath;
  std::filesystem::path assetsPath;
  std::filesystem::path icuDataPath;
  std::vector<std::string> entrypointArguments;

  // The standard places beside the resolved executable: lib/libshell_app.so,
  // data/diro_assets and data/icudtl.dat.
  static EngineProject defaultProject();
  static EngineProject besideDirectory(const std::filesystem::path& directory);

  // A complete isolated bundle under `root` (lib/libshell_app.so a regular file,
  // data/diro_assets a directory and data/icudtl.dat a regular file, looked at in this
  // order), or nothing when one of them is missing.
  static std::optional<EngineProject> isolatedBundle(const std::filesystem::path& root);
};

// The directory that holds the running program (/proc/self/exe resolved).
std::filesystem::path executableDirectory();

}  // namespace diro::engine
