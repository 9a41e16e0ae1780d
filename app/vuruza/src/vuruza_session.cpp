/*
 * Keeps one owner's suggestions fresh and answers discovery requests for as long as that owner
 * stays signed in. The store is loaded once behind a shared completer, and refreshes and
 * discoveries wait for it before they read anything. Ownership is tested again after awaits,
 * because the account may change or the session may close while a coroutine is suspended.
 * Coroutines hold a strong pointer to the session, while timers, listeners and handed-out
 * callbacks hold weak ones. Closing ends ownership first, then waits for the store before
 * disposing the session.
 */
#include <diro/vuruza/vuruza_session.h>

#include "vuruza_json.h"
#include "vuruza_text.h"

#include <diro/platform/errors.h>

namespace diro::vuruza {
namespace {

using platform::OrderedJson;
using platform::Task;

constexpr std::size_t kMaxReflections = 20;

Task<void> nothing() { co_return; }

// The unreachable co_return makes this a coroutine, so the error is delivered through the task and
// not thrown at the call.
Task<std::vector<VuruzaExperience>> sessionGone() {
  throw StateError(kVuruzaAccountChanged);
  co_return std::vector<VuruzaExperience>();
}

}  // namespace

std::shared_ptr<VuruzaSession> VuruzaSession::create(VuruzaDiscover discover,
                                                     VuruzaUidReader currentUid,
                                                     std::function<void()> closeClient,
                                                     std::string owner,
                                                     std::shared_ptr<VuruzaStore> store,
                                                     VuruzaSessionDependencies dependencies) {
  auto session = std::make_shared<VuruzaSession>(Private(), std::move(discover),
                                                 std::move(currentUid), std::move(closeClient),
                                                 std::move(owner), std::move(store),
                                                 std::move(dependencies));
  // Listening starts only after make_shared, because a weak pointer to the session cannot exist
  // inside its constructor. The listener holds it weakly since the session itself stores the
  // subscription; a strong capture could keep both alive forever.
  if (session->dependencies_.foreground.listen) {
    std::weak_ptr<VuruzaSession> weak = session;
    session->lifecycle_ = session->dependencies_.foreground.listen([weak](bool resumed) {
      if (auto self = weak.lock()) self->didChangeAppLifecycleState(resumed);
    });
  }
  return session;
}

VuruzaSession::VuruzaSession(Private, VuruzaDiscover discover, VuruzaUidReader currentUid,
                             std::function<void()> closeClient, std::string owner,
                             std::shared_ptr<VuruzaStore> store,
                             VuruzaSessionDependencies dependencies)
    : discover_(std::move(discover)),
      currentUid_(std::move(currentUid)),
      closeClient_(std::move(closeClient)),
      owner_(std::move(owner)),
      store_(std::move(store)),
      dependencies_(std::move(dependencies)) {}

VuruzaSession::~VuruzaSession() = default;

platform::Clock& VuruzaSession::clock() const {
  return dependencies_.clock != nullptr ? *dependencies_.clock : platform::systemClock();
}

// Asks the uid reader on every call, so an account change shows up at the next test. A closed
// session, an empty owner, a missing reader and a missing uid all count as not owned.
bool VuruzaSession::owned() const {
  if (closed_ || owner_.empty()) return false;
  std::optional<std::string> uid = currentUid_ ? currentUid_() : std::nullopt;
  return uid && *uid == owner_;
}

void VuruzaSession::check() const {
  if (!owned()) throw StateError(kVuruzaAccountChanged);
}

void VuruzaSession::notify() {
  if (!closed_ && !isDisposed()) notifyListeners();
}

// ---- Loading ----

Task<void> VuruzaSession::initialize() { return initializeOnce(shared_from_this()); }

// The first caller creates the completer and spawns the load; later callers wait on that same
// completer. A failed load also settles it, so subsequent calls rethrow the stored failure instead
// of loading again.
Task<void> VuruzaSession::initializeOnce(std::shared_ptr<VuruzaSession> self) {
  self->check();
  if (!self->ready_) {
    self->ready_.emplace();
    platform::spawn(load(self), "Loading Vuruza");
  }
  platform::Completer<std::exception_ptr> ready = *self->ready_;
  std::exception_ptr failure = co_await ready;
  if (failure) std::rethrow_exception(failure);
}

Task<void> VuruzaSession::load(std::shared_ptr<VuruzaSession> self) {
  std::exception_ptr failure;
  try {
    Task<void> loading = self->store_->load();
    co_await std::move(loading);
    // The owner may have changed or the session closed during the load, in which case waiting
    // callers get the account error.
    self->check();
    self->loaded_ = true;
    self->scheduleRefresh();
    // Spawned, not awaited: refresh() waits for ready_, which is completed only at the end of this
    // function, so awaiting it here would deadlock.
    platform::spawn(self->refreshIfStale(), "Refreshing Vuruza suggestions");
  } catch (...) {
    failure = std::current_exception();
  }
  // Reached on success and failure alike; without it, everyone waiting in initializeOnce() would
  // hang.
  self->ready_->complete(failure);
}

// ---- What a discovery depends on ----

std::vector<std::string> vuruzaPreviousTexts(const std::vector<VuruzaRecord>& records) {
  std::vector<std::string> texts;
  for (const VuruzaRecord& record : records) {
    texts.push_back(record.experience().id());
    texts.push_back(record.experience().sourceUrl());
    for (const VuruzaStep& step : record.experience().steps()) texts.push_back(step.sourceUrl());
  }
  return texts;
}

// Walks from the end of the list, so the latest additions come first, and skips unfinished records
// and blank notes. With 25 finished records that all have notes, the result holds the last 20, the
// very last one first.
std::vector<std::string> vuruzaReflections(const std::vector<VuruzaRecord>& records) {
  std::vector<std::string> notes;
  for (auto it = records.rbegin(); it != records.rend() && notes.size() < kMaxReflections; ++it) {
    if (it->status() == kVuruzaFinished && !detail::isBlank(it->notes())) {
      notes.push_back(it->notes());
    }
  }
  return notes;
}

// Captures as one string the stored state that a discovery is based on, so two moments can be
// compared with ==. Stored suggestions and the refresh time are left out, so changing only those
// does not alter it.
std::string VuruzaSession::snapshot() const {
  OrderedJson object = OrderedJson::object();
  object["preferences"] = store_->preferences().toJson();
  object["reflections"] = vuruzaReflections(store_->records());
  object["previous"] = vuruzaPreviousTexts(store_->records());
  return detail::compact(object);
}

// ---- Background refresh ----

bool VuruzaSession::foregroundAllowsRefresh() const {
  // Only a definite "not resumed" blocks a refresh; a missing reader or an unknown state allows
  // it.
  if (!dependencies_.foreground.isResumed) return true;
  std::optional<bool> resumed = dependencies_.foreground.isResumed();
  return !resumed || *resumed;
}

Task<void> VuruzaSession::refreshIfStale() { return refresh(shared_from_this()); }

Task<void> VuruzaSession::refresh(std::shared_ptr<VuruzaSession> self) {
  if (!self->owned() || self->refreshing_ || !self->foregroundAllowsRefresh()) co_return;
  try {
    Task<void> initializing = self->initialize();
    co_await std::move(initializing);
    const VuruzaStore& store = *self->store_;
    const auto now = self->clock().now();
    // Evaluated after the load, since preferences and the refresh time mean nothing before it. A
    // store that was never refreshed is due at once, but a blank area prevents any refresh.
    const bool due =
        self->owned() && self->loaded_ && !detail::isBlank(store.preferences().area()) &&
        (!store.refreshedAt() || now - *store.refreshedAt() >= kVuruzaRefreshPeriod);
    if (due) {
      self->refreshing_ = true;
      self->message_.reset();
      self->notify();
      // Remembered so that a result is dropped if preferences, records or notes that feed the
      // discovery change while it runs.
      const std::string before = self->snapshot();
      VuruzaDiscoveryRequest request;
      request.preferences = store.preferences();
      request.reflections = vuruzaReflections(self->store_->records());
      request.previous = vuruzaPreviousTexts(self->store_->records());
      Task<std::vector<VuruzaExperience>> recommending = self->recommend(std::move(request));
      std::vector<VuruzaExperience> experiences = co_await std::move(recommending);
      if (self->owned() && self->snapshot() == before) {
        std::weak_ptr<VuruzaSession> weak = self;
        // The save waits its turn in the store's queue, where an earlier change may still alter
        // the inputs. The store therefore asks this callback again just before it starts writing.
        Task<void> saving = self->store_->saveSuggestions(std::move(experiences), [weak, before] {
          auto session = weak.lock();
          return session && session->owned() && session->snapshot() == before;
        });
        co_await std::move(saving);
      }
    }
  } catch (...) {
    // Errors end here as a message for the owner. The message also makes scheduleRefresh() wait a
    // full period before the next attempt.
    if (self->owned()) self->message_ = kVuruzaRefreshFailed;
  }
  if (self->closed_) co_return;
  self->refreshing_ = false;
  self->scheduleRefresh();
  self->notify();
}

// Replaces the pending timer, so the session has at most one. Nothing is scheduled before the
// store is loaded or after ownership is lost.
void VuruzaSession::scheduleRefresh() {
  timer_.cancel();
  if (!owned() || !loaded_) return;
  using std::chrono::duration_cast;
  platform::Milliseconds delay = kVuruzaRefreshPeriod;
  const std::optional<platform::UtcTime>& refreshedAt = store_->refreshedAt();
  // Waits only for what is left of the period: if a quarter of it has passed since the last
  // refresh, the delay is three quarters. With no earlier refresh, or after a failure, the full
  // period applies.
  if (refreshedAt && !message_) {
    delay = duration_cast<platform::Milliseconds>(kVuruzaRefreshPeriod -
                                                  (clock().now() - *refreshedAt));
    // An overdue refresh gets one second instead of a zero or negative delay, so repeated
    // rescheduling cannot spin.
    if (delay <= platform::Milliseconds(0)) delay = platform::Milliseconds(1000);
  }
  std::weak_ptr<VuruzaSession> weak = weak_from_this();
  timer_ = clock().startTimer(delay, [weak] {
    if (auto self = weak.lock()) platform::spawn(self->refreshIfStale(), "Refreshing Vuruza suggestions");
  });
}

void VuruzaSession::didChangeAppLifecycleState(bool resumed) {
  if (resumed) platform::spawn(refreshIfStale(), "Refreshing Vuruza suggestions");
}

// ---- Discoveries ----

Task<std::vector<VuruzaExperience>> VuruzaSession::recommend(VuruzaDiscoveryRequest request) {
  return recommendNow(shared_from_this(), std::move(request));
}

// Holding the callback does not keep the session alive. Once the session is gone, a call yields a
// task that fails with the account error.
VuruzaDiscover VuruzaSession::recommendCallback() {
  std::weak_ptr<VuruzaSession> weak = weak_from_this();
  // Not a coroutine itself: the returned task must not depend on this callback staying alive.
  return [weak](VuruzaDiscoveryRequest request) -> Task<std::vector<VuruzaExperience>> {
    auto self = weak.lock();
    if (!self) return sessionGone();
    return recommendNow(std::move(self), std::move(request));
  };
}

Task<std::vector<VuruzaExperience>> VuruzaSession::recommendNow(std::shared_ptr<VuruzaSession> self,
                                                                VuruzaDiscoveryRequest request) {
  Task<void> initializing = self->initialize();
  co_await std::move(initializing);
  self->check();
  // All six values go into the key, so callers share a flight only when their requests agree in
  // each of them.
  OrderedJson keyObject = OrderedJson::object();
  keyObject["preferences"] = request.preferences.toJson();
  keyObject["mode"] = request.mode;
  keyObject["issue"] = request.issue;
  keyObject["issueKind"] = request.issueKind;
  keyObject["reflections"] = request.reflections;
  keyObject["previous"] = request.previous;
  const std::string key = detail::compact(keyObject);

  std::shared_ptr<Flight>& entry = self->inFlight_[key];
  if (!entry) entry = std::make_shared<Flight>();
  // Keeps the flight itself, not the map reference, across the await: close() clears the map and
  // other callers erase entries meanwhile.
  std::shared_ptr<Flight> flight = entry;
  Task<std::vector<VuruzaExperience>> shared =
      flight->get([self, request] { return discoverAndCheck(self, request); });

  std::vector<VuruzaExperience> experiences;
  std::exception_ptr failure;
  try {
    experiences = co_await shared;
  } catch (...) {
    failure = std::current_exception();
  }
  // Removes the entry only if it is still this flight. Say A and B share one: A resumes first and
  // erases it, then C starts a new one under the same key; B must leave C's entry alone.
  auto found = self->inFlight_.find(key);
  if (found != self->inFlight_.end() && found->second == flight) self->inFlight_.erase(found);
  if (failure) std::rethrow_exception(failure);
  co_return experiences;
}

Task<std::vector<VuruzaExperience>> VuruzaSession::discoverAndCheck(
    std::shared_ptr<VuruzaSession> self, VuruzaDiscoveryRequest request) {
  Task<std::vector<VuruzaExperience>> discovering = self->discover_(std::move(request));
  std::vector<VuruzaExperience> experiences = co_await std::move(discovering);
  // A result that arrives after an account change or close is discarded here, before it can clear
  // the message or reach a caller.
  self->check();
  if (self->message_) {
    self->message_.reset();
    self->notify();
  }
  co_return experiences;
}

// ---- Closing ----

Task<void> VuruzaSession::close() {
  if (closed_) return nothing();
  // Set before anything else, so owned() is already false for any coroutine that resumes during
  // the shutdown. A second close() returns a finished task without waiting for the store.
  closed_ = true;
  timer_.cancel();
  inFlight_.clear();
  if (closeClient_) closeClient_();
  lifecycle_ = platform::Subscription();
  return closeStore(shared_from_this());
}

Task<void> VuruzaSession::closeStore(std::shared_ptr<VuruzaSession> self) {
  Task<void> closing = self->store_->close();
  co_await std::move(closing);
  // Disposal comes after the store has settled; the strong self keeps the session alive until
  // then.
  self->dispose();
}

}  // namespace diro::vuruza
