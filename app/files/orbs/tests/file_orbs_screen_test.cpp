/*
 * Drives the Dara home without an account, and the SD side of its shelves, in a test window with a
 * temporary HOME. Tests choose which cards are mounted through the inputs, open the home, press
 * widgets by key, and pump until a page, a snack bar sentence or a folder on disk shows the
 * result. Saved Orbits live in a store under that HOME, which tests seed before opening the home
 * or compare byte for byte afterwards. One test skips the home and opens a guarded folder page
 * directly.
 */
#include <diro/files/orbs/file_orbs_screen.h>

#include "orb_screens_fixture.h"

#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace diro::files::orbs {
namespace {

using test::MountedCards;
using test::OrbScreenWindow;

using test::mountsOf;

// No controller is set, so a home made from these inputs is signed out. The mounts are copied into
// the callback, but `frames` points into `window`, which must outlive the screen.
DiroFileOrbsInputs homeInputs(OrbScreenWindow& window, std::vector<std::string> mounts = {}) {
  DiroFileOrbsInputs inputs;
  inputs.findMounts = [mounts] { return mountsOf(mounts); };
  inputs.home = window.home();
  inputs.frames = &window.frames();
  return inputs;
}

// The reference is taken before the page is moved into the window, which then owns it. It stays
// valid only while that page is open.
DiroFileOrbsScreen& openHome(OrbScreenWindow& window, DiroFileOrbsInputs inputs) {
  auto home = std::make_unique<DiroFileOrbsScreen>(std::move(inputs));
  DiroFileOrbsScreen& shown = *home;
  window.openPage(std::move(home));
  testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbits-home-dirav") != nullptr; },
                     "the gateways");
  testing::pumpFrame(window.window().window());
  return shown;
}

// Gives all the text inside the card, its title included, so callers search it for the subtitle
// instead of comparing the whole.
std::string subtitleOf(Gtk::Widget& window, const char* card) {
  return testing::textOf(testing::find<Gtk::Widget>(window, card));
}

// Covers the three wordings of the SD card's subtitle: none, the singular for one mount, and the
// plural with a count for two. Each case gets its own window, so no page or store carries over.
TEST(DaraHome, FiveGatewaysAndTheCardsCount) {
  struct Case {
    std::vector<std::string> mounts;
    const char* subtitle;
  };
  const std::vector<Case> cases = {{{}, "No SD card is mounted"},
                                   {{"/media/ada/CARD"}, "1 mounted storage home"},
                                   {{"/media/ada/A", "/media/ada/B"}, "2 mounted storage homes"}};
  for (const Case& c : cases) {
    OrbScreenWindow window;
    openHome(window, homeInputs(window, c.mounts));
    for (const char* card : {"orbits-home-files", "orbits-home-cloud", "orbits-home-sd", "orbits-home-shared",
                             "orbits-home-dirav"}) {
      EXPECT_TRUE(testing::maybeFind(window.window(), card)) << card;
    }
    EXPECT_NE(subtitleOf(window.window(), "orbits-home-sd").find(c.subtitle), std::string::npos) << c.subtitle;
  }
}

TEST(DaraHome, TheHomeInEveryPresentation) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    // The look is given when the window is built, so each presentation needs a new window, and the
    // screenshot takes its name from the same look.
    OrbScreenWindow window(look);
    openHome(window, homeInputs(window, {"/media/ada/CARD"}));
    testing::saveScreenshot(window.window().window(), look.screenshotName("files-orbs-home-360x720"));
  }
}

// Back from the page on top to the home, once its transition is over.
void backHome(OrbScreenWindow& window) {
  // The SD and cloud shelves share keys such as `orbits-add`. The old shelf must be gone before
  // the next one opens, or a wait for that key could be met by the wrong shelf.
  window.navigator().maybePop();
  testing::pumpUntil([&] { return !testing::maybeFind(window.window(), "orbits-shelf", ui::Reach::all); },
                     "the shelf to close");
  for (int i = 0; i < 3; ++i) testing::pumpFrame(window.window().window());
}

TEST(DaraHome, SignedOutTheCloudShelfIsEmptyAndTakesNoOrbit) {
  OrbScreenWindow window;
  openHome(window, homeInputs(window));
  testing::press(window.window(), "orbits-home-sd");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbits-add"); }, "the SD shelf"));
  EXPECT_TRUE(testing::pumpUntil(
      [&] { return testing::showsText(window.window(), "Insert or mount an SD card to see SD Orbits."); }, "empty"));
  testing::press(window.window(), "orbits-add");
  EXPECT_EQ(window.nextSnackBar(), "Insert or mount an SD card before creating an SD Orbit.");
  backHome(window);
  testing::press(window.window(), "orbits-home-cloud");
  ASSERT_TRUE(testing::pumpUntil(
      [&] { return testing::showsText(window.window(), "Connect your account to see Cloud Orbits."); },
      "the signed-out cloud shelf"));
  testing::press(window.window(), "orbits-add");
  EXPECT_EQ(window.nextSnackBar(), "Cloud Orbits are unavailable until your account is connected.");
  backHome(window);
  // Signed out, the Shared and Dirav cards answer with a sentence and open no page, so the second
  // press needs no way back to the home.
  testing::press(window.window(), "orbits-home-shared");
  EXPECT_EQ(window.nextSnackBar(), "Sign in to see your Shared Files.");
  testing::press(window.window(), "orbits-home-dirav");
  EXPECT_EQ(window.nextSnackBar(), "Sign in to open your Dirav cloud orbit.");
}

TEST(DaraHome, TheFileManagerOpensAtHomeAndAMissingCardOpensNothing) {
  OrbScreenWindow window;
  // Opened on the same path the home derives from its HOME, so the home finds this record as if an
  // earlier run had saved it.
  DiroFileOrbStore store(diroFileOrbsPath(window.home()));
  DiroFileOrbStore::Transform seed = [](const DiroFileOrbPreferences& now) {
    return now.copyWith(std::nullopt,
                        std::vector<DiroOrbitRecord>{DiroOrbitRecord("sd-1", "Trips", DiroOrbitLocation::sd, "/media/gone/Trips")});
  };
  // Runs the update to its end, so the record is in place before the home opens.
  platform::runUntilComplete(store.update(seed));
  DiroFileOrbsInputs inputs = homeInputs(window);
  // The guard has its own mount lookup, apart from the one the home lists cards with. Both report
  // no mounts here, so the saved path under `/media/gone` belongs to no card.
  inputs.sdDependencies.findMounts = [] { return mountsOf({}); };
  openHome(window, std::move(inputs));

  testing::press(window.window(), "orbits-home-files");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbs-title"); }, "the File Manager"));
  EXPECT_EQ(testing::find<Gtk::Label>(window.window(), "orbs-title").get_text(), "File Manager");
  EXPECT_EQ(testing::find<Gtk::Label>(window.window(), "orbs-path").get_text(), "Main screen");
  window.navigator().maybePop();
  ASSERT_TRUE(testing::pumpUntil([&] { return !testing::maybeFind(window.window(), "orbs-title", ui::Reach::all); },
                                 "home again"));
  for (int i = 0; i < 3; ++i) testing::pumpFrame(window.window().window());

  testing::press(window.window(), "orbits-home-sd");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbits-view"); }, "the SD shelf"));
  // `press` comes straight after this wait, so the view button has to be sensitive already.
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::find<Gtk::Button>(window.window(), "orbits-view").get_sensitive(); },
                                 "the shelf idle"));
  testing::press(window.window(), "orbits-view");
  // The row's key is `orbit-sd-` followed by the record's id, `sd-1`.
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbit-sd-sd-1"); }, "the list"));
  testing::press(window.window(), "orbit-sd-sd-1");
  EXPECT_EQ(window.nextSnackBar(), "This SD card is unavailable or changed. Reopen it after mounting.");
  EXPECT_FALSE(testing::maybeFind(window.window(), "orbs-folder-card"));
}

TEST(DaraHome, AFolderViewOnASwappedCardStopsAtTheCardsSentence) {
  OrbScreenWindow window;
  MountedCards cards(window);
  window.tree().makeDirectory("cards/A/Trips");
  // The guard records the card as it is now. Later checks compare against this capture, so it has
  // to be made before the device changes.
  std::shared_ptr<DiroOrbSdGuard> guard =
      platform::runUntilComplete(DiroOrbSdGuard::capture(cards.first, cards.dependencies));
  DiroOrbDirectoryInputs inputs = window.inputs();
  inputs.title = "A";
  inputs.path = cards.first;
  inputs.root = cards.first;
  inputs.location = DiroOrbitLocation::sd;
  inputs.sdGuard = guard;
  inputs.asCard = true;
  window.open(std::move(inputs));
  // The folder must be listed before the swap, so that the refusals below come from the user's
  // actions and not from the first read.
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbs-directory-list"); }, "the card"));
  // Only the reported device changes; the mount path and its folders stay. A check of the path
  // alone would still pass.
  cards.firstDevice = "179:9";
  testing::press(window.window(), "orbs-search");
  EXPECT_EQ(window.nextSnackBar(), "This SD card is unavailable or changed. Close and reopen it after mounting.");
  testing::press(window.window(), "orbs-refresh");
  // A search on the swapped card only shows the sentence, while a refresh replaces the listing
  // with the retry state.
  EXPECT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbs-retry"); },
                                 "Folder unavailable. Retry"));
}

TEST(DaraHome, AnSdOrbitIsMadeOnTheFirstCardForANameThatGivesAFolder) {
  OrbScreenWindow window;
  MountedCards cards(window);
  DiroFileOrbsInputs inputs = homeInputs(window, {cards.first, cards.second});
  inputs.sdDependencies = cards.dependencies;
  openHome(window, std::move(inputs));
  testing::press(window.window(), "orbits-home-sd");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbits-add"); }, "the SD shelf"));
  // Opens the dialog, types and confirms, but does not wait for the outcome, since that differs:
  // the dialog stays, a folder appears or a snack bar shows. The shelf must be idle before each
  // call.
  auto name = [&](const std::string& text) {
    testing::press(window.window(), "orbits-add");
    EXPECT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbits-name-input"); }, "the name"));
    auto& entry = testing::find<Gtk::Entry>(window.window(), "orbits-name-input");
    if (!text.empty()) testing::typeInto(entry, text);
    testing::press(window.window(), "orbits-confirm-create");
  };
  // Blanks leave the dialog open.
  name("   ");
  EXPECT_TRUE(testing::maybeFind(window.window(), "orbits-name-input"));
  testing::press(window.window(), "orbits-cancel-create");
  ASSERT_TRUE(testing::pumpUntil([&] { return !testing::maybeFind(window.window(), "orbits-name-input"); }, "closed"));
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::find<Gtk::Button>(window.window(), "orbits-add").get_sensitive(); },
                                 "the shelf idle"));

  // The outer blanks are trimmed and the slash becomes a dash, so " a/b " gives one folder, `a-b`,
  // and not a `b` nested in `a`.
  name(" a/b ");
  ASSERT_TRUE(testing::pumpUntil([&] { return std::filesystem::is_directory(cards.first + "/a-b"); }, "the folder"));
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::find<Gtk::Button>(window.window(), "orbits-add").get_sensitive(); },
                                 "the shelf idle"));
  // Read only once the shelf is idle again, so the new Orbit is already saved and the bytes can
  // serve as the baseline for the refused name.
  const std::string before = window.storeBytes();
  EXPECT_NE(before.find("a-b"), std::string::npos);
  // A name of two dots would point at the card's parent folder. It is refused with a sentence, and
  // the store keeps the same bytes.
  name("..");
  EXPECT_EQ(window.nextSnackBar(), "This Orbit could not be created.");
  EXPECT_EQ(window.storeBytes(), before);
  // Two cards are mounted, and the new folder is on the first alone.
  EXPECT_FALSE(std::filesystem::exists(cards.second + "/a-b"));
}

}  // namespace
}  // namespace diro::files::orbs
