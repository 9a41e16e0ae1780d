// The messenger navigator and its connecting gate, as alice meets them: the gate's first load,
// its retry and its 30 s refresh (only while its page is on top), a load that outlives its
// gate, and conversations opened by id from the inbox.

#include "hub_fixture.h"

#include <diro/messenger/pages/thread_page.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/started_task.h>

namespace diro::messenger {
namespace {

using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpUntil;
using diro::testing::showsText;

// The real load, except that the first `failures` fail; counts every call.
struct CountedLoad {
  int failures = 0;
  int calls = 0;
  DiroSocialOperation<DiroSocialInitialData> real;
  std::shared_ptr<platform::Completer<void>> hold;
};

class NavigatorTest : public ::testing::Test, public HubFixture {
 public:
  // alice's adapter with its load counted (and failing or held as the test asks).
  DiroSocialAdapter countedAdapter() {
    counted->real = alice->adapter.load;
    DiroSocialAdapter adapter = alice->adapter;
    adapter.load = [loads = counted]() -> platform::Task<DiroSocialInitialData> {
      ++loads->calls;
      if (loads->failures > 0) {
        --loads->failures;
        return failedLoad();
      }
      if (loads->hold) return heldLoad(loads->hold, loads->real);
      return loads->real();
    };
    return adapter;
  }

  std::shared_ptr<CountedLoad> counted = std::make_shared<CountedLoad>();
};

TEST_F(NavigatorTest, AFailedFirstLoadOffersRetryAndTheNextTickLoadsWithoutAPress) {
  counted->failures = 2;
  connect(countedAdapter());
  openEntry(DiroSocialDestination::vadov);
  EXPECT_TRUE(showsText(window, "Connection unavailable. Retry"));
  EXPECT_EQ(maybeFind(window, "vesh-contacts-page"), nullptr);

  // Retry loads again at once; this one fails too, and the button stays.
  press(window, "vesh-connection-retry");
  drainLoads();
  EXPECT_EQ(counted->calls, 2);
  EXPECT_TRUE(showsText(window, "Connection unavailable. Retry"));

  // The tick's load says it is connecting again while it runs.
  counted->hold = std::make_shared<platform::Completer<void>>();
  gateTick();
  EXPECT_EQ(counted->calls, 3);
  EXPECT_TRUE(showsText(window, "Connecting to Kaelo Online…"));
  EXPECT_FALSE(showsText(window, "Connection unavailable. Retry"));
  counted->hold->complete();
  counted->hold.reset();
  drainLoads();
  EXPECT_NE(maybeFind(window, "vesh-contacts-page"), nullptr) << "the page shows after the tick";
  EXPECT_FALSE(showsText(window, "Connection unavailable. Retry"));
  EXPECT_EQ(shared().profile.displayName, "Alice");

  // A later failure leaves the page in place.
  counted->failures = 1;
  gateTick();
  EXPECT_EQ(counted->calls, 4);
  EXPECT_NE(maybeFind(window, "vesh-contacts-page"), nullptr);
}

TEST_F(NavigatorTest, WhileTheFirstLoadRunsTheGateSaysItIsConnecting) {
  counted->hold = std::make_shared<platform::Completer<void>>();
  connect(countedAdapter());
  open(dizododav->page(DiroSocialDestination::world));
  pumpFrames();
  EXPECT_TRUE(showsText(window, "Connecting to Kaelo Online…"));
  EXPECT_TRUE(showsText(window, "CONNECTING"));
  EXPECT_NE(maybeFind(window, "vesh-connecting-emblem"), nullptr);
  // Ticks while the first load still runs start no second one.
  gateTick();
  gateTick();
  EXPECT_EQ(counted->calls, 1) << "one load at a time";
  counted->hold->complete();
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "vesh-room-page-public_room") != nullptr; }, "the room"));
  EXPECT_FALSE(showsText(window, "Connecting to Kaelo Online…"));
  gateTick();
  EXPECT_EQ(counted->calls, 2) << "the next tick after it ends loads again";
}

TEST_F(NavigatorTest, ACoveredGateDoesNotLoadUntilTheCoverIsPopped) {
  connect(countedAdapter());
  openEntry(DiroSocialDestination::profile);
  ASSERT_EQ(counted->calls, 1);
  gateTick();
  EXPECT_EQ(counted->calls, 2) << "the shown gate refreshes";

  auto cover = std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("Cover"), ui::RouteSettings{"cover", {}});
  (void)navigator.push(cover);
  pumpFrames();
  gateTick();
  gateTick();
  EXPECT_EQ(counted->calls, 2) << "no load under a cover";
  popTop();
  EXPECT_EQ(counted->calls, 2) << "nothing until the next tick";
  gateTick();
  EXPECT_EQ(counted->calls, 3);
}

TEST_F(NavigatorTest, ALoadThatEndsAfterTheGateIsGoneLeavesTheSessionAlone) {
  counted->hold = std::make_shared<platform::Completer<void>>();
  connect(countedAdapter());
  open(dizododav->page(DiroSocialDestination::recent));
  pumpFrames();
  ASSERT_EQ(counted->calls, 1);
  popTop();
  counted->hold->complete();
  drainLoads();
  EXPECT_EQ(shared().profile.displayName, "Kaelo Online Member");
  EXPECT_TRUE(shared().conversations.empty());
}

TEST_F(NavigatorTest, EveryDestinationShowsItsPageOnceLoaded) {
  const std::pair<DiroSocialDestination, const char*> pages[] = {
      {DiroSocialDestination::world, "vesh-room-page-public_room"},
      {DiroSocialDestination::trending, "vesh-trending-rooms"},
      {DiroSocialDestination::recent, "vesh-recent-chats"},
      {DiroSocialDestination::vadov, "vesh-contacts-page"},
      {DiroSocialDestination::profile, "vesh-profile-page"},
  };
  for (const auto& [destination, key] : pages) {
    SCOPED_TRACE(key);
    openEntry(destination);
    EXPECT_NE(maybeFind(window, key), nullptr);
    popTop();
  }
  openEntry(DiroSocialDestination::recent);
  EXPECT_TRUE(showsText(window, "Recent Chats"));
  EXPECT_NE(maybeFind(window, "vesh-conversation-c1"), nullptr) << "the loaded conversation is listed";
}

TEST_F(NavigatorTest, TheInboxOpensAListedConversationAtTheTopOfTheList) {
  openEntry(DiroSocialDestination::recent);
  shared().conversations.insert(shared().conversations.begin(), DiroConversationSummary{"c0", "Carol", "", "carol"});
  ASSERT_EQ(shared().conversations.size(), 2u);

  auto& from = find<Gtk::Widget>(window, "vesh-recent-chats");
  auto opening = diro::testing::startTask(alice->collaboration->openConversation(from, kChat));
  ASSERT_TRUE(pumpUntil([&] { return topIs("vesh-thread-page"); }, "the thread"));
  ASSERT_EQ(shared().conversations.size(), 2u) << "moved, not added";
  EXPECT_EQ(shared().conversations.front().id, kChat);
  EXPECT_EQ(shared().conversations.front().peerUid, bob->uid);
  popTop();
  EXPECT_TRUE(opening.finish()) << "done once the thread is popped";
  EXPECT_EQ(opening.failure(), "");
}

// The summary the adapter answers for any id.
platform::Task<DiroConversationSummary> answered(DiroConversationSummary summary) { co_return summary; }

TEST_F(NavigatorTest, AConversationIsOpenedOnlyWhenItIsVerifiedAndItsPageStillStands) {
  const DiroConversationSummary answers[] = {
      {"c-other", "Bob", "", "bob"},       // another conversation than the one asked for
      {kChat, "Bob, Carol", "", std::nullopt},  // no single peer
  };
  for (const DiroConversationSummary& answer : answers) {
    SCOPED_TRACE(answer.id);
    DiroSocialAdapter odd = alice->adapter;
    odd.conversation = [answer](std::string) { return answered(answer); };
    connect(odd);
    openEntry(DiroSocialDestination::recent);
    auto& from = find<Gtk::Widget>(window, "vesh-recent-chats");
    EXPECT_EQ(diro::testing::failureOf(dizododav->openConversation(from, kChat)),
              "This private conversation could not be verified.");
    EXPECT_FALSE(topIs("vesh-thread-page"));
    popTop();
  }

  // A page that goes while the summary loads: nothing opens and nothing fails.
  auto gate = std::make_shared<platform::Completer<void>>();
  DiroSocialAdapter held = alice->adapter;
  held.conversation = [gate, real = alice->adapter.conversation](std::string id) { return heldSummary(gate, real, id); };
  connect(held);
  auto context = std::make_unique<Gtk::Label>("Inbox");
  root.pack_start(*context, Gtk::PACK_SHRINK);
  auto running = diro::testing::startTask(dizododav->openConversation(*context, kChat));
  context.reset();
  gate->complete();
  drainLoads();
  EXPECT_TRUE(running.done());
  EXPECT_EQ(running.failure(), "");
  EXPECT_FALSE(topIs("vesh-thread-page"));
  EXPECT_TRUE(dizododav->session().conversations.empty());

  // A collaboration that is no longer the signed-in account's opens nothing either.
  connect(alice->adapter);
  openEntry(DiroSocialDestination::recent);
  alice->collaboration->close();
  auto& from = find<Gtk::Widget>(window, "vesh-recent-chats");
  EXPECT_EQ(diro::testing::failureOf(dizododav->openConversation(from, kChat)),
            "This private conversation could not be verified.");
  EXPECT_FALSE(topIs("vesh-thread-page"));
}

}  // namespace
}  // namespace diro::messenger
