#pragma once

// DiroYoutubePlaybackControl: the application's side of the runner's embedded video player
// ("diro/youtube_player") as far as the rest of the shell needs it: closing whatever plays,
// before a phone call takes the audio.
//
//   DiroYoutubePlaybackControl::instance().attach(host->messenger());   // at start-up
//   co_await DiroYoutubePlaybackControl::instance().interrupt();

#include <diro/platform/task.h>
#include <diro_engine/method_channel.h>

#include <optional>

namespace diro::media {

class DiroYoutubePlaybackControl {
 public:
  static constexpr const char* kChannel = "diro/youtube_player";

  // The process-wide control, made at the first use.
  static DiroYoutubePlaybackControl& instance();

  // Calls go to the runner through `endpoint` from now on; none: nowhere.
  void attach(std::optional<engine::MessengerEndpoint> endpoint);

  // Asks the runner to close the player and waits for its answer. Never fails: a runner
  // without the player (no handler, not implemented), an error reply or no messenger at all
  // leave nothing to close.
  platform::Task<void> interrupt();

 private:
  DiroYoutubePlaybackControl() = default;
  std::optional<engine::MethodChannel> channel_;
};

}  // namespace diro::media
