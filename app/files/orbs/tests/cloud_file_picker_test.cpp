/*
 * Runs the cloud file picker as a task inside the fixture's window and reads its answer once that
 * task has finished. Rows are tapped through keys that hold the entry's whole path, so the folder
 * a test starts in also decides the keys it waits for. A run ends by going back, which gives an
 * empty answer, or by choosing a file, which gives its path.
 */
#include <diro/files/orbs/cloud_file_picker.h>

#include "cloud_orbits_fixture.h"

#include <diro/testing/list_rows.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace diro::files::orbs {
namespace {

using test::CloudOrbitsTest;

class CloudFilePickerTest : public CloudOrbitsTest {
 protected:
  void pick(const std::string& start) {
    picked_ = testing::startTask(pickDiroCloudFile(*page_, start));
    ASSERT_TRUE(waitFor("cloud-picker"));
  }
  // Empty until pick() starts a task. The task's value is itself optional: one star on it gives
  // the picker's answer, two give the path chosen.
  std::optional<testing::StartedTask<std::optional<std::filesystem::path>>> picked_;
};

TEST_F(CloudFilePickerTest, AnUnreadableFolderOffersARetryAndFoldersOpenInPlace) {
  const std::string start = window_.path("Later");
  pick(start);
  ASSERT_TRUE(waitFor("cloud-picker-retry"));
  EXPECT_TRUE(testing::showsText(window(), "Unable to read this folder. Retry"));
  // The folder gets its contents only after the retry is offered, so the rows below can come only
  // from the second read.
  window_.tree().makeDirectory("Later/Inside");
  window_.tree().writeFile("Later/Inside/deep.txt", "deep");
  tapKey("cloud-picker-retry");
  tapKey("cloud-picker-entry-" + start + "/Inside");
  ASSERT_TRUE(waitFor("cloud-picker-entry-" + start + "/Inside/deep.txt"));
  tapKey("cloud-picker-up");
  ASSERT_TRUE(waitFor("cloud-picker-entry-" + start + "/Inside"));
  // Going back chooses nothing.
  window_.navigator().maybePop();
  ASSERT_TRUE(picked_->finish());
  EXPECT_FALSE(*picked_->state->value);
}

TEST_F(CloudFilePickerTest, TheTopFolderHasNoParentAndASearchResultIsChosen) {
  pick("/");
  // An existing list without a retry means the root was read, so the button's state is not that of
  // a failed read.
  ASSERT_TRUE(testing::pumpUntil([&] { return !testing::maybeFind(window(), "cloud-picker-retry") &&
                                              testing::maybeFind(window(), "cloud-picker-list"); },
                                 "the top folder"));
  EXPECT_FALSE(testing::find<Gtk::Button>(window(), "cloud-picker-up").get_sensitive());
  window_.navigator().maybePop();
  ASSERT_TRUE(picked_->finish());

  pick(window_.home());
  tapKey("cloud-picker-search");
  ASSERT_TRUE(waitFor("orbs-intelligence-query"));
  testing::typeInto(testing::find<Gtk::Widget>(window(), "orbs-intelligence-query"), "a.txt\n");
  const std::string found = "orbs-intelligence-result-" + window_.path("Alpha/a.txt");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window(), "orbs-intelligence-results"); }, "results"));
  testing::tap(testing::findRow(window(), found));
  ASSERT_TRUE(picked_->finish());
  ASSERT_TRUE(*picked_->state->value);
  EXPECT_EQ(**picked_->state->value, window_.path("Alpha/a.txt"));
}

}  // namespace
}  // namespace diro::files::orbs
