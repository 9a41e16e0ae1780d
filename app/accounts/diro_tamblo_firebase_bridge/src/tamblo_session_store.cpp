#include <diro/accounts/tamblo_session_store.h>

#include <diro/accounts/encrypted_file_firebase_session_store.h>

#include "text.h"

#include <cstdlib>
#include <system_error>

namespace diro::accounts {

std::shared_ptr<FirebaseSessionStore> TambloSessionStore::create(
    const SessionStoreLocation& location) {
  std::string home;
  if (location.home) {
    home = *location.home;
  } else if (const char* variable = std::getenv("HOME")) {
    home = variable;
  }
  std::error_code ignored;
  const bool haveTool = std::filesystem::exists(location.openssl, ignored);
  // A relative HOME would put the session wherever the process happens to run.
  const bool haveHome = !detail::trimmed(home).empty() && home.front() == '/';
  if (!haveTool || !haveHome) return std::make_shared<MemoryFirebaseSessionStore>();
  return std::make_shared<EncryptedFileFirebaseSessionStore>(
      std::filesystem::path(home) / ".local/share/diro", location.openssl, location.chmod);
}

}  // namespace diro::accounts
