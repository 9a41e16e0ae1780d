#pragma once

// What the root view, the tab host and the home's chat panes use of the session controller: its
// status, the signed-in user, its change notifications, the identity token of a given user and
// its authenticated backend calls. The application hands them the real DiroAuthController
// through DiroAuthControllerSession; tests hand a fake.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/shell/chat_pane_state.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/change_notifier.h>

#include <memory>
#include <optional>
#include <string>

namespace diro::shell {

using accounts::DiroAuthStatus;

class DiroShellSession {
 public:
  virtual ~DiroShellSession() = default;
  virtual DiroAuthStatus status() const = 0;
  virtual std::optional<std::string> uid() const = 0;
  // Notified at the start and end of every restore and every action.
  virtual platform::Listenable& changes() = 0;
  // A usable identity token of exactly that user; StateError when another one is signed in
  // before or after the wait for it (DiroAuthController::requireIdTokenForUid).
  virtual platform::Task<std::string> requireIdTokenForUid(std::string uid) = 0;
  virtual platform::Task<platform::Json> callAuthenticated(std::string functionName, platform::Json data) = 0;
  virtual platform::Task<platform::Json> callAuthenticatedForUid(std::string uid, std::string functionName,
                                                                 platform::Json data) = 0;
};

class DiroAuthControllerSession final : public DiroShellSession {
 public:
  explicit DiroAuthControllerSession(std::shared_ptr<accounts::DiroAuthController> controller)
      : controller_(std::move(controller)) {}

  DiroAuthStatus status() const override { return controller_->status(); }
  std::optional<std::string> uid() const override { return controller_->uid(); }
  platform::Listenable& changes() override { return *controller_; }
  platform::Task<std::string> requireIdTokenForUid(std::string uid) override {
    return controller_->requireIdTokenForUid(std::move(uid));
  }
  platform::Task<platform::Json> callAuthenticated(std::string functionName, platform::Json data) override {
    return controller_->callAuthenticated(std::move(functionName), std::move(data));
  }
  platform::Task<platform::Json> callAuthenticatedForUid(std::string uid, std::string functionName,
                                                         platform::Json data) override {
    return controller_->callAuthenticatedForUid(std::move(uid), std::move(functionName), std::move(data));
  }
  accounts::DiroAuthController& controller() { return *controller_; }

 private:
  std::shared_ptr<accounts::DiroAuthController> controller_;
};

// A chat pane's account over `session`: the pane follows its status and user, and takes the
// token of the user who owns a message from its requireIdTokenForUid.
DiroChatPaneState::Account chatPaneAccountOf(std::shared_ptr<DiroShellSession> session);

}  // namespace diro::shell
