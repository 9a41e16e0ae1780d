#pragma once

// The session kept in one file encrypted by the system's openssl tool, with a random
// passphrase file beside it. Files are owner-only (600) from their first byte, in an
// owner-only (700) directory. A failed encryption or a failed chmod keeps the previous file.
// A damaged, foreign or undecodable file is cleared and reads as no session.

#include <diro/accounts/firebase_session_store.h>
#include <diro/platform/serial_queue.h>

#include <filesystem>
#include <string>

namespace diro::accounts {

class EncryptedFileFirebaseSessionStore final : public FirebaseSessionStore {
 public:
  static constexpr const char* kSessionFile = "firebase-session.enc";
  static constexpr const char* kKeyFile = "firebase-session.key";
  static constexpr const char* kTemporaryFile = "firebase-session.tmp";

  explicit EncryptedFileFirebaseSessionStore(std::filesystem::path directory,
                                             std::filesystem::path openssl = "/usr/bin/openssl",
                                             std::filesystem::path chmod = "/usr/bin/chmod");

  // Operations on one store run one at a time, in call order.
  platform::Task<std::optional<FirebaseSession>> load() override;
  platform::Task<void> save(FirebaseSession session) override;
  platform::Task<void> clear() override;

  const std::filesystem::path& directory() const { return directory_; }

 private:
  platform::Task<std::optional<FirebaseSession>> loadNow();
  platform::Task<void> saveNow(FirebaseSession session);
  platform::Task<void> clearNow();
  platform::Task<void> prepare();
  platform::Task<void> setMode(std::string mode, std::filesystem::path path, bool directory);

  std::filesystem::path directory_;
  std::filesystem::path openssl_;
  std::filesystem::path chmod_;
  platform::SerialQueue queue_;
};

}  // namespace diro::accounts
