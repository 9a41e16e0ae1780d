#pragma once

// DiroDiravVault: the Dirav vault of one signed-in user, free of the toolkit. A phone file is
// imported in chunks of 1,048,576 bytes through the Dirav service; the import is remembered
// in a "dirav.import." preference record, so that a closed dialog, a lost connection or a
// restart continues it where it stopped. Once the service confirms the protected copy, the
// phone copy may be deleted, and only after it is proven to be the very file that was
// uploaded, unchanged, before and after it is moved aside.
//
//   auto vault = DiroDiravVault::auth(controller);            // "Sign in to use Dirav."
//   auto import = co_await vault->begin(path, {{"layers", {1, 3}}}, std::nullopt);
//   Json confirmed = co_await vault->upload(import, true, [](double done) { ... });
//   co_await vault->deletePhoneCopy(import, confirmed);
//
// Every failure the user reads is a StateError with one sentence; the errors of the client,
// the envelope and the download saver pass through.

#include <diro/platform/cancellation.h>
#include <diro/platform/crypto.h>
#include <diro/platform/iso_time.h>
#include <diro/platform/json.h>
#include <diro/platform/local_time_zone.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/protection/dirav_client.h>
#include <diro/protection/dirav_local_file.h>
#include <diro/protection/dirav_target.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::platform {
class PreferenceStore;
}

namespace diro::protection {

inline constexpr std::size_t kDiravVaultChunkBytes = 1048576;
inline constexpr const char* kDiravImportRecordPrefix = "dirav.import.";

// One import between begin() and the end of the dialog that made it.
struct DiroDiravImport {
  std::filesystem::path file;          // the selected file with its links resolved
  std::string name;                    // the cloud copy's name
  std::string sha256;                  // of the bytes, lowercase hex
  std::shared_ptr<const platform::Bytes> bytes;
  DiroDiravTarget target;              // {"cloud", import id}
  platform::Json state;                // the service's latest view of the import
  platform::UtcTime modified{};
  platform::UtcTime changed{};
  std::optional<std::string> identity;
  std::string recordKey;
  std::string selectedPath;            // as selected, before resolving links
};

struct DiroDiravVaultDependencies {
  // Nothing: the application's store.
  platform::PreferenceStore* preferences = nullptr;
  // The times and numbers of import ids and neighbour names; nothing: the system clock and the
  // secure source.
  platform::Clock* clock = nullptr;
  std::function<std::uint32_t()> random;
  // The zone the recorded file times are written in.
  platform::DiroLocalTimeZone timeZone;
  // How file identities are taken ("/usr/bin/stat" and the mount table).
  DiroFileIdentityDependencies identity;
};

class DiroDiravVault : public std::enable_shared_from_this<DiroDiravVault> {
 public:
  // The vault of the user signed in to `controller` now; "Sign in to use Dirav." without one.
  static std::shared_ptr<DiroDiravVault> auth(std::shared_ptr<accounts::DiroAuthController> controller,
                                              DiroDiravDependencies client = {},
                                              DiroDiravVaultDependencies dependencies = {});
  static std::shared_ptr<DiroDiravVault> create(std::shared_ptr<DiroDiravClient> client,
                                                DiroDiravVaultDependencies dependencies = {});

  const std::shared_ptr<DiroDiravClient>& client() const { return client_; }

  // The "vaultProfile" reply ("setup": the Dirav 1 profile exists).
  platform::Task<platform::Json> profile();
  // Creates the profile: the password as typed and the thirty answers in question order.
  platform::Task<void> setup(std::string password, std::vector<std::string> answers);
  // Every entry of every page, in order; "Dirav returned a repeated page. Refresh the vault."
  // when a cursor comes back.
  platform::Task<std::vector<platform::Json>> files();

  // Reads the file, records the pending import and registers it with the service. `policy` is
  // {"layers": [...], "place": {...} when layer 2}; `pending` the vault's entry of an
  // unfinished import to continue.
  //
  // Begin and upload go on only while `stop` is not cancelled: a request in flight ends on the
  // wire with it (OperationCancelled), as does any other wait. The page that started them hands
  // its lifetime's token, so that they end with it, and what was recorded so far resumes the
  // import later.
  platform::Task<std::shared_ptr<DiroDiravImport>> begin(std::filesystem::path file, platform::Json policy,
                                                         std::optional<platform::Json> pending,
                                                         platform::CancellationToken stop = {});
  // Sends the chunks the service lacks, reporting (index + 1) / count after each index, and
  // finishes the import: the confirmed reply.
  platform::Task<platform::Json> upload(std::shared_ptr<DiroDiravImport> import, bool cardRecorded,
                                        std::function<void(double)> onProgress,
                                        platform::CancellationToken stop = {});
  // "vaultFinish" for the import the state names, insisting on its confirmation; a cancelled
  // `stop` ends the request in flight.
  platform::Task<platform::Json> finishPending(platform::Json state, bool cardRecorded,
                                               platform::CancellationToken stop = {});
  // Cancels the import of `entry` and forgets its pending records.
  platform::Task<void> cancel(platform::Json entry);
  // Saves unlocked bytes that match `entry` into `folder` under its name; the saved file.
  platform::Task<std::filesystem::path> savePhoneCopy(platform::Json entry, std::filesystem::path folder,
                                                      platform::Bytes bytes);
  // Deletes the phone copy of a confirmed import once it is proven unchanged.
  platform::Task<void> deletePhoneCopy(std::shared_ptr<DiroDiravImport> import, platform::Json finishReply);

  // The fingerprint of a policy: SHA-256 of {"layers": sorted, "place": {name, latitude,
  // longitude, radius} only with layer 2}, without spaces, reals written with a fraction.
  static std::string policyFingerprint(const platform::Json& policy);
  // The key of a file's pending record.
  std::string recordKey(const std::filesystem::path& resolved) const;

 private:
  DiroDiravVault(std::shared_ptr<DiroDiravClient> client, DiroDiravVaultDependencies dependencies);

  platform::PreferenceStore& preferences() const;
  platform::Clock& clock() const;
  std::uint32_t random() const;
  std::string newImportId() const;
  std::string newReservationId() const;
  platform::Task<std::shared_ptr<DiroDiravImport>> beginOnce(std::filesystem::path file, platform::Json policy,
                                                             std::optional<platform::Json> pending, bool& cancelled,
                                                             platform::CancellationToken stop);
  platform::Task<void> storeRecord(std::string key, platform::Json record);
  void forget(const std::string& key);
  platform::Task<void> proveUnchanged(const DiroDiravImport& import, std::filesystem::path path);

  std::shared_ptr<DiroDiravClient> client_;
  DiroDiravVaultDependencies dependencies_;
};

}  // namespace diro::protection
