/*
 * Presents a shell session to the chat pane as an account made of callbacks that forward to the
 * session.
 */
#include <diro/shell/shell_session.h>

namespace diro::shell {

DiroChatPaneState::Account chatPaneAccountOf(std::shared_ptr<DiroShellSession> session) {
  DiroChatPaneState::Account account;
  account.status = [session] { return session->status(); };
  account.uid = [session] { return session->uid(); };
  // A plain pointer into the session: it stays good as long as one of the callbacks, which share
  // ownership, is alive.
  account.changes = &session->changes();
  account.requireIdTokenForUid = [session](std::string uid) { return session->requireIdTokenForUid(std::move(uid)); };
  account.call = [session](std::string name, platform::Json data) {
    return session->callAuthenticated(std::move(name), std::move(data));
  };
  account.callForUid = [session](std::string uid, std::string name, platform::Json data) {
    return session->callAuthenticatedForUid(std::move(uid), std::move(name), std::move(data));
  };
  return account;
}

}  // namespace diro::shell
