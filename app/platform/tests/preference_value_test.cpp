/*
 * Checks PreferenceValue, a typed view of one key in a PreferenceStore that tells its listeners
 * about changes. Views of the same key share the store, so a change made through one is seen by
 * the others before the file is written. If the write then fails, the old value returns and the
 * listeners hear that too. Read failures are kept apart from the value: the view goes on showing
 * what it had and gives the reason in lastFailure().
 */
#include <diro/platform/preference_value.h>
#include <diro/platform/task.h>

#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace diro::platform {
namespace {

using diro::testing::TemporaryDirectory;

// Runs the main loop until the write is answered and returns whether it was stored. Without it a
// test would look at the file before the write is done.
bool answer(const PreferenceWrite& write) { return runUntilComplete(write.result()); }

class PreferenceValueTest : public ::testing::Test {
 protected:
  // The order of these members matters: folder is built from directory and store from folder, and
  // members are initialised in the order of their declaration.
  TemporaryDirectory directory;
  std::filesystem::path folder = directory.path() / "diro";
  PreferenceStore store{folder / "preferences.json"};

  void SetUp() override { std::filesystem::create_directories(folder); }

  // Puts a plain file where the store's folder was, so every later write fails (also as
  // root, which file modes do not stop).
  void breakTheFolder() {
    // The folder is moved away rather than deleted, so its name becomes free for a plain file. No
    // file can then be created below that path.
    std::filesystem::rename(folder, directory.path() / "moved");
    std::ofstream(folder) << "not a folder";
  }
};

TEST_F(PreferenceValueTest, AChangeThroughOneReachesEveryWatcherOfTheKey) {
  PreferenceValue<bool> first(store, "diro.test.enabled.v1", true);
  PreferenceValue<bool> second(store, "diro.test.enabled.v1", true);
  PreferenceValue<bool> other(store, "diro.test.other.v1", true);
  int firstHeard = 0;
  int secondHeard = 0;
  int otherHeard = 0;
  Subscription a = first.listen([&] { ++firstHeard; });
  Subscription b = second.listen([&] { ++secondHeard; });
  Subscription c = other.listen([&] { ++otherHeard; });
  EXPECT_TRUE(first.value());
  PreferenceWrite written = first.set(false);
  // The main loop has not run since set(), so this sees the value held in memory, not one read
  // back from the file.
  EXPECT_FALSE(second.value()) << "told before it is written";
  EXPECT_TRUE(answer(written));
  EXPECT_EQ(firstHeard, 1);
  EXPECT_EQ(secondHeard, 1);
  EXPECT_EQ(otherHeard, 0);
  // Written to the file, mode 600.
  PreferenceStore reread(store.file());
  EXPECT_EQ(reread.getBool("diro.test.enabled.v1"), false);
  struct stat info {};
  ASSERT_EQ(::stat(store.file().c_str(), &info), 0);
  // The mask keeps just the permission bits, as st_mode also holds the file type.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Setting the same value again changes nothing anyone sees.
  EXPECT_TRUE(answer(second.set(false)));
  // The repeated value is answered as a success but causes no second notification.
  EXPECT_EQ(firstHeard, 1);
}

TEST_F(PreferenceValueTest, AFailedWriteKeepsTheOldValueAndSaysSo) {
  PreferenceValue<std::string> first(store, "diro.test.name.v1", "");
  PreferenceValue<std::string> second(store, "diro.test.name.v1", "");
  ASSERT_TRUE(answer(first.set("Ada")));
  std::vector<std::string> heard;
  Subscription s = second.listen([&] { heard.push_back(second.value()); });
  breakTheFolder();
  // The listener on the second view hears "Grace" when the change is held and "Ada" when the
  // failed write is undone. Code that reacts to a change must therefore be ready for its reversal.
  EXPECT_FALSE(answer(first.set("Grace")));
  EXPECT_EQ(first.lastFailure(), "The setting could not be saved.");
  EXPECT_EQ(first.value(), "Ada");
  EXPECT_EQ(second.value(), "Ada");
  EXPECT_EQ(heard, (std::vector<std::string>{"Grace", "Ada"})) << "shown at once, then taken back";
  EXPECT_EQ(store.getString("diro.test.name.v1"), "Ada") << "the store kept the old value too";
}

TEST_F(PreferenceValueTest, AReadThatWorksAgainClearsTheReadFailure) {
  ASSERT_TRUE(answer(store.setString("diro.test.name.v1", "Ada")));
  PreferenceValue<std::string> name(store, "diro.test.name.v1", "");
  // A file another program made readable by others is refused until it is private again.
  std::filesystem::permissions(store.file(), std::filesystem::perms::others_read,
                               std::filesystem::perm_options::add);
  store.reload();
  EXPECT_EQ(name.lastFailure(), "The saved settings could not be read.");
  // The failed reload does not fall back to the default; the last value that was read is kept.
  EXPECT_EQ(name.value(), "Ada") << "what was shown stays";
  std::filesystem::permissions(store.file(), std::filesystem::perms::others_read,
                               std::filesystem::perm_options::remove);
  store.reload();
  EXPECT_EQ(name.lastFailure(), "");
  EXPECT_EQ(name.value(), "Ada");
}

TEST_F(PreferenceValueTest, ValuesOfAnotherTypeOrMissingReadAsTheFallbackAndReloadIsHeard) {
  ASSERT_TRUE(answer(store.setString("diro.test.count.v1", "seven")));
  PreferenceValue<std::int64_t> count(store, "diro.test.count.v1", 3);
  PreferenceValue<std::vector<std::string>> list(store, "diro.test.list.v1", {"a"});
  // The stored text "seven" is not an integer, so the fallback 3 is used; the list has no stored
  // value and uses its own.
  EXPECT_EQ(count.value(), 3);
  EXPECT_EQ(list.value(), std::vector<std::string>{"a"});
  PreferenceStore elsewhere(store.file());
  // The second store on the same file plays the part of another program. The first store does not
  // see the 9 until it reloads, and the listener is then told once.
  ASSERT_TRUE(answer(elsewhere.setInt("diro.test.count.v1", 9)));
  int heard = 0;
  Subscription s = count.listen([&] { ++heard; });
  store.reload();
  EXPECT_EQ(count.value(), 9);
  EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace diro::platform
