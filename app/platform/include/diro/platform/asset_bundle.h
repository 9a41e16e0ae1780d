#pragma once

// The engine's asset bundle: the directory data/diro_assets beside the running program, where
// the build puts packaged assets. Assets are named by their path inside it
// ("assets/bible/elvar_complete.json").
//
//   std::string bytes = co_await AssetBundle::read("assets/bible/elvar_complete.json");

#include <diro/platform/task.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace diro::platform {

class AssetBundle {
 public:
  // The bundle's directory: the one set for tests, else data/diro_assets beside the program.
  static std::filesystem::path root();
  // Moves the bundle for tests; an empty path restores the program's own. Main thread only.
  static void setRootForTesting(std::filesystem::path root);

  // The asset's whole content, read on a worker. A name that is absolute or climbs out of the
  // bundle is an ArgumentError, thrown at the call; an asset that cannot be read is a
  // StateError.
  static Task<std::string> read(std::string name);
  // Several assets in one worker job, in the order named; the names are checked as read()'s
  // are, all before anything is read.
  static Task<std::vector<std::string>> readAll(std::vector<std::string> names);
};

}  // namespace diro::platform
