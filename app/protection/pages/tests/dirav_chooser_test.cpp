// The file chooser's ways out: nobody signed in, an empty list, a local file handed to the
// import, a closed chooser, and a flow that fails before the setup dialog.

#include "dirav_screen_fixture.h"

#include <diro/protection/pages/dirav_setup_dialog.h>

namespace diro::protection::pages::testing {
namespace {

using diro::testing::press;
using diro::testing::pumpUntil;
using diro::testing::startTask;

class DiravChooserTest : public DiravScreenTest {
 protected:
  // Waits for the chooser first, as a click sent too early would land on the page instead.
  void closeChooser() {
    waitFor("dirav-chooser");
    diro::testing::clickAt(window(), {8, 8});  // a tap outside the dialog
  }
};

TEST_F(DiravChooserTest, NobodySignedInSeesTheSentenceAndNoChooser) {
  show();
  signOut();
  // signOut() only starts the change, so the test waits for the new status before opening the
  // chooser.
  ASSERT_TRUE(pumpUntil([&] { return account_.controller->status() != accounts::DiroAuthStatus::signedIn; }, "signed out"));
  auto chosen = startTask(showDiroDiravFileChooser(page(), account_.controller, {}, {}, services()));
  ASSERT_TRUE(chosen.finish());
  // There are two optionals here: the outer one is the finished task's value, the inner one the
  // chosen target. Only the inner one may be empty.
  EXPECT_FALSE(*chosen.state->value);
  EXPECT_TRUE(waitForText("Sign in to use Dirav."));
  EXPECT_EQ(diro::testing::maybeFind(window(), "dirav-chooser"), nullptr);
}

// An empty list still opens the chooser, with a sentence in place of rows, and closing it yields
// no target.
TEST_F(DiravChooserTest, AnEmptyListAsksForAFileFirst) {
  show();
  auto chosen = startTask(showDiroDiravFileChooser(page(), account_.controller, {}, {}, services()));
  ASSERT_TRUE(waitForText("Add a file to this orbit first."));
  closeChooser();
  ASSERT_TRUE(chosen.finish());
  EXPECT_FALSE(*chosen.state->value);
}

// With importLocal set, a local row goes to that callback and the chooser itself returns no
// target.
TEST_F(DiravChooserTest, ALocalRowGoesToTheImportWhenOneIsGiven) {
  show();
  std::vector<std::filesystem::path> imported;
  DiroDiravChooserOptions options;
  options.importLocal = [&](std::filesystem::path file) -> platform::Task<void> {
    imported.push_back(file);
    co_return;
  };
  auto chosen = startTask(showDiroDiravFileChooser(
      page(), account_.controller, {{.file = "/tmp/a.txt", .name = "a.txt"}, {.file = "/tmp/b.txt", .name = "b.txt"}},
      options, services()));
  // Row keys count from 0, so this is the second row, b.txt.
  tapKey("dirav-chooser-1");
  ASSERT_TRUE(chosen.finish());
  EXPECT_FALSE(*chosen.state->value);
  EXPECT_EQ(imported, (std::vector<std::filesystem::path>{"/tmp/b.txt"}));
  // No frames means the policy backend was never asked.
  EXPECT_TRUE(dirav_.frames().empty());
}

TEST_F(DiravChooserTest, AFailingFlowSaysSoAndChangesNothing) {
  show();
  DiroDiravChooserOptions options;
  // Fails after a row is picked but before the setup dialog, to show that the user gets the
  // general sentence and not this exception's own text.
  options.validateStorage = []() -> platform::Task<void> {
    throw StateError("The selected SD card is unavailable or changed. Reopen it before continuing.");
    // Never reached, but it makes the lambda a coroutine, so the exception travels inside the task
    // and not out of the call itself.
    co_return;
  };
  auto chosen = startTask(showDiroDiravFileChooser(
      page(), account_.controller, {{.name = "shared.txt", .target = DiroDiravTarget{"shared", "s1"}}}, options,
      services()));
  tapKey("dirav-chooser-0");
  ASSERT_TRUE(chosen.finish());
  EXPECT_FALSE(*chosen.state->value);
  EXPECT_TRUE(waitForText("Dirav is unavailable. Sign in and check your connection. Existing protection remains."));
  EXPECT_TRUE(dirav_.frames().empty());
}

// Swaps layer 1 for layer 3, so only the room has to be chosen. The first save is refused for want
// of a door and leaves the dialog open, which lets the same run go on to a save that works.
TEST_F(DiravChooserTest, ASharedRowWhoseProtectionIsSavedGivesItsTarget) {
  show();
  dirav_.putCloudFile(account_.uid, {"shared", "s1"}, "shared words");
  auto chosen = startTask(showDiroDiravFileChooser(
      page(), account_.controller, {{.name = "shared.txt", .target = DiroDiravTarget{"shared", "s1"}}}, {},
      services()));
  tapKey("dirav-chooser-0");
  ASSERT_TRUE(waitForText("This protects your received copy. The sender’s original remains theirs."));
  tapKey("dirav-setup-layer-1");  // untick Dirav 1
  tapKey("dirav-setup-layer-3");
  tapKey("dirav-setup-save");
  ASSERT_TRUE(waitForText("Choose your mansion room and door before saving."));
  tapKey("dirav-room-level-door");
  tapKey("dirav-room-door-7");
  ASSERT_TRUE(waitForText("Room 7"));
  tapKey("dirav-setup-save");
  ASSERT_TRUE(chosen.finish());
  ASSERT_TRUE(*chosen.state->value);
  // The first star opens the task's value, the second the target inside it.
  EXPECT_EQ(**chosen.state->value, (DiroDiravTarget{"shared", "s1"}));
  // Only door 7 was tapped; sector, wing and hallway keep the 1 they started with.
  EXPECT_EQ(dirav_.item(account_.uid, {"shared", "s1"})->policy.room,
            (Json{{"sector", 1}, {"wing", 1}, {"hallway", 1}, {"door", 7}}));
  EXPECT_TRUE(waitForText("Dirav protection saved."));
}

}  // namespace
}  // namespace diro::protection::pages::testing
