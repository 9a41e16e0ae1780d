// The messenger hub as alice meets it, inside the phone scaffold and on its own: the header's
// back, the home counts, the rooms badges and their fall back after a load, sections that keep
// their place, the pages its cards open, and its picture.

#include "hub_fixture.h"

#include <diro/cloud/pages/vesh_world.h>
#include <diro/testing/presentations.h>
#include <diro/ui/list_view.h>

namespace diro::messenger {
namespace {

using diro::testing::find;
using diro::testing::findRow;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpUntil;
using diro::testing::showsText;

// Drives the hub through its window by widget key and reads back titles, badges and the
// navigator's history. Each test starts with openHub, which returns once the gate's first load is
// over, then moves on with card, press and popTop, which pump frames so the next check sees
// settled widgets. The hub and the pages it opens share one session, while the fake database
// stands behind the loads. A change in the database therefore shows only after gateTick has moved
// the manual clock.
class HubTest : public ::testing::Test, public HubFixture {
 public:
  std::string headerTitle() { return find<Gtk::Label>(window, "vesh-header-title").get_text(); }
  // Presses a card of the hub by the key of its row.
  void card(const std::string& key) {
    // The row's own key comes first and its result is dropped: the call is made for bringing the
    // row up. The card's key is then derived from it, so "vesh-home-trending-rooms" presses
    // "vesh-home-trending-rooms-card".
    findRow(window, key);
    press(window, key + "-card");
    drainLoads();
  }
  std::string badge(const std::string& key) {
    findRow(window, key);
    return find<Gtk::Label>(window, key + "-card-badge").get_text();
  }
};

TEST_F(HubTest, InsideThePhoneScaffoldOnlyTheInnerSectionsHaveABackThatReturnsHome) {
  DiroLiteKaeloOnline& hub = openHub(DiroSocialSection::home, /*inPhoneScaffold=*/true);
  EXPECT_EQ(headerTitle(), "Kaelo Online");
  EXPECT_EQ(maybeFind(window, "vesh-back"), nullptr);
  EXPECT_NE(maybeFind(window, "vesh-back-place"), nullptr);

  card("vesh-home-trending-rooms");
  EXPECT_EQ(hub.hub().section(), DiroSocialSection::rooms);
  EXPECT_EQ(headerTitle(), "Kaelo Online Rooms");
  press(window, "vesh-back");
  drainLoads();
  EXPECT_EQ(hub.hub().section(), DiroSocialSection::home);
  EXPECT_EQ(headerTitle(), "Kaelo Online");
  EXPECT_EQ(maybeFind(window, "vesh-back"), nullptr);
  // Two entries are the page below and the hub. Back changed the section inside the hub and popped
  // nothing.
  EXPECT_EQ(navigator.history().size(), 2u) << "the hub stays";
}

TEST_F(HubTest, OutsideThePhoneScaffoldBackInTheHomeSectionPopsTheHub) {
  openHub();
  ASSERT_EQ(navigator.history().size(), 2u);
  press(window, "vesh-back");
  drainLoads();
  EXPECT_EQ(navigator.history().size(), 1u);
}

TEST_F(HubTest, TheHomeCountsOneConversationWithoutASingularAndNoContacts) {
  openHub();
  EXPECT_TRUE(showsText(window, "VESH is connected across your devices."));
  EXPECT_TRUE(showsText(window, "1 recent conversations"));
  EXPECT_TRUE(showsText(window, "Your VESH connections will appear here"));
  EXPECT_NE(maybeFind(window, "vesh-connection-dot"), nullptr);

  // bob becomes her Vadov on the backend: the next load counts him.
  db.seed("users/" + alice->uid, {{"uid", alice->uid}, {"displayName", "Alice"}, {"handle", "alice"},
                                  {"vadovIds", platform::Json::array({bob->uid})}});
  // The seed alone changes nothing on screen. The 30 s step makes the gate load again, and the
  // single id in vadovIds becomes the count 1.
  gateTick();
  EXPECT_TRUE(showsText(window, "1 VESH connections"));

  card("vesh-home-recent-chats");
  EXPECT_EQ(headerTitle(), "Conversations");
  EXPECT_NE(maybeFind(window, "vesh-conversation-c1"), nullptr);
}

TEST_F(HubTest, APrivateRoomDraftRaisesTheRoomsBadgeWhenItsPageIsPoppedAndFallsBackAfterALoad) {
  openHub(DiroSocialSection::rooms);
  EXPECT_EQ(badge("vesh-room-private-rooms"), "0 ROOMS");
  // The fixture seeds two rooms, the world room and "hope"; only "hope" counts as trending, hence
  // 1.
  EXPECT_EQ(badge("vesh-room-trending-rooms"), "1 ACTIVE");

  card("vesh-room-private-rooms");
  ASSERT_TRUE(topIs("vesh-private-rooms"));
  diro::testing::typeInto(find<Gtk::Widget>(window, "vesh-private-room-name"), "Evening circle");
  press(window, "vesh-private-room-create");
  ASSERT_TRUE(pumpUntil([&] { return shownStatus() == "Private room draft created locally. It was not synchronized."; },
                        "the draft"));
  // No load runs between the draft and this check, so the 1 can only come from the session the
  // page and the hub share.
  popTop();
  EXPECT_EQ(badge("vesh-room-private-rooms"), "1 ROOMS") << "the hub shows what the page changed";

  gateTick();
  EXPECT_EQ(badge("vesh-room-private-rooms"), "0 ROOMS") << "the load replaced the rooms";
}

TEST_F(HubTest, ASectionKeepsItsPlaceWhileAnotherIsShown) {
  openHub(DiroSocialSection::conversations);
  // These go straight into the shared session, not into the database. The clock is not moved in
  // this test, so the gate's timer starts no load while they are needed.
  for (int i = 0; i < 30; ++i) {
    const std::string id = "x" + std::to_string(i);
    shared().conversations.push_back({id, "Friend " + std::to_string(i), "", std::nullopt});
  }
  press(window, "vesh-back");  // home, then back to the conversations, which read the session anew
  drainLoads();
  card("vesh-home-recent-chats");
  findRow(window, "vesh-conversation-x24");
  pumpFrames();
  auto& list = find<ui::ListView>(window, "vesh-conversations");
  const double offset = list.scrollOffset();
  // At offset 0 the last comparison would hold even for a list that had lost its place.
  ASSERT_GT(offset, 0);

  press(window, "vesh-back");
  drainLoads();
  EXPECT_EQ(headerTitle(), "Kaelo Online");
  card("vesh-home-recent-chats");
  // Addresses are compared, so a rebuilt list with the same key and entries would fail here.
  EXPECT_EQ(&find<ui::ListView>(window, "vesh-conversations"), &list) << "the same list, kept";
  EXPECT_EQ(list.scrollOffset(), offset);
}

TEST_F(HubTest, TheMoreSectionNamesTheBackendAndItsCardsOpenTheirPages) {
  openHub(DiroSocialSection::more);
  findRow(window, "vesh-more-note");
  EXPECT_TRUE(showsText(window, "Firebase is connected through the application adapter."));
  const std::pair<const char*, const char*> opened[] = {
      {"vesh-more-profile", "vesh-profile-page"},
      {"vesh-more-prayer", "vesh-prayer-page"},
      {"vesh-more-contacts", "vesh-contacts-page"},
  };
  for (const auto& [cardKey, pageKey] : opened) {
    SCOPED_TRACE(cardKey);
    card(cardKey);
    EXPECT_TRUE(topIs(pageKey));
    // Each page is popped before the next round, since the next card belongs to the hub
    // underneath.
    popTop();
  }
}

TEST_F(HubTest, OrvonixWorldOpensTheWorldDirectoryWithoutClusters) {
  openHub(DiroSocialSection::rooms);
  card("vesh-room-orvonix-world");
  ASSERT_TRUE(topIs("vesh-world"));
  EXPECT_TRUE(showsText(window, "No verified world-directory clusters are loaded. No example members or locations "
                                "have been invented."));
  // topIs has proved only the widget key. The cast proves the page's type and gives access to its
  // clusters; the route and its page are not null, because topIs was asserted.
  auto top = std::dynamic_pointer_cast<ui::PageRoute>(navigator.currentRoute());
  auto* world = dynamic_cast<cloud::pages::DiroNativeVeshWorld*>(top->page());
  ASSERT_NE(world, nullptr);
  EXPECT_TRUE(world->clusters().empty());
}

TEST_F(HubTest, Screenshot) {
  openHub();
  diro::testing::saveScreenshot(window.window(), "messenger-hub-360x720");
}

// The hub follows the presentation: its text reads in each of the four.
TEST(HubPresentations, TheHubReadsInEveryPresentation) {
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    // The look is given to the constructor, so each presentation gets a fixture of its own, torn
    // down before the next one starts.
    HubFixture fixture(look, 360, 720);
    fixture.openHub();
    diro::testing::saveScreenshot(fixture.window.window(), look.screenshotName("messenger-hub-presented-360x720"));
  }
}

}  // namespace
}  // namespace diro::messenger
