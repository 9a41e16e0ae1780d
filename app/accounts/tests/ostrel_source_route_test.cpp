// Opening a cited source link: only a website link, only for its owner while signed in, and a
// change of user during the opening is reported even when the link opened.

#include <diro/accounts/ostrel_source_route.h>

#include <diro/platform/errors.h>
#include <diro/platform/task.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::accounts {
namespace {

using platform::runUntilComplete;

// The sentence the opening ends with, or "" when it opened.
std::string outcomeOf(const OstrelSourceRoute& route, std::string link) {
  try {
    runUntilComplete(route.open(std::move(link)));
    return "";
  } catch (const std::exception& error) {
    return error.what();
  }
}

TEST(OstrelSourceRouteTest, OpensOnlyAWebsiteLinkForItsSignedInOwner) {
  std::optional<std::string> signedIn = "u1";
  std::vector<std::string> opened;
  auto current = [&] { return signedIn; };
  auto opener = [&](std::string address) -> platform::Task<void> {
    opened.push_back(address);
    co_return;
  };
  const struct {
    const char* name;
    std::string owner;
    std::optional<std::string> signedIn;
    bool withOpener;
    std::string link;
    std::string outcome;
  } cases[] = {
      {"the owner", "u1", "u1", true, "https://example.org/paper", ""},
      {"not a website link", "u1", "u1", true, "http://example.org/paper", "Invalid website link."},
      {"a loopback address", "u1", "u1", true, "https://127.0.0.1/x", "Invalid website link."},
      {"no opener", "u1", "u1", false, "https://example.org/paper", "Remote source browsing is unavailable."},
      {"no owner", "", "u1", true, "https://example.org/paper", "Remote source browsing is unavailable."},
      {"another user", "u1", "u2", true, "https://example.org/paper", "Remote source browsing is unavailable."},
      {"nobody signed in", "u1", std::nullopt, true, "https://example.org/paper",
       "Remote source browsing is unavailable."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    signedIn = c.signedIn;
    opened.clear();
    OstrelSourceRoute route(c.owner, current, c.withOpener ? OstrelSourceRoute::Opener(opener) : nullptr);
    EXPECT_EQ(outcomeOf(route, c.link), c.outcome);
    EXPECT_EQ(opened, c.outcome.empty() ? std::vector<std::string>{c.link} : std::vector<std::string>{});
  }
}

TEST(OstrelSourceRouteTest, AChangeOfUserWhileTheLinkOpensIsReportedAndTheRouteMayGoMeanwhile) {
  std::optional<std::string> signedIn = "u1";
  std::unique_ptr<OstrelSourceRoute> route;
  // While the link opens, the page that asked goes and another user signs in.
  route = std::make_unique<OstrelSourceRoute>("u1", [&] { return signedIn; }, [&](std::string) -> platform::Task<void> {
    route.reset();
    signedIn = "u2";
    co_return;
  });
  try {
    runUntilComplete(route->open("https://example.org/paper"));
    FAIL() << "the opening went on for another user";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Account changed.");
  }
}

}  // namespace
}  // namespace diro::accounts
