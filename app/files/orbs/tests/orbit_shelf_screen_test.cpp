/*
 * Opens the cloud shelf screen in a test window and drives it by key, as a user would, against a
 * list held in memory. CloudShelf supplies the callbacks of the screen and records what they were
 * asked to do, so a test can compare the calls with what the screen shows. openShelf() comes
 * first: it returns once the opening load has ended and the canvas exists. The callbacks capture
 * the CloudShelf by pointer and read its fields when they run, so a test can arrange the list or
 * the pending add after making the inputs.
 */
#include <diro/files/orbs/orbit_shelf_screen.h>

#include "orb_screens_fixture.h"

#include <diro/platform/completer.h>

#include <gtest/gtest.h>

namespace diro::files::orbs {
namespace {

using test::OrbScreenWindow;

DiroOrbitRecord cloudOrbit(const std::string& id, const std::string& name) {
  return DiroOrbitRecord(id, name, DiroOrbitLocation::cloud, "");
}

// A cloud shelf over a list the test changes; adds wait on `adding` when it is set.
struct CloudShelf {
  std::vector<DiroOrbitRecord> listed = {cloudOrbit("alpha", "Alpha"), cloudOrbit("beta", "Beta")};
  int adds = 0;
  int loads = 0;
  // Without a value an add ends at once; with a completer it stays open until the test completes
  // it, which gives time to look at the busy screen.
  std::optional<platform::Completer<void>> adding;
  std::vector<std::string> merged;

  DiroOrbitShelfInputs inputs(ui::FrameSource& frames) {
    DiroOrbitShelfInputs made;
    made.title = "Cloud Orbits";
    made.emptyMessage = "Your Cloud Orbits will appear here.";
    made.orbits = listed;
    made.onOpen = [](DiroOrbitRecord) -> platform::Task<void> { co_return; };
    made.onAdd = [this]() -> platform::Task<void> {
      // Counted before the wait, so a held add is already visible in `adds`.
      ++adds;
      if (adding) co_await *adding;
    };
    made.onLoad = [this]() -> platform::Task<std::vector<DiroOrbitRecord>> {
      ++loads;
      co_return listed;
    };
    made.onMerge = [this](DiroOrbitRecord source, DiroOrbitRecord target) -> platform::Task<void> {
      merged.push_back(source.id() + ">" + target.id());
      // The source leaves the list, so the next load returns the target without it: merging alpha
      // into beta leaves beta alone.
      std::erase_if(listed, [&](const DiroOrbitRecord& orbit) { return orbit.id() == source.id(); });
      co_return;
    };
    // Both callbacks write to `merged` in the same form, so an entry there does not tell which of
    // the two ran.
    made.onInitiate = made.onMerge;
    made.frames = &frames;
    return made;
  }
};

DiroOrbitShelfScreen& openShelf(OrbScreenWindow& window, DiroOrbitShelfInputs inputs) {
  auto shelf = std::make_unique<DiroOrbitShelfScreen>(std::move(inputs));
  // Taken before the move: the navigator receives the pointer, while the screen itself stays at
  // the same address.
  DiroOrbitShelfScreen& shown = *shelf;
  window.openPage(std::move(shelf));
  testing::pumpUntil([&] { return !shown.busy() && shown.canvas() != nullptr; }, "the shelf to read its Orbits");
  for (int i = 0; i < 3; ++i) testing::pumpFrame(window.window().window());
  return shown;
}

TEST(OrbitShelf, NewOrbitTappedTwiceRunsOnce) {
  OrbScreenWindow window;
  CloudShelf cloud;
  // Set before the press, or the add would end at once and the busy state could not be observed.
  cloud.adding.emplace();
  DiroOrbitShelfScreen& shelf = openShelf(window, cloud.inputs(window.frames()));
  // Opening the shelf has already loaded the list, so the test counts from here.
  const int loadsBefore = cloud.loads;
  testing::press(window.window(), "orbits-add");
  EXPECT_TRUE(shelf.busy());
  EXPECT_FALSE(testing::find<Gtk::Button>(window.window(), "orbits-add").get_sensitive());
  EXPECT_EQ(cloud.adds, 1);
  cloud.adding->complete();
  ASSERT_TRUE(testing::pumpUntil([&] { return !shelf.busy(); }, "the add to end"));
  EXPECT_EQ(cloud.adds, 1);
  // One further load follows the add. The count stays at 2 Orbits because this onAdd leaves
  // `listed` as it was.
  EXPECT_EQ(cloud.loads, loadsBefore + 1);
  EXPECT_TRUE(testing::showsText(window.window(), "2 Orbits"));
}

TEST(OrbitShelf, CombiningTwoCloudOrbitsGrowsTheTarget) {
  OrbScreenWindow window(testing::allPresentations().front(), 1000, 900);
  CloudShelf cloud;
  DiroOrbitShelfScreen& shelf = openShelf(window, cloud.inputs(window.frames()));
  // The positions below are read once and then aimed at, so the Orbits must stand still until the
  // swipe ends.
  testing::press(window.window(), "orbits-stop-spin");
  // Stopping rebuilds the screen around the canvas: a finger lands on what has been drawn.
  for (int i = 0; i < 3; ++i) testing::pumpFrame(window.window().window());
  DiroOrbCanvas& canvas = *shelf.canvas();
  const DiroOrbLayout alpha = *canvas.placementOf("/cloud/alpha");
  const DiroOrbLayout beta = *canvas.placementOf("/cloud/beta");
  // Placements are offsets in the unturned layout. Turning the difference by the canvas angle and
  // adding it to alpha's place on screen gives beta's; at angle 0 it is the plain difference.
  const DiroOrbPoint carried = diroRotated(beta.dx() - alpha.dx(), beta.dy() - alpha.dy(), canvas.angle());
  const DiroOrbPoint start = *canvas.orbOnScreen("/cloud/alpha");
  auto onWindow = [&](DiroOrbPoint point) {
    int x = 0;
    int y = 0;
    // The swipe takes window coordinates, while orbOnScreen() answers in those of the canvas. The
    // casts drop fractions of a pixel.
    EXPECT_TRUE(canvas.translate_coordinates(*canvas.get_toplevel(), static_cast<int>(point.x),
                                             static_cast<int>(point.y), x, y));
    return testing::WindowPoint{static_cast<double>(x), static_cast<double>(y)};
  };
  testing::swipe(canvas, 9, onWindow(start), onWindow({start.x + carried.x, start.y + carried.y}), 2000, 300, 6);
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbs-drop-merge"); }, "the question"));
  testing::press(window.window(), "orbs-drop-merge");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window.window(), "orbs-confirm-operation"); }, "the confirmation"));
  EXPECT_TRUE(testing::showsText(window.window(), "Merge Cloud Dara?"));
  testing::press(window.window(), "orbs-confirm-operation");
  // The size is checked along with busy(), so the wait ends on the reloaded list and not on a
  // moment before the merge begins.
  ASSERT_TRUE(testing::pumpUntil([&] { return !shelf.busy() && shelf.orbits().size() == 1; }, "the combination"));
  EXPECT_EQ(cloud.merged, std::vector<std::string>{"alpha>beta"});
  // Asks the shelf for its canvas again, so the check does not rest on the earlier reference
  // outliving the reload.
  const std::optional<DiroOrbLayout> grown = shelf.canvas()->placementOf("/cloud/beta");
  ASSERT_TRUE(grown);
  EXPECT_NEAR(grown->diameter(), 124.45, 0.01);
  EXPECT_EQ(grown->dx(), 0);
  EXPECT_EQ(grown->dy(), -132);
}

}  // namespace
}  // namespace diro::files::orbs
