/*
 * Keeps each owner's favorite books as one JSON string in the preference store, under a key
 * derived from the owner. open waits for queued writes to that key, reloads the store and decodes
 * it. setFavorite queues a write on the same key, and write edits a fresh reading of the store,
 * not the copy in memory. That copy, entries_, is replaced after a successful save.
 */
#include <diro/codex/codex_bookshelf.h>
#include <diro/platform/crypto.h>
#include <diro/platform/keyed_serial_queue.h>

#include "codex_json_readers.h"
#include "codex_text.h"
#include "utf16_units.h"

#include <algorithm>
#include <map>

namespace diro::codex {

namespace {

constexpr const char* kKeyPrefix = "codex.bookshelf.v1.";

// The co_return is never reached but makes this a coroutine, so the exception goes to the task's
// promise instead of being thrown at the caller of setFavorite.
platform::Task<void> failedStep(std::exception_ptr failure) {
  std::rethrow_exception(failure);
  co_return;
}

// The same id in two collections means two different works.
bool sameWork(const DiroCodexEntry& a, const DiroCodexEntry& b) {
  return a.id() == b.id() && a.collection() == b.collection();
}

bool knownCollection(const std::string& collection) {
  return collection == kCodexCollection || collection == kRestoredCollection ||
         collection == kArtifactsCollection;
}

// The layout must stay in step with decode, which write also runs on this text before saving it.
std::string encode(const std::vector<DiroCodexEntry>& entries) {
  OrderedJson books = OrderedJson::array();
  for (const DiroCodexEntry& entry : entries) {
    OrderedJson book = OrderedJson::object();
    book["collection"] = entry.collection();
    book["entry"] = entry.source();
    books.push_back(std::move(book));
  }
  OrderedJson shelf = OrderedJson::object();
  shelf["schema"] = 1;
  shelf["books"] = std::move(books);
  return shelf.dump();
}

}  // namespace

DiroCodexBookshelf::DiroCodexBookshelf(platform::PreferenceStore& preferences, std::string key)
    : preferences_(preferences), key_(std::move(key)) {}

// A blank owner shares the signed-out shelf. The prefixes keep an account that is itself called
// "signed-out" apart from it.
std::string DiroCodexBookshelf::scopeFor(const std::string& owner) {
  std::string trimmedOwner = detail::trimmed(owner);
  return trimmedOwner.empty() ? "device:signed-out" : "account:" + trimmedOwner;
}

std::string DiroCodexBookshelf::keyFor(const std::string& owner) {
  return kKeyPrefix + platform::sha256Hex(scopeFor(owner));
}

platform::Task<std::shared_ptr<DiroCodexBookshelf>> DiroCodexBookshelf::open(
    std::string owner, DiroCodexBookshelfDependencies dependencies) {
  platform::PreferenceStore& preferences =
      dependencies.preferences ? *dependencies.preferences : platform::PreferenceStore::shared();
  auto shelf = std::make_shared<DiroCodexBookshelf>(preferences, keyFor(owner));
  // Another shelf object for the same owner may still have writes queued; reading before they
  // finish would give an outdated list.
  auto pending = platform::KeyedSerialQueues::shared().idle(shelf->key_);
  co_await std::move(pending);
  platform::Task<void> reading = preferences.reloadOnWorker();
  co_await std::move(reading);
  shelf->entries_ = decode(preferences.getString(shelf->key_));
  co_return shelf;
}

// write appends at the end, so the reversed order puts the latest favorite first.
std::vector<DiroCodexEntry> DiroCodexBookshelf::entries() const {
  return {entries_.rbegin(), entries_.rend()};
}

bool DiroCodexBookshelf::contains(const DiroCodexEntry& entry) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&entry](const DiroCodexEntry& kept) { return sameWork(kept, entry); });
}

platform::Task<void> DiroCodexBookshelf::setFavorite(DiroCodexEntry entry, bool favorite) {
  std::shared_ptr<DiroCodexBookshelf> self;
  try {
    // Throws when no shared_ptr owns the shelf; the catch turns that into a failed task, so
    // callers have one way to receive errors.
    self = shared_from_this();
  } catch (...) {
    return failedStep(std::current_exception());
  }
  // The captured self keeps the shelf alive until its turn in the queue. write takes its arguments
  // by value, so they live in its own coroutine frame.
  return platform::KeyedSerialQueues::shared().run(key_, [self, entry = std::move(entry), favorite]() {
    return write(self, entry, favorite);
  });
}

platform::Task<void> DiroCodexBookshelf::write(std::shared_ptr<DiroCodexBookshelf> self,
                                               DiroCodexEntry entry, bool favorite) {
  platform::Task<void> reading = self->preferences_.reloadOnWorker();
  co_await std::move(reading);
  std::vector<DiroCodexEntry> entries = decode(self->preferences_.getString(self->key_));
  // Erasing first means that adding a book again moves it to the newest place without a duplicate,
  // and that removing an absent one changes nothing.
  std::erase_if(entries, [&entry](const DiroCodexEntry& kept) { return sameWork(kept, entry); });
  if (favorite) entries.push_back(entry);
  std::string text = encode(entries);
  // Decoding the new text applies the size, count and identity limits before anything is stored:
  // one book more than kBookLimit throws here and the saved shelf stays as it was.
  std::vector<DiroCodexEntry> checked = decode(text);
  try {
    platform::PreferenceWrite writing = self->preferences_.setString(self->key_, text);
    const bool written = co_await writing;
    if (!written) {
      throw StateError("Bookshelf could not be saved.");
    }
  } catch (...) {
    // Reloads the store after a failed save. An error from the reload is dropped so that the
    // caller gets the original one.
    try {
      self->preferences_.reload();
    } catch (...) {
    }
    throw;
  }
  self->entries_ = std::move(checked);
  co_return;
}

// No stored value means an empty shelf. One invalid entry makes the whole reading throw; entries
// are not skipped, since the next write would then lose them for good.
std::vector<DiroCodexEntry> DiroCodexBookshelf::decode(const std::optional<std::string>& stored) {
  std::vector<DiroCodexEntry> entries;
  if (!stored) return entries;
  // Checked before parsing, so an oversized text is not parsed at all.
  if (stored->size() > kTextBytes) throw FormatError("Bookshelf exceeds its storage limit.");
  OrderedJson value = platform::parseOrderedJson(*stored, "The bookshelf");
  const OrderedJson& schema = detail::member(value, "schema");
  const OrderedJson& books = detail::member(value, "books");
  if (!value.is_object() || !schema.is_number() || schema != 1 || !books.is_array() ||
      books.size() > kBookLimit) {
    throw FormatError("Bookshelf could not be read.");
  }
  for (const OrderedJson& item : books) {
    const OrderedJson& object = detail::member(item, "entry");
    const OrderedJson& collection = detail::member(item, "collection");
    if (!object.is_object() || !collection.is_string() ||
        !knownCollection(collection.get<std::string>())) {
      throw FormatError("Bookshelf entry is invalid.");
    }
    DiroCodexEntry entry = DiroCodexEntry::fromJson(object, collection.get<std::string>());
    const int idUnits = detail::unitsBefore(entry.id(), entry.id().size());
    if (idUnits < 1 || idUnits > kIdLimit ||
        std::any_of(entries.begin(), entries.end(),
                    [&entry](const DiroCodexEntry& earlier) { return sameWork(earlier, entry); })) {
      throw FormatError("Bookshelf identity is invalid.");
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace diro::codex
