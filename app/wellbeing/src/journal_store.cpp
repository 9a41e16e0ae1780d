#include <diro/wellbeing/journal_store.h>

namespace diro::wellbeing {

DiroJournalStore& DiroJournalStore::shared() {
  static DiroJournalStore store;
  return store;
}

void DiroJournalStore::lock() {
  const bool wasUnlocked = unlockedUntil_.has_value();
  unlockedUntil_.reset();
  if (wasUnlocked) notifyListeners();
}

void DiroJournalStore::refreshUnlockState() {
  if (unlockedUntil_ && clock_.now() >= *unlockedUntil_) lock();
}

void DiroJournalStore::holdUnlocked(std::chrono::system_clock::time_point until) {
  unlockedUntil_ = until;
  notifyListeners();
}

}  // namespace diro::wellbeing
