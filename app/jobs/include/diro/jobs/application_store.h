#pragma once

// DiroApplicationStore: one account's application bundle, encrypted on the phone, and the
// resume PDFs exported for that account.
//
// Files: <application support>/jobs-applications-v1/<owner hash>/ (700) holds "key" (32 raw
// bytes, 600) and "data" (600): a 12-byte nonce, the AES-256-GCM ciphertext of the bundle's
// compact JSON and the 16-byte tag, with the owner hash (lower-case hex SHA-256 of the user id)
// as associated data, so a data file copied into another account's folder fails to open.
// Exports go to <documents>/Jobs resumes/<owner hash>/Resume-<microseconds>.pdf.
//
// Every operation runs as one step of a process-wide queue per owner (KeyedSerialQueues), so
// the application page and the form assistant, each with a store of its own, never interleave.
// The account is checked before and after every wait; once it is no longer current every
// operation fails with the StateError "Account changed. Open Jobs again." and writes nothing
// further. File work runs on a worker.

#include <diro/jobs/application_bundle.h>
#include <diro/platform/task.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace diro::jobs {

class DiroApplicationStore {
 public:
  using IsCurrent = std::function<bool()>;

  // Touches no file.
  DiroApplicationStore(std::string uid, IsCurrent isCurrent);

  // Throws the StateError "Account changed. Open Jobs again." when the user id is empty or the
  // account is no longer current.
  void check() const;

  // The saved bundle, or the empty profile without a resume when nothing is saved (the
  // account's folder is made; no key is).
  platform::Task<DiroApplicationBundle> load() const;
  // Validates the bundle by reading its own map form back, then replaces the data file. The
  // first save of an account makes its key.
  platform::Task<void> save(DiroApplicationBundle bundle) const;
  // Writes `pdf` (checked as a bundle's resume is) as a new export file and answers its path;
  // the data file is not changed.
  platform::Task<std::filesystem::path> exportPdf(platform::Bytes pdf) const;
  // Removes the account's folder with its key and data; exports stay.
  platform::Task<void> remove() const;

  const std::string& ownerHash() const;
  // The account's folder under the application-support directory as it is now.
  std::filesystem::path accountFolder() const;

  struct State;

 private:
  std::shared_ptr<const State> state_;
};

// The application-support directory of this application (read anew on every call).
std::filesystem::path diroApplicationSupportDirectory();

}  // namespace diro::jobs
