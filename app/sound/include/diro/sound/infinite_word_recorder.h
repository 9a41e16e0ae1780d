#pragma once

// DiroInfiniteWordRecorder: appends each reply of the three scripture personas of the chat to
// the shared, ever-growing "aleph" book the backend keeps. The chat pane makes one for every
// message it sends, bound to the signed-in user's authenticated backend calls, and hands it
// the reply when it arrives; the pane handles a failure itself.

#include <diro/platform/json.h>
#include <diro/platform/task.h>

#include <functional>
#include <string>

namespace diro::sound {

// (user id, function name, data) -> the function's result: in the shell,
// DiroAuthController::callAuthenticatedForUid.
using DiroAuthenticatedCall =
    std::function<platform::Task<platform::Json>(std::string userId, std::string functionName, platform::Json data)>;

class DiroInfiniteWordRecorder {
 public:
  static constexpr const char* kSignInFirst = "Sign in before recording this response.";

  explicit DiroInfiniteWordRecorder(DiroAuthenticatedCall call) : call_(std::move(call)) {}

  // Appends `reply` (trimmed) for the personas "kaelo", "word" and "god" (any case, around
  // spaces, "Living " before the name); nothing for any other persona or an empty reply.
  // StateError kSignInFirst for an empty user id or a blank turn id; the call's own failure
  // passes on unchanged.
  platform::Task<void> recordConversation(std::string personaId, std::string userId, std::string turnId,
                                          std::string reply) const;

 private:
  DiroAuthenticatedCall call_;
};

}  // namespace diro::sound
