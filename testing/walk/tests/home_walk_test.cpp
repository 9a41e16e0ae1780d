// The walk itself: every destination of the home opens from its favourite with a tap, shows a
// page, dialog or sheet over the home, and the back key brings the home back.

#include <diro/testing/walk/home_walk.h>

#include <diro/accounts/diro_auth_controller.h>
#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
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

// A client that a page makes for itself, which nobody configured, is refused a host that no
// fake serves as the shared one is, and the step of the walk that asked for it fails naming it.
TEST(HomeWalkTest, AHostThatNoFakeServesFailsTheStepThatAskedForIt) {
  WalkedShell shell({.knownUnservedHosts = {}});
  HomeWalk walk(shell);
  platform::HttpClient own;
  try {
    platform::runUntilComplete(own.send(platform::HttpRequest::get("https://firestore.googleapis.com/v1/projects")));
    ADD_FAILURE() << "a real host was reached";
  } catch (const platform::HttpError& error) {
    EXPECT_EQ(error.failure(), platform::HttpFailure::notRouted) << error.what();
  }
  try {
    walk.back();
    ADD_FAILURE() << "the walk went on";
  } catch (const ScreenTestFailure& failure) {
    EXPECT_NE(std::string(failure.what()).find("firestore.googleapis.com:443"), std::string::npos) << failure.what();
  }
  // Told once: the next step starts afresh.
  EXPECT_NO_THROW(walk.back());
}

// The pages that load from the project's hosts through clients of their own (the university's
// and the church's documents, the markets' feed, the radio's station) and those that load from
// services beside it (the map's tiles, the Codex's public library) reach the fakes, and the
// walker's shared recordings are an empty list.
TEST(HomeWalkTest, PagesWithClientsOfTheirOwnReachOnlyTheFakes) {
  WalkedShell shell({.knownUnservedHosts = {}});
  HomeWalk walk(shell);
  for (const char* id : {"os/university", "church/sermons", "media/verivude", "os/orvonix-maps", "codex",
                         "markets/zu-vaderezuz", "media/radio", "utility/terminal"}) {
    SCOPED_TRACE(id);
    walk.open(id);
    EXPECT_NO_THROW(walk.back());
  }
  accounts::DiroAuthController& session = shell.session();
  const platform::Json listed = platform::runUntilComplete(
      session.callAuthenticatedForUid(session.uid().value_or(""), "listDiroVeriVude", platform::Json::object()));
  EXPECT_EQ(listed, (platform::Json{{"tracks", platform::Json::array()}}));
}

}  // namespace
}  // namespace diro::testing
