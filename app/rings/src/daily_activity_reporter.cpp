/*
 * Turns pointer activity into active or inactive reports for the backend and into a usage timeline
 * saved per account. observePointer() opens an active window and restarts the idle timer, whose
 * expiry closes the window; heartbeats repeat the state in between. New observations enter through
 * queueObservation(), which lets one call run at a time and keeps just the newest waiting value
 * for finishSend() to send. accountKey_ and generation_ tie saves and replies to one account, so
 * observeAuthentication() has to run when the sign-in changes.
 */
#include <diro/rings/daily_activity_reporter.h>

#include <diro/platform/tick_timer.h>

namespace diro::rings {
namespace {

// Usage files are best effort: a failed save is dropped and the next one tries again.
platform::Task<void> quietly(platform::Task<void> step) {
  try {
    co_await std::move(step);
  } catch (...) {
  }
}

}  // namespace

// timeline_ reads the member dependencies_, as the parameter has been moved from by then, so the
// class must declare dependencies_ before timeline_.
DiroDailyActivityReporter::DiroDailyActivityReporter(
    BackendCaller call, std::function<std::optional<std::string>()> currentUid,
    std::function<bool()> isSignedIn,
    std::function<std::optional<std::filesystem::path>(const std::string&)> usageFile,
    Dependencies dependencies)
    : call_(std::move(call)),
      currentUid_(std::move(currentUid)),
      isSignedIn_(std::move(isSignedIn)),
      usageFile_(std::move(usageFile)),
      dependencies_(std::move(dependencies)),
      timeline_(std::make_shared<DiroUsageTimeline>(*dependencies_.clock, dependencies_.zone)) {
  startDisplayTimer();
  startHeartbeatTimer();
}

DiroDailyActivityReporter::~DiroDailyActivityReporter() { dispose(); }

void DiroDailyActivityReporter::startDisplayTimer() {
  displayTimer_ = platform::startTickTimer(*dependencies_.clock, kDisplayTick, [this] {
    // Arms the next timer before doing the work: if a listener disposes this object during the
    // tick, dispose() cancels the new timer instead of having one armed after it.
    startDisplayTimer();
    displayTick();
  });
}

void DiroDailyActivityReporter::startHeartbeatTimer() {
  heartbeatTimer_ = platform::startTickTimer(*dependencies_.clock, kHeartbeat, [this] {
    startHeartbeatTimer();
    heartbeat();
  });
}

std::optional<std::string> DiroDailyActivityReporter::currentKey() const {
  if (!isSignedIn_()) return std::nullopt;
  std::optional<std::string> uid = currentUid_();
  if (uid && !uid->empty()) return uid;
  // A signed-in user without a uid still gets a key, so an empty result means signed out and
  // nothing else.
  return std::string("signed-in");
}

void DiroDailyActivityReporter::displayTick() {
  if (disposed_) return;
  // Read before tick(), so that a tick which ends the activity still leads to a save.
  const bool wasActive = timeline_->isActive();
  timeline_->tick();
  if (foreground_ && isSignedIn_()) notifyListeners();
  if (wasActive || active_) persistUsage(false);
}

void DiroDailyActivityReporter::heartbeat() {
  if (disposed_ || (!foreground_ && !nativeSurface_) || !isSignedIn_()) return;
  if (active_) {
    queueObservation(true);
  } else if (lastQueued_) {
    // An idle heartbeat repeats "false" just while the last queued value was "true"; after that,
    // idle heartbeats stay silent.
    queueObservation(false);
  }
}

void DiroDailyActivityReporter::observePointer(bool continuous, bool nativeSurface) {
  if (disposed_ || !isSignedIn_()) return;
  const bool counts = foreground_ || (nativeSurface && nativeSurface_);
  if (!counts) return;
  ++interactions_;
  if (continuous) ++continuousInteractions_;
  if (nativeSurface) ++nativeSurfaceInteractions_;
  if (!accountKey_) accountKey_ = currentKey();
  timeline_->click();
  notifyListeners();
  persistUsage(false);
  // A new interaction reopens the window, so a closing "false" still owed from the previous one
  // must not follow it.
  closingOwed_ = false;
  const bool wasActive = active_;
  active_ = true;
  idleTimer_ = dependencies_.clock->startTimer(kIdle, [this] { idleEnded(); });
  // A continuous interaction such as the next step of a long movement reports only when it opens
  // the window; heartbeats cover the rest.
  if (!(continuous && wasActive)) queueObservation(true);
}

void DiroDailyActivityReporter::idleEnded() {
  if (disposed_ || (!foreground_ && !nativeSurface_) || !isSignedIn_()) return;
  queueObservation(true);
  active_ = false;
  timeline_->tick();
  persistUsage(true);
  notifyListeners();
  // The window's end is always a last "true" followed by a "false".
  if (inFlight_) {
    // With a call in flight, the "true" above sits in pending_, and queueing "false" now would
    // overwrite it. finishSend() therefore sends the pending "true" first and the owed "false"
    // after that one ends.
    closingOwed_ = true;
  } else {
    queueObservation(false);
  }
}

void DiroDailyActivityReporter::setEnabled(bool foreground, bool inactive) {
  if (disposed_ || (foreground == foreground_ && inactive == nativeSurface_)) return;
  if (!foreground) {
    idleTimer_.cancel();
    timeline_->stop();
    persistUsage(true);
    active_ = false;
    if (lastQueued_ && isSignedIn_()) queueObservation(false);
  }
  foreground_ = foreground;
  nativeSurface_ = inactive;
}

void DiroDailyActivityReporter::observeAuthentication() {
  if (disposed_) return;
  const std::optional<std::string> key = currentKey();
  if (key == accountKey_) return;
  // The old timeline is stopped and saved while accountKey_ still names the old account; changing
  // the key first would write its usage to the new account's file.
  timeline_->stop();
  persistUsage(true);
  accountKey_ = key;
  ++generation_;
  timeline_ = std::make_shared<DiroUsageTimeline>(*dependencies_.clock, dependencies_.zone);
  lastPersisted_.reset();
  value_.reset();
  if (key) {
    if (std::optional<std::filesystem::path> file = usageFile_(*key)) {
      std::shared_ptr<DiroUsageTimeline> timeline = timeline_;
      platform::Task<void> restoring =
          usageFiles_.run([timeline, file = *file] { return timeline->restore(file); });
      // The task gets its state as parameters because they are copied into the coroutine frame,
      // while captures would die with this temporary lambda. Comparing timelines keeps a slow
      // restore from notifying after another account change.
      lifetime_.spawn(
          [](DiroDailyActivityReporter* self, platform::Task<void> restoring,
             std::shared_ptr<DiroUsageTimeline> timeline,
             platform::LifetimeTicket ticket) -> platform::Task<void> {
            co_await quietly(std::move(restoring));
            ticket.check();
            if (self->timeline_ == timeline) self->notifyListeners();
          }(this, std::move(restoring), timeline, lifetime_.ticket()),
          "Restoring the usage timeline");
    }
  }
  idleTimer_.cancel();
  active_ = false;
  pending_.reset();
  closingOwed_ = false;
  statusMessage_.reset();
  lastQueued_ = false;
  // Asks for the new account's progress.
  if (foreground_ && isSignedIn_()) queueObservation(false);
}

void DiroDailyActivityReporter::queueObservation(bool value) {
  if (disposed_ || !isSignedIn_()) return;
  // Only "true" needs an enabled surface; "false" passes, so activity can still be closed while in
  // the background.
  if (value && !foreground_ && !nativeSurface_) return;
  lastQueued_ = value;
  if (inFlight_) {
    pending_ = value;
  } else {
    send(value);
  }
}

void DiroDailyActivityReporter::send(bool value) {
  // Set before spawning, because a task that starts at once may reach finishSend() before spawn()
  // returns, and the flag would then stay set for good.
  inFlight_ = true;
  lifetime_.spawn(sendNow(value), "Reporting daily activity");
}

platform::Task<void> DiroDailyActivityReporter::sendNow(bool value) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::optional<std::string> key = accountKey_;
  const std::uint64_t generation = generation_;
  platform::Json data = platform::Json::object();
  data["active"] = value;
  data["clicked"] = value;
  platform::Task<platform::Json> calling;
  try {
    calling = call_("observeDiroDailyActivity", std::move(data));
  } catch (...) {
    // The call never started, so the slot is freed here; otherwise later observations would wait
    // in pending_ forever.
    finishSend();
    co_return;
  }
  std::optional<platform::Json> reply;
  try {
    reply = co_await std::move(calling);
  } catch (...) {
  }
  // Once the lifetime has ended, no member may be touched, not even to clear inFlight_.
  if (!ticket.holds()) co_return;
  // The key alone is not enough: switching from account A to B and back to A during a call
  // restores the key but raises generation_ by two, so the old reply is ignored.
  if (generation_ == generation && accountKey_ == key) {
    if (!reply) {
      statusMessage_ = kUnconfirmed;
      notifyListeners();
    } else {
      statusMessage_.reset();
      try {
        value_ = DiroDailyRewardProgress::fromResponse(*reply);
        notifyListeners();
      } catch (const FormatError&) {
        // A reply that does not parse keeps the progress as it was.
      }
    }
  }
  finishSend();
}

void DiroDailyActivityReporter::finishSend() {
  inFlight_ = false;
  const std::optional<bool> pending = pending_;
  pending_.reset();
  if (closingOwed_ && !pending && !disposed_ && isSignedIn_()) {
    closingOwed_ = false;
    send(false);
    return;
  }
  if (!pending || disposed_ || !isSignedIn_()) return;
  if (*pending && !foreground_ && !nativeSurface_) return;
  send(*pending);
}

void DiroDailyActivityReporter::persistUsage(bool force) {
  if (!accountKey_) return;
  const platform::UtcTime now =
      std::chrono::time_point_cast<std::chrono::microseconds>(dependencies_.clock->now());
  // Unforced saves are spaced by kSaveInterval, counted from when the last save was queued, not
  // from when it succeeded. Forced saves skip the wait.
  if (!force && lastPersisted_ && now - *lastPersisted_ < kSaveInterval) return;
  std::optional<std::filesystem::path> file = usageFile_(*accountKey_);
  if (!file) return;
  lastPersisted_ = now;
  std::shared_ptr<DiroUsageTimeline> timeline = timeline_;
  // Not bound to the lifetime: saves already queued complete after dispose().
  platform::spawn(quietly(usageFiles_.run([timeline, file = *file] { return timeline->save(file); })),
                  "Saving the usage timeline");
}

platform::Task<void> DiroDailyActivityReporter::whenSaved() {
  co_await usageFiles_.run([]() -> platform::Task<void> { co_return; });
}

void DiroDailyActivityReporter::dispose() {
  if (disposed_) return;
  // The final save is queued before lifetime_ ends and before the timers are cancelled; disposed_
  // makes a second call, such as the destructor's, do nothing.
  timeline_->stop();
  persistUsage(true);
  disposed_ = true;
  displayTimer_.cancel();
  heartbeatTimer_.cancel();
  idleTimer_.cancel();
  pending_.reset();
  lifetime_.end();
  platform::ChangeNotifier::dispose();
}

}  // namespace diro::rings
