/*
 * Keeps one owner's study time and click count, and saves both as a single JSON text under a key
 * derived from the owner. An interaction opens a credit window, and time counts only while a
 * window is open; ticks, further interactions, flush and stop move the elapsed part into the
 * total. Saves pass through a queue shared by all trackers of the same key, and open waits for
 * that queue before it reads. Once the owner changes or the tracker is disposed, no more time is
 * credited.
 */
#include <diro/platform/completer.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/keyed_serial_queue.h>
#include <diro/study/dizododav_progress.h>

#include <array>
#include <exception>

namespace diro::study {

namespace {

using platform::OrderedJson;

constexpr std::array<int, 4> kThresholds{125, 250, 500, 1000};
// One entry longer than the thresholds, since rankForHours uses the number of thresholds reached,
// 0 to 4, as the index.
constexpr std::array<const char*, 5> kRanks{"Wanderer", "Journeyer", "Traveler", "Explorer", "Architect"};

const char* const kInvalid = "Divizivir progress is invalid.";

// A whole, non-negative member of at most `limit`; a real number (5.0) is not whole.
std::int64_t wholeMember(const OrderedJson& value, const char* member, std::int64_t limit) {
  auto found = value.find(member);
  if (found == value.end() || !found->is_number_integer()) throw FormatError(kInvalid);
  // Unsigned values are compared before the cast, as one above the signed range could turn
  // negative and be misjudged.
  if (found->is_number_unsigned()) {
    const auto unsignedValue = found->get<std::uint64_t>();
    if (unsignedValue > static_cast<std::uint64_t>(limit)) throw FormatError(kInvalid);
    return static_cast<std::int64_t>(unsignedValue);
  }
  const auto signedValue = found->get<std::int64_t>();
  if (signedValue < 0 || signedValue > limit) throw FormatError(kInvalid);
  return signedValue;
}

// Stores `text` under `key`; a refusal or failure reloads the store and is passed on.
platform::Task<void> writeProgress(platform::PreferenceStore& store, std::string key, std::string text) {
  try {
    platform::PreferenceWrite writing = store.setString(key, text);
    const bool written = co_await writing;
    if (!written) throw StateError("Progress could not be saved.");
  } catch (...) {
    // A failing reload is swallowed so that the caller receives the reason the write failed, not
    // the reload's error.
    try {
      store.reload();
    } catch (...) {
    }
    throw;
  }
  co_return;
}

// Runs a queued write to its end and tells `done` how it ended.
platform::Task<void> settleWrite(platform::Task<void> write, platform::Completer<std::exception_ptr> done) {
  // The outcome travels as a value, null for success, because this task is spawned and the party
  // interested in it waits on `done` instead.
  try {
    co_await std::move(write);
    done.complete(nullptr);
  } catch (...) {
    done.complete(std::current_exception());
  }
}

platform::Task<void> awaitWrite(platform::Completer<std::exception_ptr> done) {
  std::exception_ptr failure = co_await done;
  if (failure) std::rethrow_exception(failure);
}

// For saves that nobody waits on, as in tick and stop.
platform::Task<void> ignoreFailure(platform::Task<void> write) {
  try {
    co_await std::move(write);
  } catch (const std::exception&) {
  }
}

}  // namespace

// The prefixes keep the signed-out totals apart from every account: an empty id gives
// "device:signed-out", while "abc" gives "account:abc".
std::string DizododavProgress::scope(std::string_view ownerId) {
  return ownerId.empty() ? std::string("device:signed-out") : "account:" + std::string(ownerId);
}

std::string DizododavProgress::storageKey(std::string_view ownerId) {
  return kDizododavProgressKeyPrefix + platform::sha256Hex(scope(ownerId));
}

platform::Task<std::shared_ptr<DizododavProgress>> DizododavProgress::open(OwnerIdProvider ownerIdProvider,
                                                                           std::string ownerId) {
  return open(std::move(ownerIdProvider), std::move(ownerId), platform::PreferenceStore::shared(),
              platform::systemClock());
}

platform::Task<std::shared_ptr<DizododavProgress>> DizododavProgress::open(OwnerIdProvider ownerIdProvider,
                                                                           std::string ownerId,
                                                                           platform::PreferenceStore& store,
                                                                           platform::Clock& clock) {
  const std::string key = storageKey(ownerId);
  // A tracker of this owner that was just let go may still be writing its last totals.
  co_await platform::KeyedSerialQueues::shared().idle(key);
  platform::Task<void> reading = store.reloadOnWorker();
  co_await std::move(reading);
  std::int64_t milliseconds = 0;
  std::int64_t clicks = 0;
  // A missing entry starts from zero, but an unreadable one throws. Starting from zero there would
  // let the next save overwrite the stored totals.
  if (std::optional<std::string> text = store.getString(key)) {
    // Text that is not JSON: the reader's own account of it.
    const OrderedJson value = platform::parseOrderedJsonExplainingFaults(*text);
    if (!value.is_object()) throw FormatError(kInvalid);
    auto version = value.find("version");
    if (version == value.end() || !version->is_number() || *version != 1) throw FormatError(kInvalid);
    milliseconds = wholeMember(value, "milliseconds", kMillisecondsLimit);
    clicks = wholeMember(value, "clicks", INT64_MAX);
  }
  // Asked after the waits above, during which the account may have changed.
  if (!ownerIdProvider || ownerIdProvider() != ownerId) throw StateError("Divizivir account changed.");
  co_return std::make_shared<DizododavProgress>(Private{}, std::move(ownerIdProvider), std::move(ownerId), store, clock,
                                                milliseconds, clicks);
}

DizododavProgress::DizododavProgress(Private, OwnerIdProvider ownerIdProvider, std::string ownerId,
                                     platform::PreferenceStore& store, platform::Clock& clock,
                                     std::int64_t milliseconds, std::int64_t clicks)
    : ownerIdProvider_(std::move(ownerIdProvider)),
      ownerId_(std::move(ownerId)),
      store_(store),
      clock_(clock),
      storageKey_(storageKey(ownerId_)),
      milliseconds_(milliseconds),
      clicks_(clicks) {}

DizododavProgress::~DizododavProgress() { dispose(); }

// Asks the provider on each call, so an account switch is noticed at the next tick or interaction
// without being announced.
bool DizododavProgress::current() const { return !disposed_ && ownerIdProvider_ && ownerIdProvider_() == ownerId_; }

// Credits the time from the window's start to `now` or the window's end, whichever is earlier,
// then moves the start so that nothing counts twice. For a window from 10 s to 40 s, settling at
// 25 s adds 15000 ms; settling at 50 s adds another 15000 ms and closes it. A clock that went back
// before the start adds nothing.
void DizododavProgress::settle(Instant now) {
  if (!windowStart_) return;
  const Instant end = now < *windowEnd_ ? now : *windowEnd_;
  if (end > *windowStart_) {
    const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(end - *windowStart_).count();
    milliseconds_ += span;
  }
  if (now < *windowEnd_) {
    if (end > *windowStart_) windowStart_ = end;
  } else {
    windowStart_.reset();
    windowEnd_.reset();
  }
}

void DizododavProgress::observeInteraction() {
  if (!current()) return;
  const Instant now = clock_.now();
  // Must precede the new window, which would otherwise discard the uncredited part of the old one.
  // Windows replace each other, so overlapping time counts once.
  settle(now);
  ++clicks_;
  windowStart_ = now;
  windowEnd_ = now + kCreditWindow;
  if (!ticker_.active()) ticker_.start(clock_, kTickPeriod, [this](std::int64_t) { tick(); });
  notifyListeners();
}

void DizododavProgress::tick() {
  if (!current()) {
    stop();
    return;
  }
  settle(clock_.now());
  // The window has run out: ticking stops until the next interaction, and the totals are saved.
  if (!windowStart_) {
    ticker_.cancel();
    platform::spawn(ignoreFailure(flush()), "Saving study time");
  }
  notifyListeners();
}

// After an account change the totals gathered so far are still saved, under their own owner's key,
// but no further time is added.
platform::Task<void> DizododavProgress::flush() {
  if (current()) settle(clock_.now());
  return save();
}

void DizododavProgress::stop() {
  if (current()) settle(clock_.now());
  windowStart_.reset();
  windowEnd_.reset();
  ticker_.cancel();
  platform::spawn(ignoreFailure(save()), "Saving study time");
}

void DizododavProgress::dispose() {
  // Makes a second call harmless, such as the destructor's after an explicit dispose.
  if (disposed_) return;
  stop();
  // Set only after stop, because current() is false from here on and the last stretch of time
  // would go uncredited.
  disposed_ = true;
  platform::ChangeNotifier::dispose();
}

// A plain function, not a coroutine, so the totals are turned into text and queued at the moment
// of the call. The queued closure holds the store, key and text but not this tracker, so the write
// can finish after the tracker is gone.
platform::Task<void> DizododavProgress::save() {
  OrderedJson value = OrderedJson::object();
  value["version"] = 1;
  value["milliseconds"] = milliseconds_;
  value["clicks"] = clicks_;
  platform::PreferenceStore& store = store_;
  // Queued now, in call order behind every earlier write of this owner, whoever made it.
  platform::Task<void> write = platform::KeyedSerialQueues::shared().run(
      storageKey_, [&store, key = storageKey_, text = value.dump()] { return writeProgress(store, key, text); });
  // The spawned task owns the write and the caller only waits for its outcome, so dropping the
  // returned task does not drop the save.
  platform::Completer<std::exception_ptr> done;
  platform::spawn(settleWrite(std::move(write), done), "Saving study time");
  return awaitWrite(done);
}

// A threshold just reached no longer counts as next: exactly 125 hours gives 250. There is none
// from 1000 hours on.
std::optional<int> DizododavProgress::nextHours() const {
  const double current = hours();
  for (int threshold : kThresholds) {
    if (current < threshold) return threshold;
  }
  return std::nullopt;
}

// Progress between the last threshold reached and the next: 300 hours lies between 250 and 500, so
// (300 - 250) / 250 gives 0.2.
double DizododavProgress::fraction() const {
  const std::optional<int> next = nextHours();
  if (!next) return 1.0;
  int previous = 0;
  for (int threshold : kThresholds) {
    if (threshold < *next) previous = threshold;
  }
  return std::clamp((hours() - previous) / (*next - previous), 0.0, 1.0);
}

// Reaching a threshold exactly is enough: 125 hours gives "Journeyer", and 300 hours passes two
// thresholds and gives "Traveler".
std::string DizododavProgress::rankForHours(double hours) {
  std::size_t reached = 0;
  for (int threshold : kThresholds) {
    if (hours >= threshold) ++reached;
  }
  return kRanks[reached];
}

}  // namespace diro::study
