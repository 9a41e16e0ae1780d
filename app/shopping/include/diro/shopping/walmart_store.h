#pragma once

// WalmartStore keeps one account scope's merchant workspace draft in the preference store,
// under "diro.walmart.v1." + the SHA-256 hex of the scope (the scope itself is never part of
// the key). Saves and resets run one at a time in call order, and a load waits for those
// already queued; each caller gets its own step's failure. A stored value that cannot be read
// makes the store unreadable: saves are refused until a reset succeeds, and nothing is ever
// deleted or repaired on its own.
//
//   WalmartStore store(scope);
//   WalmartWorkspace draft = co_await store.load();
//   co_await store.save(WalmartWorkspace({.query = "oat milk"}));

#include <diro/platform/preferences.h>
#include <diro/platform/task.h>
#include <diro/shopping/walmart_workspace.h>

#include <memory>
#include <string>

namespace diro::shopping {

inline constexpr const char* kWalmartScopeRequired = "A bounded account scope is required.";
inline constexpr const char* kWalmartDraftUnreadable = "Saved Walmart workspace could not be read.";
inline constexpr const char* kWalmartResetBeforeSaving = "Reset the unreadable workspace before saving.";
inline constexpr const char* kWalmartDraftNotSaved = "Workspace could not be saved.";
inline constexpr const char* kWalmartDraftNotReset = "Workspace could not be reset.";

class WalmartStore {
 public:
  static constexpr std::size_t kStoredLimit = 16384;

  // ArgumentError kWalmartScopeRequired for a scope that is empty, longer than 128 UTF-16
  // units or holds a control character. `preferences` must outlive the store; by default the
  // application's.
  explicit WalmartStore(std::string accountScope, platform::PreferenceStore* preferences = nullptr);

  static std::string storageKeyFor(const std::string& accountScope);
  const std::string& storageKey() const { return key_; }
  bool unreadable() const { return state_->unreadable; }

  // The stored draft, or the default one when nothing is stored. FormatError
  // kWalmartDraftUnreadable for a stored value that cannot be read (the store turns unreadable).
  platform::Task<WalmartWorkspace> load();
  // StateError kWalmartResetBeforeSaving while unreadable, kWalmartDraftNotSaved when the
  // preference store refuses the write.
  platform::Task<void> save(WalmartWorkspace workspace);
  // Removes the stored draft and makes the store readable again; StateError
  // kWalmartDraftNotReset when the preference store refuses.
  platform::Task<void> reset();

 private:
  struct State {
    platform::PreferenceStore* preferences;
    std::string key;
    bool unreadable = false;
  };
  static platform::Task<WalmartWorkspace> loadStep(std::shared_ptr<State> state);
  static platform::Task<void> saveStep(std::shared_ptr<State> state, WalmartWorkspace workspace);
  static platform::Task<void> resetStep(std::shared_ptr<State> state);

  std::string key_;
  std::shared_ptr<State> state_;
};

}  // namespace diro::shopping
