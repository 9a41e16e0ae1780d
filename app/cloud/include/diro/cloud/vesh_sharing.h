#pragma once

// Uploading the separate copy that a share sends: a phone file is uploaded as it is; a Cloud
// Orbit file is first downloaded into a private "diro-sent-copy-" directory, which is removed
// when the upload ends, whatever the outcome.

#include <diro/cloud/orb_cloud.h>
#include <diro/cloud/vesh_service.h>
#include <diro/platform/process.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace diro::cloud {

struct DiroSharedCopySetup {
  platform::ToolRunner runTool = platform::defaultToolRunner();
  // Where the private directory goes; empty: the system temporary directory.
  std::filesystem::path temporaryRoot;
};

// ArgumentError "Choose one local or cloud file" unless exactly one file is given; StateError
// "Cannot secure sent copy" when the directory cannot be made private; the errors of the
// download, of the save and of the upload unchanged.
platform::Task<DiroVeshFileCopy> uploadDiroSharedFileCopy(std::shared_ptr<DiroOrbCloud> cloud,
                                                          std::optional<DiroOrbFile> cloudFile,
                                                          std::optional<std::filesystem::path> localFile,
                                                          std::shared_ptr<DiroVeshService> service,
                                                          DiroSharedCopySetup setup = {});

}  // namespace diro::cloud
