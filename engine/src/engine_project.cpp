/*
 * Derives the bundle's paths from one base directory; only isolatedBundle checks that they exist
 * on disk.
 */
#include "diro_engine/engine_project.h"

#include <system_error>

namespace diro::engine {

namespace fs = std::filesystem;

std::filesystem::path executableDirectory() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  // Without a readable link, for example when /proc is not mounted, the working directory becomes
  // the base.
  if (error) return fs::current_path();
  return self.parent_path();
}

EngineProject EngineProject::besideDirectory(const fs::path& directory) {
  EngineProject project;
  project.applicationLibraryPath = directory / "lib" / kApplicationLibraryName;
  project.assetsPath = directory / "data" / kAssetBundleName;
  project.icuDataPath = directory / "data" / kIcuDataName;
  return project;
}

EngineProject EngineProject::defaultProject() { return besideDirectory(executableDirectory()); }

std::optional<EngineProject> EngineProject::isolatedBundle(const fs::path& root) {
  EngineProject project = besideDirectory(root);
  // With an error_code, a missing or inaccessible path gives false instead of an exception.
  // Symbolic links are followed, so a link to a regular file passes.
  std::error_code error;
  if (!fs::is_regular_file(project.applicationLibraryPath, error)) return std::nullopt;
  if (!fs::is_directory(project.assetsPath, error)) return std::nullopt;
  if (!fs::is_regular_file(project.icuDataPath, error)) return std::nullopt;
  return project;
}

}  // namespace diro::engine
