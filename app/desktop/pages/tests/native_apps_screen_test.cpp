// The native apps screen as a user meets it: its two cards, a new media player page per tap over
// the one bridge, and a video search that reaches the fake backend as the signed-in user.

#include "desktop_pages_fixture.h"

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/desktop/pages/native_apps_screen.h>
#include <diro/devices/diro_native_apps_bridge.h>
#include <diro/media/pages/native_media_player_screen.h>
#include <diro/media/pages/youtube_screen.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/fake_firebase_backend.h>

#include <diro_engine/errors.h>

#include <gtest/gtest.h>

namespace diro::desktop {
namespace {

using namespace diro::desktop::testing;
using diro::testing::FakeCallableRequest;
using diro::testing::FakeFirebaseBackend;
using platform::Json;

// Opens the native apps screen for a signed-in test account and keeps everything it needs alive
// for one test.
struct AppsScreen {
  AppsScreen() { screen = &harness.open(std::make_unique<DiroNativeAppsScreen>(account.controller.get())); }
  Gtk::Widget& root() { return harness.root(); }
  // Gives the page on top of the navigator if it is a Page. It gives null when the current route
  // is not a PageRoute or holds another kind of page, so callers assert on the result before using
  // it.
  template <class Page>
  Page* top() {
    auto* route = dynamic_cast<ui::PageRoute*>(harness.navigator().currentRoute().get());
    return route ? dynamic_cast<Page*>(route->page()) : nullptr;
  }

  // The order of these members matters. The screen receives a raw pointer to the account's
  // controller, and members are destroyed in reverse, so the harness and its pages go before the
  // account.
  accounts::testing::SignedInTestAccount account;
  DesktopPageHarness harness;
  // Not owned: it points at the page handed to the harness, and is set in the constructor body
  // once the account and harness exist.
  DiroNativeAppsScreen* screen = nullptr;
};

TEST(NativeAppsScreenTest, ShowsTwoCardsWithTheMediaPlayerFirst) {
  AppsScreen apps;
  ASSERT_EQ(diroNativeApps().size(), 2u);
  EXPECT_EQ(diroNativeApps()[0].id, "diro.media-player");
  EXPECT_EQ(diroNativeApps()[1].id, "diro.youtube");
  Gtk::Widget& player = find(apps.root(), "diro.media-player");
  Gtk::Widget& video = find(apps.root(), "diro.youtube");
  int playerX = 0, playerY = 0, videoX = 0, videoY = 0;
  // Both cards are measured from the same root, so their positions can be subtracted.
  player.translate_coordinates(apps.root(), 0, 0, playerX, playerY);
  video.translate_coordinates(apps.root(), 0, 0, videoX, videoY);
  // With the player at y 16 and 80 high, for example, the video card must start at 108, since 108
  // - 16 - 80 = 12. A positive gap also proves that the player stands above.
  EXPECT_EQ(videoY - playerY - player.get_allocated_height(), 12) << "the cards stand 12 apart";
  EXPECT_TRUE(showsText(player, "Play audio and video through Orvonix OS."));
}

// The cards' distance from the body's left, top and right edges: wider only with a palette on a
// screen of 760 or more.
TEST(NativeAppsScreenTest, WideScreensGiveTheListMoreMargin) {
  struct Case {
    const char* name;
    int width;
    bool palette;
    int inset;
  };
  // 759 and 760 pin the exact limit, and the last row shows that width alone does not widen the
  // margin.
  const Case cases[] = {
      {"phone with a palette", 360, true, 16},
      {"just below tablet width", 759, true, 16},
      {"tablet width", 760, true, 32},
      {"wide with a palette", 1440, true, 32},
      {"wide without a palette", 1440, false, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesktopPageHarness harness({.width = c.width, .height = 900,
                                .presentation = c.palette ? &allPresentations().front() : nullptr});
    harness.open(std::make_unique<DiroNativeAppsScreen>(nullptr));
    harness.settle();
    Gtk::Widget& body = find(harness.root(), "native-apps-body");
    Gtk::Widget& card = find(harness.root(), "diro.media-player");
    int x = 0, y = 0;
    card.translate_coordinates(body, 0, 0, x, y);
    EXPECT_EQ(x, c.inset) << "left";
    EXPECT_EQ(y, c.inset) << "top";
    // The right inset is what remains of the body: in a body 760 wide with x at 32, a card 696
    // wide leaves 32. At 1440 this also proves that the card stretches with the screen.
    EXPECT_EQ(body.get_allocated_width() - x - card.get_allocated_width(), c.inset) << "right";
  }
}

TEST(NativeAppsScreenTest, EachTapOpensANewMediaPlayerOverTheOneBridge) {
  AppsScreen apps;
  press(apps.root(), "diro.media-player");
  apps.harness.settle();
  auto* first = apps.top<media::DiroNativeMediaPlayerScreen>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->title(), "DIRO Media Player");
  EXPECT_EQ(first->path(), std::nullopt) << "the player opens empty";
  // Going back uncovers the cards, so the second press again starts from the list.
  apps.harness.navigator().pop();
  apps.harness.settle();
  press(apps.root(), "diro.media-player");
  apps.harness.settle();
  auto* second = apps.top<media::DiroNativeMediaPlayerScreen>();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  // Addresses are compared, so an equal but separate bridge would not pass.
  EXPECT_EQ(&second->bridge(), &devices::DiroMethodChannelNativeAppsBridge::instance());
}

TEST(NativeAppsScreenTest, VideoSearchReachesTheBackendAsTheSignedInUser) {
  AppsScreen apps;
  // Stays empty if the function is never called, so the comparison with the account's uid fails in
  // that case too.
  std::optional<std::string> caller;
  Json asked;
  apps.account.backend.function("searchDiroYoutube", [&](const FakeCallableRequest& call) {
    caller = call.uid;
    asked = call.data;
    return FakeFirebaseBackend::result(
        {{"videos", Json::array({{{"id", "abcdefghijk"}, {"title", "Evening hymns"}, {"channel", "Choir"}}})}});
  });
  press(apps.root(), "diro.youtube");
  apps.harness.settle();
  ASSERT_NE(apps.top<media::DiroYoutubeScreen>(), nullptr);
  typeInto(find(apps.root(), "youtube-search-field-input"), "hymns");
  press(apps.root(), "youtube-search");
  // The answer arrives asynchronously, so the loop runs until the row keyed by the video's id
  // exists. An assertion is used because the values checked below are filled in on the way.
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(apps.root(), "youtube-video-abcdefghijk") != nullptr; },
                        "the video is listed", std::chrono::seconds(10)));
  EXPECT_EQ(caller, apps.account.uid);
  // The whole request is compared, so an additional field would fail the test as well as a wrong
  // query.
  EXPECT_EQ(asked, (Json{{"query", "hymns"}}));
  EXPECT_TRUE(showsText(apps.root(), "Evening hymns"));
}

TEST(NativeAppsScreenTest, WithoutASessionTheSearchAsksToSignIn) {
  DesktopPageHarness harness;
  DiroNativeAppsScreen& screen = harness.open(std::make_unique<DiroNativeAppsScreen>(nullptr));
  // The search is called directly on the screen built with a null controller, and its failure
  // message is what the user would need to act on.
  EXPECT_EQ(failureOf(screen.youtubeSearch().search("hymns")), "Sign in to search YouTube.");
}

TEST(NativeAppsScreenTest, AnUnknownAppFailsAndPushesNothing) {
  AppsScreen apps;
  // Counted beforehand, so the check does not depend on how many routes the harness starts with.
  const std::size_t routes = apps.harness.navigator().history().size();
  try {
    apps.screen->open(*apps.screen, DiroNativeApp{"x", "X", "Nothing"});
    // FAIL() records the failure and returns from the test; it does not throw, so the handler
    // below cannot swallow it.
    FAIL() << "an unknown app opens nothing";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Unknown native app x.");
  }
  // Pending work runs first, so a push that was merely delayed would still be counted.
  apps.harness.settle();
  EXPECT_EQ(apps.harness.navigator().history().size(), routes);
}

}  // namespace
}  // namespace diro::desktop

namespace diro::desktop {
namespace {

TEST(NativeAppsScreenTest, Screenshots) {
  for (const PresentationCase& look : allPresentations()) {
    SCOPED_TRACE(look.name);
    // Each look gets its own harness, which is destroyed with its page before the next one is
    // built.
    DesktopPageHarness harness({.presentation = &look});
    harness.open(std::make_unique<DiroNativeAppsScreen>(nullptr));
    harness.settle();
    saveScreenshot(harness.window().window(), look.screenshotName("native-apps-360x720"));
  }
}

}  // namespace
}  // namespace diro::desktop
