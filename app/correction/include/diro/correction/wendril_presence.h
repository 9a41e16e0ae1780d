#pragma once

// DiroWendrilPresence: tells every correction layer when the ground under it moved: a new owner
// was bound, the owner's correction state was read, the visible surface changed, or it was
// disposed. Each event advances `revision`; correction notes the revision when it starts and
// drops its answer when it changed meanwhile. Text correction is on for every owner: the
// stored entry is read (for the load notification) and switches nothing off.

#include <diro/platform/change_notifier.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace diro::correction {

class DiroWendrilPresence : public platform::ChangeNotifier {
 public:
  static constexpr const char* kEnabledKey = "diro.wendril.enabled";

  // Reads one boolean preference entry (absent reads as false); may fail.
  using EntryReader = std::function<platform::Task<bool>(std::string key)>;

  // The process-wide presence, reading the application's preference store.
  static DiroWendrilPresence& shared();

  // `readEntry` empty reads platform::PreferenceStore::shared().
  explicit DiroWendrilPresence(EntryReader readEntry = {});

  // Binding the owner already bound does nothing; the first call always binds, even none.
  void bindOwner(std::optional<std::string> ownerId);
  // Reads the bound owner's entry once per owner (after one turn of the event loop) and then
  // notifies; a read that fails, or that a newer bind or dispose overtook, changes nothing.
  platform::Task<void> initialize();
  // A page was pushed: every correction under way is void.
  void invalidateSurface();
  // Final: afterwards nothing moves the revision and every correction guard fails.
  void dispose();

  std::uint64_t revision() const { return revision_; }
  bool disposed() const { return disposed_; }
  bool ownerBound() const { return ownerBound_; }
  const std::optional<std::string>& ownerId() const { return ownerId_; }
  // The entry the next load reads: "diro.wendril.enabled", or for an owner that key, a dot
  // and the owner id's SHA-256 in lower-case hex.
  static std::string entryKeyFor(const std::optional<std::string>& ownerId);

 private:
  void advance();

  EntryReader readEntry_;
  std::uint64_t revision_ = 0;
  std::uint64_t ownerGeneration_ = 0;
  bool disposed_ = false;
  bool loadStarted_ = false;
  bool ownerBound_ = false;
  std::optional<std::string> ownerId_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::correction
