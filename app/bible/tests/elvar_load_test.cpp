#include "elvar_fixture.h"

#include <diro/platform/asset_bundle.h>
#include <diro/platform/task.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <diro/platform/main_loop.h>

#include <fstream>
#include <optional>

namespace diro::bible {
namespace {

using SharedBible = std::shared_ptr<const ElvarBible>;

struct LoadOutcome {
  std::optional<SharedBible> bible;
  std::string failure;
  bool settled() const { return bible || !failure.empty(); }
};

platform::Task<void> loadInto(LoadOutcome& outcome) {
  try {
    outcome.bible = co_await ElvarBible::load();
  } catch (const std::exception& error) {
    outcome.failure = error.what();
  }
}

// Two screens asking at the same moment: both loads start before either is awaited.
std::pair<LoadOutcome, LoadOutcome> loadTwiceAtOnce() {
  std::pair<LoadOutcome, LoadOutcome> outcomes;
  platform::spawn(loadInto(outcomes.first));
  platform::spawn(loadInto(outcomes.second));
  const bool settled = platform::pumpMainLoopUntil(
      [&] { return outcomes.first.settled() && outcomes.second.settled(); },
      std::chrono::milliseconds(60000));
  EXPECT_TRUE(settled);
  return outcomes;
}

// The load slot lives for the whole process, so this one test walks it through its states in
// order: failures leave it empty, the first success stays.
TEST(ElvarLoad, SharesOneLoadRetriesAfterFailureAndKeepsTheFirstSuccess) {
  diro::testing::TemporaryDirectory bundle("elvar-bundle");
  platform::AssetBundle::setRootForTesting(bundle.path());
  const auto asset = bundle / "assets/bible/elvar_complete.json";
  const auto write = [&](const std::string& bytes) {
    std::filesystem::create_directories(asset.parent_path());
    std::ofstream(asset, std::ios::binary | std::ios::trunc) << bytes;
  };

  // No asset: the read fails.
  EXPECT_THROW(platform::runUntilComplete(ElvarBible::load()), StateError);

  // The asset is read again: a damaged one is refused by its digest.
  std::string damaged = testing::shippedElvarBytes();
  damaged.back() = ' ';
  write(damaged);
  const auto [firstDamaged, secondDamaged] = loadTwiceAtOnce();
  EXPECT_EQ(firstDamaged.failure, "The bundled Elvar does not match its sealed edition.");
  EXPECT_EQ(secondDamaged.failure, firstDamaged.failure);

  // Read again once more: two concurrent loads of the shipped edition share one decode.
  write(testing::shippedElvarBytes());
  const auto [first, second] = loadTwiceAtOnce();
  ASSERT_TRUE(first.bible && *first.bible) << first.failure;
  ASSERT_TRUE(second.bible) << second.failure;
  EXPECT_EQ(first.bible->get(), second.bible->get());
  EXPECT_EQ((*first.bible)->verses().size(), 31434u);

  // Later callers get the same instance without reading the asset again.
  std::filesystem::remove(asset);
  EXPECT_EQ(platform::runUntilComplete(ElvarBible::load()).get(), first.bible->get());
  platform::AssetBundle::setRootForTesting({});
}

}  // namespace
}  // namespace diro::bible
