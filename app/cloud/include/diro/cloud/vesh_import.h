#pragma once

// Saving the user's own copies of received shares once the destination is chosen: into a
// folder of this device or an SD card, or through a private "diro-vesh-import-" staging
// directory into a folder of the own Cloud Dara. A combined save puts the copies in one new
// group folder ("Shared files " and a unique suffix locally, "Shared files" in the cloud) with
// a subfolder per node of the group's folder tree. Every saved copy is remembered at once, so
// copies saved before a failure stay saved and known.

#include <diro/cloud/orb_cloud.h>
#include <diro/cloud/vesh_records.h>
#include <diro/files/orb_sd_guard.h>
#include <diro/platform/json.h>
#include <diro/platform/process.h>
#include <diro/platform/task.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::cloud {

enum class DiroVeshSaveTarget { local, sd, cloud };

struct DiroVeshImportRequest {
  std::vector<DiroVeshShare> shares;
  bool combine = false;
  std::vector<platform::OrderedJson> folderTree;
  DiroVeshSaveTarget target = DiroVeshSaveTarget::local;
  // Downloads for "local" (created when missing), the mount point for "sd".
  std::filesystem::path destination;
  // The captured card of an "sd" save.
  std::shared_ptr<files::DiroOrbSdGuard> guard;
  std::string cloudFolderId = kLoadingDockSphereId;
};

struct DiroVeshImportSteps {
  // The screen is still shown with the generation the import started in.
  std::function<bool()> shown;
  // The signed-in user is still the one the import started for.
  std::function<bool()> sameAccount;
  std::function<platform::Task<std::filesystem::path>(DiroVeshShare, std::filesystem::path, files::DiroStorageCheck)>
      copyTo;
  std::function<platform::Task<void>(DiroVeshShare, std::filesystem::path, files::DiroStorageCheck)> rememberLocal;
  std::function<platform::Task<void>(DiroVeshShare, DiroOrbFile)> rememberCloud;
  std::shared_ptr<DiroOrbCloud> cloud;
  platform::ToolRunner runTool = platform::defaultToolRunner();
  // Where the staging directory goes; empty: the system temporary directory.
  std::filesystem::path temporaryRoot;
};

struct DiroVeshImportOutcome {
  bool saved = false;
  std::size_t count = 0;
  // What the screen shows; none when the screen moved on meanwhile.
  std::optional<std::string> notice;
};

inline constexpr int kDiroVeshMaxFolderDepth = 32;

platform::Task<DiroVeshImportOutcome> diroRunVeshImport(DiroVeshImportRequest request, DiroVeshImportSteps steps);

}  // namespace diro::cloud
