// The home's plain pages and the openers of fitness, VeriVude, rewards, the inventory and the
// verse memory: every id opens its page in the route frame, the verse-memory screen's scope
// and reward claims, and the inventory following the user signed in.

#include <diro/shell/home_inventory_view.h>
#include <diro/shell/home_verse_memory.h>
#include <diro/shell/real_home.h>

#include <diro/bible/pages/lite_bible.h>
#include <diro/bible/pages/living_bible_page.h>
#include <diro/church/pages/lite_meditate.h>
#include <diro/codex/pages/codex_screen.h>
#include <diro/dashboard/dash_route_frame.h>
#include <diro/dashboard/dream_area_theme.h>
#include <diro/desktop/pages/lite_inventory_page.h>
#include <diro/desktop/pages/native_apps_screen.h>
#include <diro/devices/pages/diro_calculator_page.h>
#include <diro/devices/pages/diro_camera_pages.h>
#include <diro/devices/pages/diro_flashlight_page.h>
#include <diro/devices/pages/diro_terminal_screen.h>
#include <diro/files/orbs/file_orbs_screen.h>
#include <diro/files/pages/file_manager_screen.h>
#include <diro/games/catalog/games_catalog.h>
#include <diro/games/pages/seven_game_page.h>
#include <diro/media/pages/native_media_player_screen.h>
#include <diro/media/pages/youtube_screen.h>
#include <diro/rings/pages/connected_rewards_page.h>
#include <diro/rings/pages/store_page.h>
#include <diro/sound/radio_screen.h>
#include <diro/sound/voice_recorder_page.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/screen.h>
#include <diro/wellbeing/pages/fitness_page.h>
#include <diro/wellbeing/pages/verivude_page.h>

#include "real_home_fixture.h"

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <functional>

namespace diro::shell {
namespace {

using diro::testing::FakeCallableRequest;
using diro::testing::FakeFirebaseBackend;
using diro::testing::failureOf;
using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::pumpUntil;
using platform::Json;

bool hasLabel(Gtk::Widget& root, const std::string& text) {
  if (auto* label = dynamic_cast<Gtk::Label*>(&root); label && label->get_text() == text) return true;
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (hasLabel(*child, text)) return true;
    }
  }
  return false;
}

class RealHomePagesTest : public home_testing::RealHomeFixture {
 protected:
  ~RealHomePagesTest() override { closePages(); }

  // The page of the top route frame.
  Gtk::Widget& shownPage() {
    auto& route = dynamic_cast<ui::PageRoute&>(*navigator.history().back());
    return dynamic_cast<dashboard::DiroDashRouteFrame&>(*route.page()).page();
  }
  template <class T>
  T* shown() {
    return diro::testing::firstOfType<T>(shownPage());
  }
  void closePages() {
    navigator.popUntil([](const ui::Route& route) { return route.isFirst(); });
    diro::testing::pump();
  }
  // A change of user closes the pages above the home after the next frame.
  void signIn(const std::string& username) {
    accounts.signIn(username);
    diro::testing::pumpFrame(window.window());
    diro::testing::pumpFrame(window.window());
    ASSERT_EQ(routes(), 1u) << "the pages of the last user closed";
  }
  void signOut() {
    // The saved session no longer verifies, so the restore drops it: nobody is signed in.
    accounts.backend.revokeTokens(*accounts.controller->uid());
    platform::runUntilComplete(accounts.controller->restore());
    ASSERT_EQ(accounts.controller->uid(), std::nullopt);
  }
  DiroHomeVerseMemoryScreen& openVerseMemory() {
    open("faith/remember-that-verse");
    auto* screen = shown<DiroHomeVerseMemoryScreen>();
    if (!screen) throw StateError("no verse-memory screen");
    return *screen;
  }
  platform::Task<long long> claim(DiroHomeVerseMemoryScreen& screen) {
    return screen.rewardClaim()(bible::RememberedVerse{"John", 3, 16, "For God so loved the world"},
                                bible::VerseMemoryLevel::apprentice, 7);
  }
};

// Every plain id opens its page in the route frame, each given what it takes.
TEST_F(RealHomePagesTest, EveryPlainIdOpensItsPage) {
  using Check = std::function<bool(Gtk::Widget&)>;
  auto is = []<class T>(std::type_identity<T>) -> Check {
    return [](Gtk::Widget& page) { return diro::testing::firstOfType<T>(page) != nullptr; };
  };
  auto inArea = [](std::string area, Check inner) -> Check {
    return [area, inner](Gtk::Widget& page) {
      auto* theme = dynamic_cast<dashboard::DiroDreamAreaTheme*>(&page);
      return theme && theme->areaId() == area && inner(page);
    };
  };
  auto titled = [](std::string title, Check inner) -> Check {
    return [title, inner](Gtk::Widget& page) { return inner(page) && hasLabel(page, title); };
  };
  const std::vector<std::pair<std::string, Check>> cases = {
      {"games/menu", is(std::type_identity<games::DiroLiteThreeGames>())},
      {"utility/voice-recorder", is(std::type_identity<sound::DiroVoiceRecorderPage>())},
      {"faith/remember-that-verse", is(std::type_identity<bible::RememberThatVerseScreen>())},
      {"games/living-bible", is(std::type_identity<bible::LivingBiblePage>())},
      {"codex", inArea("codex-university", is(std::type_identity<codex::DiroCodexScreen>()))},
      {"faith/meditation", inArea("bible-prayer", is(std::type_identity<church::DiroLiteMeditate>()))},
      {"faith/bible", is(std::type_identity<bible::DiroLiteBible>())},
      {"media/radio", is(std::type_identity<sound::DiroRadioScreen>())},
      {"media/verivude", is(std::type_identity<wellbeing::DiroVeriVudePage>())},
      {"rewards/portal", is(std::type_identity<rings::pages::DiroConnectedRewardsPage>())},
      {"rewards/store", is(std::type_identity<rings::pages::DiroStorePage>())},
      {"rewards/inventory", is(std::type_identity<desktop::DiroLiteInventory>())},
      {"rewards/offer", is(std::type_identity<desktop::DiroLiteInventory>())},
      {"utility/flashlight", titled("Flashlight", is(std::type_identity<devices::DiroFlashlightPage>()))},
      {"utility/ostrel-snap", is(std::type_identity<devices::DiroOstrelSnapPage>())},
      {"utility/video", is(std::type_identity<devices::DiroVideoPage>())},
      {"utility/fitness", is(std::type_identity<wellbeing::DiroFitnessPage>())},
      {"utility/files", is(std::type_identity<files::DiroFileManagerScreen>())},
      {"utility/orbs", is(std::type_identity<files::orbs::DiroFileOrbsScreen>())},
      {"utility/apps", is(std::type_identity<desktop::DiroNativeAppsScreen>())},
      {"utility/calculator", is(std::type_identity<devices::DiroCalculatorPage>())},
      {"utility/terminal", is(std::type_identity<devices::DiroTerminalScreen>())},
      {"utility/media-player",
       titled("DIRO Media Player", is(std::type_identity<media::DiroNativeMediaPlayerScreen>()))},
      {"utility/youtube", is(std::type_identity<media::DiroYoutubeScreen>())},
  };
  for (const auto& [id, check] : cases) {
    SCOPED_TRACE(id);
    open(id);
    ASSERT_EQ(routes(), 2u);
    EXPECT_EQ(maybeFind(window, "diro-placeholder-page"), nullptr);
    EXPECT_TRUE(check(shownPage()));
    closePages();
  }
  // The game family: one page per kind the catalogue lists, for that kind.
  for (const char* kind : {"memory", "alphabet", "weapons", "vozozev", "caterpillar", "vezov"}) {
    SCOPED_TRACE(kind);
    open(std::string("games/") + kind);
    auto* game = shown<games::SevenGamePage>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->kind(), games::gameKindNamed(kind));
    closePages();
  }
}

// The verse reward is read from the receipt member by member; the claim goes out with the
// verse's id, the level's name and the count.
TEST_F(RealHomePagesTest, VerseRewardReceipts) {
  signIn("alice");
  DiroHomeVerseMemoryScreen& screen = openVerseMemory();
  struct Case {
    const char* name;
    Json receipt;
    std::optional<long long> rings;
    const char* failure;
  };
  const Case cases[] = {
      {"a fraction is dropped", {{"ringsEarned", 2.9}}, 2, ""},
      {"an integer", {{"ringsEarned", 40}}, 40, ""},
      {"nothing earned", {{"ringsEarned", 0}}, 0, ""},
      {"negative", {{"ringsEarned", -1}}, std::nullopt, kVerseRewardInvalid},
      {"missing", {{"rings", 2}}, std::nullopt, kVerseRewardInvalid},
      {"a string", {{"ringsEarned", "2"}}, std::nullopt, kVerseRewardInvalid},
      {"true", {{"ringsEarned", true}}, std::nullopt, kVerseRewardInvalid},
      {"beyond any count", {{"ringsEarned", 1e300}}, std::nullopt, kVerseRewardInvalid},
      {"a list", Json::array({Json{{"ringsEarned", 2}}}), std::nullopt, kVerseRewardUnavailable},
      {"null", Json(), std::nullopt, kVerseRewardUnavailable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    accounts.backend.function("claimRememberThatVerseMilestone",
                              [&](const FakeCallableRequest&) { return FakeFirebaseBackend::result(c.receipt); });
    if (c.rings) {
      EXPECT_EQ(platform::runUntilComplete(claim(screen)), *c.rings);
    } else {
      EXPECT_EQ(failureOf(claim(screen)), c.failure);
    }
  }
  const FakeCallableRequest sent = accounts.backend.calls("claimRememberThatVerseMilestone").back();
  EXPECT_EQ(sent.uid, accounts.alice);
  EXPECT_EQ(sent.data, (Json{{"verseId", "John:3:16"}, {"level", "apprentice"}, {"repetitions", 7}}));

  // The backend's own refusal reaches the screen as it came.
  accounts.backend.scriptNext("claimRememberThatVerseMilestone",
                              FakeFirebaseBackend::callableError("FAILED_PRECONDITION", "Milestone not reached."));
  EXPECT_EQ(failureOf(claim(screen)), "Milestone not reached.");
}

// The screen's progress belongs to one account: its store's scope is that user, or
// "signed-out", and a claim made after another user signed in (before the screen closes) pays
// nobody.
TEST_F(RealHomePagesTest, VerseMemoryBelongsToTheUserItOpenedFor) {
  EXPECT_EQ(openVerseMemory().verseStore().key(), bible::RememberThatVerseStore::keyFor("signed-out"));
  closePages();

  signIn("alice");
  DiroHomeVerseMemoryScreen& screen = openVerseMemory();
  EXPECT_EQ(screen.verseStore().key(), bible::RememberThatVerseStore::keyFor(accounts.alice));
  const bible::RememberThatVerseRewardClaim aliceClaim = screen.rewardClaim();
  accounts.backend.function("claimRememberThatVerseMilestone",
                            [](const FakeCallableRequest&) { return FakeFirebaseBackend::result({{"ringsEarned", 5}}); });
  signIn("bob");
  EXPECT_NE(failureOf(aliceClaim(bible::RememberedVerse{"John", 3, 16, "For God so loved the world"},
                                 bible::VerseMemoryLevel::novice, 3)),
            "");
  EXPECT_TRUE(accounts.backend.calls("claimRememberThatVerseMilestone").empty());
}

// The inventory follows the user: its key names the user signed in, a change of user gives a
// fresh page over a client of the new one at once (the home closes its pages a frame later),
// and signing out keys it "signed-out".
TEST_F(RealHomePagesTest, TheInventoryIsKeyedByItsOwner) {
  accounts.backend.function("listDiroInventory", [](const FakeCallableRequest&) {
    return FakeFirebaseBackend::result({{"items", Json::array()}});
  });
  signIn("alice");
  open("rewards/inventory");
  auto* view = shown<DiroHomeInventoryView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->key(), "inventory-owner:" + accounts.alice);
  ASSERT_TRUE(pumpUntil([&] { return !accounts.backend.calls("listDiroInventory").empty(); }, "alice's inventory"));
  EXPECT_EQ(accounts.backend.calls("listDiroInventory").back().uid, accounts.alice);

  // What the view shows right after each notification, while it is still shown.
  struct Seen {
    std::string key;
    desktop::DiroLiteInventory* page;
    std::optional<std::string> status;
  };
  std::vector<Seen> seen;
  // Listens after the view, so it sees what the view made of each notification.
  auto watch = [&] {
    return accounts.controller->listen([&] {
      if (routes() < 2u) return;
      if (auto* shownView = shown<DiroHomeInventoryView>()) {
        seen.push_back({shownView->key(), &shownView->page(), shownView->page().status()});
      }
    });
  };
  platform::Subscription watching = watch();
  desktop::DiroLiteInventory* alicePage = &view->page();
  // A restore of the same user is no change of owner: the page keeps its state.
  platform::runUntilComplete(accounts.controller->restore());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().key, "inventory-owner:" + accounts.alice);
  EXPECT_EQ(seen.back().page, alicePage);
  accounts.signIn("bob");
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().key, "inventory-owner:" + accounts.bob);
  EXPECT_NE(seen.back().page, alicePage) << "a fresh page for another user";
  ASSERT_TRUE(pumpUntil([&] { return routes() == 1u; }, "alice's pages closing"));

  open("rewards/inventory");
  watching = watch();
  seen.clear();
  signOut();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().key, "inventory-owner:signed-out");
  EXPECT_EQ(seen.back().status, std::string(desktop::DiroLiteInventory::kSignedOut));
}

// The rewards portal reads the community binding when it loads; without one it says so and
// nothing breaks.
TEST_F(RealHomePagesTest, RewardsWithoutACommunityConnectionShowTheirFailure) {
  open("rewards/portal");
  auto* page = shown<rings::pages::DiroConnectedRewardsPage>();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return !page->loading(); }, "the portal's load"));
  if (home->community() == nullptr || home->community()->binding == nullptr) {
    EXPECT_EQ(page->portal(), nullptr);
    EXPECT_TRUE(hasLabel(*page, rings::pages::DiroConnectedRewardsPage::kUnavailable));
  }
}

}  // namespace
}  // namespace diro::shell
