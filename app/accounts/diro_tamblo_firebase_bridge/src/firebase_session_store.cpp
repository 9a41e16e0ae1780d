#include <diro/accounts/firebase_session_store.h>

namespace diro::accounts {

platform::Task<std::optional<FirebaseSession>> MemoryFirebaseSessionStore::load() {
  co_return session_;
}

platform::Task<void> MemoryFirebaseSessionStore::save(FirebaseSession session) {
  session_ = std::move(session);
  co_return;
}

platform::Task<void> MemoryFirebaseSessionStore::clear() {
  session_.reset();
  co_return;
}

}  // namespace diro::accounts
