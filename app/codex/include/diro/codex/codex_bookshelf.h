#pragma once

// DiroCodexBookshelf: the user's favourite library works, one shelf per account and one for the
// signed-out device, kept as one JSON text in the preference store under
// "codex.bookshelf.v1." + SHA-256(scope). Writes to one shelf run one at a time in call order
// across every shelf object of the process, and each re-reads the stored value first, so two
// screens holding the same shelf never lose each other's changes.
//
//   auto shelf = co_await DiroCodexBookshelf::open(uid);
//   co_await shelf->setFavorite(entry, true);

#include <diro/codex/codex_records.h>
#include <diro/platform/preferences.h>
#include <diro/platform/task.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::codex {

struct DiroCodexBookshelfDependencies {
  // By default the application's store.
  platform::PreferenceStore* preferences = nullptr;
};

class DiroCodexBookshelf : public std::enable_shared_from_this<DiroCodexBookshelf> {
 public:
  static constexpr std::size_t kTextBytes = 2 * 1024 * 1024;
  static constexpr std::size_t kBookLimit = 500;
  static constexpr int kIdLimit = 500;

  // The shelf of `owner` (trimmed; empty: the signed-out device), read after any write of it
  // in flight. Fails with the decode's FormatError when the stored value is damaged.
  static platform::Task<std::shared_ptr<DiroCodexBookshelf>> open(
      std::string owner, DiroCodexBookshelfDependencies dependencies = {});

  // "account:<owner>" or "device:signed-out", and its preference key.
  static std::string scopeFor(const std::string& owner);
  static std::string keyFor(const std::string& owner);

  // Newest first.
  std::vector<DiroCodexEntry> entries() const;
  bool contains(const DiroCodexEntry& entry) const;
  // Puts the work on the shelf as the newest (true) or takes it off (false); completes when the
  // store holds the new list. Fails with the decode's error, a broken limit, or the StateError
  // "Bookshelf could not be saved." when the store refuses it; nothing is written then.
  platform::Task<void> setFavorite(DiroCodexEntry entry, bool favorite);

  // A stored value -> the works in stored order (oldest first); FormatError when damaged.
  static std::vector<DiroCodexEntry> decode(const std::optional<std::string>& stored);

  // Built by open().
  DiroCodexBookshelf(platform::PreferenceStore& preferences, std::string key);

 private:
  static platform::Task<void> write(std::shared_ptr<DiroCodexBookshelf> self,
                                    DiroCodexEntry entry, bool favorite);

  platform::PreferenceStore& preferences_;
  std::string key_;
  std::vector<DiroCodexEntry> entries_;
};

}  // namespace diro::codex
