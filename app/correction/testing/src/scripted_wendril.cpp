/*
 * Plays the native end of the channel: each call is recorded, then held or answered from the
 * script, over the same messenger the channel engine is attached to.
 */
#include <diro/correction/testing/scripted_wendril.h>

namespace diro::correction::testing {

ScriptedWendril::ScriptedWendril(platform::Clock* clock)
    : channelEngine(DiroMethodChannelWendrilTextEngine::Dependencies{clock}) {
  native_.setMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    WendrilRequest request{call.arguments.member("text")->get<std::string>(),
                           call.arguments.member("contextFlags")->integer()};
    // Recorded before the hold check, so tests can see held requests too.
    requests.push_back(request);
    if (hold) {
      held.push_back(std::move(result));
      return;
    }
    // Without a script the reply has no edits and gives text length 0, whatever the request's
    // text.
    const engine::MethodResponse response = script ? script(request) : engine::MethodResponse::success(reply(0, {}));
    if (response.kind == engine::MethodResponse::Kind::success) {
      result->success(response.value);
    } else if (response.kind == engine::MethodResponse::Kind::error) {
      result->error(response.code, response.message);
    } else {
      result->notImplemented();
    }
  });
  channelEngine.attach(engine::MessengerEndpoint(messenger_, engine::MessengerSide::application));
}

void ScriptedWendril::releaseHeld() {
  // Cleared first, so that a request made in response to one of these answers is answered at once
  // instead of being held.
  hold = false;
  // Answered from a local list: an answer may lead the engine to ask again at once.
  std::vector<std::unique_ptr<engine::MethodResult>> answering = std::move(held);
  held.clear();
  for (auto& result : answering) result->success(reply(0, {}));
}

}  // namespace diro::correction::testing
