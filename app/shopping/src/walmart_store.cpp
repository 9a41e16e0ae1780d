/*
 * Persists one account's workspace as JSON text in a preference store, under a key hashed from the
 * account scope. Saves and resets run one after another on a queue for that key, and a load first
 * waits for the queue to go idle. All steps work on one shared State, whose unreadable flag, set
 * by a load that can't decode, refuses saves until a reset succeeds.
 */
#include <diro/shopping/walmart_store.h>

#include "shop_text.h"

#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/keyed_serial_queue.h>

namespace diro::shopping {

using platform::Task;

WalmartStore::WalmartStore(std::string accountScope, platform::PreferenceStore* preferences) {
  const int length = detail::units(accountScope);
  if (length < 1 || length > 128 || detail::hasControlCharacter(accountScope)) {
    throw ArgumentError(kWalmartScopeRequired);
  }
  key_ = storageKeyFor(accountScope);
  // A null pointer selects the shared store. The pointer isn't owned, and queued steps use it
  // through State, so a store passed in must outlive them.
  state_ = std::make_shared<State>(
      State{preferences ? preferences : &platform::PreferenceStore::shared(), key_, false});
}

std::string WalmartStore::storageKeyFor(const std::string& accountScope) {
  return "diro.walmart.v1." + platform::sha256Hex(accountScope);
}

Task<WalmartWorkspace> WalmartStore::load() { return loadStep(state_); }

Task<WalmartWorkspace> WalmartStore::loadStep(std::shared_ptr<State> state) {
  try {
    Task<void> queued = platform::KeyedSerialQueues::shared().idle(state->key);
    co_await std::move(queued);
  } catch (...) {
    // A failed write earlier in the chain is that write's caller's to hear.
  }
  const std::optional<std::string> stored = state->preferences->getString(state->key);
  if (!stored) co_return WalmartWorkspace();
  try {
    // The size is checked before parsing, and each failure in this block reaches the caller as the
    // one kWalmartDraftUnreadable error.
    if (stored->size() > kStoredLimit) throw FormatError("Saved workspace is too large.");
    const platform::Json decoded = platform::parseJson(*stored, "The saved workspace");
    if (!decoded.is_object()) throw FormatError("Invalid workspace.");
    co_return WalmartWorkspace::fromJson(decoded);
  } catch (const std::exception&) {
    state->unreadable = true;
  }
  throw FormatError(kWalmartDraftUnreadable);
}

Task<void> WalmartStore::save(WalmartWorkspace workspace) {
  std::shared_ptr<State> state = state_;
  return platform::KeyedSerialQueues::shared().run(
      key_, [state, workspace = std::move(workspace)] { return saveStep(state, workspace); });
}

Task<void> WalmartStore::saveStep(std::shared_ptr<State> state, WalmartWorkspace workspace) {
  // Tested when the queued step runs, not when save is called, so a reset queued ahead can clear
  // the flag first.
  if (state->unreadable) throw StateError(kWalmartResetBeforeSaving);
  bool written = false;
  try {
    platform::PreferenceWrite writing = state->preferences->setString(state->key, workspace.toJson().dump());
    written = co_await writing;
  } catch (const std::exception&) {
    written = false;
  }
  if (!written) throw StateError(kWalmartDraftNotSaved);
  co_return;
}

Task<void> WalmartStore::reset() {
  std::shared_ptr<State> state = state_;
  return platform::KeyedSerialQueues::shared().run(key_, [state] { return resetStep(state); });
}

Task<void> WalmartStore::resetStep(std::shared_ptr<State> state) {
  bool removed = false;
  try {
    platform::PreferenceWrite removing = state->preferences->remove(state->key);
    removed = co_await removing;
  } catch (const std::exception&) {
    removed = false;
  }
  if (!removed) throw StateError(kWalmartDraftNotReset);
  // Cleared only after a confirmed removal; a failed reset keeps saves refused.
  state->unreadable = false;
  co_return;
}

}  // namespace diro::shopping
