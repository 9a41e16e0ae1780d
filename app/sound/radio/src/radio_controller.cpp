/*
 * Runs the radio as a set of coroutines over one shared Core, which they keep alive or watch
 * weakly. play() opens a new generation, starts the timer and runs sync(), which waits for old
 * players to stop, loads the station, starts a player and waits for its sound. pause() and
 * dispose() end that generation, so a sync that resumes later sees its ticket fail and puts away
 * what it obtained. Stops are counted centrally, which lets pause() and the next sync wait for all
 * of them. Changes to the flags reach listeners through set(), so a flag is changed before set()
 * is called.
 */
#include <diro/sound/radio_controller.h>

#include <diro/platform/completer.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/periodic_timer.h>
#include <diro/platform/time_limit.h>

#include <map>
#include <optional>

namespace diro::sound {

using platform::Completer;
using platform::Milliseconds;
using platform::Task;
using Player = std::shared_ptr<DiroRadioPlayback>;

namespace {

// When this runs out the sync fails, but a player that is already running keeps playing.
constexpr Milliseconds kLoadLimit{20000};

struct Notified {
  std::string status = DiroRadioController::kPaused;
  bool playing = false;
  bool autoStartUsed = false;
  bool callBusy = false;
  bool operator==(const Notified&) const = default;
};

// A player start in flight: completes with the player, or null when the start failed.
struct PendingStart {
  Completer<Player> produced;
};

}  // namespace

// The controller's state lives here, shared with the steps that are still waiting, so that a
// step that resumes after the controller went away finds its state and nothing else.
struct DiroRadioController::Core : std::enable_shared_from_this<Core> {
  DiroRadioController* owner = nullptr;  // null once disposed
  DiroRadioStationLoader loadStation;
  DiroRadioPlayerStarter startPlayer;
  platform::Clock* clock = nullptr;
  Milliseconds syncInterval{5000};

  std::string status = kPaused;
  bool playing = false;
  bool disposed = false;
  bool syncing = false;
  bool autoStartUsed = false;
  bool callBusy = false;
  Notified lastNotified;
  // While above 0, listeners wait for the end of the step (a call's pause, whose "Paused" on
  // the way every snapshot of the same call would otherwise flash).
  int holdingNotifications = 0;

  // Stops in flight, and who waits for them all to end.
  int stopsInFlight = 0;
  std::vector<Completer<void>> stopWaiters;
  // The weak keys do not keep players alive, and owner_less orders them by ownership, so the order
  // holds even after a player has expired.
  std::map<std::weak_ptr<DiroRadioPlayback>, Completer<void>, std::owner_less<>> stops;
  std::shared_ptr<PendingStart> pendingStart;
  // Its generation is the controller's: play, pause and dispose move it on.
  platform::Lifetime generation;
  platform::PeriodicTimer syncTimer;
  Player player;
  // Set and cleared together with player; sync() compares it with the loaded station to tell
  // whether the item changed.
  std::optional<std::string> sequence;

  // ---- Status ----

  void set(std::string next) {
    if (disposed) return;
    status = std::move(next);
    // The new status is stored even while notifications are held, so whoever releases the hold
    // must call set() again to publish it.
    if (holdingNotifications > 0) return;
    Notified now{status, playing, autoStartUsed, callBusy};
    if (now == lastNotified) return;
    // Recorded before the listeners run, so that a listener that calls back into the controller is
    // compared with the newest snapshot.
    lastNotified = std::move(now);
    if (owner) owner->notifyListeners();
  }

  // ---- Stops ----

  void beginStop() { ++stopsInFlight; }
  void endStop() {
    if (--stopsInFlight > 0) return;
    // The list is swapped out first because a resumed waiter may add itself again while the loop
    // runs.
    for (Completer<void>& waiter : std::exchange(stopWaiters, {})) waiter.tryComplete();
  }
  Task<void> stopsEnded() {
    std::shared_ptr<Core> self = shared_from_this();
    // Checked again after each wake-up, as another stop may have begun in the meantime.
    while (self->stopsInFlight > 0) {
      Completer<void> ended;
      self->stopWaiters.push_back(ended);
      co_await ended;
    }
  }

  // Every player is stopped once; asking again waits for the same stop.
  Task<void> stopPlayer(Player target) {
    std::shared_ptr<Core> self = shared_from_this();
    std::erase_if(self->stops, [](const auto& entry) { return entry.first.expired(); });
    auto known = self->stops.find(target);
    if (known == self->stops.end()) {
      Completer<void> stopped;
      known = self->stops.emplace(target, stopped).first;
      self->beginStop();
      runStop(self, target, stopped);
    }
    // Late callers share this completer. It completes even if stopping failed, since runStop()
    // swallows the exception.
    Completer<void> stopped = known->second;
    co_await stopped;
  }

  // The target is held by value, so the weak key in stops cannot expire while the stop is running.
  static platform::detail::Detached runStop(std::shared_ptr<Core> self, Player target, Completer<void> stopped) {
    try {
      co_await target->stop();
    } catch (...) {
      // A player that fails to stop is gone as far as the radio is concerned.
    }
    stopped.tryComplete();
    self->endStop();
  }

  // The player a pending start produces is stopped as soon as it exists.
  void stopWhenProduced(const std::shared_ptr<PendingStart>& pending) {
    // Counted before the player exists, so stopsEnded() also waits for a start still in flight.
    // The callback releases this count only after asking for the player's own stop; a failed start
    // delivers null and just releases it.
    beginStop();
    std::weak_ptr<Core> weak = weak_from_this();
    pending->produced.then([weak](const Player& produced) {
      auto self = weak.lock();
      if (!self) return;
      if (produced) platform::spawn(self->stopPlayer(produced), "Stopping a radio player started too late");
      self->endStop();
    });
  }

  // ---- Starting ----

  std::shared_ptr<PendingStart> beginStart(DiroRadioStation station, Milliseconds offset) {
    auto pending = std::make_shared<PendingStart>();
    runStart(startPlayer(std::move(station), offset), pending);
    return pending;
  }

  static platform::detail::Detached runStart(Task<Player> start, std::shared_ptr<PendingStart> pending) {
    Player produced;
    try {
      produced = co_await std::move(start);
    } catch (...) {
      // A failure becomes null, so those waiting on the completer need to test for a player
      // instead of catching.
      pending->produced.tryComplete(nullptr);
      co_return;
    }
    pending->produced.tryComplete(std::move(produced));
  }

  // ---- Syncing ----

  Task<void> sync();
  void watchExit(Player watched, platform::LifetimeTicket ticket);

  void cancelTimer() { syncTimer.cancel(); }
};

namespace {

// Raised inside a sync to say "this player could not be started".
class StartFailed : public std::runtime_error {
 public:
  StartFailed() : std::runtime_error("The radio player could not start.") {}
};

}  // namespace

Task<void> DiroRadioController::Core::sync() {
  std::shared_ptr<Core> self = shared_from_this();
  // One sync runs at a time; a timer tick that arrives during a slow one is dropped.
  if (self->disposed || !self->playing || self->syncing) co_return;
  self->syncing = true;
  const platform::LifetimeTicket ticket = self->generation.ticket();
  // To be asked again after every co_await, because pause() or dispose() may have run during the
  // wait.
  auto current = [&] { return ticket.holds() && !self->disposed && self->playing; };
  Player fresh;  // the player this sync obtained
  std::shared_ptr<PendingStart> ourStart;
  bool failed = false;
  try {
    // A new player waits for the old ones to end, so two do not sound at once.
    co_await self->stopsEnded();
    if (current()) {
      Task<DiroRadioStation> load = self->loadStation();
      DiroRadioStation station =
          co_await platform::withTimeLimit(std::move(load), *self->clock, kLoadLimit, "The station did not answer.");
      const bool sameItem = self->player && self->sequence == station.sequence;
      // Measured after loading, so the time spent loading is included. With a 200 s item, 42.5 s
      // after its start gives 42500 ms; 300 s after gives 200000 ms, equal to the duration, which
      // the branch below treats as over.
      const Milliseconds offset = station.offsetAt(self->clock->now());
      if (!current() || sameItem) {
        // The right item is already playing, or the radio moved on meanwhile.
      } else if (offset >= station.duration) {
        // Over, and the hand-off has not moved the document yet: the next tick tries again.
        if (!self->player) self->set(kConnecting);
      } else {
        // Taken out of the state before waiting, so the exit watcher no longer recognises this
        // player and leaves the status alone.
        if (Player old = std::exchange(self->player, nullptr)) {
          self->sequence.reset();
          co_await self->stopPlayer(std::move(old));
        }
        if (current()) {
          self->set(kConnecting);
          ourStart = self->beginStart(station, offset);
          // Published so that pause() can arrange the stop of a player that does not exist yet.
          self->pendingStart = ourStart;
          Completer<Player> produced = ourStart->produced;
          fresh = co_await produced;
          if (self->pendingStart == ourStart) self->pendingStart.reset();
          if (!fresh) throw StartFailed();
          // If pause() has also asked for this stop, stopPlayer() joins the two into one.
          if (!current()) {
            co_await self->stopPlayer(fresh);
          } else {
            // Stored before ready() completes, so pause() can reach a player that is still silent
            // and the watcher notices an exit during that wait.
            self->player = fresh;
            self->sequence = station.sequence;
            self->watchExit(fresh, ticket);
            co_await fresh->ready();
            if (current() && self->player == fresh) self->set(kPlaying);
          }
        }
      }
    }
  } catch (...) {
    // co_await is not allowed inside a handler, so the cleanup that has to wait comes after it.
    failed = true;
  }
  // A failed load leaves a running player untouched: fresh is null and player is set. A failed
  // start leaves both null, and a player that never became ready is in fresh; both lead to
  // "Reconnecting…".
  if (failed && current() && (fresh || !self->player)) {
    if (Player taken = std::exchange(self->player, nullptr)) {
      self->sequence.reset();
      co_await self->stopPlayer(std::move(taken));
    }
    if (current()) self->set(kReconnecting);
  }
  if (ourStart && self->pendingStart == ourStart) self->pendingStart.reset();
  self->syncing = false;
}

void DiroRadioController::Core::watchExit(Player watched, platform::LifetimeTicket ticket) {
  std::weak_ptr<Core> weak = weak_from_this();
  // The lambda captures nothing and takes its state as parameters: those are copied into the
  // coroutine, while captures would vanish with the temporary lambda at the first suspension.
  platform::spawn(
      [](std::weak_ptr<Core> weak, Player watched, platform::LifetimeTicket ticket) -> Task<void> {
        int code = -1;
        try {
          code = co_await watched->ended();
        } catch (...) {
        }
        auto self = weak.lock();
        if (!self || !ticket.holds() || self->disposed || !self->playing || self->player != watched) co_return;
        self->player.reset();
        self->sequence.reset();
        // Exit code 0 means the item played out, anything else a breakdown; -1 stands for a failed
        // wait. The next timer tick starts the replacement.
        self->set(code == 0 ? kConnecting : kReconnecting);
      }(std::move(weak), std::move(watched), std::move(ticket)),
      "Watching the radio player");
}

DiroRadioController::DiroRadioController(DiroRadioControllerOptions options) : core_(std::make_shared<Core>()) {
  core_->owner = this;
  core_->loadStation = options.loadStation ? std::move(options.loadStation) : DiroRadioStationLoader(loadDiroRadioStation);
  core_->startPlayer = options.startPlayer ? std::move(options.startPlayer)
                                           : DiroRadioPlayerStarter([](DiroRadioStation station, Milliseconds offset) {
                                               // Wrapped because a std::function call cannot supply
                                               // the default third argument.
                                               return startDiroRadioPlayer(std::move(station), offset);
                                             });
  core_->clock = options.clock ? options.clock : &platform::systemClock();
  core_->syncInterval = options.syncInterval;
}

DiroRadioController::~DiroRadioController() { dispose(); }

const std::string& DiroRadioController::status() const { return core_->status; }
bool DiroRadioController::playing() const { return core_->playing; }
bool DiroRadioController::callBusy() const { return core_->callBusy; }
bool DiroRadioController::autoStartUsed() const { return core_->autoStartUsed; }
bool DiroRadioController::disposed() const { return core_->disposed; }

Task<void> DiroRadioController::play() {
  std::shared_ptr<Core> core = core_;
  if (core->disposed || core->playing) co_return;
  if (core->callBusy) {
    core->set(kPausedForCall);
    co_return;
  }
  core->autoStartUsed = true;
  // The flag and the generation come before sync(), which returns at once unless playing and takes
  // its ticket from the current generation.
  core->playing = true;
  core->generation.nextGeneration();
  core->set(kConnecting);
  std::weak_ptr<Core> weak = core;
  // The callback holds Core weakly; a strong pointer would form a cycle, as Core owns the timer.
  core->syncTimer.start(*core->clock, core->syncInterval, [weak](std::int64_t) {
    if (auto held = weak.lock()) platform::spawn(held->sync(), "Radio sync");
  });
  co_await core->sync();
}

Task<void> DiroRadioController::pause() {
  std::shared_ptr<Core> core = core_;
  // The flag and the generation change before the first wait, so a suspended sync cannot publish a
  // player afterwards.
  core->playing = false;
  core->generation.nextGeneration();
  core->cancelTimer();
  Player taken = std::exchange(core->player, nullptr);
  core->sequence.reset();
  core->set(kPaused);
  if (taken) platform::spawn(core->stopPlayer(std::move(taken)), "Stopping the radio player");
  if (core->pendingStart) core->stopWhenProduced(core->pendingStart);
  co_await core->stopsEnded();
}

Task<void> DiroRadioController::setCallBusy(bool busy) {
  std::shared_ptr<Core> core = core_;
  if (core->disposed) co_return;
  core->callBusy = busy;
  if (busy) {
    core->autoStartUsed = true;
    // A counter, not a flag, since overlapping busy calls may each hold notifications.
    ++core->holdingNotifications;
    std::exception_ptr failure;
    try {
      co_await pause();
    } catch (...) {
      failure = std::current_exception();
    }
    --core->holdingNotifications;
    // callBusy is read again because the call may have ended during the pause. Normally listeners
    // go from "Playing" straight to "Paused for phone call" without seeing "Paused".
    core->set(core->callBusy ? std::string(kPausedForCall) : core->status);
    if (failure) std::rethrow_exception(failure);
  } else if (core->status == kPausedForCall) {
    core->set(kPaused);
  } else {
    // The status stays the same; this publishes the changed callBusy flag.
    core->set(core->status);
  }
}

void DiroRadioController::dispose() {
  if (core_->disposed) return;
  // Set first, so that later set() calls do nothing. A start still in flight is stopped by the
  // sync awaiting it, whose current() now fails.
  core_->disposed = true;
  core_->playing = false;
  core_->generation.end();
  core_->cancelTimer();
  core_->owner = nullptr;
  if (Player taken = std::exchange(core_->player, nullptr)) {
    platform::spawn(core_->stopPlayer(std::move(taken)), "Stopping the radio player");
  }
  platform::ChangeNotifier::dispose();
}

}  // namespace diro::sound
