#pragma once

// One workflow session with the merchant through the remote browser's merchant mode
// ("walmart.workflow.v1"). OstrelWalmartApi is the transport: it opens the browser session and
// sends each action with a fresh id. WalmartSession applies each reply (stage, observation,
// checkpoint), follows whether the workspace is shown, asks the service to remember the
// merchant sign-in and ends itself when the signed-in account changes. Every user-facing
// failure is one sentence in `message`; nothing is thrown to the screen and nothing is retried.
//
// One action at a time: an action that arrives while another is outstanding is dropped. Every
// outcome is applied only while the generation it started in is current (hiding the workspace,
// a change of account and closing start a new one) and the session is `owned`.
//
//   auto session = WalmartSession::create(scope, [auth] { return scopeOf(auth); },
//                                         std::make_shared<OstrelWalmartApi>(controller));
//   co_await session->connect();
//   co_await session->search("oat milk");

#include <diro/browser/ostrel_browser_controller.h>
#include <diro/platform/change_notifier.h>
#include <diro/platform/completer.h>
#include <diro/platform/json.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/shopping/walmart_workspace.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::shopping {

inline constexpr const char* kWalmartWorkflowProtocol = "walmart.workflow.v1";
inline constexpr const char* kWalmartCouldNotConnect = "Walmart could not connect. Your native workspace is kept here.";
inline constexpr const char* kWalmartStepNotConfirmed = "We could not confirm this step. Check the connection and try again.";
inline constexpr const char* kWalmartUnsupportedPage = "This step needs a supported Walmart page. Your place is kept.";
inline constexpr const char* kWalmartReopenConnection = "The Walmart connection needs to be reopened.";
inline constexpr const char* kWalmartSessionRemembered =
    "This Walmart session will be saved encrypted when it closes. You can forget it here.";
inline constexpr const char* kWalmartSessionNotRemembered = "The Walmart session could not be remembered.";
inline constexpr const char* kWalmartAccountChanged = "Account changed. Reopen Walmart for your current account.";

class OstrelWalmartApi {
 public:
  explicit OstrelWalmartApi(std::shared_ptr<browser::OstrelBrowserController> controller)
      : controller_(std::move(controller)) {}

  browser::OstrelBrowserController& controller() const { return *controller_; }
  const std::shared_ptr<browser::OstrelBrowserController>& sharedController() const { return controller_; }

  // Without a browser session yet: asks whether the merchant account is remembered, then opens
  // a session with the action "account" and that flag. With one it does nothing.
  platform::Task<void> connect();
  // One workflow action with a fresh UUID (version 4) as its id; the reply object.
  platform::Task<platform::Json> command(std::string kind, platform::OrderedJson payload);
  platform::Task<void> close();

 private:
  std::shared_ptr<browser::OstrelBrowserController> controller_;
};

class WalmartSession : public platform::ChangeNotifier, public std::enable_shared_from_this<WalmartSession> {
 public:
  // The account scope now (the signed-in user id, or "signed-out-local").
  using ScopeProbe = std::function<std::string()>;

  static std::shared_ptr<WalmartSession> create(std::string ownerScope, ScopeProbe scopeProbe,
                                                std::shared_ptr<OstrelWalmartApi> api);

  // Starts the connection once; every call waits for the same one, which never fails. Not
  // owned: completes at once and starts nothing.
  platform::Task<void> connect();
  // One action and its reply; dropped unless owned, connected and not busy.
  platform::Task<void> act(std::string kind, platform::OrderedJson payload = platform::OrderedJson::object());
  platform::Task<void> resume() { return act("resume"); }
  platform::Task<void> search(std::string query);
  platform::Task<void> navigate(WalmartTab tab);
  // Records whether the workspace is shown and tells the service (after the connection);
  // completes when this visibility step has run.
  platform::Task<void> setVisible(bool visible);
  platform::Task<void> rememberSession();
  // Ends the session for good when the account scope is no longer the owner's.
  void identityChanged();
  // Ends the session once; every call waits for the same closing.
  platform::Task<void> close();

  WalmartStage stage() const { return stage_; }
  const std::optional<WalmartCheckpoint>& checkpoint() const { return checkpoint_; }
  const std::optional<platform::Json>& observation() const { return observation_; }
  const std::optional<std::string>& message() const { return message_; }
  bool busy() const { return busy_; }
  bool visible() const { return visible_; }
  bool connectionStarted() const { return connection_.has_value(); }
  bool owned() const;
  OstrelWalmartApi& api() const { return *api_; }
  // The observation's "kind" text, or empty.
  std::string observationKind() const;
  // The observation's "challengeId" as it came (null without one).
  platform::OrderedJson challengeId() const;

  // Public for make_shared only; use create().
  struct Private {
    explicit Private() = default;
  };
  WalmartSession(Private, std::string ownerScope, ScopeProbe scopeProbe, std::shared_ptr<OstrelWalmartApi> api);

 private:
  // Whether an outcome of work begun with `ticket` may still be applied.
  bool current(const platform::LifetimeTicket& ticket) const { return ticket.holds() && owned(); }
  void notify();
  void nextGeneration();
  static platform::Task<void> connectStep(std::shared_ptr<WalmartSession> self, platform::Completer<void> done);
  static platform::Task<void> actStep(std::shared_ptr<WalmartSession> self, platform::LifetimeTicket ticket,
                                      std::string kind, platform::OrderedJson payload);
  static platform::Task<void> visibilityStep(std::shared_ptr<WalmartSession> self, platform::Completer<void> previous,
                                             platform::Completer<void> done);
  static platform::Task<void> rememberStep(std::shared_ptr<WalmartSession> self, platform::LifetimeTicket ticket);
  static platform::Task<void> closeStep(std::shared_ptr<WalmartSession> self,
                                        platform::Completer<std::exception_ptr> done);
  // Applies a reply begun under `ticket`; FormatError for a reply that cannot be applied.
  void apply(const platform::Json& reply, const platform::LifetimeTicket& ticket);

  std::string ownerScope_;
  ScopeProbe scopeProbe_;
  std::shared_ptr<OstrelWalmartApi> api_;
  WalmartStage stage_ = WalmartStage::browsing;
  std::optional<WalmartCheckpoint> checkpoint_;
  std::optional<platform::Json> observation_;
  std::optional<std::string> message_;
  bool busy_ = false;
  bool closed_ = false;
  bool visible_ = true;
  std::optional<platform::Completer<void>> connection_;
  // Completes with the closing's failure, or null.
  std::optional<platform::Completer<std::exception_ptr>> closing_;
  platform::Completer<void> visibilityChain_;
  // Its generation is the session's: every step holds a ticket of the generation it began in.
  platform::Lifetime generation_;
};

}  // namespace diro::shopping
