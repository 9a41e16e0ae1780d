/*
 * Writes files into a temporary bundle and reads them back through AssetBundle, checking content,
 * refusals and the default root. The root is one setting for the whole program, so the fixture
 * moves it before each test and clears it afterwards. The last test uses no fixture and clears the
 * root itself before asking for it.
 */
#include <diro/platform/asset_bundle.h>
#include <diro/platform/errors.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <fstream>

namespace diro::platform {
namespace {

class AssetBundleTest : public ::testing::Test {
 protected:
  void SetUp() override { AssetBundle::setRootForTesting(bundle_.path()); }
  void TearDown() override { AssetBundle::setRootForTesting({}); }
  void write(const std::string& name, const std::string& content) {
    std::filesystem::create_directories((bundle_ / name).parent_path());
    std::ofstream(bundle_ / name, std::ios::binary) << content;
  }
  diro::testing::TemporaryDirectory bundle_{"asset-bundle"};
};

TEST_F(AssetBundleTest, ReadsAnAssetWholeFromTheMovedRoot) {
  // The explicit length of 13 keeps the NUL inside the string: 7 bytes of JSON, the NUL, 4 of
  // "tail" and 0xff.
  const std::string bytes("{\"a\":1}\0tail\xff", 13);
  write("assets/x/data.json", bytes);
  EXPECT_EQ(runUntilComplete(AssetBundle::read("assets/x/data.json")), bytes);
  write("assets/x/empty", "");
  EXPECT_EQ(runUntilComplete(AssetBundle::read("assets/x/empty")), "");
}

TEST_F(AssetBundleTest, RefusesMissingAssetsAndNamesOutsideTheBundle) {
  // Pages show the failure as it is: one sentence that names no file of the installation.
  std::filesystem::create_directories(bundle_ / "assets/folder");
  // The second name exists but is a directory, and must fail just like the absent file.
  for (const char* name : {"assets/missing.json", "assets/folder"}) {
    try {
      runUntilComplete(AssetBundle::read(name));
      ADD_FAILURE() << name << " was read";
    } catch (const StateError& error) {
      EXPECT_STREQ(error.what(), "Data that comes with the program could not be read.") << name;
    }
  }
  // The last name starts inside the bundle, but its two ".." steps undo "assets" and then leave
  // the root.
  for (const char* name : {"", "/etc/passwd", "../outside", "assets/../../outside"}) {
    EXPECT_THROW(runUntilComplete(AssetBundle::read(name)), ArgumentError) << name;
  }
}

TEST(AssetBundleRoot, DefaultsToTheBundleBesideTheProgram) {
  AssetBundle::setRootForTesting({});
  const std::filesystem::path root = AssetBundle::root();
  EXPECT_EQ(root.filename(), "diro_assets");
  EXPECT_EQ(root.parent_path().filename(), "data");
}

}  // namespace
}  // namespace diro::platform
