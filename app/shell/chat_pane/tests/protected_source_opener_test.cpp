// The home's link opening: a failure reaches only the user who asked, only while the home is
// shown, and never its caller.

#include <diro/shell/protected_source_opener.h>

#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>

#include <gtest/gtest.h>

namespace diro::shell {
namespace {

using platform::Task;

// Each row of a table runs one open() with its own recorders and a link opening held on a
// completer. The completer's answer then lets the opening succeed or throw, and the test compares
// the notices shown with the row's expectation.
TEST(ProtectedSourceOpenerTest, AFailureIsShownOnlyToTheAskerWhileTheHomeIsShown) {
  struct Case {
    bool opens;
    bool homeShown;
    std::optional<std::string> signedIn;
    std::string owner;
    bool noticed;
  };
  // A notice needs a failed opening, a shown home and an owner equal to the signed-in user, where
  // nobody signed in matches the empty owner. So no user with "" is noticed, while no user with
  // "alice", or "alice" with "", is not.
  const Case cases[] = {
      {true, true, "alice", "alice", false},
      {false, true, "alice", "alice", true},
      {false, false, "alice", "alice", false},
      {false, true, "bob", "alice", false},
      {false, true, std::nullopt, "", true},
      {false, true, std::nullopt, "alice", false},
      {false, true, "alice", "", false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> notices;
    std::vector<std::string> opened;
    std::optional<std::string> signedIn = c.signedIn;
    bool shown = c.homeShown;
    platform::Completer<bool> answer;
    DiroProtectedSourceOpener links({.openLink = [&](std::string link) -> Task<void> {
                                       opened.push_back(link);
                                       // This copy must share its state with `answer`, because
                                       // only `answer` is completed below.
                                       platform::Completer<bool> waiting = answer;
                                       const bool ok = co_await waiting;
                                       if (!ok) throw StateError("Your computer browser could not open this address.");
                                     },
                                     .signedInUid = [&] { return signedIn; },
                                     .homeShown = [&] { return shown; },
                                     .showSnackBar = [&](std::string text, platform::Milliseconds duration) {
                                       EXPECT_EQ(duration, platform::Milliseconds(4000));
                                       notices.push_back(text);
                                     }});
    bool done = false;
    // The lambda takes parameters instead of captures: they are kept in the coroutine frame, while
    // captures would die with the temporary lambda once this statement ends.
    platform::spawn([](const DiroProtectedSourceOpener& links, std::string owner, bool& done) -> Task<void> {
      Task<void> opening = links.open("https://example.org/source", owner);
      co_await opening;
      // Reached only when open() ends without throwing, so an escaping failure would leave the
      // wait below to time out.
      done = true;
    }(links, c.owner, done));
    answer.tryComplete(c.opens);
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return done; }, std::chrono::seconds(5)));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/source"}));
    // The whole list is compared, so a repeated notice fails as well as a missing one.
    EXPECT_EQ(notices, c.noticed ? std::vector<std::string>{DiroProtectedSourceOpener::kCouldNotOpen}
                                 : std::vector<std::string>{})
        << "opens " << c.opens << ", shown " << c.homeShown << ", owner " << c.owner;
  }
}

}  // namespace
}  // namespace diro::shell
