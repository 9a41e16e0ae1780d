/*
 * Checks how the home directory is chosen, how saved records and present mounts form the local and
 * SD shelves, and how creating a folder also saves its record. The shelf tests are plain calls on
 * values. The creation tests work in a temporary home and compare the bytes of the store's file,
 * so a refused creation that rewrote it differently would show.
 */
#include <diro/files/orbit_home.h>

#include "files_test_support.h"

#include <diro/testing/fixture_tree.h>
#include <diro/testing/temporary_directory.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace diro::files {
namespace {

using diro::testing::FixtureTree;
using diro::testing::TemporaryDirectory;
using testing::Started;

TEST(OrbitHome, HomeIsHomeOrTheFixedFallback) {
  EXPECT_EQ(diroOrbsHomeDirectory({{"HOME", "/home/ada"}}), "/home/ada");
  // An empty HOME counts the same as a missing one.
  EXPECT_EQ(diroOrbsHomeDirectory({{"HOME", ""}}), diroFallbackHomeDirectory());
  EXPECT_EQ(diroOrbsHomeDirectory({}), diroFallbackHomeDirectory());
  EXPECT_TRUE(std::filesystem::path(diroFallbackHomeDirectory()).is_absolute());
}

TEST(OrbitHome, ShelvesListEachPathOnceAndMountsFirst) {
  const DiroFileOrbPreferences preferences(
      DiroFilePresentation::orbs,
      {DiroOrbitRecord("local-1", "Photos", DiroOrbitLocation::local, "/home/ada/Photos"),
       DiroOrbitRecord("local-2", "Photos again", DiroOrbitLocation::local, "/home/ada/Photos"),
       DiroOrbitRecord("sd-1", "CARD", DiroOrbitLocation::sd, "/media/ada/CARD"),
       DiroOrbitRecord("sd-2", "Trips", DiroOrbitLocation::sd, "/media/ada/CARD/Trips"),
       DiroOrbitRecord("local-3", "Music", DiroOrbitLocation::local, "/home/ada/Music")},
      {});
  std::vector<std::string> local;
  // local-1 and local-2 share a path, and the earlier record is the one kept.
  for (const DiroOrbitRecord& record : diroLocalOrbits(preferences)) local.push_back(record.id());
  EXPECT_THAT(local, ::testing::ElementsAre("local-1", "local-3"));
  std::vector<std::string> sd;
  // Mounts are numbered by their place in this list and named after the last part of their path.
  // sd-1 has the very path of the first mount and drops out, while sd-2 lies below it and stays.
  for (const DiroOrbitRecord& record : diroSdOrbits(preferences, {"/media/ada/CARD", "/run/media/ada/USB"})) {
    sd.push_back(record.id() + "=" + record.name());
  }
  // The saved Orbit of the mount itself hides behind the mount's own record.
  EXPECT_THAT(sd, ::testing::ElementsAre("mount-0=CARD", "mount-1=USB", "sd-2=Trips"));
}

TEST(OrbitHome, TheSdSubtitleCountsTheMounts) {
  EXPECT_EQ(diroSdGatewaySubtitle(0), "No SD card is mounted");
  EXPECT_EQ(diroSdGatewaySubtitle(1), "1 mounted storage home");
  EXPECT_EQ(diroSdGatewaySubtitle(2), "2 mounted storage homes");
}

class OrbitCreation : public ::testing::Test {
 public:
  // Making this folder also makes the home, and gives the refusal test a name that is already
  // taken.
  OrbitCreation() { tree_.makeDirectory("home/Existing"); }
  std::string home() const { return (base_ / "home").string(); }
  DiroFileOrbStore store() const { return DiroFileOrbStore((base_ / "home/.config/diro/file-orbs.json").string()); }
  // Without a store file this gives an empty string.
  std::string storeBytes() const {
    std::ifstream in(store().file());
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  TemporaryDirectory base_;
  FixtureTree tree_{base_.path()};
};

TEST_F(OrbitCreation, ANameWithSlashesAndBlanksMakesItsFolderAndRecord) {
  DiroFileOrbPreferences made =
      Started<DiroFileOrbPreferences>(diroCreateFolderOrbit(store(), DiroOrbitLocation::local, home(), " a/b ")).value();
  // The outer blanks go and the slash becomes a dash, so " a/b " makes one folder "a-b" and not a
  // folder b inside a.
  EXPECT_TRUE(std::filesystem::is_directory(base_ / "home/a-b"));
  ASSERT_EQ(made.orbits().size(), 1u);
  EXPECT_EQ(made.orbits()[0].name(), "a-b");
  EXPECT_EQ(made.orbits()[0].path(), home() + "/a-b");
  EXPECT_THAT(made.orbits()[0].id(), ::testing::StartsWith("local-"));
  EXPECT_EQ(Started<DiroFileOrbPreferences>(store().load()).value(), made);
}

TEST_F(OrbitCreation, RefusedNamesAndAnExistingFolderLeaveTheStoreAsItWas) {
  // One successful creation comes first, so that the comparisons below have a filled store to
  // protect.
  Started<DiroFileOrbPreferences>(diroCreateFolderOrbit(store(), DiroOrbitLocation::local, home(), "First")).value();
  const std::string before = storeBytes();
  for (const char* name : {"..", ".", "  ", "Existing"}) {
    EXPECT_NE(testing::failureOf(diroCreateFolderOrbit(store(), DiroOrbitLocation::local, home(), name)), "") << name;
    EXPECT_EQ(storeBytes(), before) << name;
  }
}

}  // namespace
}  // namespace diro::files
