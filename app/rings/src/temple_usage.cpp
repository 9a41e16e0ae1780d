/*
 * Counts visits per subject and destination, remembers when each was last made, and keeps both
 * tables and the faves switch in a preference store. record() and setFavesEnabled() first await
 * load(), which restores the stored values once, then change memory, notify listeners and queue a
 * snapshot for writing. One timer notifies listeners when the next visit stops being recent.
 * Failures while restoring or writing are logged, and the values in memory stay in use.
 */
#include <diro/rings/temple_usage.h>

#include <glib.h>

#include <optional>

namespace diro::rings {
namespace {

using platform::Json;
using Table = DiroTempleUsage::Table;

// Fills `into` from a stored object of objects; members that are not positive integers are
// skipped one by one.
void readTable(const Json& stored, Table& into) {
  if (!stored.is_object()) return;
  for (auto subject = stored.begin(); subject != stored.end(); ++subject) {
    if (!subject->is_object()) continue;
    std::map<std::string, std::int64_t> inner;
    for (auto destination = subject->begin(); destination != subject->end(); ++destination) {
      // {"Apps": {"A": 3, "B": 0, "C": "4"}} leaves only A with 3; a fraction such as 2.0 is not
      // an integer here and is skipped too.
      if (destination->is_number_integer() && destination->get<std::int64_t>() > 0) {
        inner[destination.key()] = destination->get<std::int64_t>();
      }
    }
    // Replaces the whole subject. One without usable members gets an empty table, which lookUp
    // reads as 0.
    into[subject.key()] = std::move(inner);
  }
}

std::string encode(const Table& table) {
  Json object = Json::object();
  for (const auto& [subject, inner] : table) {
    Json members = Json::object();
    for (const auto& [destination, value] : inner) members[destination] = value;
    object[subject] = members;
  }
  return object.dump();
}

// Maps a stored subject to the one in use now. The cases that depend on the destination come
// first, as the table would otherwise send "Apps" to "System & Apps" whatever the destination.
// Unknown subjects stay as they are.
std::string currentSubject(const std::string& stored, const std::string& destination) {
  if (stored == "Personal" && (destination == "Calendar" || destination == "Journal")) {
    return "Productivity";
  }
  if (stored == "Apps" && destination == "Vezozoru Dari Viriv") return "Faith & Worship";
  static const std::map<std::string, std::string> renamed = {
      {"Tools", "Tools & Media"},          {"Media", "Tools & Media"},
      {"Health & Fitness", "Personal"},    {"Vuduvavion", "Personal"},
      {"University", "Productivity"},      {"File Manager", "System & Apps"},
      {"Apps", "System & Apps"},           {"System", "System & Apps"},
  };
  auto found = renamed.find(stored);
  return found == renamed.end() ? stored : found->second;
}

std::int64_t lookUp(const Table& table, const std::string& subject, const std::string& destination) {
  auto inner = table.find(subject);
  if (inner == table.end()) return 0;
  auto found = inner->second.find(destination);
  return found == inner->second.end() ? 0 : found->second;
}

// Takes the completer by value, so the waiting frame holds its own.
platform::Task<void> awaitCompleter(platform::Completer<void> completer) { co_await completer; }

platform::Task<void> writeKeys(platform::PreferenceStore& store, std::string clicks,
                               std::string lastUsed, bool faves) {
  try {
    // The three go into one write; each answers how it went.
    platform::PreferenceWrite clicksWritten = store.setString(DiroTempleUsage::kClicksKey, clicks);
    platform::PreferenceWrite lastUsedWritten = store.setString(DiroTempleUsage::kLastUsedKey, lastUsed);
    platform::PreferenceWrite favesWritten = store.setBool(DiroTempleUsage::kFavesKey, faves);
    // Each answer is awaited into its own variable before they are combined; awaiting inside the
    // && would skip the later ones after a first failure.
    const bool clicksKept = co_await clicksWritten;
    const bool lastUsedKept = co_await lastUsedWritten;
    const bool favesKept = co_await favesWritten;
    const bool written = clicksKept && lastUsedKept && favesKept;
    if (!written) g_debug("Rorade Zizer usage could not be saved.");
  } catch (const std::exception& error) {
    g_debug("Rorade Zizer usage could not be saved: %s", error.what());
  }
  co_return;
}

}  // namespace

DiroTempleUsage::DiroTempleUsage(Dependencies dependencies) : dependencies_(std::move(dependencies)) {}

// The expiry timer's callback captures `this`, so it must be cancelled before the object goes.
DiroTempleUsage::~DiroTempleUsage() { dispose(); }

std::int64_t DiroTempleUsage::nowMilliseconds() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             dependencies_.clock->now().time_since_epoch())
      .count();
}

platform::Task<void> DiroTempleUsage::load() {
  // The flag is set before restore(), which notifies listeners partway. A listener that calls
  // record() then does not start a second restore but waits on loaded_, so its count is added
  // after the stored ones are read.
  if (!loadStarted_) {
    loadStarted_ = true;
    restore();
    loaded_.tryComplete();
  }
  return awaitCompleter(loaded_);
}

void DiroTempleUsage::restore() {
  try {
    store_ = &dependencies_.store();
    if (disposed_) return;
    favesEnabled_ = store_->getBool(kFavesKey).value_or(false);
    // Has its own handler so that unreadable visit times do not keep the counts below from being
    // restored.
    try {
      readTable(platform::parseJson(store_->getString(kLastUsedKey).value_or("{}"), "The recent visits"), lastUsed_);
    } catch (const std::exception& error) {
      g_debug("Temple recent visits could not be restored: %s", error.what());
    }
    scheduleExpiry();
    notifyListeners();
    std::optional<std::string> stored = store_->getString(kClicksKey);
    if (!stored) return;
    Json decoded = platform::parseJson(*stored, "The usage counts");
    if (!decoded.is_object()) return;
    readTable(decoded, clicks_);
    // Changes memory only; the new subjects reach the store with the next save().
    clicks_ = migrateSubjects(clicks_);
    notifyListeners();
  } catch (const std::exception& error) {
    g_debug("Rorade Zizer usage could not be restored: %s", error.what());
  }
}

// Adds counts up where several old subjects become one: "Tools" with X at 2 and "Media" with X at
// 3 give "Tools & Media" with X at 5.
Table DiroTempleUsage::migrateSubjects(const Table& stored) {
  Table migrated;
  for (const auto& [subject, inner] : stored) {
    for (const auto& [destination, count] : inner) {
      migrated[currentSubject(subject, destination)][destination] += count;
    }
  }
  return migrated;
}

platform::Task<void> DiroTempleUsage::record(std::string subject, std::string destination) {
  co_await load();
  // The object may have been disposed while the load was awaited.
  if (disposed_) co_return;
  clicks_[subject][destination] += 1;
  lastUsed_[subject][destination] = nowMilliseconds();
  scheduleExpiry();
  notifyListeners();
  co_await save();
}

platform::Task<void> DiroTempleUsage::setFavesEnabled(bool value) {
  co_await load();
  if (disposed_) co_return;
  favesEnabled_ = value;
  notifyListeners();
  co_await save();
}

platform::Task<void> DiroTempleUsage::save() {
  // A snapshot taken now; the chain writes snapshots in the order they were taken.
  platform::PreferenceStore& store = store_ ? *store_ : dependencies_.store();
  // The tables are encoded while the lambda is being built, not when the chain reaches it, so
  // later clicks do not leak into this snapshot.
  return saves_.run([&store, clicks = encode(clicks_), lastUsed = encode(lastUsed_),
                     faves = favesEnabled_] { return writeKeys(store, clicks, lastUsed, faves); });
}

std::int64_t DiroTempleUsage::destinationCount(const std::string& subject,
                                               const std::string& destination) const {
  return lookUp(clicks_, subject, destination);
}

std::int64_t DiroTempleUsage::lastUsed(const std::string& subject,
                                       const std::string& destination) const {
  return lookUp(lastUsed_, subject, destination);
}

// A time of 0 means never visited, and a negative age, after the clock was set back, is not
// recent. At exactly kRecentMilliseconds the visit has expired, which agrees with
// scheduleExpiry().
bool DiroTempleUsage::usedRecently(const std::string& subject, const std::string& destination) const {
  const std::int64_t last = lastUsed(subject, destination);
  const std::int64_t age = nowMilliseconds() - last;
  return last > 0 && age >= 0 && age < kRecentMilliseconds;
}

// Replaces the timer with one for the earliest expiry still ahead. For visits at 100 and 300 it
// fires at 100 + kRecentMilliseconds, and the callback then sets it for 300 + kRecentMilliseconds.
void DiroTempleUsage::scheduleExpiry() {
  expiry_.cancel();
  if (disposed_) return;
  const std::int64_t now = nowMilliseconds();
  std::optional<std::int64_t> earliest;
  for (const auto& [subject, inner] : lastUsed_) {
    for (const auto& [destination, last] : inner) {
      const std::int64_t expires = last + kRecentMilliseconds;
      // Strictly later than now, so a visit that has just expired does not start another timer
      // without delay.
      if (expires > now && (!earliest || expires < *earliest)) earliest = expires;
    }
  }
  if (!earliest) return;
  expiry_ = dependencies_.clock->startTimer(platform::Milliseconds(*earliest - now), [this] {
    notifyListeners();
    scheduleExpiry();
  });
}

void DiroTempleUsage::dispose() {
  // An explicit call is followed by the destructor's, so the second must do nothing.
  if (disposed_) return;
  disposed_ = true;
  expiry_.cancel();
  platform::ChangeNotifier::dispose();
}

}  // namespace diro::rings
