#pragma once

// The stream mode of the native media player: a recording given as bytes (or a playback made
// ready elsewhere) played by the sound system's stream player, a process fed through its
// standard input. As with files, there is one current playback, every stop waits for the one
// before it, a playback that would not end stays stuck and blocks new starts, and
// `_streamGeneration` decides which operation still owns the page. A playback delivered after
// the page moved on is stopped at once.

#include "native_media_state.h"

#include <diro/media/pages/native_media_player_screen.h>
#include <diro/platform/completer.h>
#include <diro/platform/task.h>
#include <diro/sound/radio_playback.h>

#include <map>
#include <memory>
#include <set>

namespace diro::media {

class NativeMediaStreamPlayback : public std::enable_shared_from_this<NativeMediaStreamPlayback> {
 public:
  using Playback = std::shared_ptr<sound::DiroRadioPlayback>;

  // With `startPlayback` the page plays what it yields; otherwise `openStream`'s bytes go to
  // `startRadioStream` (empty: diroStartRadioStream).
  NativeMediaStreamPlayback(std::shared_ptr<NativeMediaPlayerState> state, DiroMediaStreamOpener openStream,
                            DiroMediaPlaybackStarter startPlayback, DiroRadioStreamStarter startRadioStream);

  platform::Task<void> startStream();
  platform::Task<void> toggleStream();
  platform::Task<void> stopStream(bool updateUi = true);

  bool hasPlayback() const { return static_cast<bool>(playback_); }
  bool hasStuckPlaybacks() const { return !stuck_.empty(); }

 private:
  // A start that has not delivered its playback yet.
  struct Delivery {
    Playback playback;
    std::exception_ptr failure;
  };
  using PendingStart = std::shared_ptr<platform::Completer<Delivery>>;

  bool current(int generation) const;
  platform::Task<Playback> beginStart(int generation);
  platform::Completer<void> retirementOf(const Playback& playback);
  static platform::Task<void> retire(std::shared_ptr<NativeMediaStreamPlayback> self, Playback playback,
                                     platform::Completer<void> done);
  static platform::Task<void> deliver(platform::Task<Playback> starting, PendingStart pending);
  static platform::Task<void> finishStop(std::shared_ptr<NativeMediaStreamPlayback> self,
                                         std::vector<platform::Completer<void>> waits, PendingStart pending,
                                         int generation, bool updateUi, platform::Completer<void> done);

  std::shared_ptr<NativeMediaPlayerState> state_;
  DiroMediaStreamOpener openStream_;
  DiroMediaPlaybackStarter startPlayback_;
  DiroRadioStreamStarter startRadioStream_;
  Playback playback_;
  PendingStart pendingPlayback_;
  int streamGeneration_ = 0;
  std::set<Playback> stuck_;
  // The recorded retirement of each playback; it does not keep the playback alive.
  struct Recorded {
    std::weak_ptr<sound::DiroRadioPlayback> playback;
    platform::Completer<void> retirement;
  };
  std::map<const sound::DiroRadioPlayback*, Recorded> retirements_;
  platform::Completer<void> streamWork_;
};

}  // namespace diro::media
