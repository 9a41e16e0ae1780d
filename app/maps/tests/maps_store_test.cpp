/*
 * Saves and loads places and directions in two JSON files under a temporary home and checks what
 * becomes of the old file when something goes wrong. A save writes a pending file next to the real
 * one, has the chmod tool set its mode, and only then puts it in place, so a failed chmod leaves
 * the earlier content. A load that cannot read its file locks saving of that kind; places and
 * directions have separate locks. Some tests open a new store over the same directory to see what
 * is really on disk.
 */
#include <diro/maps/maps_store.h>


#include <diro/platform/task.h>
#include <diro/testing/fake_tools.h>
#include <diro/testing/fixture_tree.h>
#include <diro/testing/read_file.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace diro::maps {
namespace {

using diro::testing::readFile;
namespace fs = std::filesystem;
using platform::Json;
using platform::runUntilComplete;
using testing::fileMode;

DiroMapPlace placeAt(std::string name, double latitude, double longitude = -157.8) {
  return DiroMapPlace{std::move(name), "", {latitude, longitude}};
}

DiroSavedDirections directionsNamed(std::string id, std::string name) {
  return DiroSavedDirections{std::move(id), std::move(name), placeAt("Home", 21.3),
                             DiroMapPlace{"Church", "1 Main St", {21.31, -157.81}},
                             {1609.344, 90, {{21.3, -157.8}, {21.31, -157.81}}, {{"Head north", 12.5}}}};
}

constexpr const char* kLocked = "Saved places are locked because existing data could not be read.";

class MapsStoreTest : public ::testing::Test {
 protected:
  MapsStoreTest() {
    // The real chmod, with the modes it finds noted down first.
    tools_.addShellTool("chmod", "stat -c '%a %n' \"$2\" \"$(dirname \"$2\")\" >> '" + log().string() +
                                     "'\nexec /bin/chmod \"$@\"");
  }
  fs::path root() const { return home_ / "data" / "diro" / "orvonix-maps"; }
  fs::path log() const { return home_ / "chmod.log"; }
  // Each call gives a store with no memory of earlier loads, so a lock does not carry over. It
  // takes at most 100 places and 50 directions, and finds its tools in the fake directory alone.
  DiroMapsStore store() { return DiroMapsStore(root(), 100, 50, &resolver_); }
  // The relative path has to match root().
  void writePlaces(const std::string& content) const { tree_.writeFile("data/diro/orvonix-maps/places.json", content); }

  // The order matters: the tree is built on the home directory and the resolver on the tool
  // directory.
  testing::TemporaryDirectory home_;
  testing::FixtureTree tree_{home_.path()};
  testing::FakeToolDirectory tools_;
  platform::ToolResolver resolver_{{tools_.directory()}};
};

TEST_F(MapsStoreTest, PlacesFilesThatLoadOrLockSaving) {
  std::string hundredOne = "[";
  // The entries differ in longitude, so the file is refused for their number and not for repeats.
  for (int i = 0; i < 101; ++i) hundredOne += std::string(i ? "," : "") + R"({"name":"P","latitude":1,"longitude":)" + std::to_string(i) + "}";
  hundredOne += "]";
  struct Case {
    const char* name;
    std::optional<std::string> content;  // none: no file
    std::optional<std::size_t> places;    // none: the load fails
  };
  // Repeats are kept on loading, though saving drops them.
  const Case cases[] = {
      {"no file", std::nullopt, 0u},
      {"an empty array", "[]", 0u},
      {"duplicates kept on reading", R"([{"name":"A","latitude":1,"longitude":2},{"name":"A","latitude":1,"longitude":2}])", 2u},
      {"101 entries", hundredOne, std::nullopt},
      {"a trailing comma", R"([{"name":"A","latitude":1,"longitude":2},])", std::nullopt},
      {"an entry without a name", R"([{"latitude":1,"longitude":2}])", std::nullopt},
      {"latitude 86", R"([{"name":"A","latitude":86,"longitude":2}])", std::nullopt},
      {"an object at the top", R"({"name":"A","latitude":1,"longitude":2})", std::nullopt},
      {"an entry that is a list", R"([[1,2]])", std::nullopt},
      {"not UTF-8", "[{\"name\":\"\xff\",\"latitude\":1,\"longitude\":2}]", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before has saved files here, which this one would otherwise load.
    fs::remove_all(root());
    if (c.content) writePlaces(*c.content);
    DiroMapsStore maps = store();
    const DiroMapsStoreResult loaded = runUntilComplete(maps.load());
    ASSERT_EQ(loaded.ok, c.places.has_value());
    if (c.places) {
      EXPECT_EQ(loaded.places.size(), *c.places);
      EXPECT_FALSE(loaded.message);
      EXPECT_TRUE(runUntilComplete(maps.save({placeAt("Saved", 1)})).ok);
      continue;
    }
    EXPECT_EQ(loaded.message, "Saved places could not be read. Existing data is preserved.");
    EXPECT_TRUE(loaded.places.empty());
    const DiroMapsStoreResult saved = runUntilComplete(maps.save({placeAt("Saved", 1)}));
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.message, kLocked);
    // The refused save has left the unreadable content byte for byte.
    EXPECT_EQ(readFile(root() / "places.json"), *c.content);
    // Directions are kept apart: an unreadable places file does not block them.
    EXPECT_TRUE(runUntilComplete(maps.saveDirections({directionsNamed("1", "Trip")})).ok);
    // Once the file is gone, a load finds nothing and unlocks saving.
    fs::remove(root() / "places.json");
    EXPECT_TRUE(runUntilComplete(maps.load()).ok);
    EXPECT_TRUE(runUntilComplete(maps.save({placeAt("Saved", 1)})).ok);
  }
}

TEST_F(MapsStoreTest, AFileThatCannotBeOpenedIsNotAMissingOne) {
  // The link points at itself, so opening it fails although the name exists. Were this taken for a
  // missing file, the save would replace it.
  tree_.makeSymlink("data/diro/orvonix-maps/places.json", root() / "places.json");
  DiroMapsStore maps = store();
  EXPECT_FALSE(runUntilComplete(maps.load()).ok);
  EXPECT_EQ(runUntilComplete(maps.save({placeAt("A", 1)})).message, kLocked);
  EXPECT_TRUE(fs::is_symlink(root() / "places.json"));
}

TEST_F(MapsStoreTest, SavingValidatesNormalisesAndKeepsTheLaterOfOneCoordinate) {
  // A store that has not loaded may save; the lock comes from a failed load.
  DiroMapsStore maps = store();
  struct Refused {
    const char* name;
    std::vector<DiroMapPlace> places;
  };
  std::vector<DiroMapPlace> hundredOne;
  for (int i = 0; i < 101; ++i) hundredOne.push_back(placeAt("P", 1, i));
  // Merging the two would leave 100, within the limit, so the refusal shows that the count is
  // taken before merging.
  hundredOne[100].coordinate = hundredOne[99].coordinate;
  const Refused refused[] = {
      {"a name of 99 letters after two blanks", {placeAt("  " + std::string(99, 'a'), 1)}},
      {"a blank name", {placeAt("Good", 1), placeAt(" \t", 2)}},
      {"an address of 201", {DiroMapPlace{"A", std::string(201, 'x'), {1, 2}}}},
      {"latitude 85.0512", {placeAt("A", 85.0512)}},
      {"101 places of which two share a coordinate", hundredOne},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.name);
    const DiroMapsStoreResult result = runUntilComplete(maps.save(c.places));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "Saved places are invalid.");
    EXPECT_FALSE(fs::exists(root() / "places.json"));
  }
  // 99 letters after one blank fit.
  EXPECT_TRUE(runUntilComplete(maps.save({placeAt(" " + std::string(99, 'a'), 1)})).ok);

  // First and Third share 21.3, -157.8. Third is kept, at its own position after Second, and the
  // address of First is not carried over.
  const DiroMapsStoreResult saved = runUntilComplete(maps.save({
      DiroMapPlace{" First ", " 1 Main St ", {21.3, -157.8}},
      placeAt("Second", 21.4),
      placeAt("Third", 21.3),
      DiroMapPlace{"Edge", "", {85.0511, -180}},
  }));
  ASSERT_TRUE(saved.ok);
  const std::vector<DiroMapPlace> expected = {placeAt("Second", 21.4), placeAt("Third", 21.3),
                                              DiroMapPlace{"Edge", "", {85.0511, -180}}};
  EXPECT_EQ(saved.places, expected);
  // An empty address is left out of the file, and -180 is written as -180.0.
  EXPECT_EQ(readFile(root() / "places.json"),
            R"([{"name":"Second","latitude":21.4,"longitude":-157.8},{"name":"Third","latitude":21.3,)"
            R"("longitude":-157.8},{"name":"Edge","latitude":85.0511,"longitude":-180.0}])");
  EXPECT_EQ(runUntilComplete(store().load()).places, expected);
  EXPECT_EQ(fileMode(root() / "places.json"), 0600);
  EXPECT_EQ(fileMode(root()), 0700);
  // The pending file has become places.json, so nothing is left under its name.
  EXPECT_FALSE(fs::exists(root() / "places.json.pending"));

  // Trimmed names and addresses are what is stored and returned.
  const DiroMapsStoreResult trimmed =
      runUntilComplete(maps.save({DiroMapPlace{" First ", " 1 Main St ", {21.3, -157.8}}}));
  EXPECT_EQ(trimmed.places, (std::vector<DiroMapPlace>{{"First", "1 Main St", {21.3, -157.8}}}));
}

TEST_F(MapsStoreTest, AFailingChmodKeepsTheOldFileAndNeverExposesThePendingOne) {
  DiroMapsStore maps = store();
  // These saves run with a working chmod and give the content that the failed ones must leave
  // alone.
  ASSERT_TRUE(runUntilComplete(maps.save({placeAt("Old", 1)})).ok);
  ASSERT_TRUE(runUntilComplete(maps.saveDirections({directionsNamed("1", "Old trip")})).ok);
  const std::string places = readFile(root() / "places.json");
  const std::string directions = readFile(root() / "directions.json");
  // A pending file left readable by others by an earlier attempt.
  tree_.writeFile("data/diro/orvonix-maps/places.json.pending", "leftover", 0644);
  ::chmod(root().c_str(), 0755);
  // Drops the lines of the saves above, so the log holds those of the failing attempts alone.
  fs::remove(log());

  // Still notes the modes, then fails. The directory was just opened to 0755 and the pending file
  // to 0644, so the store has to tighten both by itself before it runs the tool.
  tools_.addShellTool("chmod", "stat -c '%a %n' \"$2\" \"$(dirname \"$2\")\" >> '" + log().string() +
                                   "'\necho refused >&2\nexit 1");
  const DiroMapsStoreResult saved = runUntilComplete(maps.save({placeAt("New", 2)}));
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.message, "Saved places could not be updated.");
  const DiroSavedDirectionsResult savedDirections =
      runUntilComplete(maps.saveDirections({directionsNamed("2", "New trip")}));
  EXPECT_FALSE(savedDirections.ok);
  EXPECT_EQ(savedDirections.message, "Saved directions could not be updated.");

  EXPECT_EQ(readFile(root() / "places.json"), places);
  EXPECT_EQ(readFile(root() / "directions.json"), directions);
  // When chmod ran, each pending file was already the owner's alone, in a directory of the owner's.
  EXPECT_EQ(readFile(log()), "600 " + (root() / "places.json.pending").string() + "\n700 " + root().string() +
                                 "\n600 " + (root() / "directions.json.pending").string() + "\n700 " +
                                 root().string() + "\n");
  EXPECT_FALSE(fs::exists(root() / "places.json.pending"));

  // Without any chmod to run, the same.
  platform::ToolResolver nowhere{{home_ / "no-tools"}};
  // The resolver is given a directory that does not exist, so no chmod is found. The store does
  // not settle for the modes it set itself: without the tool the save fails.
  DiroMapsStore unsecured(root(), 100, 50, &nowhere);
  EXPECT_EQ(runUntilComplete(unsecured.save({placeAt("New", 2)})).message, "Saved places could not be updated.");
  EXPECT_EQ(readFile(root() / "places.json"), places);
}

TEST_F(MapsStoreTest, APendingLinkIsNeverFollowed) {
  const fs::path elsewhere = tree_.writeFile("elsewhere", "not yours", 0644);
  // Opening the pending file through this link would overwrite the other file; the save has to
  // fail instead, and take the link away.
  tree_.makeSymlink("data/diro/orvonix-maps/places.json.pending", elsewhere);
  DiroMapsStore maps = store();
  EXPECT_EQ(runUntilComplete(maps.save({placeAt("A", 1)})).message, "Saved places could not be updated.");
  EXPECT_EQ(readFile(elsewhere), "not yours");
  EXPECT_FALSE(fs::exists(root() / "places.json"));
  // The link is gone with the failed attempt, so the next one lands.
  EXPECT_TRUE(runUntilComplete(maps.save({placeAt("A", 1)})).ok);
  EXPECT_EQ(readFile(elsewhere), "not yours");
}

TEST_F(MapsStoreTest, SavedDirectionsRoundTripAndRefuseWhatCannotBeStored) {
  DiroMapsStore maps = store();
  // A missing file is an empty list and not an error.
  const DiroSavedDirectionsResult empty = runUntilComplete(maps.loadDirections());
  EXPECT_TRUE(empty.ok);
  EXPECT_TRUE(empty.directions.empty());

  DiroSavedDirections padded = directionsNamed(" 2 ", " Padded ");
  const DiroSavedDirectionsResult saved =
      runUntilComplete(maps.saveDirections({padded, directionsNamed("1", "Trip")}));
  ASSERT_TRUE(saved.ok);
  ASSERT_EQ(saved.directions.size(), 2u);
  EXPECT_EQ(saved.directions[0].id, "2");
  EXPECT_EQ(saved.directions[0].name, "Padded");
  EXPECT_EQ(runUntilComplete(store().loadDirections()).directions, saved.directions);
  // Kept to show below that refused saves change nothing.
  const std::string before = readFile(root() / "directions.json");
  EXPECT_EQ(before.substr(0, 25), R"([{"id":"2","name":"Padded)");

  std::vector<DiroSavedDirections> fiftyOne;
  for (int i = 0; i < 51; ++i) fiftyOne.push_back(directionsNamed(std::to_string(i), "Trip " + std::to_string(i)));
  EXPECT_EQ(runUntilComplete(maps.saveDirections(fiftyOne)).message, "Saved directions are invalid.");
  fiftyOne.pop_back();
  EXPECT_TRUE(runUntilComplete(maps.saveDirections(fiftyOne)).ok);
  // Puts the two entries back, so the file equals before again.
  ASSERT_TRUE(runUntilComplete(maps.saveDirections(saved.directions)).ok);

  // A route needs two path points, and 89 is past the latitude limit of 85.0511.
  DiroSavedDirections onePoint = directionsNamed("3", "Short");
  onePoint.route.path.resize(1);
  DiroSavedDirections beyondTheMap = directionsNamed("4", "North");
  beyondTheMap.origin.coordinate.latitude = 89;
  for (const DiroSavedDirections& bad : {onePoint, beyondTheMap}) {
    SCOPED_TRACE(bad.name);
    const DiroSavedDirectionsResult refused = runUntilComplete(maps.saveDirections({bad}));
    EXPECT_FALSE(refused.ok);
    // A bad record gives the update message, unlike a list that is too long, which is called
    // invalid.
    EXPECT_EQ(refused.message, "Saved directions could not be updated.");
    EXPECT_EQ(readFile(root() / "directions.json"), before);
  }

  // A directions file that fails to read locks saving directions, not places.
  tree_.writeFile("data/diro/orvonix-maps/directions.json", R"([{"id":"1"}])");
  DiroMapsStore reopened = store();
  // The entry has an id and nothing else, so loading fails. After that even saving an empty list
  // is refused, as it would erase what is there.
  const DiroSavedDirectionsResult unreadable = runUntilComplete(reopened.loadDirections());
  EXPECT_FALSE(unreadable.ok);
  EXPECT_EQ(unreadable.message, "Saved directions could not be read. Existing data is preserved.");
  EXPECT_EQ(runUntilComplete(reopened.saveDirections({})).message,
            "Saved directions are locked because existing data could not be read.");
  EXPECT_EQ(readFile(root() / "directions.json"), R"([{"id":"1"}])");
  EXPECT_TRUE(runUntilComplete(reopened.save({placeAt("A", 1)})).ok);
}

TEST(MapsStoreRoot, FollowsXdgDataHomeAndTakesAnEmptyOneAsUnset) {
  testing::TemporaryDirectory home;
  // HOME points into the temporary directory, so the default path is known in advance and does not
  // depend on the user's own.
  testing::ScopedEnvironment homeVariable("HOME", home.path().c_str());
  {
    // The XDG rules take an empty value as unset, which leads to .local/share under HOME.
    testing::ScopedEnvironment data("XDG_DATA_HOME", "");
    EXPECT_EQ(DiroMapsStore::_defaultRoot(), home / ".local/share/diro/orvonix-maps");
  }
  {
    testing::ScopedEnvironment data("XDG_DATA_HOME", (home / "xdg").c_str());
    EXPECT_EQ(DiroMapsStore::_defaultRoot(), home / "xdg/diro/orvonix-maps");
  }
}

}  // namespace
}  // namespace diro::maps
