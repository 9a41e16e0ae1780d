/*
 * Ties a collaboration to the account signed in when it is made, while holding the auth controller
 * weakly so that the collaboration does not keep it alive.
 */
#include <diro/messenger/account_collaboration.h>

#include <diro/platform/errors.h>

namespace diro::messenger {

std::shared_ptr<DiroSocialCollaboration> makeAccountCollaboration(
    const std::shared_ptr<accounts::DiroAuthController>& auth,
    DiroSocialCollaboration::ConversationOpener conversationOpener) {
  std::weak_ptr<accounts::DiroAuthController> session = auth;
  // Read once, so auth must not be null. Later calls go out for this uid even if the controller's
  // uid has changed.
  std::string owner = auth->uid().value_or("");
  auto caller = [session, owner](std::string functionName,
                                 platform::Json arguments) -> platform::Task<platform::Json> {
    // The locked pointer lives in the coroutine frame and keeps the controller alive until the
    // awaited call finishes.
    std::shared_ptr<accounts::DiroAuthController> controller = session.lock();
    if (!controller) throw StateError(DiroSocialCollaboration::kSignInAgain);
    co_return co_await controller->callAuthenticatedForUid(owner, std::move(functionName),
                                                           std::move(arguments));
  };
  auto currentUid = [session]() -> std::optional<std::string> {
    // Asks the controller afresh each time, and reports no uid once it is gone instead of throwing
    // as the caller does.
    std::shared_ptr<accounts::DiroAuthController> controller = session.lock();
    return controller ? controller->uid() : std::nullopt;
  };
  return std::make_shared<DiroSocialCollaboration>(std::move(caller), std::move(conversationOpener),
                                                   std::move(currentUid));
}

}  // namespace diro::messenger
