// The soak: on the real home, each destination of a part opens from its favourite, takes a tap
// on its first button and a wheel notch on its first list, and the back key brings the home
// back; the whole round five times over. Any warning fails it, as does a resident set after the
// last round more than a tenth above the first round's: what a closed destination keeps grows
// with every round. The destinations are split over parts that run side by side (walk_soak_test
// is the first, walk_soak_test_part<N> the others), each a program of its own.

#include <diro/testing/walk/home_walk.h>
#include <diro/testing/walk/soak_step.h>
#include <diro/testing/walk/warning_watch.h>

#include <diro/testing/screen.h>

#include <gtkmm/settings.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace diro::testing {
namespace {

// As many as the test list in CMakeLists.txt registers.
constexpr int kParts = 4;
constexpr int kRounds = 5;

class SoakTest : public ::testing::TestWithParam<int> {};

TEST_P(SoakTest, RoundsOverEveryDestinationKeepTheResidentSet) {
  const std::vector<WalkDestination> destinations = HomeWalk::shard(GetParam(), kParts);
  ASSERT_FALSE(destinations.empty());
  // Each page is waited for until it stands still; GTK's animations would only make that wait
  // longer.
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
  WarningWatch warnings;
  WalkedShell shell;
  HomeWalk walk(shell);
  for (const std::string& warning : warnings.take()) ADD_FAILURE() << "Starting the shell: " << warning;
  std::vector<std::size_t> resident;
  for (int round = 1; round <= kRounds; ++round) {
    for (const WalkDestination& destination : destinations) {
      const std::string where = "round " + std::to_string(round) + ", \"" + destination.id + "\"";
      try {
        walk.open(destination.id);
        const SoakInteraction done = interactOnce(walk);
        for (const std::string& warning : warnings.take()) {
          ADD_FAILURE() << where << (done.tapped.empty() ? "" : " after a tap on \"" + done.tapped + "\"") << ": "
                        << warning;
        }
        walk.back();
      } catch (const ScreenTestFailure& failure) {
        ADD_FAILURE() << where << ": " << failure.what();
        // The rounds go on from the home; without it there is nothing more to learn.
        if (!walk.atHome()) return;
      }
      for (const std::string& warning : warnings.take()) ADD_FAILURE() << where << ", going back: " << warning;
    }
    resident.push_back(residentBytes());
    std::printf("Round %d: resident set %.1f MB\n", round, static_cast<double>(resident.back()) / (1024 * 1024));
  }
  EXPECT_LE(static_cast<double>(resident.back()), 1.10 * static_cast<double>(resident.front()))
      << "The resident set grew from " << resident.front() / (1024 * 1024) << " MB after the first round to "
      << resident.back() / (1024 * 1024) << " MB after the last.";
}

INSTANTIATE_TEST_SUITE_P(Walk, SoakTest, ::testing::Range(0, kParts),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "part" + std::to_string(info.param + 1);
                         });

}  // namespace
}  // namespace diro::testing
