#pragma once

// A chat pane's account over a signed-in test account whose signing out, or another user's
// signing in, a test plays: the pane sees the user the test says, and its calls still go to
// the real controller (so they fail for any other user, as they would).
//
//   PlayableAccount session(user.controller, user.uid);
//   DiroChatPaneState pane(persona, session.account(), services);
//   session.signOut();

#include <diro/platform/change_notifier.h>
#include <diro/shell/chat_pane_state.h>

#include <memory>
#include <optional>
#include <string>

namespace diro::testing {

using shell::DiroChatPaneState;

class PlayableAccount : public platform::ChangeNotifier {
 public:
  PlayableAccount(std::shared_ptr<accounts::DiroAuthController> controller, std::string uid)
      : controller_(std::move(controller)), uid_(std::move(uid)) {}

  DiroChatPaneState::Account account() {
    DiroChatPaneState::Account account = DiroChatPaneState::Account::of(controller_);
    account.status = [this] {
      return signedIn_ ? accounts::DiroAuthStatus::signedIn : accounts::DiroAuthStatus::signedOut;
    };
    account.uid = [this]() -> std::optional<std::string> {
      if (!signedIn_) return std::nullopt;
      return otherUser_.value_or(uid_);
    };
    account.changes = this;
    return account;
  }

  void signOut() {
    signedIn_ = false;
    notifyListeners();
  }
  // Another account is signed in as far as the pane can tell.
  void switchTo(std::string uid) {
    otherUser_ = std::move(uid);
    notifyListeners();
  }

 private:
  std::shared_ptr<accounts::DiroAuthController> controller_;
  std::string uid_;
  bool signedIn_ = true;
  std::optional<std::string> otherUser_;
};

}  // namespace diro::testing
