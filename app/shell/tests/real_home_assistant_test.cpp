// The home's per-user clients (the assistant set and the community connection) and the
// community openers, the assistant's system routes and the lite desktop.

#include "real_home_fixture.h"

#include <diro/accounts/online/online_adapter.h>
#include <diro/accounts/ostrel_conqueror_context.h>
#include <diro/accounts/ostrel_session.h>
#include <diro/desktop/pages/lite_desktop.h>
#include <diro/desktop/pages/native_ostrel_core.h>
#include <diro/devices/diro_ostrel_device_settings.h>
#include <diro/devices/diro_ostrel_friends.h>
#include <diro/devices/diro_ostrel_local_context.h>
#include <diro/maps/news_reading_client.h>
#include <diro/messenger/pages/contacts_page.h>
#include <diro/messenger/pages/social_hub.h>
#include <diro/messenger/pages/social_navigator.h>
#include <diro/messenger/social_collaboration.h>
#include <diro/rings/pages/inventory_airdrop_page.h>
#include <diro/shell/product_version.h>
#include <diro/shopping/shop_codex_context.h>
#include <diro/shopping/shop_recommendation_client.h>
#include <diro/vuruza/vuruza_session.h>

#include <gtkmm/container.h>

namespace diro::shell {

// Opens the targets that no supported destination id reaches (the others open as users do).
struct RealHomeCommunityTestAccess {
  static void openTarget(RealDiroHome& home, DiroRealHomeTarget target) { home.openTarget(target, target.name); }
};

namespace {

using Kind = DiroRealHomeTarget::Kind;

// What a task ended with: its value or its error's sentence.
template <class T>
struct Outcome {
  // Set after success and failure alike, so a test can wait on this one flag and then look at
  // value or error.
  bool done = false;
  std::optional<T> value;
  std::string error;
};

// Sets a task going and returns at once with the record it will fill, so that a test can change
// the user while the task is under way. If the task throws, value stays empty and error holds the
// exception's text.
template <class T>
std::shared_ptr<Outcome<T>> start(platform::Task<T> task) {
  auto outcome = std::make_shared<Outcome<T>>();
  // The task and the record are parameters, not captures: a coroutine keeps its parameters in its
  // own frame, while the captures of this temporary lambda would be gone when the statement ends,
  // with the task perhaps still suspended.
  platform::spawn([](platform::Task<T> running, std::shared_ptr<Outcome<T>> out) -> platform::Task<void> {
    try {
      out->value = co_await std::move(running);
    } catch (const std::exception& error) {
      out->error = error.what();
    }
    out->done = true;
  }(std::move(task), outcome));
  return outcome;
}

class RealHomeAssistantTest : public home_testing::RealHomeFixture {
 protected:
  // Both helpers give what the home holds at this moment. After a change of user they answer for
  // the new one, so a test that still needs the old set or community has to copy it first.
  const DiroHomeAssistantSet& set() const { return *home->assistantSet(); }
  const DiroHomeCommunity& community() const { return *home->community(); }
  // The page on top of the home's navigator.
  Gtk::Widget& topPage() { return *std::dynamic_pointer_cast<ui::PageRoute>(navigator.currentRoute())->page(); }
  // Pumps the loop and draws a frame before it returns, so that callers can count the routes and
  // look at the new page directly.
  void openTarget(DiroRealHomeTarget target) {
    RealHomeCommunityTestAccess::openTarget(*home, std::move(target));
    diro::testing::pump();
    diro::testing::pumpFrame(window.window());
  }
  // The pump lets the home hear of the sign-in and build its clients for the new user before the
  // test looks at them.
  void signIn(const std::string& username) {
    accounts.signIn(username);
    diro::testing::pump();
  }
};

TEST_F(RealHomeAssistantTest, SignedOutTheSharedMembersExistAndThoseThatNeedAnOwnerAreNone) {
  ASSERT_NE(home->assistantSet(), nullptr);
  // That nobody is signed in shows in two ways: connectedUid has no value, while ownerUid is an
  // empty string.
  EXPECT_EQ(set().connectedUid, std::nullopt);
  EXPECT_EQ(set().ownerUid, "");
  EXPECT_NE(set().newsClient, nullptr);
  EXPECT_NE(set().friends, nullptr);
  ASSERT_NE(set().transport, nullptr);
  ASSERT_NE(set().session, nullptr);
  // The session exists without an owner but is controlled only once a user has signed in.
  EXPECT_FALSE(set().session->controlled());
  EXPECT_EQ(set().localContext, nullptr);
  EXPECT_EQ(set().vuruzaSession, nullptr);
  EXPECT_EQ(set().conquerorContext, nullptr);
  EXPECT_EQ(set().shopCodexContext, nullptr);
  EXPECT_EQ(set().shopRecommendations, nullptr);
  EXPECT_EQ(set().deviceSettings, nullptr);

  ASSERT_NE(home->community(), nullptr);
  EXPECT_EQ(community().ownerUid, "");
  EXPECT_NE(community().service, nullptr);
  EXPECT_NE(community().collaboration, nullptr);
  EXPECT_NE(community().binding, nullptr);
  EXPECT_NE(community().online, nullptr);
  // The very same object is expected, not an equal one: the community uses the session of its
  // online adapter and does not hold a second one beside it.
  EXPECT_EQ(community().veshSession.get(), &community().online->session());

  // A token through the checked provider fails at the session controller, not at the owner check.
  auto token = start(set().providers.checkedToken());
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return token->done; }, "the token request"));
  EXPECT_FALSE(token->value);
  EXPECT_NE(token->error, "Phone identity changed.");
  // Bound and current identity are both empty here, so comparing them shows no change of user, and
  // the token request fails for another reason.
  EXPECT_EQ(set().providers.currentOwner(), "");
  EXPECT_EQ(set().providers.boundIdentity(), "");
}

// Runs a second home beside the fixture's on the same accounts, so that a single sign-in reaches
// both and the one without a backend can be compared with the one that has it.
TEST_F(RealHomeAssistantTest, WithoutAnAssistantBackendOriginThereIsNoTransportAndNoSession) {
  // A second home whose build names no assistant backend (the empty origin the transport refuses).
  RealDiroHome::Setup setup;
  setup.session = accounts.controller;
  setup.dependencies.clock = &clock;
  setup.dependencies.callingClient = std::make_shared<sound::testing::ScriptedCallingClient>();
  setup.dependencies.callAudio = sound::testing::phoneCallAudio;
  auto engine = std::make_shared<testing_support::RecordingSoundEngine>();
  setup.dependencies.osSoundRuntime = std::make_shared<sound::DiroOsSoundRuntime>(engine->harness.engine);
  setup.journal = &journal;
  setup.dependencies.onlineService = [this](std::shared_ptr<accounts::DiroAuthController> session) {
    return accounts::DiroOnlineService::forAccount(session, accounts.backend.httpClientFactory()(), {.config = accounts.config});
  };
  setup.dependencies.ostrel.origin = "";
  // An empty origin stands for no backend only in a build that names none itself; in another build
  // the test stops here with this message.
  ASSERT_EQ(accounts::ostrelBackendOrigin(), "") << "this build names an assistant backend";
  auto other = std::make_unique<RealDiroHome>(std::move(setup));
  // The home is moved into a route below, so the test goes on with this plain pointer, which is
  // good for as long as the route keeps the page.
  RealDiroHome* unconfigured = other.get();
  diro::testing::TestWindow otherWindow{360, 720, clock};
  ui::Navigator otherNavigator;
  (void)otherNavigator.push(std::make_shared<ui::PageRoute>(std::move(other), ui::RouteSettings{"home", {}}));
  otherWindow.show(otherNavigator);
  // The set may come some turns of the loop after the home is shown, and it is dereferenced below.
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return unconfigured->assistantSet() != nullptr; }, "the set"));

  signIn("alice");
  const DiroHomeAssistantSet& bare = *unconfigured->assistantSet();
  EXPECT_EQ(bare.ownerUid, accounts.alice);
  EXPECT_EQ(bare.transport, nullptr);
  EXPECT_EQ(bare.session, nullptr);
  EXPECT_NE(bare.friends, nullptr);
  EXPECT_NE(bare.newsClient, nullptr);
  EXPECT_NE(bare.localContext, nullptr);
  // An owner alone is not enough for this member: alice is signed in, yet it is missing along with
  // the transport, whereas localContext needs no backend.
  EXPECT_EQ(bare.shopRecommendations, nullptr);
  // The first home, given its backend, has both.
  EXPECT_NE(set().transport, nullptr);
  EXPECT_NE(set().session, nullptr);
}

TEST_F(RealHomeAssistantTest, SignedInEveryMemberIsBuiltForTheOwner) {
  signIn("alice");
  EXPECT_EQ(set().connectedUid, accounts.alice);
  EXPECT_EQ(set().ownerUid, accounts.alice);
  EXPECT_NE(set().localContext, nullptr);
  ASSERT_NE(set().vuruzaSession, nullptr);
  EXPECT_EQ(set().vuruzaSession->owner(), accounts.alice);
  EXPECT_TRUE(set().vuruzaSession->owned());
  EXPECT_NE(set().conquerorContext, nullptr);
  EXPECT_NE(set().shopCodexContext, nullptr);
  EXPECT_NE(set().shopRecommendations, nullptr);
  ASSERT_NE(set().session, nullptr);
  EXPECT_TRUE(set().session->controlled());
  EXPECT_EQ(set().session->ownerId(), accounts.alice);
  EXPECT_EQ(community().ownerUid, accounts.alice);
  // The bound identity is the user these providers were made for, the current owner whoever is
  // signed in now. They agree until the user changes; then the first becomes empty and the second
  // names the new user.
  EXPECT_EQ(set().providers.boundIdentity(), accounts.alice);
  EXPECT_EQ(set().providers.currentOwner(), accounts.alice);

  auto token = start(set().providers.checkedToken());
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return token->done; }, "the token"));
  ASSERT_TRUE(token->value) << token->error;
  // The backend knows which user a token was issued to, so this proves that the token is alice's
  // and not merely that one arrived.
  EXPECT_EQ(accounts.backend.uidForIdToken(*token->value), accounts.alice);
}

TEST_F(RealHomeAssistantTest, AChangeOfUserClosesTheOldSetSessionFirstAndBuildsOneNewSet) {
  signIn("alice");
  const int replacements = home->identityReplacements();
  // The copies keep the old clients alive past the change, so that each can be asked afterwards
  // whether it was closed.
  const DiroHomeAssistantSet old = set();
  const DiroHomeCommunity oldCommunity = community();
  // Kept only to compare addresses and not to be followed, because the home has replaced its set
  // by then.
  const DiroHomeAssistantSet* oldAddress = home->assistantSet();
  // What was still open when the session closed.
  std::optional<std::vector<bool>> closedWithSession;
  // Runs as the old session reports its closing and notes which other clients are closed at that
  // moment; four times false shows that the session goes first. Each report overwrites the one
  // before, and without a report the record stays empty, which the ASSERT below catches.
  platform::Subscription closing = old.session->listen([&] {
    closedWithSession = std::vector<bool>{old.friends->isClosed(), old.transport->isClosed(), old.localContext->isClosed(),
                                          old.conquerorContext->isClosed()};
  });

  signIn("bob");
  // Signing in over another user counts as one replacement, not as a sign-out followed by a
  // sign-in.
  EXPECT_EQ(home->identityReplacements(), replacements + 1);
  ASSERT_TRUE(closedWithSession);
  EXPECT_EQ(*closedWithSession, (std::vector<bool>{false, false, false, false}));
  EXPECT_TRUE(old.session->isClosed());
  EXPECT_TRUE(old.friends->isClosed());
  EXPECT_TRUE(old.transport->isClosed());
  // This session is judged by whether it still has its owner, where its neighbours are asked
  // whether they are closed.
  EXPECT_FALSE(old.vuruzaSession->owned());
  EXPECT_TRUE(old.localContext->isClosed());
  EXPECT_TRUE(old.conquerorContext->isClosed());
  EXPECT_TRUE(old.shopCodexContext->isClosed());
  EXPECT_TRUE(old.shopRecommendations->isClosed());
  EXPECT_TRUE(oldCommunity.service->isClosed());
  EXPECT_TRUE(oldCommunity.collaboration->isClosed());

  // One new set, for bob, of new objects.
  EXPECT_NE(home->assistantSet(), oldAddress);
  EXPECT_EQ(set().ownerUid, accounts.bob);
  EXPECT_NE(set().session, old.session);
  EXPECT_FALSE(set().session->isClosed());
  EXPECT_FALSE(set().transport->isClosed());
  EXPECT_EQ(set().vuruzaSession->owner(), accounts.bob);
  EXPECT_EQ(community().ownerUid, accounts.bob);
  EXPECT_NE(community().binding, oldCommunity.binding);
  EXPECT_FALSE(community().service->isClosed());
  // Alice's providers no longer answer for anyone.
  EXPECT_EQ(old.providers.boundIdentity(), "");
  EXPECT_EQ(old.providers.currentOwner(), accounts.bob);
}

// The user has to be checked on both sides of the fetch. With a check only before it, a request
// begun for alice could hand her clients the token of bob, who signed in while it was on its way.
TEST_F(RealHomeAssistantTest, ATokenForTheOldUserIsRefusedBeforeAndAfterItsFetch) {
  // Alice's tokens are due at once, so her token is fetched anew while bob signs in; the fetch
  // then gives bob's token (his are good) or fails (his are due too).
  for (int bobsLifetime : {60, 3600}) {
    SCOPED_TRACE(bobsLifetime);
    accounts.backend.setTokenLifetime(std::chrono::seconds(60));
    signIn("alice");
    // The home's clients for alice start fetching her due tokens as she signs in. A restore of
    // theirs whose token came back before the hold is set goes on (it saves the session) and
    // the provider's fetch below would join it unheld: the hold is set while nothing restores,
    // so the fetch that follows is the held one, whoever else shares it.
    ASSERT_TRUE(diro::testing::pumpUntil(
        [&] { return accounts.controller->status() == accounts::DiroAuthStatus::signedIn; }, "the session at rest"));
    // Copied while alice is signed in, because set() gives bob's providers as soon as he has taken
    // over.
    const DiroHomeOwnerProviders alice = set().providers;
    // The hold comes before the request, or the answer could arrive before bob signs in and the
    // test would miss the moment it is about.
    accounts.backend.holdNext("token");
    auto arriving = start(alice.checkedToken());
    ASSERT_TRUE(diro::testing::pumpUntil([&] { return accounts.backend.heldCount("token") == 1u; }, "the held token"));

    // Changed while alice's fetch is held, so it applies to the tokens bob receives: with 60
    // seconds they are due at once, with 3600 they are still good.
    accounts.backend.setTokenLifetime(std::chrono::seconds(bobsLifetime));
    signIn("bob");
    accounts.backend.release("token");
    ASSERT_TRUE(diro::testing::pumpUntil([&] { return arriving->done; }, "the token's end"));
    // Both rounds must end in the same refusal, whether the fetch came back with bob's token or
    // failed.
    EXPECT_FALSE(arriving->value);
    EXPECT_EQ(arriving->error, "Phone identity changed.");
  }
  // Made for alice while bob is the one signed in, so the owner is wrong from the first call.
  const DiroHomeOwnerProviders alice = diroHomeOwnerProviders(accounts.controller, accounts.alice);

  // Asked after the change, it is refused without a request.
  const std::size_t requests = accounts.backend.requestCount("token");
  auto late = start(alice.checkedToken());
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return late->done; }, "the late token"));
  EXPECT_EQ(late->error, "Phone identity changed.");
  EXPECT_EQ(accounts.backend.requestCount("token"), requests);

  // Bob's own provider hands over bob's token.
  auto bobs = start(set().providers.checkedToken());
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return bobs->done; }, "bob's token"));
  ASSERT_TRUE(bobs->value) << bobs->error;
  EXPECT_EQ(accounts.backend.uidForIdToken(*bobs->value), accounts.bob);
}

// The owner matters twice, before the page opens and again when it ends. The refusals never leave
// the home, while the last part gets as far as the open page and still receives no result.
TEST_F(RealHomeAssistantTest, TheGiftOpenerRefusesWithoutItsOwnerAndGivesThePagesResult) {
  const messenger::DiroConversationSummary withPeer{.id = "chat-1", .title = "Bob", .peerUid = "peer"};
  const messenger::DiroConversationSummary group{.id = "room-1", .title = "Room"};
  struct Case {
    const char* name;
    std::optional<std::string> signedIn;
    bool ownerIsAlice;
    messenger::DiroConversationSummary summary;
  };
  // The order matters, as the cases share one fixture: the first relies on nobody having signed in
  // yet, and alice stays signed in until the third puts bob in her place.
  const std::vector<Case> refusals = {
      {"nobody signed in", std::nullopt, false, withPeer},
      {"no peer", "alice", true, group},
      {"another user than the owner", "bob", true, withPeer},
  };
  for (const Case& c : refusals) {
    if (c.signedIn) signIn(*c.signedIn);
    DiroHomeGiftOpener opener = diroHomeGiftOpener(accounts.controller, c.ownerIsAlice ? accounts.alice : "");
    auto gift = start(opener(*home, c.summary));
    ASSERT_TRUE(diro::testing::pumpUntil([&] { return gift->done; }, c.name));
    EXPECT_EQ(gift->error, "The AirDrop account changed.") << c.name;
    // The one route is the home itself, so no gift page was opened before the refusal.
    EXPECT_EQ(routes(), 1u) << c.name;
  }

  signIn("alice");
  // The counts below take the home to be the only route, so pages left from the sign-in have to be
  // gone first.
  waitUntilTheSignInsPagesClosed();
  DiroHomeGiftOpener opener = diroHomeGiftOpener(accounts.controller, accounts.alice);
  auto given = start(opener(*home, withPeer));
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return routes() == 2u; }, "the gift page"));
  ASSERT_NE(diro::testing::firstOfType<rings::pages::DiroInventoryAirdropPage>(topPage()), nullptr);
  navigator.pop(true);
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return given->done; }, "the gift's result"));
  // There are two optionals, one in the other: the outer says that the task ended with a value,
  // the inner is the page's own result, here the true it was popped with.
  EXPECT_EQ(given->value, std::optional<std::optional<bool>>(true)) << given->error;

  // The user changes while the page is open: its result is not given.
  auto changed = start(opener(*home, withPeer));
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return routes() == 2u; }, "the second gift page"));
  // The test does not pop the page this time; the change of user alone brings the task to its end,
  // with an error in place of a result.
  signIn("bob");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return changed->done; }, "the second gift's end"));
  EXPECT_EQ(changed->error, "The AirDrop account changed.");
}

TEST_F(RealHomeAssistantTest, TheChillModeSetterFollowsTheHomeAndTheHomesDisposeClosesTheSets) {
  signIn("alice");
  waitUntilTheSignInsPagesClosed();
  const DiroHomeAssistantSet last = set();
  const DiroHomeCommunity lastCommunity = community();
  // A share of the settings is kept so that they outlive the home and can still be changed after
  // it is gone.
  std::shared_ptr<devices::DiroOstrelDeviceSettingsOwner> settings = set().deviceSettings;
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(settings->setup().chillMode());
  settings->setup().setChillMode(false);
  EXPECT_FALSE(settings->setup().chillMode());
  // Only the change is recorded; the starting value, true, was not reported.
  EXPECT_EQ(chillModes, std::vector<bool>{false});

  // Once the home is gone the root still hears it; the home is not touched. The route's page
  // is destroyed at a later turn of the loop, which a loaded machine may not reach in one pump.
  bool gone = false;
  // A destroyed home cannot be asked whether it is still there, so its destruction sets a flag
  // that lies outside it.
  home->add_destroy_notify_callback(&gone, [](void* flag) {
    *static_cast<bool*>(flag) = true;
    return static_cast<void*>(nullptr);
  });
  navigator.removeRoute(navigator.history().front());
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return gone; }, "the home to go"));
  // The pointer would dangle from here on. set() and community() go through it too, which is why
  // the last checks use the copies taken at the start.
  home = nullptr;
  settings->setup().setChillMode(true);
  EXPECT_EQ(chillModes, (std::vector<bool>{false, true}));
  // Alice is still signed in, so these clients were closed by the end of the home and not by a
  // change of user.
  EXPECT_TRUE(last.session->isClosed());
  EXPECT_TRUE(last.transport->isClosed());
  EXPECT_TRUE(last.friends->isClosed());
  EXPECT_TRUE(last.localContext->isClosed());
  EXPECT_TRUE(last.shopRecommendations->isClosed());
  EXPECT_FALSE(last.vuruzaSession->owned());
  EXPECT_TRUE(lastCommunity.service->isClosed());
}

// Nobody is signed in here: the community also opens for a user without an account, and on its
// home section.
TEST_F(RealHomeAssistantTest, TheChatsCommunityActionOpensKaeloOnlineAtHome) {
  // The pane shows its empty conversation once it has looked for one.
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return diro::testing::maybeFind(window, "dash-chat-explore") != nullptr; },
                                       "the empty conversation"));
  diro::testing::press(window, "dash-chat-explore");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return routes() == 2u; }, "the community"));
  auto* online = diro::testing::firstOfType<messenger::DiroLiteKaeloOnline>(topPage());
  ASSERT_NE(online, nullptr);
  EXPECT_EQ(online->hub().section(), messenger::DiroSocialSection::home);
}

TEST_F(RealHomeAssistantTest, TheCommunityDestinationsOpenTheirSectionsAndPages) {
  signIn("alice");
  waitUntilTheSignInsPagesClosed();
  open("social/section/rooms");
  ASSERT_EQ(routes(), 2u);
  auto* online = diro::testing::firstOfType<messenger::DiroLiteKaeloOnline>(topPage());
  ASSERT_NE(online, nullptr);
  EXPECT_EQ(online->hub().section(), messenger::DiroSocialSection::rooms);
  // Leaves the home alone on the navigator again, so that a count of 2 after the next opening
  // means exactly one new page.
  navigator.pop();
  diro::testing::pump();

  open("social/vadov");
  ASSERT_EQ(routes(), 2u);
  // This id also begins with social/, but it leads to a page of its own and not to the hub with a
  // section chosen.
  EXPECT_EQ(diro::testing::firstOfType<messenger::DiroLiteKaeloOnline>(topPage()), nullptr);
  // The route is there at once, but the contacts page may appear within it later and is therefore
  // waited for.
  EXPECT_TRUE(diro::testing::pumpUntil([&] { return diro::testing::firstOfType<messenger::VeshContactsPage>(topPage()) != nullptr; },
                                       "alice's Vadov"));
  navigator.pop();
  diro::testing::pump();

  // With nothing in its third field this opener lands on the home section, just as the chat's
  // community action does.
  openTarget({Kind::opener, "_openKaeloOnline", ""});
  ASSERT_EQ(routes(), 2u);
  online = diro::testing::firstOfType<messenger::DiroLiteKaeloOnline>(topPage());
  ASSERT_NE(online, nullptr);
  EXPECT_EQ(online->hub().section(), messenger::DiroSocialSection::home);
}

TEST_F(RealHomeAssistantTest, TheSystemRoutesAndTheDesktopOpenTheirPages) {
  // The third field carries the opener's argument as text; here it selects the coreGovernor route
  // that the page is asked for below.
  openTarget({Kind::opener, "_openNativeOstrelSystemRoute", "route: coreGovernor"});
  ASSERT_EQ(routes(), 2u);
  auto* core = diro::testing::firstOfType<desktop::DiroNativeOstrelCore>(topPage());
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(core->route(), desktop::DiroNativeOstrelRoute::coreGovernor);
  // Back: first to the route list, then off the navigator.
  diro::testing::press(window, "native-desktop-tool-back");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return !core->route(); }, "the route list"));
  // The next press looks for a button by the same key on a page that has just changed, so a frame
  // is drawn first.
  diro::testing::pumpFrame(window.window());
  diro::testing::press(window, "native-desktop-tool-back");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return routes() == 1u; }, "the page closed"));

  openTarget({Kind::opener, "_openDesktop", ""});
  ASSERT_EQ(routes(), 2u);
  EXPECT_NE(diro::testing::firstOfType<desktop::DiroLiteDesktop>(topPage()), nullptr);
  EXPECT_FALSE(diroProductVersionLine().empty());
}

}  // namespace
}  // namespace diro::shell
