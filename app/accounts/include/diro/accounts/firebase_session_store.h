#pragma once

// Where the signed-in session is kept between runs.

#include <diro/accounts/firebase_session.h>
#include <diro/platform/task.h>

#include <optional>

namespace diro::accounts {

class FirebaseSessionStore {
 public:
  virtual ~FirebaseSessionStore() = default;
  // The saved session, or nothing.
  virtual platform::Task<std::optional<FirebaseSession>> load() = 0;
  // Replaces the saved session.
  virtual platform::Task<void> save(FirebaseSession session) = 0;
  // Forgets it.
  virtual platform::Task<void> clear() = 0;
};

// One session in memory, lost at exit: the store where no encrypted file can be kept, and the
// store of the signed-out controller that tests use. Never fails.
class MemoryFirebaseSessionStore final : public FirebaseSessionStore {
 public:
  platform::Task<std::optional<FirebaseSession>> load() override;
  platform::Task<void> save(FirebaseSession session) override;
  platform::Task<void> clear() override;

 private:
  std::optional<FirebaseSession> session_;
};

}  // namespace diro::accounts
