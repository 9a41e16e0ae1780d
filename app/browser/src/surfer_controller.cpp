/*
 * Keeps an account's website history and recommendations in memory, in step with a stored
 * document. load() reads and validates the document and rebuilds entries, fresh and index
 * together; persist() queues a change, writes the result and calls load() again, so edits reach
 * memory by way of the store. When fresh is empty, waitForRefill() runs discoverMore(), which
 * saves new sites through persist(). A site picked by next() stays in chosen until markOpened(),
 * release() or dispose() clears it, and while it is set next() and discard() return early.
 * Coroutines hold Impl by shared pointer and check the account again after suspensions.
 */
#include <diro/browser/surfer_store.h>

#include <diro/platform/errors.h>
#include <diro/platform/serial_queue.h>
#include <diro/platform/shared_result.h>

#include <chrono>
#include <unordered_map>
#include <unordered_set>

namespace diro::browser {

using platform::Json;
using platform::Task;

namespace {

constexpr const char* kProtocol = "ostrel.surfer.history.v1";
constexpr const char* kSessionEnded = "Dodure account changed or session ended.";

class SurferNotifier : public platform::ChangeNotifier {
 public:
  using ChangeNotifier::notifyListeners;
};

// The seven raw values of a row, compared member by member.
std::string rowKey(const Json& row) {
  static const char* keys[] = {"url", "title", "why", "discoveredAt", "openedAt", "disposedAt",
                               "bookmarked"};
  std::string key;
  for (const char* name : keys) {
    // A missing member becomes a bare dash, which no dumped JSON value equals, so absent and null
    // differ. The separator is a control character, which JSON strings carry escaped, so values
    // cannot run into each other.
    key += row.contains(name) ? row.at(name).dump() : std::string("-");
    key += '\x1f';
  }
  return key;
}

using Change = std::function<void(std::vector<SurferEntryRef>&)>;

}  // namespace

struct SurferController::Impl : std::enable_shared_from_this<Impl> {
  // position counts into entries, so index has to be replaced whenever entries is.
  struct Indexed {
    std::string rowKey;
    std::size_t position;
  };

  Discover discover;
  AccountProbe accountProbe;
  std::string owner;
  std::shared_ptr<SurferFileStore> store;
  platform::Clock* clock = nullptr;
  std::vector<SurferEntryRef> entries;
  std::vector<SurferEntryRef> fresh;
  std::unordered_map<std::string, Indexed> index;
  platform::SharedPending<bool> refill;
  platform::SerialQueue saves;
  SurferSiteRef chosen;
  bool choosing = false;
  bool discarding = false;
  bool disposed = false;
  std::optional<std::string> discoveryFailure;
  SurferNotifier notifier;

  bool stillOwner() const { return !disposed && accountProbe() == owner; }

  void check() const {
    if (disposed || owner.empty() || accountProbe() != owner) throw StateError(kSessionEnded);
  }

  void notify() {
    if (!disposed) notifier.notifyListeners();
  }

  // Times are cut to whole microseconds: 1.2345678 s becomes 1.234567 s.
  platform::UtcTime now() const {
    return std::chrono::time_point_cast<std::chrono::microseconds>(clock->now());
  }

  // The entry of an address (as received or canonical), or nullopt.
  std::optional<std::size_t> find(const std::string& address) const {
    auto found = index.find(surferCanonicalUrl(address));
    if (found == index.end()) return std::nullopt;
    return found->second.position;
  }

  // Everything is built in local containers and moved in at the end without a suspension, so a bad
  // row throws and leaves the previous entries, fresh and index in place.
  static Task<void> load(std::shared_ptr<Impl> self) {
    self->check();
    Task<std::optional<Json>> reading = self->store->read();
    const std::optional<Json> document = co_await std::move(reading);
    self->check();
    if (!document) co_return;
    if (!document->contains("protocol") || document->at("protocol") != kProtocol ||
        !document->contains("owner") || document->at("owner") != self->owner ||
        !document->contains("entries") || !document->at("entries").is_array()) {
      throw FormatError("Dodure history could not be read.");
    }
    std::vector<SurferEntryRef> entries;
    std::unordered_map<std::string, Indexed> index;
    for (const Json& row : document->at("entries")) {
      std::string key = rowKey(row);
      SurferEntryRef entry;
      // A row whose seven values did not change is the entry already read.
      if (row.is_object() && row.contains("url") && row.at("url").is_string()) {
        auto previous = self->index.find(row.at("url").get_ref<const std::string&>());
        if (previous != self->index.end() && previous->second.rowKey == key &&
            previous->second.position < self->entries.size()) {
          entry = self->entries[previous->second.position];
        }
      }
      if (!entry) entry = SurferEntry::fromJson(row);
      const std::string& canonical = entry->site()->canonicalUrl();
      if (index.count(canonical)) throw FormatError("Duplicate Dodure history.");
      // One entry goes in under two keys: find() looks up the canonical address, while the next
      // load() looks up the row's url. key is copied here and moved on the following line, so the
      // order matters.
      index[canonical] = Indexed{key, entries.size()};
      index[entry->site()->url()] = Indexed{std::move(key), entries.size()};
      entries.push_back(std::move(entry));
    }
    // Pointers are compared, not contents, which works because unchanged rows reuse their old
    // object. Three unchanged rows yield the same three pointers and the members stay untouched;
    // one edited, added or moved row replaces them.
    bool same = entries.size() == self->entries.size();
    for (std::size_t i = 0; same && i < entries.size(); ++i) same = entries[i] == self->entries[i];
    if (same) co_return;
    std::vector<SurferEntryRef> fresh;
    for (const SurferEntryRef& entry : entries) {
      if (entry->unused() && entry->site()->usefulDestination()) fresh.push_back(entry);
    }
    self->entries = std::move(entries);
    self->fresh = std::move(fresh);
    self->index = std::move(index);
  }

  // Applies `change` to the entries as the previous save left them, writes and reloads.
  static Task<void> persist(std::shared_ptr<Impl> self, Change change) {
    // The captures live in this closure and not in the coroutine frame, so the queue has to hold
    // the step until its task has finished.
    auto step = [self, change = std::move(change)]() -> Task<void> {
      self->check();
      // The change works on a copy. If the write fails, entries still holds the old state and
      // load() is not reached.
      std::vector<SurferEntryRef> changed = self->entries;
      change(changed);
      Json rows = Json::array();
      for (const SurferEntryRef& entry : changed) rows.push_back(Json::parse(entry->toJson().dump()));
      Json document{{"protocol", kProtocol}, {"owner", self->owner}, {"entries", std::move(rows)}};
      std::weak_ptr<Impl> weak = self;
      // The store gets a test it can use to ask whether the account still matches. A weak pointer
      // keeps the callback from extending the life of Impl; once Impl is gone the answer is false.
      Task<void> writing = self->store->write(std::move(document), [weak] {
        auto alive = weak.lock();
        return alive && alive->stillOwner();
      });
      co_await std::move(writing);
      self->check();
      Task<void> reloading = load(self);
      co_await std::move(reloading);
      self->notify();
    };
    Task<void> queued = self->saves.run(std::move(step));
    co_await std::move(queued);
  }

  static Task<bool> discoverMore(std::shared_ptr<Impl> self) {
    self->discoveryFailure.reset();
    try {
      self->check();
      Task<std::vector<SurferSiteRef>> asking = self->discover(self->entries);
      std::vector<SurferSiteRef> sites = co_await std::move(asking);
      self->check();
      // The change runs inside the save queue, so the count is shared between the lambda and this
      // coroutine, which reads it after the save.
      auto added = std::make_shared<std::size_t>(0);
      const platform::UtcTime found = self->now();
      Task<void> saving = persist(self, [sites, added, found](std::vector<SurferEntryRef>& entries) {
        // Hashes are collected when the save runs, not when discovery began, so sites saved in
        // between count as known. Insertion also catches repeats within the reply: hashes A, B, B
        // with A known add at most one entry.
        std::unordered_set<std::string> known;
        for (const SurferEntryRef& entry : entries) known.insert(entry->site()->urlHash());
        const std::size_t taken = std::min<std::size_t>(sites.size(), 25);
        for (std::size_t i = 0; i < taken; ++i) {
          const SurferSiteRef& site = sites[i];
          if (!site->usefulDestination() || !known.insert(site->urlHash()).second) continue;
          entries.push_back(std::make_shared<const SurferEntry>(site, found));
          ++*added;
        }
      });
      co_await std::move(saving);
      if (*added == 0) throw StateError("No fresh Dodure websites were found. Tap to try again.");
    } catch (...) {
      // After disposal or an account change no failure text is set, yet the exception still
      // reaches the waiting caller.
      if (!self->disposed && self->accountProbe() == self->owner) {
        self->discoveryFailure = "Could not find or save fresh websites. Tap Dodure to try again.";
        self->notify();
      }
      throw;
    }
    co_return true;
  }

  static Task<void> loadWithRefill(std::shared_ptr<Impl> self);

  static Task<void> waitForRefill(std::shared_ptr<Impl> self) {
    self->check();
    // Read before get(), which may start a refill itself; callers joining a running one skip the
    // extra notification.
    const bool starting = !self->refill.inFlight();
    Task<bool> waiting = self->refill.get([self] {
      return [](std::shared_ptr<Impl> impl) -> Task<bool> {
        std::exception_ptr failure;
        try {
          Task<bool> discovering = discoverMore(impl);
          co_await std::move(discovering);
        } catch (...) {
          failure = std::current_exception();
        }
        impl->notify();  // the refill has ended
        if (failure) std::rethrow_exception(failure);
        co_return true;
      }(self);
    });
    if (starting) self->notify();
    co_await std::move(waiting);
  }
};

// Loads the history and, when no recommendation is left, waits for a refill.
Task<void> SurferController::Impl::loadWithRefill(std::shared_ptr<Impl> self) {
  Task<void> loading = load(self);
  co_await std::move(loading);
  self->check();
  if (self->fresh.empty()) {
    Task<void> refilling = waitForRefill(self);
    co_await std::move(refilling);
  }
  self->check();
}

// No reading happens here; entries stay empty until the first load(). clock is not owned and has
// to outlive the coroutines that use it.
SurferController::SurferController(Discover discover, AccountProbe accountProbe, std::string owner,
                                   std::shared_ptr<SurferFileStore> store, platform::Clock* clock)
    : impl_(std::make_shared<Impl>()) {
  impl_->discover = std::move(discover);
  impl_->accountProbe = std::move(accountProbe);
  impl_->owner = std::move(owner);
  impl_->store = std::move(store);
  impl_->clock = clock ? clock : &platform::systemClock();
}

SurferController::~SurferController() { dispose(); }

platform::ListenerId SurferController::addListener(std::function<void()> listener) {
  return impl_->notifier.addListener(std::move(listener));
}
void SurferController::removeListener(platform::ListenerId id) { impl_->notifier.removeListener(id); }
platform::Subscription SurferController::listen(std::function<void()> listener) {
  return impl_->notifier.listen(std::move(listener));
}

Task<void> SurferController::recommendations() {
  std::shared_ptr<Impl> self = impl_;
  Task<void> loading = Impl::loadWithRefill(self);
  co_await std::move(loading);
  self->notify();
}

// Returns null when another choice or discard is running, when a site is already chosen, or when
// the address is unknown, used or without a useful destination. Failures in loading or refilling
// are thrown.
Task<SurferSiteRef> SurferController::next(std::string address) {
  std::shared_ptr<Impl> self = impl_;
  self->check();
  if (self->choosing || self->discarding || self->chosen) co_return nullptr;
  self->choosing = true;
  self->notify();
  std::exception_ptr failure;
  try {
    Task<void> loading = Impl::loadWithRefill(self);
    co_await std::move(loading);
    if (const auto position = self->find(address)) {
      const SurferEntryRef& entry = self->entries[*position];
      if (entry->unused() && entry->site()->usefulDestination()) self->chosen = entry->site();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // The flag is cleared before rethrowing; left set, it would block later calls of next() and
  // discard().
  self->choosing = false;
  self->notify();
  if (failure) std::rethrow_exception(failure);
  co_return self->chosen;
}

// Without an address all unused entries are marked disposed, with one just the matching entry.
// Nothing is written when no entry qualifies.
Task<void> SurferController::discard(std::optional<std::string> address) {
  std::shared_ptr<Impl> self = impl_;
  self->check();
  if (self->choosing || self->discarding || self->chosen) co_return;
  self->discarding = true;
  self->notify();
  std::exception_ptr failure;
  try {
    Task<void> loading = Impl::load(self);
    co_await std::move(loading);
    const platform::UtcTime at = self->now();
    if (!address) {
      bool anyUnused = false;
      for (const SurferEntryRef& entry : self->entries) anyUnused = anyUnused || entry->unused();
      if (anyUnused) {
        Task<void> saving = Impl::persist(self, [at](std::vector<SurferEntryRef>& entries) {
          for (SurferEntryRef& entry : entries) {
            if (entry->unused()) entry = std::make_shared<const SurferEntry>(entry->copyWith({.disposedAt = at}));
          }
        });
        co_await std::move(saving);
      }
    } else if (const auto position = self->find(*address); position && self->entries[*position]->unused()) {
      const std::string canonical = self->entries[*position]->site()->canonicalUrl();
      Task<void> saving = Impl::persist(self, [at, canonical](std::vector<SurferEntryRef>& entries) {
        for (SurferEntryRef& entry : entries) {
          // Tested again because an earlier queued save may have changed the entry while this one
          // waited; an entry no longer unused is left as it is.
          if (entry->site()->canonicalUrl() == canonical && entry->unused()) {
            entry = std::make_shared<const SurferEntry>(entry->copyWith({.disposedAt = at}));
          }
        }
      });
      co_await std::move(saving);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  self->discarding = false;
  self->notify();
  if (failure) std::rethrow_exception(failure);
}

// Records the opening time for the chosen site. chosen is cleared after the save, so a failed save
// throws and does not itself clear the choice.
Task<void> SurferController::markOpened() {
  std::shared_ptr<Impl> self = impl_;
  self->check();
  if (!self->chosen) co_return;
  const std::string canonical = self->chosen->canonicalUrl();
  const platform::UtcTime at = self->now();
  Task<void> saving = Impl::persist(self, [at, canonical](std::vector<SurferEntryRef>& entries) {
    for (SurferEntryRef& entry : entries) {
      if (entry->site()->canonicalUrl() == canonical) {
        entry = std::make_shared<const SurferEntry>(entry->copyWith({.openedAt = at}));
      }
    }
  });
  co_await std::move(saving);
  self->check();
  self->chosen = nullptr;
  self->notify();
  if (self->fresh.empty()) {
    auto background = [](std::shared_ptr<Impl> impl) -> Task<void> {
      try {
        Task<void> refilling = Impl::waitForRefill(impl);
        co_await std::move(refilling);
      } catch (...) {
        // Shown through the discovery failure text.
      }
    };
    platform::spawn(background(self), "refilling Dodure recommendations");
  }
}

// Sets the mark and cannot remove it; an unknown or already bookmarked address returns without a
// write. The busy flags are not consulted.
Task<void> SurferController::setBookmarked(std::string address) {
  std::shared_ptr<Impl> self = impl_;
  Task<void> loading = Impl::load(self);
  co_await std::move(loading);
  const auto position = self->find(address);
  if (!position || self->entries[*position]->bookmarked()) co_return;
  const std::string canonical = self->entries[*position]->site()->canonicalUrl();
  Task<void> saving = Impl::persist(self, [canonical](std::vector<SurferEntryRef>& entries) {
    for (SurferEntryRef& entry : entries) {
      if (entry->site()->canonicalUrl() == canonical) {
        entry = std::make_shared<const SurferEntry>(entry->copyWith({.bookmarked = true}));
      }
    }
  });
  co_await std::move(saving);
}

// Drops the choice without saving anything, so an entry that is still unused can be picked again
// by next().
void SurferController::release() {
  impl_->chosen = nullptr;
  impl_->notify();
}

// Can be called twice, as the destructor calls it too. Running coroutines are not stopped here;
// they fail at their next check().
void SurferController::dispose() {
  if (impl_->disposed) return;
  impl_->disposed = true;
  impl_->chosen = nullptr;
  impl_->notifier.dispose();
}

// Refers to a vector that load() may replace, so copy what is needed before a co_await.
const std::vector<SurferEntryRef>& SurferController::entries() const { return impl_->entries; }
const std::vector<SurferEntryRef>& SurferController::freshEntries() const { return impl_->fresh; }
const std::optional<std::string>& SurferController::discoveryFailure() const {
  return impl_->discoveryFailure;
}
SurferSiteRef SurferController::chosenSite() const { return impl_->chosen; }
bool SurferController::refilling() const { return impl_->refill.inFlight(); }

}  // namespace diro::browser
