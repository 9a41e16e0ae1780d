/*
 * Runs folder merges, moves and creations on a real temporary tree and checks what becomes of the
 * saved Orbits and placements. The path map, which carries old paths to new ones, and the rebase
 * that applies it are tested on their own first. The later tests share a fixture: seed writes the
 * store, an operation changes the tree, and stored reads the store file again, so the checks see
 * what was saved as well as what was returned. Failures are brought about through the guard, the
 * file system factory and a broken store file.
 */
#include <diro/files/orb_directory_operations.h>
#include <diro/files/orb_path_rebase.h>

#include "files_test_support.h"

#include <diro/files/orb_directory.h>
#include <diro/platform/errors.h>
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
using testing::treeSnapshot;

// The name is the path's last part, so a rebase that renames a folder shows in it; without a path
// the id serves as the name.
DiroOrbitRecord orbit(const std::string& id, DiroOrbitLocation location, const std::string& path) {
  return DiroOrbitRecord(id, path.empty() ? id : diroFileName(path), location, path);
}

// Keeps the stored order, so one comparison covers renames, moves, dropped records and their
// sequence.
std::vector<std::string> orbitPaths(const DiroFileOrbPreferences& preferences) {
  std::vector<std::string> shown;
  for (const DiroOrbitRecord& record : preferences.orbits()) shown.push_back(record.name() + "=" + record.path());
  return shown;
}

std::vector<std::string> layoutKeys(const DiroFileOrbPreferences& preferences) {
  std::vector<std::string> keys;
  for (const auto& [key, layout] : preferences.layouts()) keys.push_back(key);
  return keys;
}

// The moves are written below the canonical root. A path below the link is looked up there and
// written back below the link: /link/r/A is found as /real/r/A and gives /link/r/B/A. Ancestors
// match at a slash, so /real/r/AB does not count as lying below /real/r/A.
TEST(OrbPathMap, MapsAPathOrItsNearestMovedAncestor) {
  // A move beside the canonical root, in a folder whose name begins with the root's, is not
  // seen through the link.
  const DiroOrbPathMap map({{"/real/r/A", "/real/r/B/A"}, {"/x", "/y"}, {"/real/r-other/A", "/real/r-other/B"}},
                           "/link/r", "/real/r");
  struct Case {
    const char* path;
    std::optional<std::string> mapped;
  };
  const std::vector<Case> cases = {
      {"/real/r/A", "/real/r/B/A"},
      {"/real/r/A/C/d.txt", "/real/r/B/A/C/d.txt"},
      {"/link/r/A", "/link/r/B/A"},
      {"/link/r/A/C", "/link/r/B/A/C"},
      {"/real/r/AB", std::nullopt},
      {"/real/r-other/A", "/real/r-other/B"},
      {"/link/r-other/A", std::nullopt},
      {"/real/r", std::nullopt},
      {"/x/1", "/y/1"},
      {"/", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(map.mapped(c.path), c.mapped) << c.path;
  // A move of the file system's root itself maps everything below it.
  EXPECT_EQ(DiroOrbPathMap({{"/", "/new"}}, "/", "/").mapped("/a/b"), "/new/a/b");
}

// A key joins a canvas folder and an orb's path with "::", which names may hold too. The split
// that counts is the one that puts the orb inside the folder: the first "::" of the /r/we::ird key
// would give the folder /r/we, so the second is taken.
TEST(OrbPathMap, LayoutKeysAffectedByTheirFolderOrTheirOrb) {
  const DiroOrbPathMap map({{"/r/A", "/r/B/A"}, {"/r/we::ird", "/r/B/we::ird"}}, "/r", "/r");
  struct Case {
    const char* key;
    bool affected;
  };
  const std::vector<Case> cases = {
      {"/r::/r/A", true},                       // the moved orb on its parent's canvas
      {"/r/A::/r/A/C", true},                   // an orb of the moved folder's canvas
      {"/r/A/C::/r/A/C/D", true},               // deeper canvases too
      {"/r::/r/B", false},
      {"/r/AB::/r/AB/x", false},
      {"no separator", false},
      {"shelf::/r/A", true},                    // a key not starting with "/" splits at its first "::"
      {"/r/we::ird::/r/we::ird/x", true},       // a folder name holding "::"
      {"/r/q::/r/q::x", false},                 // several "::" and no entry inside its folder
  };
  for (const Case& c : cases) EXPECT_EQ(map.affectsLayout(c.key), c.affected) << c.key;
}

TEST(OrbPathRebase, OrbitsFollowOnlyOnTheirLocationAndStayUnique) {
  const DiroFileOrbPreferences before(
      DiroFilePresentation::directory,
      {orbit("local-1", DiroOrbitLocation::local, "/r/A/C"), orbit("local-2", DiroOrbitLocation::local, "/r/A"),
       orbit("sd-1", DiroOrbitLocation::sd, "/r/A"), orbit("local-3", DiroOrbitLocation::local, "/r/B/C"),
       orbit("cloud-1", DiroOrbitLocation::cloud, "")},
      {{"/r::/r/A", DiroOrbLayout(1, 2, 100)}, {"/r::/r/B", DiroOrbLayout(3, 4, 100)}});
  const DiroOrbPathMap map({{"/r/A", "/r/B"}, {"/r/A/C", "/r/B/C"}}, "/r", "/r");
  // 141.42 is sqrt(100^2 + 100^2), the diameter whose area is that of both orbs together. The
  // update replaces B's older placement.
  const DiroOrbLayouts updates{{"/r::/r/B", DiroOrbLayout(3, 4, 141.42)}};
  DiroFileOrbPreferences after = diroRebaseOrbPreferences(before, map, DiroOrbitLocation::local, updates);
  // A/C becomes B/C (named C); A becomes B; the SD Orbit of the same path stays; the older
  // B/C is the second of its key and goes.
  EXPECT_THAT(orbitPaths(after), ::testing::ElementsAre("C=/r/B/C", "B=/r/B", "A=/r/A", "cloud-1="));
  // Position decides between records that end on the same key: local-1 comes before local-3 and
  // stays.
  EXPECT_EQ(after.orbits()[0].id(), "local-1");
  EXPECT_THAT(layoutKeys(after), ::testing::ElementsAre("/r::/r/B"));
  EXPECT_EQ(after.layout("/r::/r/B"), DiroOrbLayout(3, 4, 141.42));
  EXPECT_EQ(after.defaultPresentation(), DiroFilePresentation::directory);
}

// A storage root reached through a link above it, with folders A (holding C and a file) and B.
class OrbDirectoryOperations : public ::testing::Test {
 public:
  // root_ runs through the link, so the operations get paths that differ from the canonical ones,
  // and what they save must keep the link's spelling. The tree itself is checked below real/r.
  OrbDirectoryOperations() {
    tree_.makeDirectory("real/r/A/C");
    tree_.writeFile("real/r/A/a.txt", "from A");
    tree_.makeDirectory("real/r/B");
    tree_.writeFile("real/r/B/b.txt", "from B");
    tree_.writeFile("real/r/loose.txt", "loose");
    tree_.makeSymlink("link", "real");
    root_ = (base_ / "link/r").string();
    setting_.root = root_;
    setting_.engine.bindFileSystem = [] { return diroNativeExclusiveFileSystem(); };
  }

  std::string path(const std::string& relative) const { return root_ + "/" + relative; }
  // Each call makes a store of its own, and the file is what they share.
  DiroFileOrbStore store() const { return DiroFileOrbStore((base_ / "home/file-orbs.json").string()); }
  // Takes setting_ as it is at the call, so a test must set its guard or factory before it runs an
  // operation.
  DiroOrbDirectoryOperations operations() const { return DiroOrbDirectoryOperations(store(), setting_); }

  void seed(std::vector<DiroOrbitRecord> orbits, DiroOrbLayouts layouts) {
    DiroFileOrbPreferences seeded(DiroFilePresentation::orbs, std::move(orbits), std::move(layouts));
    // The transform ignores the current preferences, so seeding replaces whatever the file held.
    DiroFileOrbStore::Transform replace = [seeded](const DiroFileOrbPreferences&) { return seeded; };
    // Waits for the save and rethrows its failure, so a test does not go on with an unseeded
    // store.
    Started<DiroFileOrbPreferences>(store().update(replace)).value();
  }
  DiroFileOrbPreferences stored() const { return Started<DiroFileOrbPreferences>(store().load()).value(); }
  std::string storedBytes() const {
    std::ifstream in(store().file());
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // Passes the preferences as they are stored at the call. loose.txt is what moves when the source
  // is the Miscellaneous orb.
  DiroOrbOperationOutcome combine(DiroOrbDropAction action, const std::string& source, const std::string& target) {
    return Started<DiroOrbOperationOutcome>(
               operations().combine(action, root_, source, target, {path("loose.txt")}, stored()))
        .value();
  }

  // Must be declared before tree_, whose initialiser uses its path.
  TemporaryDirectory base_;
  FixtureTree tree_{base_.path()};
  std::string root_;
  DiroOrbDirectorySetting setting_;
};

TEST_F(OrbDirectoryOperations, MergingThroughALinkedRootRebasesOrbitsAndPlacements) {
  seed({orbit("local-1", DiroOrbitLocation::local, path("A/C")), orbit("local-2", DiroOrbitLocation::local, path("A")),
        orbit("sd-1", DiroOrbitLocation::sd, path("A"))},
       {{root_ + "::" + path("A"), DiroOrbLayout(5, 5, 96)},
        {path("A") + "::" + path("A/C"), DiroOrbLayout(1, 1, 70)},
        {root_ + "::" + path("loose.txt"), DiroOrbLayout(9, 9, 90)}});
  DiroOrbOperationOutcome outcome = combine(DiroOrbDropAction::merge, path("A"), path("B"));
  EXPECT_EQ(outcome.notice, "Dara merged.");
  EXPECT_EQ(treeSnapshot(base_ / "real/r").at("B/a.txt"), "from A");
  DiroFileOrbPreferences after = stored();
  EXPECT_THAT(orbitPaths(after),
              ::testing::ElementsAre("C=" + path("B/C"), "B=" + path("B"), "A=" + path("A")));
  // A's placement and those of A's canvas are gone; B grew from a 96 source and no placement.
  EXPECT_THAT(layoutKeys(after),
              ::testing::UnorderedElementsAre(root_ + "::" + path("loose.txt"), root_ + "::" + path("B")));
  // B had no placement, so it gets a default spot and counts as 96 wide: sqrt(96^2 + 96^2) =
  // 135.76.
  const std::optional<DiroOrbLayout> grown = after.layout(root_ + "::" + path("B"));
  ASSERT_TRUE(grown);
  EXPECT_EQ(grown->dy(), -130);
  EXPECT_NEAR(grown->diameter(), 135.76, 0.01);
  ASSERT_TRUE(outcome.preferences);
  // The outcome carries the same preferences that were saved, so a caller can show them without
  // another load.
  EXPECT_EQ(*outcome.preferences, after);
}

// A merge empties A into B, while this moves A itself to B/A, so the Orbit keeps its name and
// changes its path.
TEST_F(OrbDirectoryOperations, InitiatingKeepsTheFolderInsideItsTarget) {
  seed({orbit("local-2", DiroOrbitLocation::local, path("A"))}, {});
  DiroOrbOperationOutcome outcome = combine(DiroOrbDropAction::initiate, path("A"), path("B"));
  EXPECT_EQ(outcome.notice, "Orb initiated as a subfolder.");
  EXPECT_THAT(orbitPaths(stored()), ::testing::ElementsAre("A=" + path("B/A")));
}

// The Miscellaneous orb stands for loose files and not for a folder that moves, so its own
// placement has no reason to go.
TEST_F(OrbDirectoryOperations, TheMiscellaneousOrbMovesTheLooseFilesAndKeepsItsPlacement) {
  const std::string miscellaneous = diroMiscellaneousOrbPath(root_);
  seed({}, {{root_ + "::" + miscellaneous, DiroOrbLayout(0, 0, 200)}, {root_ + "::" + path("B"), DiroOrbLayout(7, 8, 200)}});
  DiroOrbOperationOutcome outcome = combine(DiroOrbDropAction::merge, miscellaneous, path("B"));
  EXPECT_EQ(outcome.notice, "Dara merged.");
  EXPECT_EQ(treeSnapshot(base_ / "real/r").at("B/loose.txt"), "loose");
  EXPECT_EQ(stored().layout(root_ + "::" + miscellaneous), DiroOrbLayout(0, 0, 200));
  // sqrt(200^2 + 200^2) is about 283, past the largest diameter, so B stops at 220 and stays at
  // (7, 8).
  EXPECT_EQ(stored().layout(root_ + "::" + path("B")), DiroOrbLayout(7, 8, 220));
}

TEST_F(OrbDirectoryOperations, MovingUpAndCreatingAFolder) {
  seed({orbit("local-1", DiroOrbitLocation::local, path("A/C"))}, {});
  DiroOrbOperationOutcome moved = Started<DiroOrbOperationOutcome>(operations().moveUp(path("A/C"))).value();
  EXPECT_EQ(moved.notice, "Folder moved up.");
  EXPECT_THAT(orbitPaths(stored()), ::testing::ElementsAre("C=" + path("C")));

  DiroOrbOperationOutcome created =
      Started<DiroOrbOperationOutcome>(operations().createFolder(root_, "New one")).value();
  EXPECT_EQ(created.notice, "Orb created.");
  // A new folder moves no existing path, so there is nothing to rebase and no preferences come
  // back.
  EXPECT_FALSE(created.preferences);
  EXPECT_TRUE(std::filesystem::is_directory(base_ / "real/r/New one"));

  DiroOrbOperationOutcome refused = Started<DiroOrbOperationOutcome>(operations().createFolder(root_, "B")).value();
  // A name already taken comes back as a notice and not as an exception, which value would rethrow
  // here.
  EXPECT_THAT(refused.notice, ::testing::Not(::testing::IsEmpty()));
  EXPECT_NE(refused.notice, "Orb created.");
}

TEST_F(OrbDirectoryOperations, AnIncompleteRecoveryRebasesOnlyWhatStayedMoved) {
  seed({orbit("local-1", DiroOrbitLocation::local, path("A/C")), orbit("local-2", DiroOrbitLocation::local, path("A"))},
       {});
  // The card check passes the first two times, then fails for good: the engine cannot undo.
  int calls = 0;
  setting_.guard = [&calls]() -> platform::Task<void> {
    // The test is >= 3 and not == 3 because a check that failed just once would let the recovery
    // undo the move of C.
    if (++calls >= 3) throw StateError("Card gone.");
    co_return;
  };
  DiroOrbOperationOutcome outcome = combine(DiroOrbDropAction::merge, path("A"), path("B"));
  EXPECT_THAT(outcome.notice, ::testing::StartsWith("The operation failed and recovery is incomplete."));
  ASSERT_TRUE(outcome.preferences);
  // C stayed in B and its Orbit follows it; A itself is back and keeps its Orbit.
  const auto snapshot = treeSnapshot(base_ / "real/r");
  EXPECT_TRUE(snapshot.contains("B/C"));
  EXPECT_TRUE(snapshot.contains("A/a.txt"));
  const DiroFileOrbPreferences after = stored();
  EXPECT_EQ(after, *outcome.preferences);
  // The rebase goes by where the folders ended up, not by the plan: local-1 follows C, while
  // local-2 must not be sent to B.
  EXPECT_THAT(orbitPaths(after), ::testing::ElementsAre("C=" + path("B/C"), "A=" + path("A")));
}

TEST_F(OrbDirectoryOperations, AFullRecoveryRebasesNothingAndLeavesEveryByte) {
  seed({orbit("local-2", DiroOrbitLocation::local, path("A"))}, {{root_ + "::" + path("A"), DiroOrbLayout(1, 1, 80)}});
  const std::string storeBefore = storedBytes();
  int moves = 0;
  // The second move is refused: the first is undone.
  class RefusingSecondMove final : public DiroExclusiveFileSystem {
   public:
    // The count lives outside the object because the factory makes a new file system at each call,
    // and a count of its own would start again.
    explicit RefusingSecondMove(int& moves) : moves_(moves) {}
    void makeFolder(const std::string& path) override { native_->makeFolder(path); }
    void moveExclusive(const std::string& source, const std::string& destination) override {
      // Refusing the second call alone lets later ones through, which the recovery needs to move
      // the first entry back.
      if (++moves_ == 2) throw DiroFileSystemError("Input/output error", source, "renameat2", EIO);
      native_->moveExclusive(source, destination);
    }
    void removeEmptyFolder(const std::string& path) override { native_->removeEmptyFolder(path); }

   private:
    int& moves_;
    std::shared_ptr<DiroExclusiveFileSystem> native_ = diroNativeExclusiveFileSystem();
  };
  setting_.engine.bindFileSystem = [&moves] { return std::make_shared<RefusingSecondMove>(moves); };
  tree_.writeFile("real/r/A/second.txt", "two");
  // Taken after second.txt is added, since the recovered tree must equal this snapshot as a whole.
  const auto treeWithSecond = treeSnapshot(base_ / "real/r");
  DiroOrbOperationOutcome outcome = combine(DiroOrbDropAction::merge, path("A"), path("B"));
  EXPECT_THAT(outcome.notice, ::testing::StartsWith("The operation failed; all moved entries were restored."));
  EXPECT_FALSE(outcome.preferences);
  EXPECT_EQ(treeSnapshot(base_ / "real/r"), treeWithSecond);
  // Comparing bytes and not loaded preferences would also reveal a rewrite that changed just the
  // formatting or the order.
  EXPECT_EQ(storedBytes(), storeBefore);
}

TEST_F(OrbDirectoryOperations, AFailedRebaseAfterAMoveGivesTheOneSentence) {
  // Seeding comes before the file is broken because an ofstream does not create the folder the
  // store lies in.
  seed({orbit("local-2", DiroOrbitLocation::local, path("A"))}, {});
  // A store that cannot be read strictly refuses every change.
  {
    std::ofstream broken(store().file(), std::ios::trunc);
    broken << "{ not json";
  }
  // combine loads the store before the move, and a throw there would end the test early. That load
  // has to get past the broken file, while the change after the move is refused.
  DiroOrbOperationOutcome outcome = combine(DiroOrbDropAction::initiate, path("A"), path("B"));
  EXPECT_EQ(outcome.notice, kDiroOrbOperationUnfinished);
  // The move stands: a rebase that fails does not bring A back out of B.
  EXPECT_TRUE(std::filesystem::is_directory(base_ / "real/r/B/A"));
}

}  // namespace
}  // namespace diro::files
