/*
 * Sends one file as a shared copy through the service. A local file is uploaded straight from its
 * path, while a cloud file is first downloaded into a private temporary directory and uploaded
 * from there.
 */
#include <diro/cloud/orb_download.h>
#include <diro/cloud/private_directory.h>
#include <diro/cloud/vesh_sharing.h>
#include <diro/platform/errors.h>

namespace diro::cloud {

platform::Task<DiroVeshFileCopy> uploadDiroSharedFileCopy(std::shared_ptr<DiroOrbCloud> cloud,
                                                          std::optional<DiroOrbFile> cloudFile,
                                                          std::optional<std::filesystem::path> localFile,
                                                          std::shared_ptr<DiroVeshService> service,
                                                          DiroSharedCopySetup setup) {
  // Equal flags mean that both files were given or neither, so past the local branch `*cloudFile`
  // is known to hold a value.
  if (cloudFile.has_value() == localFile.has_value()) throw ArgumentError("Choose one local or cloud file");
  if (localFile) {
    auto uploading = service->uploadFileCopy(*localFile);
    co_return co_await std::move(uploading);
  }
  // The directory goes with this frame on every ending, the failed ones included.
  auto making = diroMakePrivateDirectory("diro-sent-copy-", "Cannot secure sent copy", setup.runTool,
                                         setup.temporaryRoot);
  DiroPrivateDirectory directory = co_await std::move(making);
  auto opening = cloud->download(*cloudFile);
  std::shared_ptr<DiroByteStream> stream = co_await std::move(opening);
  // The check below answers false when the cloud object is gone as well as when the account is no
  // longer the current one.
  std::weak_ptr<DiroOrbCloud> weak = cloud;
  auto saving = diroSaveOrbDownload(
      [weak] {
        auto alive = weak.lock();
        return alive && alive->isCurrentAccount();
      },
      directory.path(), cloudFile->sizeBytes, cloudFile->name, std::move(stream));
  const std::filesystem::path file = co_await std::move(saving);
  auto uploading = service->uploadFileCopy(file);
  // Awaited in this frame so that the directory still holds the file while it is being sent.
  DiroVeshFileCopy copy = co_await std::move(uploading);
  co_return copy;
}

}  // namespace diro::cloud
