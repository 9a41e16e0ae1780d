#pragma once

#include <diro/accounts/firebase_session_store.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace diro::accounts {

// Where the store looks; the defaults are the real ones.
struct SessionStoreLocation {
  // The home directory; nothing means $HOME.
  std::optional<std::string> home;
  std::filesystem::path openssl = "/usr/bin/openssl";
  std::filesystem::path chmod = "/usr/bin/chmod";
};

class TambloSessionStore {
 public:
  // The encrypted file store in HOME/.local/share/diro when openssl exists and HOME is an
  // absolute path; otherwise a store in memory (signed in for this run only).
  static std::shared_ptr<FirebaseSessionStore> create(const SessionStoreLocation& location = {});
};

}  // namespace diro::accounts
