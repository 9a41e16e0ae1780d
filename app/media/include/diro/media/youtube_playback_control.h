#pragma once

// DiroYoutubePlaybackControl: the application's one end of the runner's embedded video player
// ("diro/youtube_player"). The player page that sent the latest "open" is the active player:
// only it sends commands, and the runner's "state" calls go to it alone. The home screen calls
// interrupt() when a phone call begins, which closes whatever plays.
//
//   DiroYoutubePlaybackControl::instance().attach(host->messenger());   // at start-up
//   co_await DiroYoutubePlaybackControl::instance().interrupt();

#include <diro/platform/task.h>
#include <diro_engine/method_channel.h>

#include <optional>
#include <string>

namespace diro::media {

class DiroYoutubePlaybackControl {
 public:
  static constexpr const char* kChannel = "diro/youtube_player";

  // What an active player page hears.
  class Player {
   public:
    virtual ~Player() = default;
    // A text the runner sent with "state".
    virtual void receiveState(const std::string& text) = 0;
    // interrupt() closed the runner's player.
    virtual void interrupted() = 0;
  };

  enum class Reply { delivered, noHandler, refused };

  // The process-wide control, made at the first use.
  static DiroYoutubePlaybackControl& instance();

  // Calls go to the runner through `endpoint` from now on; none: nowhere (as a runner
  // without the player).
  void attach(std::optional<engine::MessengerEndpoint> endpoint);

  // Sends a call and waits for the runner's answer: no handler (none registered, not
  // implemented, no messenger) or an error reply.
  platform::Task<Reply> send(std::string method, engine::EncodableValue arguments = {});

  // The player that sent the latest "open" receives the runner's states from now on; null
  // leaves the channel without a handler.
  void setActivePlayer(Player* player);
  Player* activePlayer() const { return active_; }

  // Asks the runner to close the player and waits for its answer; the active page then shows
  // that it stopped. A runner without the player, an error reply or no messenger at all
  // leave nothing to close.
  platform::Task<void> interrupt();

 private:
  DiroYoutubePlaybackControl() = default;
  void installHandler();

  std::optional<engine::MethodChannel> channel_;
  Player* active_ = nullptr;
};

}  // namespace diro::media
