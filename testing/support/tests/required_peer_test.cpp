// A missing peer fails the test when the run requires peers and only skips it in a run by hand.
#include <diro/testing/required_peer.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Outcome {
  ::testing::TestPartResult::Type type;
  std::string message;
};

// Runs a check that needs a peer, with DIRO_REQUIRE_PEERS as given (none: unset), and returns
// what the test would be told.
std::vector<Outcome> outcomeOf(bool peerRunning, std::optional<std::string> setting) {
  const char* before = std::getenv("DIRO_REQUIRE_PEERS");
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  if (setting) {
    setenv("DIRO_REQUIRE_PEERS", setting->c_str(), 1);
  } else {
    unsetenv("DIRO_REQUIRE_PEERS");
  }
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    [&] { DIRO_REQUIRE_PEER(peerRunning) << "The private PulseAudio server did not start."; }();
  }
  if (saved) {
    setenv("DIRO_REQUIRE_PEERS", saved->c_str(), 1);
  } else {
    unsetenv("DIRO_REQUIRE_PEERS");
  }
  std::vector<Outcome> outcomes;
  for (int i = 0; i < results.size(); ++i) {
    outcomes.push_back({results.GetTestPartResult(i).type(), results.GetTestPartResult(i).message()});
  }
  return outcomes;
}

TEST(RequiredPeerTest, AMissingPeerFailsWhereRequiredAndSkipsInARunByHand) {
  const struct {
    std::optional<std::string> setting;
    ::testing::TestPartResult::Type outcome;
  } cases[] = {
      {"1", ::testing::TestPartResult::kFatalFailure},
      {"yes", ::testing::TestPartResult::kFatalFailure},
      {std::nullopt, ::testing::TestPartResult::kSkip},
      {"", ::testing::TestPartResult::kSkip},
      {"0", ::testing::TestPartResult::kSkip},
  };
  for (const auto& c : cases) {
    const std::vector<Outcome> outcomes = outcomeOf(false, c.setting);
    ASSERT_EQ(outcomes.size(), 1u) << c.setting.value_or("(unset)");
    EXPECT_EQ(outcomes[0].type, c.outcome) << c.setting.value_or("(unset)");
    EXPECT_NE(outcomes[0].message.find("The private PulseAudio server did not start."), std::string::npos);
  }
  // A running peer lets the test go on, whatever the setting.
  EXPECT_TRUE(outcomeOf(true, "1").empty());
  EXPECT_TRUE(outcomeOf(true, std::nullopt).empty());
}

}  // namespace
