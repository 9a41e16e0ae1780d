/*
 * Stores each job search as JSON text under its own preference key and reads them back, newest
 * first. The key prefix holds a hash of the uid, so load can pick one account's entries out of a
 * store that also holds other keys. Both operations check the account before and after they ask
 * for the store.
 */
#include <diro/jobs/saved_job_search.h>
#include <diro/platform/text_helpers.h>

#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>

#include <glib.h>

#include <algorithm>

namespace diro::jobs {
namespace {

constexpr const char* kChanged = "Account changed. Open Jobs again.";

}  // namespace

DiroJobsHistory::DiroJobsHistory(const std::string& uid, std::function<bool()> isCurrent, StoreSource store)
    : prefix_("diro_jobs_history_v1_" + platform::sha256Hex(uid) + "_"),
      isCurrent_(std::move(isCurrent)),
      store_(store ? std::move(store) : StoreSource([]() -> platform::PreferenceStore& {
        return platform::PreferenceStore::shared();
      })) {}

void DiroJobsHistory::check() const {
  if (!isCurrent_ || !isCurrent_()) throw StateError(kChanged);
}

platform::Task<void> DiroJobsHistory::save(DiroSavedJobSearch search) const {
  check();
  platform::PreferenceStore& store = store_();
  check();
  const std::string text = search.toMap().dump();
  // The same id gives the same key, so saving a search again replaces its earlier entry.
  platform::PreferenceWrite writing = store.setString(prefix_ + platform::diroUriStrictComponent(search.id), text);
  const bool written = co_await writing;
  if (!written) {
    throw StateError("Unable to save this search on the phone.");
  }
  co_return;
}

platform::Task<std::vector<DiroSavedJobSearch>> DiroJobsHistory::load() const {
  check();
  platform::PreferenceStore& store = store_();
  check();
  std::vector<DiroSavedJobSearch> searches;
  for (const std::string& key : store.keys()) {
    if (!key.starts_with(prefix_)) continue;
    // A listed key that is gone by now is skipped, while one that is there without text is an
    // error.
    if (!store.contains(key)) continue;
    std::optional<std::string> text = store.getString(key);
    if (!text) throw FormatError("Unreadable saved search.");
    platform::Json map = platform::parseJsonOrDiscarded(*text);
    // One unreadable entry fails the whole load.
    if (map.is_discarded() || !map.is_object()) throw FormatError("Unreadable saved search.");
    searches.push_back(DiroSavedJobSearch::fromMap(map));
  }
  // Searches with equal times keep the order in which the store listed them.
  std::stable_sort(searches.begin(), searches.end(),
                   [](const DiroSavedJobSearch& a, const DiroSavedJobSearch& b) { return a.createdAt > b.createdAt; });
  co_return searches;
}

}  // namespace diro::jobs
