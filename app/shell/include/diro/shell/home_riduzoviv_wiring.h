#pragma once

// What the home hands a Riduzoviv report job of one user: the capability table (the phone's own
// capabilities first, then the apps') and the client's context map. Every capability call, token
// and backend call of the table passes one account check: the job still open and its user
// still signed in, else "Account changed.".
//
//   DiroHomeRiduzovivWiring wiring = diroHomeRiduzovivWiring({.session = auth, .uid = uid, ...});
//   RiduzovivClient::create({.capabilities = wiring.capabilities,
//                            .resourceContext = wiring.resources, ...});

#include <diro/accounts/diro_auth_controller.h>
#include <diro/coordinator/riduzoviv_capabilities.h>
#include <diro/coordinator/riduzoviv_store.h>
#include <diro/platform/json.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::accounts {
class DiroOstrelConquerorContext;
}
namespace diro::devices {
class OstrelLocalContext;
}
namespace diro::vuruza {
class VuruzaSession;
}

namespace diro::shell {

struct DiroHomeRiduzovivSources {
  std::shared_ptr<accounts::DiroAuthController> session;
  // The user the job is for.
  std::string uid;
  // False once the job has closed.
  std::function<bool()> active;
  // The user's store: its checkpoint and receipts.
  std::shared_ptr<coordinator::RiduzovivStore> store;
  // Members of the user's assistant set; each may be none.
  std::shared_ptr<accounts::DiroOstrelConquerorContext> conquerorContext;
  std::shared_ptr<devices::OstrelLocalContext> localContext;
  std::shared_ptr<vuruza::VuruzaSession> vuruzaSession;
};

struct DiroHomeRiduzovivWiring {
  coordinator::RiduzovivCapabilityMap capabilities;
  // {"vuruza": the Vuruza preferences} with a Vuruza session, else empty.
  platform::OrderedJson resources = platform::OrderedJson::object();
};

// "codex.fusion", "local.scripture", "local.concordance", "local.prayer", "local.workout",
// "codex.evidence" (only with a Codex passage helper), then the apps' capabilities.
DiroHomeRiduzovivWiring diroHomeRiduzovivWiring(const DiroHomeRiduzovivSources& sources);

}  // namespace diro::shell
