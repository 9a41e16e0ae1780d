/*
 * Plays audio files with one current player at a time, writing position, duration and status into
 * the shared state_. Opening, toggling and seeking remember the generation and player they work
 * with and check current() after waiting, so an outcome overtaken by a newer open or stop is
 * dropped. stopFile() raises the generation, lets go of the player and has finishStop() wait for
 * its end through retirementOf() and retire(). Players not yet ended are kept in stuck_, and
 * openFile() starts no new one while any remain.
 */
#include "native_media_file_playback.h"

#include <cmath>

namespace diro::media {

using namespace media_sentences;
using platform::Completer;
using platform::Task;

NativeMediaFilePlayback::NativeMediaFilePlayback(std::shared_ptr<NativeMediaPlayerState> state,
                                                 university::ZuvoAudioPlayerFactory create)
    : state_(std::move(state)), create_(std::move(create)) {
  if (!create_) create_ = university::zuvoDefaultAudioPlayerFactory();
  // Starts out completed, so the first stop finds no earlier one to wait for.
  fileWork_.complete();
}

// The test to make after every wait and in every stream callback before state_ is written. The
// generation changes with each stop, and opening begins with a stop.
bool NativeMediaFilePlayback::current(int generation, const Player& player) const {
  return state_->shown() && generation == fileGeneration_ && player == player_ && state_->accountCurrent();
}

void NativeMediaFilePlayback::listenTo(const Player& player, int generation) {
  // The callbacks hold weak pointers only, so the subscriptions keep neither this object nor the
  // player alive.
  std::weak_ptr<NativeMediaFilePlayback> weak = weak_from_this();
  std::weak_ptr<university::ZuvoAudioPlayer> heard = player;
  positionSubscription_ = player->positionStream().subscribe([weak, heard, generation](const platform::Milliseconds& at) {
    std::shared_ptr<NativeMediaFilePlayback> self = weak.lock();
    if (!self || !self->current(generation, heard.lock())) return;
    // Milliseconds become seconds: 12500 gives 12.5.
    self->state_->position = static_cast<double>(at.count()) / 1000;
    self->state_->changed();
  });
  stateSubscription_ = player->playerStateStream().subscribe([weak, heard, generation](const university::ZuvoAudioState& state) {
    using university::ZuvoAudioProcessingState;
    std::shared_ptr<NativeMediaFilePlayback> self = weak.lock();
    const bool ended = state.processingState == ZuvoAudioProcessingState::completed ||
                       state.processingState == ZuvoAudioProcessingState::failed;
    if (!ended || !self || !self->current(generation, heard.lock())) return;
    NativeMediaPlayerState& page = *self->state_;
    page.playing = false;
    page.busy = false;
    page.status = state.processingState == ZuvoAudioProcessingState::completed ? kFinished : kNotPlayable;
    page.changed();
  });
}

Task<void> NativeMediaFilePlayback::openFile(std::string path) {
  // Keeps this object alive while the coroutine is suspended, even if its owner lets go.
  std::shared_ptr<NativeMediaFilePlayback> self = shared_from_this();
  Task<void> stopping = stopFile(false);
  // stopFile() is no coroutine and has raised fileGeneration_ by the time it returns, so this is
  // the number of this very opening. If a second file is opened during the wait, the number moves
  // on and this call returns below.
  const int generation = fileGeneration_;
  co_await std::move(stopping);
  if (!state_->shown() || generation != fileGeneration_) co_return;
  if (!stuck_.empty()) {
    state_->busy = false;
    state_->status = kStuck;
    state_->changed();
    co_return;
  }
  Player player(create_());
  player_ = player;
  // Listening starts before the file is set, so that events during loading are heard as well.
  listenTo(player, generation);
  bool failed = false;
  try {
    Task<platform::Milliseconds> selecting = player->setFilePath(path);
    const platform::Milliseconds duration = co_await std::move(selecting);
    if (!current(generation, player)) co_return;
    state_->duration = static_cast<double>(duration.count()) / 1000;
    state_->changed();
    Task<void> starting = player->play();
    co_await std::move(starting);
    if (!current(generation, player)) co_return;
    Task<void> sounding = player->ready();
    co_await std::move(sounding);
    if (!current(generation, player)) co_return;
    // Set only once ready() has finished; until then the page does not claim to be playing.
    state_->playing = true;
    state_->busy = false;
    state_->status = kPlaying;
    state_->changed();
  } catch (...) {
    failed = true;
  }
  // A failure of a player that has been replaced stays silent, because the status now belongs to
  // the newer action.
  if (failed && current(generation, player)) {
    state_->playing = false;
    state_->busy = false;
    state_->status = kUnreadableFile;
    state_->changed();
  }
}

Task<void> NativeMediaFilePlayback::toggleFile(std::function<Task<void>()> reopen) {
  std::shared_ptr<NativeMediaFilePlayback> self = shared_from_this();
  if (state_->busy || !state_->foreground || !state_->visible || !state_->accountCurrent()) co_return;
  Player player = player_;
  if (!player || player->duration().count() == 0) {
    // Nothing loaded (after Stop, for one): the file opens again.
    Task<void> opening = reopen();
    co_await std::move(opening);
    co_return;
  }
  const int generation = fileGeneration_;
  // Remembered before the wait, since the stream callback can clear playing in the meantime.
  const bool was = state_->playing;
  state_->busy = true;
  state_->changed();
  bool failed = false;
  try {
    if (was) {
      Task<void> pausing = player->pause();
      co_await std::move(pausing);
    } else {
      Task<void> starting = player->play();
      co_await std::move(starting);
      if (current(generation, player)) {
        Task<void> sounding = player->ready();
        co_await std::move(sounding);
      }
    }
    if (current(generation, player)) {
      state_->playing = !was;
      state_->status = was ? kPaused : kPlaying;
    }
  } catch (...) {
    failed = true;
  }
  // When overtaken, busy is left alone too: it now belongs to the newer action.
  if (!current(generation, player)) co_return;
  if (failed) {
    state_->playing = false;
    state_->status = kNotChanged;
  }
  state_->busy = false;
  state_->changed();
}

Task<void> NativeMediaFilePlayback::seekFile(double seconds) {
  std::shared_ptr<NativeMediaFilePlayback> self = shared_from_this();
  Player player = player_;
  if (!player || state_->busy || !state_->foreground || !state_->visible) co_return;
  const int generation = fileGeneration_;
  const bool was = state_->playing;
  state_->busy = true;
  state_->changed();
  bool failed = false;
  try {
    // Rounded to the nearest millisecond: 12.3456 seconds becomes 12346.
    Task<void> seeking = player->seek(platform::Milliseconds(std::llround(seconds * 1000)));
    co_await std::move(seeking);
    if (current(generation, player)) {
      if (was) {
        Task<void> sounding = player->ready();
        co_await std::move(sounding);
      }
      // The position is read back from the player, which need not have landed exactly on the
      // requested point.
      if (current(generation, player)) state_->position = static_cast<double>(player->position().count()) / 1000;
    }
  } catch (...) {
    failed = true;
  }
  if (!current(generation, player)) co_return;
  if (failed) {
    state_->playing = false;
    state_->status = kNotMoved;
  }
  state_->busy = false;
  state_->changed();
}

// Everything but the waiting happens during the call itself. openFile() passes false for updateUi,
// so that "stopping" and "stopped" sentences do not appear while a new file is being opened.
Task<void> NativeMediaFilePlayback::stopFile(bool updateUi) {
  const int generation = ++fileGeneration_;
  Player taken = std::move(player_);
  player_.reset();
  // Unsubscribed before the player is ended, so its last events no longer reach the page.
  positionSubscription_ = platform::Subscription();
  stateSubscription_ = platform::Subscription();
  // A copy, because retirementOf() and retire() change stuck_ during the loop. Players left over
  // from earlier stops are included, so each stop tries them again.
  std::set<Player> retiring = stuck_;
  if (taken) retiring.insert(taken);
  // Together: the stop before this one and the end of every player, one shared end per player.
  std::vector<Completer<void>> waits{fileWork_};
  for (const Player& player : retiring) waits.push_back(retirementOf(player));
  Completer<void> done;
  // Replaced only after the old completer has gone into waits, which makes successive stops finish
  // in order.
  fileWork_ = done;
  if (state_->attached() && updateUi) {
    state_->playing = false;
    state_->busy = false;
    state_->position = 0;
    state_->status = kStopping;
    state_->changed();
  }
  // Its outcome may be known at once (nothing was playing): it is shown after "Stopping…".
  platform::spawn(finishStop(shared_from_this(), std::move(waits), generation, updateUi, done), "Stopping audio");
  return awaitCompletion(done);
}

Task<void> NativeMediaFilePlayback::finishStop(std::shared_ptr<NativeMediaFilePlayback> self,
                                               std::vector<Completer<void>> waits, int generation, bool updateUi,
                                               Completer<void> done) {
  for (Completer<void>& wait : waits) co_await wait;
  NativeMediaPlayerState& page = *self->state_;
  // A newer stop or open has its own status to show, so only the latest generation writes here.
  if (page.attached() && updateUi && generation == self->fileGeneration_ && page.accountCurrent()) {
    page.status = self->stuck_.empty() ? kStopped : kStuck;
    page.changed();
  }
  // Completed even when nothing is shown, because openFile() and later stops wait for it.
  done.tryComplete();
}

Completer<void> NativeMediaFilePlayback::retirementOf(const Player& player) {
  auto running = retirements_.find(player);
  if (running != retirements_.end()) return running->second;
  // Entered before the end is attempted and removed by retire() on success, so a player still
  // ending counts as stuck too.
  stuck_.insert(player);
  Completer<void> done;
  // Registered before the spawn: retire() may finish at once, and its erase must find the entry,
  // or a finished one would remain and block later attempts.
  retirements_.emplace(player, done);
  platform::spawn(retire(shared_from_this(), player, done), "Ending an audio player");
  return done;
}

Task<void> NativeMediaFilePlayback::retire(std::shared_ptr<NativeMediaFilePlayback> self, Player player,
                                           Completer<void> done) {
  bool ended = false;
  try {
    Task<void> disposing = player->dispose();
    co_await std::move(disposing);
    ended = true;
  } catch (...) {
  }
  // stop() is the second resort when dispose() throws. If both throw, the player stays in stuck_
  // but its retirement is erased, so the next stopFile() starts a new attempt.
  if (!ended) {
    try {
      Task<void> stopping = player->stop();
      co_await std::move(stopping);
      ended = true;
    } catch (...) {
    }
  }
  if (ended) self->stuck_.erase(player);
  self->retirements_.erase(player);
  done.tryComplete();
}

}  // namespace diro::media
