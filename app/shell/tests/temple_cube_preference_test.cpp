// The dashboard's temple-cube setting: read once after the step that made it, a change made
// before the store answered wins over the stored value, and a save that does not hold is told.

#include <diro/shell/temple_cube_preference.h>

#include <diro/platform/main_loop.h>
#include <diro/testing/file_size_limit.h>
#include <diro/testing/preference_written.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <chrono>

namespace diro::shell {
namespace {

class TempleCubePreferenceTest : public ::testing::Test {
 protected:
  std::unique_ptr<DiroTempleCubePreference> make() {
    return std::make_unique<DiroTempleCubePreference>(store_, [this] { ++changes_; }, [this] { ++failures_; });
  }
  void settle() { platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(50)); }
  // The save's end, while the file cannot grow: a loaded machine may take longer than a settle
  // to write it, and past the limit's scope the write would hold.
  void untilTheSaveFailed() { platform::pumpMainLoopUntil([this] { return failures_ > 0; }, std::chrono::seconds(10)); }

  diro::testing::TemporaryDirectory directory_;
  platform::PreferenceStore store_{directory_ / "preferences.json"};
  int changes_ = 0;
  int failures_ = 0;
};

TEST_F(TempleCubePreferenceTest, TheStoredValueIsReadAfterTheStepThatMadeIt) {
  ASSERT_TRUE(diro::testing::written(store_.setBool(DiroTempleCubePreference::kKey, true)));
  auto cube = make();
  EXPECT_FALSE(cube->enabled()) << "not read inside the step";
  settle();
  EXPECT_TRUE(cube->enabled());
  EXPECT_EQ(changes_, 1);
}

TEST_F(TempleCubePreferenceTest, AChangeMadeBeforeTheStoreAnsweredIsNotUndoneByIt) {
  ASSERT_TRUE(diro::testing::written(store_.setBool(DiroTempleCubePreference::kKey, true)));
  auto cube = make();
  cube->set(false);
  settle();
  EXPECT_FALSE(cube->enabled());
  store_.reload();
  EXPECT_EQ(store_.getBool(DiroTempleCubePreference::kKey), false);
  EXPECT_EQ(failures_, 0);

  // The same when the change could not be saved, so that the store still holds the old value
  // when it is read: the read comes late and does not undo what the user chose.
  auto again = make();
  {
    diro::testing::FileSizeLimit full(8);
    again->set(true);
    untilTheSaveFailed();
  }
  EXPECT_TRUE(again->enabled()) << "the stored false came after the user's true";
  EXPECT_EQ(failures_, 1);
}

TEST_F(TempleCubePreferenceTest, ASaveThatDoesNotHoldIsToldAndTheChoiceStays) {
  auto cube = make();
  settle();
  {
    diro::testing::FileSizeLimit full(8);
    cube->set(true);
    untilTheSaveFailed();
  }
  EXPECT_EQ(failures_, 1);
  EXPECT_TRUE(cube->enabled()) << "the setting stays as the user chose it";
}

}  // namespace
}  // namespace diro::shell
