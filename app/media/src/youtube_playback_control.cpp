/*
 * Carries messages between a player page and the player behind one method channel. Commands go out
 * through `send`, which turns the answer into a `Reply`; state texts come back through the
 * channel's handler to the active player. Attaching a channel and choosing the player may happen
 * in either order, because both end in `installHandler`, which needs the two of them.
 */
#include <diro/media/youtube_playback_control.h>

#include <diro/platform/completer.h>

namespace diro::media {

DiroYoutubePlaybackControl& DiroYoutubePlaybackControl::instance() {
  static DiroYoutubePlaybackControl control;
  return control;
}

void DiroYoutubePlaybackControl::attach(std::optional<engine::MessengerEndpoint> endpoint) {
  // The old handler captures `this`, so it is taken off before its channel goes; without a new
  // endpoint, `send` then answers `noHandler`.
  if (channel_) channel_->setMethodCallHandler({});
  channel_.reset();
  if (endpoint) channel_.emplace(*endpoint, kChannel);
  installHandler();
}

void DiroYoutubePlaybackControl::setActivePlayer(Player* player) {
  active_ = player;
  installHandler();
}

void DiroYoutubePlaybackControl::installHandler() {
  if (!channel_) return;
  if (!active_) {
    channel_->setMethodCallHandler({});
    return;
  }
  channel_->setMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    // Answered before the checks, so a message that is then ignored still gets its reply.
    result->success();
    if (call.method != "state" || !call.arguments.is<std::string>() || !active_) return;
    active_->receiveState(call.arguments.get<std::string>());
  });
}

platform::Task<DiroYoutubePlaybackControl::Reply> DiroYoutubePlaybackControl::send(std::string method,
                                                                                    engine::EncodableValue arguments) {
  if (!channel_) co_return Reply::noHandler;
  platform::Completer<engine::MethodResponse> answered;
  channel_->invokeMethod(method, arguments,
                         [answered](engine::MethodResponse response) mutable { answered.tryComplete(std::move(response)); });
  engine::MethodResponse response = co_await answered;
  switch (response.kind) {
    case engine::MethodResponse::Kind::success: co_return Reply::delivered;
    case engine::MethodResponse::Kind::error: co_return Reply::refused;
    case engine::MethodResponse::Kind::notImplemented: co_return Reply::noHandler;
  }
  co_return Reply::noHandler;
}

platform::Task<void> DiroYoutubePlaybackControl::interrupt() {
  // The reply is dropped, and `active_` is read after the wait, so the page told is the one active
  // by then.
  platform::Task<Reply> closing = send("interrupt");
  (void)co_await std::move(closing);
  // The runner has closed its player: the page that owned it no longer shows it playing.
  if (active_) active_->interrupted();
}

}  // namespace diro::media
