// The walk itself: every destination of the home opens from its favourite with a tap, shows a
// page, dialog or sheet over the home, and the back key brings the home back.

#include <diro/testing/walk/home_walk.h>

#include <diro/testing/screen.h>

#include <gtest/gtest.h>

namespace diro::testing {
namespace {

TEST(HomeWalkTest, EveryDestinationOpensAndBackReturnsHome) {
  ASSERT_FALSE(HomeWalk::destinations().empty());
  WalkedShell shell;
  HomeWalk walk(shell);
  for (const WalkDestination& destination : HomeWalk::destinations()) {
    SCOPED_TRACE(destination.id);
    try {
      walk.open(destination.id);
      walk.back();
    } catch (const ScreenTestFailure& failure) {
      ADD_FAILURE() << failure.what();
      // The rest of the walk starts from the home; without it there is nothing more to learn.
      if (!walk.atHome()) break;
    }
  }
}

}  // namespace
}  // namespace diro::testing
