// The per-user clients of the home: the assistant set and the community connection of the user
// signed in, the providers they are handed, the gift opener and the chill-mode setter.

#include <diro/shell/real_home.h>

#include <diro/accounts/online/online_adapter.h>
#include <diro/accounts/online/online_service.h>
#include <diro/accounts/ostrel_conqueror_context.h>
#include <diro/accounts/ostrel_session.h>
#include <diro/accounts/ostrel_transport.h>
#include <diro/dashboard/spirit_route.h>
#include <diro/devices/diro_ostrel_control_linux.h>
#include <diro/devices/diro_ostrel_device_settings.h>
#include <diro/devices/diro_ostrel_friends.h>
#include <diro/devices/diro_ostrel_hardware.h>
#include <diro/devices/diro_ostrel_local_context.h>
#include <diro/maps/news_reading_client.h>
#include <diro/messenger/account_collaboration.h>
#include <diro/messenger/pages/social_navigator.h>
#include <diro/messenger/vesh_session.h>
#include <diro/platform/errors.h>
#include <diro/rings/pages/inventory_airdrop_page.h>
#include <diro/rings/store_service.h>
#include <diro/shopping/shop_codex_context.h>
#include <diro/shopping/shop_recommendation_client.h>
#include <diro/sound/ostrel_sound_adapter.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/navigator.h>
#include <diro/ui/scheduling.h>
#include <diro/vuruza/vuruza_client.h>
#include <diro/vuruza/vuruza_session.h>
#include <diro/vuruza/vuruza_store.h>

#include <glib.h>

namespace diro::shell {

namespace {

constexpr const char* kPhoneIdentityChanged = "Phone identity changed.";
constexpr const char* kAirdropAccountChanged = "The AirDrop account changed.";

using accounts::DiroAuthController;

// Hands out a token only if the user is the same before and after the fetch. With "a" connected
// and "b" signing in during the wait, the caller gets a StateError and no token. Two empty ids
// count as equal, so with nobody signed in it is requireIdToken that decides.
platform::Task<std::string> checkedToken(std::shared_ptr<DiroAuthController> session,
                                         std::optional<std::string> connected) {
  if (session->uid() != connected) throw StateError(kPhoneIdentityChanged);
  platform::Task<std::string> fetching = session->requireIdToken();
  std::string token;
  try {
    token = co_await std::move(fetching);
  } catch (...) {
    // A fetch that the change of user broke is that change, not a failure of its own.
    if (session->uid() != connected) throw StateError(kPhoneIdentityChanged);
    throw;
  }
  // The fetch may succeed and the user still have changed during the wait, so success is checked
  // as well as failure.
  if (session->uid() != connected) throw StateError(kPhoneIdentityChanged);
  co_return token;
}

// Opens the gift page for the conversation's peer and waits until it closes. The session, owner
// and summary are held by value in the coroutine, so they last as long as the page is open; the
// widget is used only before the wait, to find the navigator.
platform::Task<std::optional<bool>> openGift(std::shared_ptr<DiroAuthController> session, std::string owner,
                                             Gtk::Widget& context, messenger::DiroConversationSummary summary) {
  // Captures copies because the page and its route get this check too and may ask again later. An
  // empty owner never passes, even when nobody is signed in.
  auto stillValid = [session, owner] {
    return !owner.empty() && session->uid() == owner && session->status() == accounts::DiroAuthStatus::signedIn;
  };
  // A conversation without a peer is refused with the same error as a changed account; peerUid is
  // dereferenced just below and must be set by then.
  if (!summary.peerUid || !stillValid()) throw StateError(kAirdropAccountChanged);
  auto page = std::make_unique<rings::pages::DiroInventoryAirdropPage>(
      std::make_shared<rings::DiroStoreService>(session, owner), owner, summary.id, *summary.peerUid, summary.title,
      stillValid, session);
  ui::RouteResult result = ui::Navigator::of(context).push(dashboard::diroSpiritRoute(std::move(page)));
  auto closing = result.as<bool>();
  std::optional<bool> given = co_await closing;
  // The page can stay open for long. An answer given under one user is not reported to the next
  // one.
  if (session->uid() != owner) throw StateError(kAirdropAccountChanged);
  co_return given;
}

// The local corpus in one of its modes, as the transport's optional context.
using LocalSelect = platform::Task<platform::OrderedJson> (devices::OstrelLocalContext::*)(std::string);

// The context is taken by value, so the corpus object lives until the selection has finished even
// if the assistant set is dropped meanwhile. The result is wrapped only to fit the optional the
// transport expects.
platform::Task<std::optional<platform::OrderedJson>> localSelection(std::shared_ptr<devices::OstrelLocalContext> context,
                                                                    LocalSelect select, std::string query) {
  platform::Task<platform::OrderedJson> selecting = ((*context).*select)(std::move(query));
  co_return co_await std::move(selecting);
}

accounts::OstrelContextSelector localSelector(const std::shared_ptr<devices::OstrelLocalContext>& context,
                                              LocalSelect select) {
  // Without a corpus, which is the case when nobody is signed in, the transport gets an empty
  // selector instead of one that would call through null.
  if (!context) return {};
  return [context, select](std::string query) { return localSelection(context, select, std::move(query)); };
}

// Taking the stack by value keeps it alive across the wait, whatever happens to the home that
// handed it over.
platform::Task<sound::OstrelSoundState> readSoundState(std::shared_ptr<DiroHomeSoundStack> stack) {
  platform::Task<void> reading = stack->readState();
  co_await std::move(reading);
  co_return sound::OstrelSoundState{};
}

// Every close runs even when an earlier one failed.
template <class Close>
void closeQuietly(const char* what, Close close) {
  try {
    close();
  } catch (const std::exception& error) {
    g_warning("[DIRO Home] closing %s failed: %s", what, error.what());
  }
}

// The navigator is held until the conversation closes; a connection replaced meanwhile opens
// none.
platform::Task<void> openConversationOf(std::shared_ptr<messenger::DiroSocialDizododav> online, Gtk::Widget& context,
                                        std::string chatId) {
  if (!online) throw StateError(messenger::DiroSocialCollaboration::kConversationUnavailable);
  platform::Task<void> opening = online->openConversation(context, std::move(chatId));
  co_await std::move(opening);
}

// The window's lifecycle as Vuruza hears it; nothing once the home's lifecycle is gone.
vuruza::VuruzaForeground foregroundOf(const std::shared_ptr<ui::AppLifecycle>& lifecycle) {
  // Held weakly so that a Vuruza session that is still closing does not prolong the life of the
  // home's lifecycle object.
  std::weak_ptr<ui::AppLifecycle> weak = lifecycle;
  return {.isResumed = [weak]() -> std::optional<bool> {
            std::shared_ptr<ui::AppLifecycle> window = weak.lock();
            // No value means "not known", either because the lifecycle is gone or because it has
            // no state yet; that is kept apart from false, which means a known state other than
            // resumed.
            if (!window || !window->state()) return std::nullopt;
            return *window->state() == ui::AppLifecycleState::resumed;
          },
          .listen = [weak](std::function<void(bool)> listener) {
            std::shared_ptr<ui::AppLifecycle> window = weak.lock();
            if (!window) return platform::Subscription();
            // The states are reduced to a yes or no: each one other than resumed reaches the
            // listener as false.
            return window->listen([listener = std::move(listener)](ui::AppLifecycleState state) {
              listener(state == ui::AppLifecycleState::resumed);
            });
          }};
}

}  // namespace

// The four providers differ once the user changes. Connected as "a" with "b" now signed in,
// currentOwner gives "b", boundIdentity gives an empty string, checkedToken throws, and ownerToken
// still asks the session for the token of "a". Choose by whether a client should follow the user
// or stop with the old one.
DiroHomeOwnerProviders diroHomeOwnerProviders(std::shared_ptr<DiroAuthController> session,
                                              std::optional<std::string> connectedUid) {
  const std::string owner = connectedUid.value_or("");
  return {
      .currentOwner = [session] { return session->uid().value_or(""); },
      .boundIdentity = [session, owner] { return !owner.empty() && session->uid() == owner ? owner : std::string(); },
      .checkedToken = [session, connectedUid] { return checkedToken(session, connectedUid); },
      .ownerToken = [session, owner] { return session->requireIdTokenForUid(owner); },
  };
}

// Fixes the owner at the time of connecting, not at the time of the gift. With an empty owner each
// attempt ends in the changed-account error. openGift receives copies, so a gift page already open
// does not depend on this function object staying alive.
DiroHomeGiftOpener diroHomeGiftOpener(std::shared_ptr<DiroAuthController> session, std::string ownerUid) {
  return [session = std::move(session), ownerUid = std::move(ownerUid)](Gtk::Widget& context,
                                                                        messenger::DiroConversationSummary summary) {
    return openGift(session, ownerUid, context, std::move(summary));
  };
}

// Neither set is needed for the first frame: both are built once it is shown, or earlier when
// something asks for them first.
void RealDiroHome::schedulePerUserClients() {
  // Made right away, not after the frame, because connectOstrel passes it to Vuruza and may be
  // reached before that frame through a change of user.
  lifecycle_ = std::make_shared<ui::AppLifecycle>(*this);
  // The lambda captures nothing and takes the home and ticket as parameters: parameters are kept
  // in the coroutine's frame, while captures would go with the temporary lambda at the first
  // suspension.
  lifetime_.spawn([](RealDiroHome* home, platform::LifetimeTicket ticket) -> platform::Task<void> {
    {
      ui::NextFrame frame(*home);
      co_await frame;
    }
    // The home may have been destroyed during the wait, so the ticket is consulted before the
    // pointer is used again.
    ticket.check();
    if (home->shown()) home->connectPerUserClients();
  }(this, lifetime_.ticket()), "Per-user clients");
}

// May be called repeatedly: a set that exists is left alone, so an early request and the scheduled
// one do not build it twice.
void RealDiroHome::connectPerUserClients() {
  // dispose runs its closing steps only once, so a set built after it would not be closed by it.
  if (disposed_) return;
  if (!community_) connectOnline();
  if (!assistants_) connectOstrel();
}

// Builds everything for the user signed in at this moment and needs a non-null session. The news
// client, the friends client and the transport are made even without a user; the local corpus,
// Vuruza, the shop parts and the device controls need one. The transport and the assistant session
// can be absent when no backend is configured.
void RealDiroHome::connectOstrel() {
  auto set = std::make_unique<DiroHomeAssistantSet>();
  const std::shared_ptr<DiroAuthController>& session = setup_.session;
  // The optional id and the plain string are both kept: checkedToken compares the optional, where
  // "no user" is a value of its own, while the other clients take an empty string for it.
  set->connectedUid = session->uid();
  set->ownerUid = set->connectedUid.value_or("");
  set->providers = diroHomeOwnerProviders(session, set->connectedUid);
  const DiroHomeOwnerProviders& providers = set->providers;
  const std::string& owner = set->ownerUid;
  // A copy, so that the defaults filled in below do not alter the setup, which is read again for
  // the next user.
  accounts::DiroOstrelTransport::Dependencies ostrel = setup_.dependencies.ostrel;
  if (!ostrel.clock) ostrel.clock = &clock_;
  if (ostrel.origin.empty()) ostrel.origin = accounts::ostrelBackendOrigin();

  set->newsClient = std::make_shared<maps::DiroNewsReadingClient>(providers.currentOwner);
  if (!owner.empty()) {
    set->localContext = std::make_shared<devices::OstrelLocalContext>(providers.currentOwner, owner);
    // A failure in here costs only Vuruza; the rest of the set is still built.
    try {
      std::shared_ptr<vuruza::VuruzaStore> store = vuruza::VuruzaStore::onDevice(owner, {.clock = &clock_});
      // The query function shares ownership of the corpus, so the corpus object exists as long as
      // the client can ask it.
      std::shared_ptr<vuruza::VuruzaClient> client = vuruza::VuruzaClient::create(
          [context = set->localContext](std::string query) { return context->selectSurfer(std::move(query)); },
          [session] { return session->uid(); }, owner, providers.ownerToken,
          {.origin = ostrel.origin,
           .makeHttpClient = ostrel.httpClientFactory
                                 ? std::function<std::shared_ptr<platform::HttpClient>()>(
                                       [factory = ostrel.httpClientFactory] { return factory(platform::HttpClientOptions{}); })
                                 : nullptr,
           .clock = &clock_});
      // The set has no field for the client. The session's discover and close functions hold it,
      // and the close function is how the client gets closed.
      set->vuruzaSession = vuruza::VuruzaSession::create(
          [client](vuruza::VuruzaDiscoveryRequest request) { return client->discover(std::move(request)); },
          [session] { return session->uid(); }, [client] { client->close(); }, owner, std::move(store),
          {.clock = &clock_, .foreground = foregroundOf(lifecycle_)});
      // A store that cannot be read leaves the session empty; the page says so when it opens.
      platform::spawn([](std::shared_ptr<vuruza::VuruzaSession> vuruza) -> platform::Task<void> {
        try {
          platform::Task<void> loading = vuruza->initialize();
          co_await std::move(loading);
        } catch (const std::exception&) {
        }
      }(set->vuruzaSession), "Opening Vuruza");
    } catch (const std::exception& error) {
      g_message("[DIRO Home] Vuruza is unavailable: %s", error.what());
      // Matters when the failure comes after the session was assigned; closeOstrel and others can
      // then rely on null meaning that there is no Vuruza.
      set->vuruzaSession = nullptr;
    }
    set->conquerorContext = std::make_shared<accounts::DiroOstrelConquerorContext>();
    set->shopCodexContext = std::make_shared<shopping::DiroOstrelShopCodexContext>();
    try {
      // Keywords go to the shop context and queries to the corpus, both kept alive by the
      // captures. When the settings are refused, the pointer stays null and closeOstrel passes
      // over it.
      set->shopRecommendations = shopping::DiroOstrelShopRecommendationClient::create(
          [codex = set->shopCodexContext](std::vector<std::string> keywords) { return codex->select(std::move(keywords)); },
          providers.checkedToken, providers.currentOwner,
          [context = set->localContext](std::string query) { return context->selectConqueror(std::move(query)); },
          {.origin = ostrel.origin, .makeHttpClient = ostrel.httpClientFactory, .clock = &clock_});
    } catch (const ArgumentError& error) {
      g_message("[DIRO Home] the shop recommendations are not configured: %s", error.what());
    }
  }
  set->friends = std::make_shared<devices::DiroOstrelFriendsClient>(
      [session] { return session->requireIdToken(); }, providers.currentOwner);

  // The token comes from checkedToken, so a request for the former user fails instead of carrying
  // the new user's token. Signed out, all four context selectors are empty; signed in, three of
  // them are different modes of the one local corpus.
  accounts::DiroOstrelTransport::Providers transportProviders{
      .idToken = providers.checkedToken,
      .conquerorPassages = set->conquerorContext
                               ? accounts::OstrelPassageSelector([context = set->conquerorContext](std::string question) {
                                   return context->select(std::move(question));
                                 })
                               : nullptr,
      .conquerorContext = localSelector(set->localContext, &devices::OstrelLocalContext::selectConqueror),
      .localContext = localSelector(set->localContext, &devices::OstrelLocalContext::select),
      .internetContext = localSelector(set->localContext, &devices::OstrelLocalContext::selectInternet),
      .ownerId = providers.currentOwner};
  try {
    set->transport = std::make_shared<accounts::DiroOstrelTransport>(std::move(transportProviders), ostrel);
  } catch (const ArgumentError& error) {
    // This build has no assistant backend (or not a usable one): no transport and no session.
    g_message("[DIRO Home] the assistant backend is not configured: %s", error.what());
  }

  // Signed out, the session gets the transport alone. The control engine, device settings,
  // hardware and sound adapters are added only for a user.
  if (set->transport) {
    accounts::DiroOstrelSession::Setup sessionSetup{.transport = set->transport};
    if (!owner.empty()) {
      std::shared_ptr<devices::OstrelControlEngine> engine = devices::createOstrelLinuxControlEngine(providers.boundIdentity);
      // start() creates the stack before it schedules these clients, so it exists here. The
      // adapters share the stack itself and do not go through the home, which may end before they
      // do.
      std::shared_ptr<DiroHomeSoundStack> stack = soundStack_;
      std::shared_ptr<sound::OstrelSoundAdapter> soundAdapter = sound::createOstrelSoundAdapter(
          [stack](int frequency, int contour) { return stack->apply(frequency, contour); }, providers.boundIdentity,
          [stack] { return readSoundState(stack); }, [stack] { return stack->soundReady(); });
      auto soundGlowAdapter = std::make_shared<sound::OstrelSoundGlowAdapter>(providers.boundIdentity);
      // The adapters ask boundIdentity, which turns empty once another user signs in. The
      // chill-mode reader touches the home only while its ticket holds; afterwards it answers with
      // the value the home was set up with.
      set->deviceSettings = std::make_shared<devices::DiroOstrelDeviceSettingsOwner>(devices::DiroOstrelDeviceSettingsOwner::Setup{
          .identity = providers.boundIdentity,
          .deviceController = setup_.deviceController,
          .textSize = setup_.textSize,
          .appearance = setup_.appearance,
          .keepAwake = setup_.caffeinate,
          .chillMode = [this, ticket = lifetime_.ticket(), last = setup_.chillMode] { return ticket.holds() ? ostrelChillMode_ : last; },
          .setChillMode = chillModeSetter()});
      sessionSetup.controlEngine = engine;
      sessionSetup.deviceSettings = set->deviceSettings->createAdapter();
      sessionSetup.hardware = std::make_shared<devices::DiroOstrelHardware>();
      sessionSetup.sendControlled = [transport = set->transport](platform::OrderedJson request,
                                                                 std::vector<platform::OrderedJson> capabilities) {
        return transport->sendControlled(std::move(request), std::move(capabilities));
      };
      sessionSetup.soundAdapter = accounts::ostrelHeldHandle(soundAdapter);
      sessionSetup.soundGlowAdapter = accounts::ostrelHeldHandle(soundGlowAdapter);
    }
    set->session = std::make_shared<accounts::DiroOstrelSession>(std::move(sessionSetup));
  }
  // Stored only when complete: an exception on the way leaves assistants_ as it was, with no
  // half-built set to be seen.
  assistants_ = std::move(set);
}

// The session before its transport (its close uses the transport's registry); then the rest.
void RealDiroHome::closeOstrel() {
  // There is no set if the home closes before its first frame. The closed set itself stays in
  // assistants_; replaceOnlineIdentity resets it before connecting again.
  if (!assistants_) return;
  DiroHomeAssistantSet& set = *assistants_;
  if (set.session) closeQuietly("the assistant session", [&] { set.session->close(); });
  if (set.friends) closeQuietly("the friends client", [&] { set.friends->close(); });
  if (set.transport) closeQuietly("the assistant transport", [&] { set.transport->close(); });
  if (set.vuruzaSession) {
    // Its store finishes what is queued on its own.
    platform::spawn(set.vuruzaSession->close(), "Closing Vuruza");
    // Cleared so that another closeOstrel on the same set does not start a second close; the
    // spawned task goes on by itself, as nothing here can wait for it.
    set.vuruzaSession = nullptr;
  }
  // Closed after the transport and after Vuruza has begun to close, since both of them draw their
  // context from it.
  if (set.localContext) closeQuietly("the local corpus", [&] { set.localContext->close(); });
  if (set.newsClient) closeQuietly("the news client", [&] { set.newsClient->close(); });
  if (set.conquerorContext) closeQuietly("the passage helper", [&] { set.conquerorContext->close(); });
  if (set.shopCodexContext) closeQuietly("the shop context", [&] { set.shopCodexContext->close(); });
  if (set.shopRecommendations) closeQuietly("the shop recommendations", [&] { set.shopRecommendations->close(); });
}

// Each part is built from the one before: service, collaboration, binding, then the navigator over
// the binding's adapter. The connection is also made without a user, with an empty owner.
void RealDiroHome::connectOnline() {
  auto community = std::make_unique<DiroHomeCommunity>();
  const std::shared_ptr<DiroAuthController>& session = setup_.session;
  community->ownerUid = session->uid().value_or("");
  community->service = setup_.dependencies.onlineService ? setup_.dependencies.onlineService(session)
                                                         : accounts::DiroOnlineService::forAccount(session);
  // The conversations open through this connection's navigator, made just below.
  auto navigator = std::make_shared<std::weak_ptr<messenger::DiroSocialDizododav>>();
  // The collaboration is needed before the navigator exists, so its function gets a shared box
  // that is filled in later. Until then, and after the navigator is gone, lock() gives null and
  // opening a conversation throws. The weak pointer keeps the collaboration from holding the
  // navigator alive.
  community->collaboration = messenger::makeAccountCollaboration(
      session, [navigator](Gtk::Widget& context, std::string chatId) {
        return openConversationOf(navigator->lock(), context, std::move(chatId));
      });
  // The gift opener keeps the owner of this connection, while the last function reads the current
  // user at each call.
  community->binding = accounts::DiroOnlineAdapter::create(community->service, community->collaboration,
                                                           diroHomeGiftOpener(session, community->ownerUid),
                                                           [session] { return session->uid(); });
  community->online = messenger::DiroSocialDizododav::create(community->binding->adapter(), clock_);
  *navigator = community->online;
  // An aliasing pointer: it points at the session inside the navigator but shares the navigator's
  // ownership, so whoever keeps the session keeps the whole navigator alive and the session is not
  // deleted separately.
  community->veshSession = std::shared_ptr<messenger::VeshSession>(community->online, &community->online->session());
  community_ = std::move(community);
}

void RealDiroHome::closeOnline() {
  // Closes the binding and leaves community_ in place; before the first connection there is
  // nothing to close.
  if (community_ && community_->binding) closeQuietly("the community", [&] { community_->binding->close(); });
}

// Chill mode changed by the assistant: the home takes it while it is shown, the root always.
std::function<void(bool)> RealDiroHome::chillModeSetter() {
  // The root's callback is copied into the function, so it can still be called when the home and
  // its setup are gone.
  return [this, ticket = lifetime_.ticket(), rootCallback = setup_.onChillModeChanged](bool chill) {
    // The ticket has to be asked first: shown() reads members of the home, which may no longer
    // exist.
    if (ticket.holds() && shown()) ostrelChillMode_ = chill;
    if (rootCallback) rootCallback(chill);
  };
}

}  // namespace diro::shell
