/*
 * Gives positions to clients that hold a grant, and feeds watches that ask again on a timer. A
 * read checks the grant, joins the shared hardware read, validates the fix, and checks the grant
 * again before answering. Watches read as the maps client: once at the start, then whenever the
 * service's single timer wakes them. Two counters, one per client's grant and one per watch, let a
 * result that arrives late be recognised and dropped. Disposal is final: later reads are denied
 * and watches no longer start.
 */
#include <diro/maps/location_service.h>

#include <diro/maps/location_readers.h>
#include <diro/platform/errors.h>
#include <diro/platform/shared_result.h>

#include <cstdint>
#include <map>

namespace diro::maps {

using namespace std::chrono;

namespace {
constexpr auto kLargestSkew = microseconds(30'000'000);
constexpr platform::Milliseconds kWatchInterval{2000};

DiroLocationResult denied() {
  return DiroLocationResult::failed(DiroLocationStatus::permissionDenied,
                                    location_messages::kPermissionDenied);
}
}  // namespace

// Must be owned by a shared_ptr, since armTimer takes a weak pointer to itself.
struct DiroLocationService::State : std::enable_shared_from_this<State> {
  Dependencies dependencies;
  std::map<std::string, DiroLocationPermission> grants;
  // Raised by each setPermission call and kept apart from grants, so a read can tell a renewed
  // grant from the one it began under.
  std::map<std::string, std::uint64_t> generations;
  std::map<std::uint64_t, std::function<void()>> watchers;
  std::uint64_t nextWatcherId = 1;
  platform::TimerHandle timer;
  // Keeps the service to one timer, however many watchers there are.
  bool timerArmed = false;
  platform::SharedPending<DiroLocationResult> inFlight;
  bool disposed = false;

  platform::Clock& clock() const {
    return dependencies.clock ? *dependencies.clock : platform::systemClock();
  }
  bool granted(const std::string& clientId) const { return grants.contains(clientId); }
  std::uint64_t generationOf(const std::string& clientId) const {
    const auto found = generations.find(clientId);
    return found == generations.end() ? 0 : found->second;
  }

  // Turns a thrown error, an invalid fix and a fix too far from the clock into separate failures.
  // A failure reported by the hardware read passes through unchanged.
  static platform::Task<DiroLocationResult> readValidated(std::shared_ptr<State> state) {
    std::optional<DiroLocationResult> hardware;
    try {
      platform::Task<DiroLocationResult> read = state->dependencies.hardwareRead
                                                    ? state->dependencies.hardwareRead()
                                                    : readDiroLocationHardware();
      hardware = co_await std::move(read);
    } catch (const std::exception&) {
      co_return DiroLocationResult::failed(DiroLocationStatus::unavailable,
                                           location_messages::kHardwareFailed);
    }
    if (hardware->status != DiroLocationStatus::ready) co_return *hardware;
    if (!hardware->fix || !hardware->fix->isValid()) {
      co_return DiroLocationResult::failed(DiroLocationStatus::unavailable,
                                           location_messages::kInvalidFix);
    }
    const auto skew =
        duration_cast<microseconds>(state->clock().now() - hardware->fix->timestamp);
    // A fix stamped 31 seconds ahead gives a skew of -31 seconds and is as stale as one 31 seconds
    // old.
    if (skew > kLargestSkew || skew < -kLargestSkew) {
      co_return DiroLocationResult::failed(DiroLocationStatus::stale, location_messages::kStale);
    }
    co_return *hardware;
  }

  // The grant is checked per caller, outside the shared read, because clients with different
  // grants may wait on the same hardware result.
  static platform::Task<DiroLocationResult> read(std::shared_ptr<State> state,
                                                 std::string clientId) {
    if (state->disposed || !state->granted(clientId)) co_return denied();
    const std::uint64_t generation = state->generationOf(clientId);
    // Built before the wait: a capturing temporary inside a co_await expression is not safe
    // with every compiler this project supports.
    platform::Task<DiroLocationResult> shared =
        state->inFlight.get([state] { return readValidated(state); });
    DiroLocationResult result = co_await std::move(shared);
    // A result belongs to the grant that was current when its caller began.
    if (state->disposed || !state->granted(clientId) ||
        state->generationOf(clientId) != generation) {
      co_return denied();
    }
    co_return result;
  }

  // The wake-up is not called at once. A watcher that joins while the timer is armed may get its
  // first wake-up in less than the full interval.
  std::uint64_t addWatcher(std::function<void()> wakeUp) {
    const std::uint64_t id = nextWatcherId++;
    watchers.emplace(id, std::move(wakeUp));
    if (!timerArmed) armTimer();
    return id;
  }

  void removeWatcher(std::uint64_t id) {
    watchers.erase(id);
    if (watchers.empty()) cancelTimer();
  }

  void armTimer() {
    timerArmed = true;
    // A strong pointer here would let the waiting timer keep the state alive.
    std::weak_ptr<State> weak = weak_from_this();
    timer = clock().startTimer(kWatchInterval, [weak] {
      auto state = weak.lock();
      if (!state) return;
      // Cleared before the wake-ups, so that a watcher added by one of them can arm the timer. The
      // test at the end then avoids arming a second one.
      state->timerArmed = false;
      // A copy, because a wake-up may add or remove watchers, and erasing the current entry would
      // break the loop. A watcher removed meanwhile may still be called, and poll then returns as
      // its watch is not running.
      const auto wakeUps = state->watchers;
      for (const auto& [id, wakeUp] : wakeUps) wakeUp();
      if (!state->disposed && !state->watchers.empty() && !state->timerArmed) state->armTimer();
    });
  }

  void cancelTimer() {
    timer.cancel();
    timerArmed = false;
  }

  // Reads under way are not stopped. They find disposed set when they resume, and answer with a
  // denial.
  void dispose() {
    if (disposed) return;
    disposed = true;
    cancelTimer();
    watchers.clear();
    grants.clear();
  }
};

// Holds the service state strongly, while the service's wake-up holds the watch weakly, so the two
// do not keep each other alive.
struct DiroLocationWatch::State {
  std::shared_ptr<DiroLocationService::State> service;
  Listener listener;
  bool listened = false;
  bool closed = false;
  bool running = false;
  // Allows one read at a time per watch. A wake-up that comes during a slow read is skipped.
  bool busy = false;
  // Shows that a stop took place during a read. The running flag alone cannot, as it is true again
  // after a pause and resume.
  std::uint64_t stopCount = 0;
  std::uint64_t watcherId = 0;

  bool live() const { return !service->disposed; }

  static platform::Task<void> poll(std::shared_ptr<State> watch) {
    if (!watch->live() || !watch->running || watch->busy || watch->closed) co_return;
    watch->busy = true;
    const std::uint64_t noted = watch->stopCount;
    std::optional<DiroLocationResult> result;
    try {
      platform::Task<DiroLocationResult> read =
          DiroLocationService::State::read(watch->service, DiroLocationService::kMapsClient);
      result = co_await std::move(read);
    } catch (const std::exception&) {
    }
    // Cleared before the listener is called, so a listener that pauses and resumes the watch can
    // start a new read.
    watch->busy = false;
    // Failure results reach the listener too. Only a read that threw leaves nothing to deliver.
    if (result && watch->live() && watch->running && watch->stopCount == noted &&
        !watch->closed) {
      watch->listener(*result);
    }
    // Stopped and started again during the read: that read's result was dropped, read anew.
    if (watch->running && watch->stopCount != noted) startPoll(watch);
  }

  static void startPoll(const std::shared_ptr<State>& watch) {
    platform::spawn(poll(watch), "Reading the position for a watch");
  }

  static void start(const std::shared_ptr<State>& watch) {
    if (!watch->live() || watch->running || watch->closed) return;
    watch->running = true;
    startPoll(watch);
    // The first poll may finish at once and its listener may pause the watch, so the state is
    // tested again before a wake-up is registered.
    if (watch->live() && watch->running) {
      std::weak_ptr<State> weak = watch;
      watch->watcherId = watch->service->addWatcher([weak] {
        if (auto locked = weak.lock()) startPoll(locked);
      });
    }
  }

  // Does nothing when already stopped, so the count rises only for real stops.
  void stop() {
    if (!running) return;
    running = false;
    ++stopCount;
    service->removeWatcher(watcherId);
  }
};

DiroLocationService::DiroLocationService(Dependencies dependencies)
    : state_(std::make_shared<State>()) {
  state_->dependencies = std::move(dependencies);
}

DiroLocationService::~DiroLocationService() { dispose(); }

// Calling this again for the same client denies the reads it already has under way.
void DiroLocationService::setPermission(const std::string& clientId) {
  if (state_->disposed) return;
  state_->grants[clientId] = DiroLocationPermission::whileInUse;
  ++state_->generations[clientId];
}

platform::Task<DiroLocationResult> DiroLocationService::read(std::string clientId) {
  return State::read(state_, std::move(clientId));
}

// The watch stays idle until listen is called. It shares the service's state, not the service
// object, and so may outlive it.
DiroLocationWatch DiroLocationService::watch() {
  auto watch = std::make_shared<DiroLocationWatch::State>();
  watch->service = state_;
  return DiroLocationWatch(std::move(watch));
}

void DiroLocationService::dispose() { state_->dispose(); }

DiroLocationWatch::DiroLocationWatch(std::shared_ptr<State> state) : state_(std::move(state)) {}

// The old watch is cancelled first, so its wake-up leaves the service before the pointer is
// replaced.
DiroLocationWatch& DiroLocationWatch::operator=(DiroLocationWatch&& other) noexcept {
  if (this != &other) {
    cancel();
    state_ = std::move(other.state_);
  }
  return *this;
}

DiroLocationWatch::~DiroLocationWatch() { cancel(); }

// Also throws for a cancelled or moved-from watch. The listener is stored before the start,
// because the first poll may already call it.
void DiroLocationWatch::listen(Listener listener) {
  if (!state_ || state_->listened || state_->closed) {
    throw StateError("A location watch has one listener only.");
  }
  state_->listened = true;
  state_->listener = std::move(listener);
  State::start(state_);
}

void DiroLocationWatch::pause() {
  if (state_) state_->stop();
}

// Has no effect before listen or after cancel.
void DiroLocationWatch::resume() {
  if (state_ && state_->listened) State::start(state_);
}

// Final, unlike pause: start refuses a closed watch.
void DiroLocationWatch::cancel() {
  if (!state_ || state_->closed) return;
  state_->stop();
  state_->closed = true;
}

bool DiroLocationWatch::isRunning() const { return state_ && state_->running; }

}  // namespace diro::maps
