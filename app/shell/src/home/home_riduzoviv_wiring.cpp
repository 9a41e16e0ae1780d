/*
 * Gathers what one account's job may use: a set of capabilities and a map of resources. The local
 * capabilities are added first and the app adapters then go into the same set, both sharing one
 * account guard's sources and one study load. Sources that are absent leave their selector or
 * preferences empty. The callbacks own what they use, so they can run after the call has returned.
 */
#include <diro/shell/home_riduzoviv_wiring.h>

#include <diro/accounts/ostrel_conqueror_context.h>
#include <diro/codex/codex_library.h>
#include <diro/coordinator/riduzoviv_app_adapters.h>
#include <diro/coordinator/riduzoviv_local_capabilities.h>
#include <diro/devices/diro_ostrel_local_context.h>
#include <diro/vuruza/vuruza_session.h>
#include <diro/vuruza/vuruza_store.h>

#include <optional>

namespace diro::shell {

namespace {

using platform::Json;
using platform::OrderedJson;
using platform::Task;

using LocalSelect = Task<OrderedJson> (devices::OstrelLocalContext::*)(std::string);

// The context is a parameter, so it stays alive until the selection ends. Taking the method as a
// pointer lets one coroutine serve all four kinds of selection.
Task<std::optional<OrderedJson>> localSelection(std::shared_ptr<devices::OstrelLocalContext> context, LocalSelect select,
                                                std::string query) {
  auto selecting = ((*context).*select)(std::move(query));
  OrderedJson selection = co_await std::move(selecting);
  co_return selection;
}

accounts::OstrelContextSelector selectorOf(std::shared_ptr<devices::OstrelLocalContext> context, LocalSelect select) {
  // The selector holds the context by shared pointer and hands a copy to each call, so it can be
  // called repeatedly.
  return [context, select](std::string query) { return localSelection(context, select, std::move(query)); };
}

}  // namespace

DiroHomeRiduzovivWiring diroHomeRiduzovivWiring(const DiroHomeRiduzovivSources& sources) {
  // Copied out of sources, a reference that may be gone by the time the callbacks below run.
  const std::shared_ptr<accounts::DiroAuthController> session = sources.session;
  const std::string uid = sources.uid;
  // Reads the signed-in user at the time of each call, while uid stays the one the job was wired
  // for. The guard receives both.
  coordinator::RiduzovivUidGetter currentUser = [session] { return session->uid(); };
  auto guard = std::make_shared<coordinator::RiduzovivAccountGuard>(sources.active, currentUser, uid);
  // One load of the study repository, on first use, shared by every capability of the job.
  auto study = std::make_shared<coordinator::RiduzovivStudyLoad>();

  // Stays an empty function without a conqueror context, and is passed on in that form to both
  // calls below.
  accounts::OstrelPassageSelector conquerorSelect;
  if (const auto conqueror = sources.conquerorContext) {
    conquerorSelect = [conqueror](std::string question) { return conqueror->select(std::move(question)); };
  }
  DiroHomeRiduzovivWiring wiring;
  coordinator::addRiduzovivLocalCapabilities(wiring.capabilities, {.accountCheck = [guard] { guard->check(); },
                                                                   .study = study,
                                                                   .library = codex::DiroCodexLibrary(),
                                                                   .conquerorSelect = conquerorSelect});

  std::optional<coordinator::RiduzovivLocalContext> localContext;
  // Without a local context the optional stays empty, so the adapters get no local selectors at
  // all.
  if (const auto local = sources.localContext) {
    localContext = coordinator::RiduzovivLocalContext{
        .select = selectorOf(local, &devices::OstrelLocalContext::select),
        .selectConqueror = selectorOf(local, &devices::OstrelLocalContext::selectConqueror),
        .selectInternet = selectorOf(local, &devices::OstrelLocalContext::selectInternet),
        .selectSurfer = selectorOf(local, &devices::OstrelLocalContext::selectSurfer)};
  }
  std::optional<vuruza::VuruzaPreferences> vuruzaPreferences;
  // A copy taken now: the adapters and the "vuruza" resource below get the same values, and later
  // changes in the session do not reach this wiring.
  if (sources.vuruzaSession) vuruzaPreferences = sources.vuruzaSession->store()->preferences();
  // Must not be null, since operations() is called on it while the adapters are being put
  // together.
  const std::shared_ptr<coordinator::RiduzovivStore> store = sources.store;
  coordinator::riduzovivAppAdapters(
      wiring.capabilities,
      {.active = sources.active,
       .callable = [session, uid](std::string name, Json data) {
         // Bound to the wired uid and not to the current user, so the session is told which
         // account the call is meant for.
         return session->callAuthenticatedForUid(uid, std::move(name), std::move(data));
       },
       .conquerorContext = conquerorSelect,
       .localContext = localContext,
       .currentUser = currentUser,
       .owner = uid,
       .checkpoint = [store](std::string key, std::string value) { return store->checkpoint(std::move(key), std::move(value)); },
       .receipts = store->operations(),
       .vuruzaPreferences = vuruzaPreferences,
       .idToken = [session, uid] { return session->requireIdTokenForUid(uid); },
       .study = study});
  if (vuruzaPreferences) wiring.resources["vuruza"] = vuruzaPreferences->toJson();
  return wiring;
}

}  // namespace diro::shell
