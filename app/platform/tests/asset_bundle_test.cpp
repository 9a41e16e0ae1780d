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
  const std::string bytes("{\"a\":1}\0tail\xff", 13);
  write("assets/x/data.json", bytes);
  EXPECT_EQ(runUntilComplete(AssetBundle::read("assets/x/data.json")), bytes);
  write("assets/x/empty", "");
  EXPECT_EQ(runUntilComplete(AssetBundle::read("assets/x/empty")), "");
}

TEST_F(AssetBundleTest, RefusesMissingAssetsAndNamesOutsideTheBundle) {
  EXPECT_THROW(runUntilComplete(AssetBundle::read("assets/missing.json")), StateError);
  std::filesystem::create_directories(bundle_ / "assets/folder");
  EXPECT_THROW(runUntilComplete(AssetBundle::read("assets/folder")), StateError);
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
