#pragma once

// The file audio mode of the native media player: an audio file played by the university's
// audio player (an outside process). There is at most one current player; every stop takes
// it, and each stop waits for the one before it, so a new player never plays beside one that
// is still being ended. A player that could not be ended stays in the stuck set, and nothing
// new starts until a later stop manages to end it. `_fileGeneration` decides which operation
// still owns the page: one that finds it changed after a wait leaves the page alone.

#include "native_media_state.h"

#include <diro/platform/completer.h>
#include <diro/platform/signal.h>
#include <diro/platform/task.h>
#include <diro/university/zuvo_audio_player.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace diro::media {

class NativeMediaFilePlayback : public std::enable_shared_from_this<NativeMediaFilePlayback> {
 public:
  // An empty factory makes the default player.
  NativeMediaFilePlayback(std::shared_ptr<NativeMediaPlayerState> state, university::ZuvoAudioPlayerFactory create);

  // Ends any earlier player, then plays `path` with a new one.
  platform::Task<void> openFile(std::string path);
  // Pauses or resumes the current player; without one (after Stop) `reopen` opens the file
  // again.
  platform::Task<void> toggleFile(std::function<platform::Task<void>()> reopen);
  platform::Task<void> seekFile(double seconds);
  // Takes the current player and ends it with every stuck one; completes when they are gone
  // or given up. With `updateUi` the page shows "Stopping…" at once and the outcome after.
  platform::Task<void> stopFile(bool updateUi = true);

  bool hasStuckPlayers() const { return !stuck_.empty(); }
  bool hasPlayer() const { return static_cast<bool>(player_); }

 private:
  using Player = std::shared_ptr<university::ZuvoAudioPlayer>;

  bool current(int generation, const Player& player) const;
  void listenTo(const Player& player, int generation);
  platform::Completer<void> retirementOf(const Player& player);
  static platform::Task<void> retire(std::shared_ptr<NativeMediaFilePlayback> self, Player player,
                                     platform::Completer<void> done);
  static platform::Task<void> finishStop(std::shared_ptr<NativeMediaFilePlayback> self,
                                         std::vector<platform::Completer<void>> waits, int generation, bool updateUi,
                                         platform::Completer<void> done);

  std::shared_ptr<NativeMediaPlayerState> state_;
  university::ZuvoAudioPlayerFactory create_;
  Player player_;
  platform::Subscription positionSubscription_;
  platform::Subscription stateSubscription_;
  int fileGeneration_ = 0;
  std::set<Player> stuck_;
  std::map<Player, platform::Completer<void>> retirements_;
  platform::Completer<void> fileWork_;
};

}  // namespace diro::media
