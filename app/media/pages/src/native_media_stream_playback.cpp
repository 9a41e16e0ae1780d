/*
 * Takes a recording from opening through playing to its end, in coroutines that share the page's
 * state. A start takes a new generation, waits for the last stop and for stuck playbacks, obtains
 * a playback and then stays suspended until that has ended. A stop takes a newer generation, which
 * makes the start give up at its next check, and puts its own end in `streamWork_` for whoever
 * comes next. Playbacks are ended through retirementOf(), so a start and a stop that both want one
 * gone share a single attempt.
 */
#include "native_media_stream_playback.h"

#include <diro/cloud/byte_stream.h>

#include <optional>

namespace diro::media {

using namespace media_sentences;
using platform::Completer;
using platform::Task;

NativeMediaStreamPlayback::NativeMediaStreamPlayback(std::shared_ptr<NativeMediaPlayerState> state,
                                                     DiroMediaStreamOpener openStream,
                                                     DiroMediaPlaybackStarter startPlayback,
                                                     DiroRadioStreamStarter startRadioStream)
    : state_(std::move(state)),
      openStream_(std::move(openStream)),
      startPlayback_(std::move(startPlayback)),
      startRadioStream_(std::move(startRadioStream)) {
  if (!startRadioStream_) startRadioStream_ = diroStartRadioStream;
  // No stop has run yet; left open, this would keep the first start and the first stop waiting for
  // ever.
  streamWork_.complete();
}

// Asked after each wait that may have let something else in. It also fails when the page is hidden
// or in the background, even if the generation still matches.
bool NativeMediaStreamPlayback::current(int generation) const {
  return state_->shown() && state_->accountCurrent() && generation == streamGeneration_;
}

// Turns the result or the exception into a Delivery, so that `pending` completes either way and
// both the start and a stop can wait for it.
Task<void> NativeMediaStreamPlayback::deliver(Task<Playback> starting, PendingStart pending) {
  Delivery delivery;
  try {
    delivery.playback = co_await std::move(starting);
  } catch (...) {
    delivery.failure = std::current_exception();
  }
  pending->tryComplete(std::move(delivery));
}

// The start that yields a playback: the ready-made one, or the bytes of the recording fed to
// a player. Bytes that arrive after the page moved on are released at once.
Task<NativeMediaStreamPlayback::Playback> NativeMediaStreamPlayback::beginStart(int generation) {
  std::optional<Task<Playback>> starting;
  // A ready-made playback takes precedence; the opener is not called then.
  if (startPlayback_) {
    starting.emplace(startPlayback_());
  } else {
    Task<std::shared_ptr<cloud::DiroByteStream>> opening = openStream_();
    std::shared_ptr<cloud::DiroByteStream> bytes = co_await std::move(opening);
    if (!current(generation)) {
      platform::spawn(bytes->cancel(), "Releasing a recording");
      // Null tells startStream() to leave quietly, without reporting a failure.
      co_return nullptr;
    }
    starting.emplace(startRadioStream_(bytes));
  }
  auto pending = std::make_shared<Completer<Delivery>>();
  // Published before the start runs, so that a stop arriving meanwhile can wait for the delivery
  // and end it.
  pendingPlayback_ = pending;
  platform::spawn(deliver(std::move(*starting), pending), "Starting a recording");
  Delivery delivery = co_await *pending;
  // A newer start may have put its own pending delivery here, which must stay.
  if (pendingPlayback_ == pending) pendingPlayback_.reset();
  if (delivery.failure) std::rethrow_exception(delivery.failure);
  co_return delivery.playback;
}

Task<void> NativeMediaStreamPlayback::startStream() {
  // Keeps this object alive across the waits, even if the page lets go of it.
  std::shared_ptr<NativeMediaStreamPlayback> self = shared_from_this();
  if (state_->busy || !state_->foreground || !state_->visible || !state_->accountCurrent()) co_return;
  const int generation = ++streamGeneration_;
  state_->busy = true;
  state_->status = kLoading;
  state_->changed();
  Playback delivered;
  bool failed = false;
  try {
    co_await streamWork_;
    if (!current(generation)) co_return;
    // A copy, because retire() removes entries from `stuck_` while this loop is suspended.
    std::vector<Playback> stuck(stuck_.begin(), stuck_.end());
    for (const Playback& playback : stuck) {
      Completer<void> retirement = retirementOf(playback);
      co_await retirement;
    }
    if (!current(generation)) co_return;
    if (!stuck_.empty()) {
      state_->busy = false;
      state_->status = kStuck;
      state_->changed();
      co_return;
    }
    Task<Playback> starting = beginStart(generation);
    delivered = co_await std::move(starting);
    if (!delivered) co_return;
    if (!current(generation)) {
      // A stop may be retiring the same playback through the pending delivery; both then wait for
      // one retirement.
      Completer<void> retirement = retirementOf(delivered);
      co_await retirement;
      co_return;
    }
    // From here on toggleStream() and stopStream() can find it, even before it sounds.
    playback_ = delivered;
    Task<void> sounding = delivered->ready();
    co_await std::move(sounding);
    if (!current(generation)) co_return;
    state_->playing = true;
    state_->busy = false;
    state_->status = kPlaying;
    state_->changed();
    Task<int> ending = delivered->ended();
    (void)co_await std::move(ending);
    // The recording ended by itself: the page stops as for Stop.
    if (current(generation)) co_await stopStream();
  } catch (...) {
    // Only noted here, since co_await is not allowed inside a catch block; the playback is ended
    // below, before the page reports the failure.
    failed = true;
  }
  if (!failed) co_return;
  if (delivered) {
    Completer<void> retirement = retirementOf(delivered);
    co_await retirement;
  }
  if (current(generation)) {
    if (playback_ == delivered) playback_.reset();
    state_->playing = false;
    state_->busy = false;
    state_->status = kNotPlayable;
    state_->changed();
  }
}

Task<void> NativeMediaStreamPlayback::toggleStream() {
  std::shared_ptr<NativeMediaStreamPlayback> self = shared_from_this();
  Playback playback = playback_;
  if (!playback) {
    // Spawned, not awaited: startStream() lasts until the recording has ended, and the toggle
    // should not.
    platform::spawn(startStream(), "Starting a recording");
    co_return;
  }
  if (state_->busy) co_return;
  // Read without raising it, so the startStream() waiting for the end keeps its ownership, while a
  // stop during the wait still takes it away.
  const int generation = streamGeneration_;
  const bool was = state_->playing;
  state_->busy = true;
  state_->changed();
  bool failed = false;
  try {
    // `was` doubles as the wish: while playing it is true, so this pauses, and afterwards
    // `playing` is false and the status "Paused".
    Task<void> pausing = playback->setPaused(was);
    co_await std::move(pausing);
  } catch (...) {
    failed = true;
  }
  if (!current(generation)) co_return;
  if (failed) {
    state_->status = kNotChanged;
  } else {
    state_->playing = !was;
    state_->status = was ? kPaused : kPlaying;
  }
  state_->busy = false;
  state_->changed();
}

// Not a coroutine: the generation, the taken playback and the new `streamWork_` are all in place
// when the call returns, whether or not the caller awaits the result.
Task<void> NativeMediaStreamPlayback::stopStream(bool updateUi) {
  const int generation = ++streamGeneration_;
  Playback taken = std::move(playback_);
  playback_.reset();
  // A copy, since retirementOf() inserts into `stuck_`; as a set it also holds a playback that is
  // both current and stuck once.
  std::set<Playback> retiring = stuck_;
  if (taken) retiring.insert(taken);
  // The earlier stop's end has to be read before `streamWork_` is replaced, or this stop would
  // wait for itself.
  std::vector<Completer<void>> waits{streamWork_};
  for (const Playback& playback : retiring) waits.push_back(retirementOf(playback));
  Completer<void> done;
  streamWork_ = done;
  if (state_->attached() && updateUi) {
    state_->playing = false;
    state_->busy = false;
    state_->status = kStopping;
    state_->changed();
  }
  // Its outcome may be known at once (nothing was playing): it is shown after "Stopping…".
  platform::spawn(finishStop(shared_from_this(), std::move(waits), pendingPlayback_, generation, updateUi, done),
                  "Stopping a recording");
  return awaitCompletion(done);
}

Task<void> NativeMediaStreamPlayback::finishStop(std::shared_ptr<NativeMediaStreamPlayback> self,
                                                 std::vector<Completer<void>> waits, PendingStart pending,
                                                 int generation, bool updateUi, Completer<void> done) {
  // The retirements already run side by side, so waiting in turn takes as long as the slowest, not
  // the sum.
  for (Completer<void>& wait : waits) co_await wait;
  if (pending) {
    // A start still under way: what it delivers is ended too.
    Delivery delivery = co_await *pending;
    if (delivery.playback) {
      Completer<void> retirement = self->retirementOf(delivery.playback);
      co_await retirement;
    }
  }
  NativeMediaPlayerState& page = *self->state_;
  // With two stops of generations 4 and 5, only the second writes the outcome.
  if (page.attached() && updateUi && generation == self->streamGeneration_ && page.accountCurrent()) {
    page.status = self->stuck_.empty() ? kStopped : kStuck;
    page.changed();
  }
  // Completed even when the page is gone or has moved on, because the next start or stop waits for
  // it.
  done.tryComplete();
}

Completer<void> NativeMediaStreamPlayback::retirementOf(const Playback& playback) {
  // The keys are bare addresses, which a new playback may reuse. A leftover record would pass it
  // off as already retired, so expired ones go first.
  for (auto entry = retirements_.begin(); entry != retirements_.end();) {
    entry = entry->second.playback.expired() ? retirements_.erase(entry) : std::next(entry);
  }
  auto recorded = retirements_.find(playback.get());
  if (recorded != retirements_.end()) return recorded->second.retirement;
  // Counted as stuck from the outset and released only by a successful stop; the set also keeps
  // the playback alive until then.
  stuck_.insert(playback);
  Completer<void> done;
  // Recorded before retire() is spawned, so that a failure at once finds the entry it has to
  // erase.
  retirements_.emplace(playback.get(), Recorded{playback, done});
  platform::spawn(retire(shared_from_this(), playback, done), "Ending a recording");
  return done;
}

Task<void> NativeMediaStreamPlayback::retire(std::shared_ptr<NativeMediaStreamPlayback> self, Playback playback,
                                             Completer<void> done) {
  bool stopped = false;
  try {
    Task<void> stopping = playback->stop();
    co_await std::move(stopping);
    stopped = true;
  } catch (...) {
  }
  if (stopped) {
    // The finished retirement stays recorded: later stops of this playback are done at once.
    self->stuck_.erase(playback);
  } else {
    // Forgotten, so that the next stop tries again; the playback stays stuck.
    self->retirements_.erase(playback.get());
  }
  // Completes after a failure as well; those waiting learn the outcome from `stuck_`.
  done.tryComplete();
}

}  // namespace diro::media
