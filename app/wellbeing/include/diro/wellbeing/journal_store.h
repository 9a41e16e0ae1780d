#pragma once

// DiroJournalStore: the process-wide PIN journal. The shell locks it when nobody is signed in
// and re-checks its unlock period whenever the application comes back to the foreground.

#include <diro/platform/timer.h>
#include <diro/platform/change_notifier.h>

#include <chrono>
#include <optional>

namespace diro::wellbeing {

class DiroJournalStore : public platform::ChangeNotifier {
 public:
  static DiroJournalStore& shared();

  explicit DiroJournalStore(platform::Clock& clock = platform::systemClock()) : clock_(clock) {}

  // Forgets the PIN and key, clears decrypted entries and announces the locked state.
  void lock();
  // Locks when the unlock period has run out.
  void refreshUnlockState();
  // Held open until `until` (set by the PIN unlock).
  void holdUnlocked(std::chrono::system_clock::time_point until);

  bool isLocked() const { return !unlockedUntil_; }

 private:
  platform::Clock& clock_;
  std::optional<std::chrono::system_clock::time_point> unlockedUntil_;
};

}  // namespace diro::wellbeing
