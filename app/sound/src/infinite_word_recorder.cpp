/*
 * Sends a persona's reply to the backend as a verse, but only for three personas and only when the
 * reply has text.
 */
#include <diro/sound/infinite_word_recorder.h>

#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>

namespace diro::sound {

platform::Task<void> DiroInfiniteWordRecorder::recordConversation(std::string personaId, std::string userId,
                                                                  std::string turnId, std::string reply) const {
  // The copy lives in the coroutine, so the call does not depend on this object after a
  // suspension.
  DiroAuthenticatedCall call = call_;
  std::string persona = platform::diroLowerCased(platform::diroTrimmedText(personaId));
  // "Living Kaelo" becomes "kaelo"; 7 is the length of "living ".
  if (const std::size_t living = persona.find("living "); living != std::string::npos) persona.erase(living, 7);
  if (persona != "kaelo" && persona != "word" && persona != "god") co_return;
  const std::string text = platform::diroTrimmedText(reply);
  if (text.empty()) co_return;
  // Checked last, so skipped replies end quietly even without a user.
  if (userId.empty() || platform::diroIsBlank(turnId)) throw StateError(kSignInFirst);
  platform::Json data = {{"book", "aleph"}, {"text", text}, {"sourceId", "diro:" + userId + ":aleph:" + turnId}};
  co_await call(userId, "appendInfiniteWordVerse", std::move(data));
}

}  // namespace diro::sound
