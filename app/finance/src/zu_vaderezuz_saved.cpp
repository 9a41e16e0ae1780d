/*
 * Keeps one account's saved items as a single JSON text in the preference store, with a decoded
 * list in memory. Opening waits for pending writes on the same key, reloads the store and decodes
 * the text on a worker. Saving and removing each build a change to the list and queue it under the
 * key; when its turn comes, the stored text is read afresh, changed, encoded and written. The
 * in-memory list is replaced only after the write succeeds. The caller's authorisation check is
 * repeated after each wait that precedes the write, because the account can change meanwhile.
 */
#include <diro/finance/zu_vaderezuz_saved.h>
#include <diro/platform/worker.h>

#include <diro/finance/zu_vaderezuz_json.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/iso_time.h>
#include <diro/platform/keyed_serial_queue.h>

#include <algorithm>

#include "json_member.h"
#include "report_rules.h"

namespace diro::finance {

namespace {

using platform::KeyedSerialQueues;
using Items = std::vector<ZuVaderezuzSavedItem>;

platform::Task<void> failed(std::exception_ptr failure) {
  std::rethrow_exception(failure);
  // The co_return makes this a coroutine, so the exception travels in the returned task instead of
  // leaving the call directly.
  co_return;
}

void requireAuthorization(const ZuVaderezuzSaved::AuthorisedCheck& authorised) {
  // An empty check counts as a refusal, so a caller cannot skip authorisation by passing none.
  if (!authorised || !authorised()) {
    throw StateError("The signed-in account changed. Reopen ZuVaderezuz.");
  }
}

Items decode(const std::optional<std::string>& stored) {
  // Nothing stored yet is a normal first use and gives an empty list, unlike a stored text that
  // fails a check below.
  if (!stored) return {};
  // The size is tested before parsing, so an oversized text never costs a parse.
  if (stored->size() > ZuVaderezuzSaved::kArchiveBytes) {
    throw FormatError("Saved archive exceeds its limit.");
  }
  OrderedJson archive = platform::parseOrderedJson(*stored, "The saved archive");
  const OrderedJson& entries = detail::memberOr(archive, "entries");
  if (detail::memberOr(archive, "schema") != 1 || !entries.is_array() ||
      entries.size() > ZuVaderezuzSaved::kEntryLimit) {
    throw FormatError("Saved archive is invalid.");
  }
  Items items;
  items.reserve(entries.size());
  for (const OrderedJson& entry : entries) {
    // An exception from one entry abandons the whole archive; entries are not skipped one by one.
    items.push_back(ZuVaderezuzSavedItem::fromMap(entry));
  }
  return items;
}

// The archive text, entry by entry (never a large JSON object built member by member).
std::string encode(const Items& items) {
  // The wrapper must match what decode expects: schema 1 and an "entries" array. An empty list
  // gives {"schema":1,"entries":[]}.
  std::string text = R"({"schema":1,"entries":[)";
  bool first = true;
  for (const auto& item : items) {
    if (!first) text.push_back(',');
    first = false;
    text += item.toJson().dump();
  }
  text += "]}";
  return text;
}

}  // namespace

// The key is computed from uid_, so uid_ must be declared before key_ in the class. A supplied
// store or clock is held by plain pointer and has to outlive this object.
ZuVaderezuzSaved::ZuVaderezuzSaved(std::string uid, ZuVaderezuzSavedDependencies dependencies)
    : uid_(std::move(uid)),
      key_(keyFor(uid_)),
      preferences_(dependencies.preferences ? dependencies.preferences : &platform::PreferenceStore::shared()),
      clock_(dependencies.clock ? dependencies.clock : &platform::systemClock()) {}

std::string ZuVaderezuzSaved::keyFor(const std::string& uid) {
  // The uid enters the key only as a hash, and the same uid leads back to the same archive.
  return kKeyPrefix + platform::sha256Hex(uid);
}

platform::Task<std::shared_ptr<ZuVaderezuzSaved>> ZuVaderezuzSaved::open(
    std::string uid, ZuVaderezuzSavedDependencies dependencies) {
  if (detail::isBlank(uid)) throw StateError("Sign in to save assets.");
  // Shared ownership is required, since write calls shared_from_this.
  auto saved = std::make_shared<ZuVaderezuzSaved>(std::move(uid), dependencies);
  // Waits behind the key's pending writes, whichever store started them (their failures are theirs).
  auto turn = KeyedSerialQueues::shared().idle(saved->key_);
  co_await std::move(turn);
  platform::Task<void> reading = saved->preferences_->reloadOnWorker();
  co_await std::move(reading);
  // An archive of up to 8 MB is read off the main loop.
  platform::Task<Items> decoding =
      platform::runOnWorker([stored = saved->preferences_->getString(saved->key_)] { return decode(stored); });
  saved->entries_ = co_await std::move(decoding);
  co_return saved;
}

std::vector<ZuVaderezuzSavedItem> ZuVaderezuzSaved::entries() const {
  // Additions go to the end of the stored list, so reading it backwards puts the latest first:
  // stored A, B, C is returned as C, B, A.
  return {entries_.rbegin(), entries_.rend()};
}


platform::Task<void> ZuVaderezuzSaved::save(OrderedJson asset, std::string status,
                                            AuthorisedCheck authorised) {
  OrderedJson copy;
  try {
    requireAuthorization(authorised);
    // The asset is copied before queueing, so later changes by the caller have no effect. The copy
    // also refuses values JSON cannot store, such as NaN, and that failure is returned through the
    // task.
    copy = zuVaderezuzCopy(asset);
  } catch (...) {
    return failed(std::current_exception());
  }
  platform::Clock* clock = clock_;
  Mutation add = [copy = std::move(copy), status = std::move(status), clock](Items& items) {
    std::string id = zuVaderezuzAssetId(copy);
    auto existing = std::find_if(items.begin(), items.end(),
                                 [&](const ZuVaderezuzSavedItem& item) { return item.id() == id; });
    OrderedJson entry;
    if (existing != items.end()) {
      entry = existing->toJson();
    } else {
      // The clock is read when the change runs on the worker, not when save was called, so time
      // spent waiting in the queue is included.
      auto now = std::chrono::time_point_cast<std::chrono::microseconds>(clock->now());
      entry = OrderedJson{{"asset", copy},
                          {"status", status},
                          {"savedAt", platform::formatIsoUtc(now)},
                          {"reports", OrderedJson::array()},
                          {"formulaReports", OrderedJson::array()}};
    }
    ZuVaderezuzSavedItem item = ZuVaderezuzSavedItem::fromMap(entry);
    if (existing != items.end()) {
      *existing = std::move(item);
    } else {
      items.push_back(std::move(item));
    }
  };
  return write(std::move(add), std::move(authorised));
}

platform::Task<void> ZuVaderezuzSaved::remove(std::string assetId, AuthorisedCheck authorised) {
  requireAuthorization(authorised);
  Mutation drop = [assetId = std::move(assetId)](Items& items) {
    std::erase_if(items, [&](const ZuVaderezuzSavedItem& item) { return item.id() == assetId; });
  };
  return write(std::move(drop), std::move(authorised));
}

platform::Task<void> ZuVaderezuzSaved::write(Mutation mutation, AuthorisedCheck authorised) {
  // The queued work holds this reference, so the store stays alive until its turn is over even if
  // the caller drops it.
  auto self = shared_from_this();
  // The place in the key's process-wide queue is taken now, in call order, not when the caller
  // awaits, so two stores of one account never lose each other's changes.
  return KeyedSerialQueues::shared().run(key_, [self, mutation = std::move(mutation),
                                                authorised = std::move(authorised)]() {
    return writeCycle(self, mutation, authorised);
  });
}

// The parameters are taken by value because the coroutine is suspended several times and must own
// what it uses afterwards.
platform::Task<void> ZuVaderezuzSaved::writeCycle(std::shared_ptr<ZuVaderezuzSaved> self,
                                                  Mutation mutation, AuthorisedCheck authorised) {
  requireAuthorization(authorised);
  // The reload comes before the text is read, so changes written through another store of the same
  // account are included and not overwritten.
  platform::Task<void> reading = self->preferences_->reloadOnWorker();
  co_await std::move(reading);
  requireAuthorization(authorised);
  // The archive is read, changed and written again as text off the main loop.
  struct Changed {
    Items items;
    std::string text;
  };
  platform::Task<Changed> changing =
      platform::runOnWorker([stored = self->preferences_->getString(self->key_), mutation] {
        // The change is applied to the freshly decoded text, not to entries_, which may be older.
        Changed changed{decode(stored), {}};
        mutation(changed.items);
        changed.text = encode(changed.items);
        return changed;
      });
  Changed changed = co_await std::move(changing);
  requireAuthorization(authorised);
  Items items = std::move(changed.items);
  std::string text = std::move(changed.text);
  // Checked after the change, with the same limits as decode, so a text too large or too long to
  // be read back is never written.
  if (items.size() > kEntryLimit || text.size() > kArchiveBytes) {
    throw FormatError("Saved archive is full. Remove an item before saving more.");
  }
  requireAuthorization(authorised);
  try {
    platform::PreferenceWrite writing = self->preferences_->setString(self->key_, text);
    const bool written = co_await writing;
    if (!written) {
      throw StateError("The asset could not be saved.");
    }
  } catch (...) {
    try {
      // Brings the store back in line after a failed write. A failure of the reload itself is
      // swallowed, so the caller receives the original error.
      self->preferences_->reload();
    } catch (...) {
    }
    throw;
  }
  // Reached only after a successful write, so entries() keeps showing the previous list when a
  // step above throws.
  self->entries_ = std::move(items);
  co_return;
}

}  // namespace diro::finance
