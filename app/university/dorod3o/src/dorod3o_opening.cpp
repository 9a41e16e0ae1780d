/*
 * Builds a Dorod 3O client and session bound to the account signed in at the time of the call,
 * giving both the same way to read the current account.
 */
#include <diro/university/dorod3o/dorod3o_session.h>

namespace diro::university {

std::shared_ptr<Dorod3oSession> openDorod3oSession(std::shared_ptr<accounts::DiroAuthController> auth,
                                                   Dorod3oClient::Dependencies dependencies, std::string origin) {
  // With nobody signed in the id is empty, and the session then starts already ended.
  const std::string uid = auth->uid().value_or("");
  // Read afresh each time: the session and its client compare it with the captured id.
  Dorod3oClient::AccountIdProvider accountId = [weak = std::weak_ptr(auth)]() -> std::optional<std::string> {
    const std::shared_ptr<accounts::DiroAuthController> controller = weak.lock();
    return controller ? controller->uid() : std::nullopt;
  };
  // Asks for the token of the captured uid, not of whoever is signed in when a request runs.
  Dorod3oClient::TokenProvider token = [auth, uid] { return auth->requireIdTokenForUid(uid); };
  auto client = std::make_shared<Dorod3oClient>(Dorod3oClient::Setup{.accountId = uid,
                                                                     .accountIdProvider = accountId,
                                                                     .tokenProvider = std::move(token),
                                                                     .origin = std::move(origin),
                                                                     .dependencies = std::move(dependencies)});
  // The client received a copy of accountId above, so it can be moved here.
  return Dorod3oSession::create(auth, std::move(client), std::move(accountId), uid);
}

}  // namespace diro::university
