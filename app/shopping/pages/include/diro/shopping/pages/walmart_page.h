#pragma once

// DiroWalmartPage: the native shopping workspace for the merchant Walmart. It keeps the user's
// draft (search text, tab, simulated tracking step) per account scope and, when it is given a
// WalmartSession, shows the merchant's page as the remote browser streams it, with native
// controls around it: search, item selection, product and cart review, sign-in steps and
// verification. Without a session it runs in its local mode: the draft, the tabs and the
// simulated order tracking work, and every control that needs the merchant stays disabled or
// says how to connect. A change of account turns the whole body into one sentence until the
// workspace is reopened.
//
//   auto page = std::make_unique<DiroWalmartPage>(scope, probe, auth, nullptr);   // local mode

#include <diro/platform/change_notifier.h>
#include <diro/platform/preferences.h>
#include <diro/shopping/walmart_session.h>
#include <diro/shopping/walmart_workspace.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::shopping {

struct DiroWalmartPageDependencies {
  // The draft's store; the application's preference store when null.
  platform::PreferenceStore* preferences = nullptr;
};

class DiroWalmartPage : public Gtk::Box {
 public:
  // The account scope now: the signed-in user id, or "signed-out-local".
  using ScopeProbe = std::function<std::string()>;

  using Dependencies = DiroWalmartPageDependencies;

  // ArgumentError "A bounded account scope is required." for a scope the draft store refuses.
  // `accountController` (the app's account session) must outlive the page; it is only listened
  // to. The page closes `session` when it goes.
  DiroWalmartPage(std::string accountScope, ScopeProbe scopeProbe, platform::Listenable& accountController,
                  std::shared_ptr<WalmartSession> session, Dependencies dependencies = {});
  ~DiroWalmartPage() override;

  // What the page holds now (for its tests).
  const WalmartWorkspace& workspace() const;
  const std::optional<std::string>& message() const;
  bool loading() const;

  class State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace diro::shopping
