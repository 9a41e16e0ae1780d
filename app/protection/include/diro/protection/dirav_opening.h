#pragma once

// The plain bytes of protected items, free of the toolkit: the verification is a function the
// dialogs supply, and "still shown" a function of the calling page. The plain bytes live only
// in the returned tasks; a protected local file is viewed through a private directory that is
// removed whatever happens.

#include <diro/platform/crypto.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/protection/dirav_client.h>
#include <diro/protection/dirav_local_file.h>
#include <diro/protection/dirav_target.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace diro::protection {

// Runs the verification of a protected item's status: the successful "unlock" reply, or
// nothing when the user cancelled.
using DiroDiravVerifier = std::function<platform::Task<std::optional<platform::Json>>(
    std::shared_ptr<DiroDiravClient> client, DiroDiravTarget target, platform::Json status)>;

struct DiroDiravUnlocking {
  std::shared_ptr<DiroDiravClient> client;
  DiroDiravVerifier verify;
  // False once the calling page has gone.
  std::function<bool()> shown;
};

// The whole envelope of a local file; FormatError "Invalid protected file" for a file longer
// than any envelope, before anything is read.
platform::Bytes diroReadDiravEnvelope(const std::filesystem::path& file);

// The plain bytes of a local envelope, or nothing for a plain file. StateError "Protected file
// state unavailable", "View closed", "Unlock cancelled"; the identity's, the client's and the
// envelope's errors. A lock left pending is reported finished after the decryption.
platform::Task<std::optional<platform::Bytes>> diroDiravLocalBytes(DiroDiravUnlocking unlocking,
                                                                   std::filesystem::path file);

// The plain bytes of a protected cloud file or received share, or nothing when it is not
// protected. A pending lock is repaired before the verification.
platform::Task<std::optional<platform::Bytes>> diroDiravCloudBytes(DiroDiravUnlocking unlocking,
                                                                   DiroDiravTarget target);

struct DiroDiravViewing {
  // The plain bytes of the protected file (nothing: show nothing).
  std::function<platform::Task<std::optional<platform::Bytes>>()> plainBytes;
  // True while the account that opened the file is still the signed-in one.
  std::function<bool()> sameAccount;
  // Shows a file and completes when its viewer has closed (at once when the page has gone).
  std::function<platform::Task<void>(std::filesystem::path)> show;
  DiroToolRunner runTool = diroDefaultToolRunner();
  std::filesystem::path temporaryRoot = std::filesystem::temp_directory_path();
};

inline constexpr const char* kDiravViewPrefix = "diro-dirav-view-";

// Shows unlocked bytes as `fileName` inside a new private directory "<prefix>XXXXXX" of the
// temporary root, made 700 by "/bin/chmod" before the copy is written (StateError "Cannot
// secure viewer"), and removes the directory in every outcome. StateError "Account changed"
// when the account changed before the viewer opened.
platform::Task<void> diroViewDiravBytes(DiroDiravViewing viewing, std::string prefix, std::string fileName,
                                        platform::Bytes plain);

// Shows a local file: a plain one as it is, a protected one unlocked into a private
// "diro-dirav-view-" directory (made 700 by "/bin/chmod"; StateError "Cannot secure viewer")
// that is removed in every outcome. StateError "Account changed" when the account changed
// before the viewer opened.
platform::Task<void> diroViewDiravLocal(DiroDiravViewing viewing, std::filesystem::path file);

}  // namespace diro::protection
