/*
 * Drives the Dara home of a signed-in user in a test window, with the loopback fake backend
 * answering its cloud requests. A test seeds the fake, opens the home over the fixture's page,
 * presses widgets by key and pumps the main loop until the tree shows the outcome. The home's
 * gateway follows the account: a switch of user or a new controller disposes the old gateway, and
 * work begun under it must not reach the new one. Seeds, holds and offline switches are therefore
 * set before the press that starts the request.
 */
#include <diro/files/orbs/file_orbs_screen.h>

#include "cloud_orbits_fixture.h"

#include <diro/platform/preferences.h>
#include <diro/testing/fake_firestore.h>
#include <diro/testing/temporary_directory.h>

#include <gtkmm/entry.h>

#include <gtest/gtest.h>

namespace diro::files::orbs {
namespace {

using test::CloudOrbitsTest;

// The Dara home of the signed-in user, against the fake backend.
class SignedInDaraHomeTest : public CloudOrbitsTest {
 protected:
  // The navigator owns the page once it is opened, so the reference returned here holds only while
  // the home stays open. Waiting for the Dirav card and then pumping a frame lets a test press a
  // card straight away.
  DiroFileOrbsScreen& openHome() {
    DiroFileOrbsInputs inputs;
    inputs.auth = account_.controller;
    inputs.findMounts = [] { return test::mountsOf({}); };
    inputs.home = window_.home();
    inputs.frames = &window_.frames();
    inputs.cloud = dependencies();
    inputs.vesh.makeHttpClient = account_.backend.httpClientFactory();
    inputs.vesh.preferences = &preferences_;
    auto home = std::make_unique<DiroFileOrbsScreen>(std::move(inputs));
    home_ = home.get();
    window_.openPage(std::move(home));
    EXPECT_TRUE(waitFor("orbits-home-dirav"));
    testing::pumpFrame(window());
    return *home_;
  }

  // The cloud shelf as a list, once it has read the Cloud Orbits.
  void openCloudList() {
    // Must start from the home with no shelf open, since the first press is on the home's own
    // card. The second press switches the shelf to the list, whose rows carry the `orbit-cloud-`
    // keys.
    tapKey("orbits-home-cloud");
    tapKey("orbits-view");
    ASSERT_TRUE(waitFor("orbit-cloud-loading_dock"));
    // The add button turning sensitive is the sign that the shelf's read is over, so callers can
    // count Orbits at once.
    ASSERT_TRUE(testing::pumpUntil(
        [&] { return testing::find<Gtk::Button>(window(), "orbits-add").get_sensitive(); }, "the shelf idle"));
  }

  // Back from the page on top to the home, once its transition is over.
  void backHome(const char* page) {
    window_.navigator().maybePop();
    ASSERT_TRUE(testing::pumpUntil([&] { return !testing::maybeFind(window(), page, ui::Reach::all); }, "home again"));
    for (int i = 0; i < 3; ++i) testing::pumpFrame(window());
  }

  DiroFileOrbsScreen* home_ = nullptr;
  // Declared before `preferences_`, whose initialiser uses its path. Members are destroyed in
  // reverse order, so the folder also outlives the store.
  testing::TemporaryDirectory preferencesFolder_{"diro-dara-preferences"};
  platform::PreferenceStore preferences_{preferencesFolder_ / "preferences.json"};
};

TEST_F(SignedInDaraHomeTest, TheCloudShelfListsTheLoadingDockFirstAndTakesANewOrbit) {
  seedFolder("alpha", "Alpha");
  DiroFileOrbsScreen& home = openHome();
  ASSERT_TRUE(home.gateway());
  EXPECT_EQ(home.gateway()->uid(), account_.uid);
  openCloudList();
  // The rows read top to bottom.
  const std::string shown = testing::textOf(window());
  // `find` gives `npos`, the largest value, for absent text, so a missing "Loading Dock" or
  // "Alpha" fails a comparison as well as a wrong order does.
  EXPECT_LT(shown.find("Loading Dock"), shown.find("Alpha"));
  EXPECT_LT(shown.find("Alpha"), shown.find("Server"));
  // The one seeded folder, Alpha, stands beside the Loading Dock and Server, which the test never
  // seeds: 1 + 2 = 3. Creating Trips makes it 4.
  EXPECT_TRUE(testing::showsText(window(), "3 Orbits"));

  tapKey("orbits-add");
  ASSERT_TRUE(waitFor("orbits-name-input"));
  testing::typeInto(testing::find<Gtk::Entry>(window(), "orbits-name-input"), "  Trips ");
  tapKey("orbits-confirm-create");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::showsText(window(), "4 Orbits"); }, "the new Cloud Orbit"));
  EXPECT_TRUE(testing::showsText(window(), "Trips"));
  bool named = false;
  // The exact match shows that the blanks typed around "  Trips " were trimmed before the Orbit
  // was named.
  for (const DiroOrbitRecord& orbit : home.cloudOrbits()) named = named || orbit.name() == "Trips";
  EXPECT_TRUE(named);
}

TEST_F(SignedInDaraHomeTest, ASwitchOfUserClosesEveryPageAboveTheHomeAndReplacesTheGateway) {
  DiroFileOrbsScreen& home = openHome();
  // Holding the first gateway lets the test ask it `disposed()` after the home has let go, and
  // keeps its address from being reused, which would spoil the comparison with the new one.
  std::shared_ptr<DiroTambloCloudOrbitGateway> first = home.gateway();
  openCloudList();
  tapKey("orbit-cloud-loading_dock");
  ASSERT_TRUE(waitFor("cloud-orbit-screen"));

  switchUser();
  ASSERT_TRUE(testing::pumpUntil(
      [&] {
        return !testing::maybeFind(window(), "cloud-orbit-screen", ui::Reach::all) &&
               !testing::maybeFind(window(), "orbits-shelf", ui::Reach::all);
      },
      "the pages above the home to close"));
  EXPECT_TRUE(first->disposed());
  ASSERT_TRUE(home.gateway());
  EXPECT_NE(home.gateway(), first);
  EXPECT_EQ(home.gateway()->uid(), otherUid_);
  EXPECT_TRUE(home.cloudOrbits().empty());
  ASSERT_TRUE(waitFor("orbits-home-dirav"));
}

TEST_F(SignedInDaraHomeTest, AListingOfTheOldAccountThatEndsAfterTheSwitchIsDropped) {
  DiroFileOrbsScreen& home = openHome();
  // Armed before the press, so that the shelf's listing query is caught at the backend. Waiting
  // for a held count of 1 then proves the request is under way before the user changes.
  account_.backend.holdNext(diro::testing::FakeFirestore::kRunQuery);
  tapKey("orbits-home-cloud");
  ASSERT_TRUE(testing::pumpUntil(
      [&] { return account_.backend.heldCount(diro::testing::FakeFirestore::kRunQuery) == 1; }, "the listing"));
  switchUser();
  ASSERT_TRUE(testing::pumpUntil([&] { return !testing::maybeFind(window(), "orbits-shelf", ui::Reach::all); },
                                 "the shelf to close"));
  account_.backend.release(diro::testing::FakeFirestore::kRunQuery);
  ASSERT_TRUE(waitFor("orbits-home-dirav"));
  // The checks below are for text that must not appear, so there is no condition to wait for. The
  // extra frames give the released answer time to arrive and do its harm, if it could.
  for (int i = 0; i < 20; ++i) testing::pumpFrame(window());
  // The old account's failed listing says nothing about the new one.
  EXPECT_TRUE(testing::showsText(window(), "Your Firebase Dara"));
  EXPECT_FALSE(testing::showsText(window(), "Cloud is temporarily unavailable"));
  EXPECT_TRUE(home.cloudOrbits().empty());
}

TEST_F(SignedInDaraHomeTest, ANewControllerReplacesTheGatewayAndANameAskedForTheOldOneMakesNothing) {
  DiroFileOrbsScreen& home = openHome();
  std::shared_ptr<DiroTambloCloudOrbitGateway> first = home.gateway();
  openCloudList();
  tapKey("orbits-add");
  ASSERT_TRUE(waitFor("orbits-name-input"));
  // Signed out on the same screen, while the name is asked for.
  home.setAuth(nullptr);
  EXPECT_TRUE(first->disposed());
  EXPECT_FALSE(home.gateway());
  testing::typeInto(testing::find<Gtk::Entry>(window(), "orbits-name-input"), "Trips");
  tapKey("orbits-confirm-create");
  EXPECT_EQ(window_.nextSnackBar(), "Your account changed. Choose the Cloud Orbit again.");
  // The name dialog outlives the sign-out, but confirming it must not write: the document
  // `orb_spheres/<uid>_trips` stays absent.
  EXPECT_FALSE(exists(sphere("trips")));

  home.setAuth(account_.controller);
  ASSERT_TRUE(home.gateway());
  EXPECT_EQ(home.gateway()->uid(), account_.uid);
}

TEST_F(SignedInDaraHomeTest, AFailedListingMarksTheCloudCardUntilOneSucceeds) {
  DiroFileOrbsScreen& home = openHome();
  EXPECT_TRUE(testing::showsText(window(), "Your Firebase Dara"));
  account_.backend.setOffline(true);
  tapKey("orbits-home-cloud");
  EXPECT_EQ(window_.nextSnackBar(), "Orbit action could not finish. Please refresh.");
  EXPECT_TRUE(testing::showsText(window(), "Your Cloud Orbits will appear here."));
  backHome("orbits-shelf");
  ASSERT_TRUE(waitForText("Cloud is temporarily unavailable"));

  account_.backend.setOffline(false);
  openCloudList();
  backHome("orbits-shelf");
  ASSERT_TRUE(waitForText("Your Firebase Dara"));
  // Nothing was seeded, so the entries come from the successful listing itself, the Loading Dock
  // among them.
  EXPECT_FALSE(home.cloudOrbits().empty());
}

TEST_F(SignedInDaraHomeTest, SharedFilesAndTheVaultOpenForTheSignedInUser) {
  openHome();
  tapKey("orbits-home-shared");
  ASSERT_TRUE(waitFor("shared-files-screen"));
  // The Shared Files screen of the signed-in user, which has received nothing yet.
  ASSERT_TRUE(waitForText("Your shared universe is waiting."));
  backHome("shared-files-screen");
  tapKey("orbits-home-dirav");
  ASSERT_TRUE(waitFor("dirav-vault"));
}

}  // namespace
}  // namespace diro::files::orbs
