#include <diro/platform/asset_bundle.h>

#include <diro/platform/errors.h>
#include <diro/platform/worker.h>

#include <fstream>

namespace diro::platform {
namespace {

// The engine's asset-bundle directory under data/ (EngineProject::kAssetBundleName).
constexpr const char* kAssetBundleName = "diro_assets";

std::filesystem::path& rootForTesting() {
  static std::filesystem::path root;
  return root;
}

std::filesystem::path programRoot() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw StateError("The program's own location could not be read.");
  return program.parent_path() / "data" / kAssetBundleName;
}

// Pages show this failure as it is, so it names no file: the user can do nothing with a path
// inside the program's own installation.
constexpr const char* kUnreadableAsset = "Data that comes with the program could not be read.";

std::string readWhole(const std::filesystem::path& path) {
  std::error_code error;
  std::ifstream in(path, std::ios::binary);
  if (!in || !std::filesystem::is_regular_file(path, error)) throw StateError(kUnreadableAsset);
  // Read in one piece: assets run to tens of megabytes, too many for a character at a time.
  std::string content;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) content.append(buffer, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) throw StateError(kUnreadableAsset);
  return content;
}

std::filesystem::path checkedPath(const std::filesystem::path& root, const std::string& name) {
  const std::filesystem::path relative(name);
  bool climbs = false;
  for (const auto& part : relative) climbs = climbs || part == "..";
  if (name.empty() || relative.is_absolute() || climbs) {
    throw ArgumentError("An asset is named by its path inside the bundle, not \"" + name + "\".");
  }
  return root / relative;
}

}  // namespace

std::filesystem::path AssetBundle::root() {
  return rootForTesting().empty() ? programRoot() : rootForTesting();
}

void AssetBundle::setRootForTesting(std::filesystem::path root) {
  rootForTesting() = std::move(root);
}

Task<std::string> AssetBundle::read(std::string name) {
  const std::filesystem::path path = checkedPath(root(), name);
  return runOnWorker([path] { return readWhole(path); });
}

Task<std::vector<std::string>> AssetBundle::readAll(std::vector<std::string> names) {
  std::vector<std::filesystem::path> paths;
  const std::filesystem::path bundle = root();
  for (const std::string& name : names) paths.push_back(checkedPath(bundle, name));
  return runOnWorker([paths = std::move(paths)] {
    std::vector<std::string> contents;
    for (const std::filesystem::path& path : paths) contents.push_back(readWhole(path));
    return contents;
  });
}

}  // namespace diro::platform
