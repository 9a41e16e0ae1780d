#include <diro/media/youtube_playback_control.h>

#include <diro/platform/completer.h>

namespace diro::media {

DiroYoutubePlaybackControl& DiroYoutubePlaybackControl::instance() {
  static DiroYoutubePlaybackControl control;
  return control;
}

void DiroYoutubePlaybackControl::attach(std::optional<engine::MessengerEndpoint> endpoint) {
  channel_.reset();
  if (endpoint) channel_.emplace(*endpoint, kChannel);
}

platform::Task<void> DiroYoutubePlaybackControl::interrupt() {
  if (!channel_) co_return;
  platform::Completer<void> answered;
  channel_->invokeMethod("interrupt", {}, [answered](engine::MethodResponse) mutable { answered.tryComplete(); });
  co_await answered;
}

}  // namespace diro::media
