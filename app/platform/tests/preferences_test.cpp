#include <diro/platform/paths.h>
#include <diro/platform/preferences.h>
#include <diro/platform/private_files.h>

#include <diro/testing/fixture_tree.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace diro::platform {
namespace {

using diro::testing::fileMode;
using diro::testing::FixtureTree;
using diro::testing::ScopedEnvironment;
using diro::testing::TemporaryDirectory;

TEST(PathsTest, XdgVariablesAreHonouredAndRelativeOnesIgnored) {
  TemporaryDirectory home;
  ScopedEnvironment homeVariable("HOME", home.path().c_str());
  ScopedEnvironment data("XDG_DATA_HOME", "/srv/data");
  ScopedEnvironment config("XDG_CONFIG_HOME", "relative/config");
  ScopedEnvironment cache("XDG_CACHE_HOME", nullptr);
  ScopedEnvironment state("XDG_STATE_HOME", "");
  EXPECT_EQ(diroDataDirectory(), std::filesystem::path("/srv/data/diro"));
  EXPECT_EQ(diroConfigDirectory(), home.path() / ".config/diro");
  EXPECT_EQ(diroCacheDirectory(), home.path() / ".cache/diro");
  EXPECT_EQ(diroStateDirectory(), home.path() / ".local/state/diro");
}

class PreferenceStoreTest : public ::testing::Test {
 protected:
  TemporaryDirectory home_;
  ScopedEnvironment homeVariable_{"HOME", home_.path().c_str()};
  ScopedEnvironment dataVariable_{"XDG_DATA_HOME", nullptr};
};

TEST_F(PreferenceStoreTest, TypedValuesSurviveARestartInAPrivateFile) {
  const auto file = PreferenceStore::defaultFile();
  EXPECT_EQ(file, home_.path() / ".local/share/diro/preferences.json");
  {
    PreferenceStore store(file);
    store.setBool("diro.wendril.enabled", true);
    store.setInt("diro.sound.volume.v1", 70);
    store.setDouble("diro.text.scale.v1", 1.25);
    store.setString("diro.appearance.v1", "dream");
    store.setStringList("diro.kaelo_dash.favorites.v1", {"home", "utility/camera"});
    store.setString("diro.removed.v1", "x");
    store.remove("diro.removed.v1");
  }
  PreferenceStore reopened(file);
  EXPECT_EQ(reopened.getBool("diro.wendril.enabled"), true);
  EXPECT_EQ(reopened.getInt("diro.sound.volume.v1"), 70);
  EXPECT_EQ(reopened.getDouble("diro.text.scale.v1"), 1.25);
  EXPECT_EQ(reopened.getDouble("diro.sound.volume.v1"), 70.0) << "an integer reads as a number";
  EXPECT_EQ(reopened.getString("diro.appearance.v1"), "dream");
  EXPECT_EQ(reopened.getStringList("diro.kaelo_dash.favorites.v1"),
            (std::vector<std::string>{"home", "utility/camera"}));
  EXPECT_FALSE(reopened.contains("diro.removed.v1"));
  EXPECT_EQ(fileMode(file), 0600);
  EXPECT_EQ(fileMode(file.parent_path()), 0700);
}

TEST_F(PreferenceStoreTest, ValueOfAnotherTypeReadsAsAbsent) {
  PreferenceStore store(home_ / "prefs.json");
  store.setString("diro.key.v1", "true");
  EXPECT_EQ(store.getBool("diro.key.v1"), std::nullopt);
  EXPECT_EQ(store.getInt("diro.key.v1"), std::nullopt);
  EXPECT_EQ(store.getStringList("diro.key.v1"), std::nullopt);
  EXPECT_EQ(store.getString("diro.missing.v1"), std::nullopt);
  EXPECT_THROW(store.getBool(""), ArgumentError);
}

TEST_F(PreferenceStoreTest, ValuesOutsideTheirTypeReadAsAbsent) {
  FixtureTree tree(home_.path());
  const auto file = tree.writeFile(
      "prefs.json", R"({"diro.big.v1": 18446744073709551615, "diro.list.v1": ["a", 1], "diro.max.v1": 9223372036854775807})",
      0600);
  PreferenceStore store(file);
  EXPECT_EQ(store.getInt("diro.big.v1"), std::nullopt) << "beyond the largest 64-bit integer";
  EXPECT_EQ(store.getInt("diro.max.v1"), INT64_MAX);
  EXPECT_EQ(store.getStringList("diro.list.v1"), std::nullopt) << "one item is not a text";
}

TEST_F(PreferenceStoreTest, FailedRemovalKeepsTheValue) {
  const auto file = home_ / "prefs.json";
  PreferenceStore store(file);
  store.setString("diro.name.v1", "kept");
  // The file is replaced by a directory, so the store cannot write it any more.
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  EXPECT_THROW(store.remove("diro.name.v1"), PrivateFileError);
  EXPECT_EQ(store.getString("diro.name.v1"), "kept") << "what is held matches what could be stored";
}

TEST_F(PreferenceStoreTest, RejectedValueLeavesTheStoredOneInPlace) {
  const auto file = home_ / "prefs.json";
  PreferenceStore store(file);
  store.setString("diro.name.v1", "kept");
  EXPECT_THROW(store.setString("diro.name.v1", std::string("\xff\xfe", 2)), ArgumentError);
  EXPECT_THROW(store.setDouble("diro.scale.v1", std::nan("")), ArgumentError);
  EXPECT_EQ(store.getString("diro.name.v1"), "kept");
  PreferenceStore reopened(file);
  EXPECT_EQ(reopened.getString("diro.name.v1"), "kept");
  EXPECT_FALSE(reopened.contains("diro.scale.v1"));
}

TEST_F(PreferenceStoreTest, AChangeThatWouldPassTheReadLimitIsRefused) {
  const auto file = home_ / "prefs.json";
  PreferenceStore store(file);
  store.setString("diro.name.v1", "kept");
  // Large values are fine up to what the store can read back (quotes and a key add a little).
  const std::string large(32u * 1024u * 1024u, 'x');  // half the store's 64 MiB
  EXPECT_TRUE(store.setString("diro.large.v1", large));
  EXPECT_THROW(store.setString("diro.larger.v1", large), ArgumentError);
  EXPECT_FALSE(store.contains("diro.larger.v1"));
  PreferenceStore reopened(file);
  EXPECT_EQ(reopened.getString("diro.name.v1"), "kept") << "the file stays readable";
  EXPECT_EQ(reopened.getString("diro.large.v1")->size(), large.size());
}

TEST_F(PreferenceStoreTest, MalformedFileIsMovedAsideAndTheStoreStartsEmpty) {
  FixtureTree tree(home_.path());
  const auto file = tree.writeFile("prefs.json", "{not json", 0600);
  PreferenceStore store(file);
  EXPECT_EQ(store.getBool("diro.any.v1"), std::nullopt);
  auto aside = home_ / "prefs.json.corrupt";
  EXPECT_EQ(readPrivateFile(aside), "{not json") << "the unreadable content is kept";
  store.setBool("diro.any.v1", true);
  PreferenceStore reopened(file);
  EXPECT_EQ(reopened.getBool("diro.any.v1"), true);
}

TEST_F(PreferenceStoreTest, FileReadableByOthersIsRefused) {
  FixtureTree tree(home_.path());
  const auto file = tree.writeFile("prefs.json", "{}", 0644);
  PreferenceStore store(file);
  EXPECT_THROW(store.getBool("diro.any.v1"), PrivateFileError);
  EXPECT_THROW(store.setBool("diro.any.v1", true), PrivateFileError)
      << "settings that could not be read are never overwritten";
  EXPECT_EQ(fileMode(file), 0644);
}

}  // namespace
}  // namespace diro::platform
