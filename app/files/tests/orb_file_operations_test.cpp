/*
 * Runs the folder engine on real temporary trees and checks the resulting files, the reported path
 * changes and the wording of errors. The fixture hands the engine three points of control: a guard
 * it awaits before its steps, a recording file system that can refuse a primitive, and replaceable
 * tools and clock for the device query. Tests fail or alter the disk at a chosen guard call, so
 * many of them depend on the exact number and order of those calls. The recovery fixture adds a
 * small merge whose steps are known, and compares snapshots of the tree before and after.
 */
#include <diro/files/orb_file_operations.h>

#include "files_test_support.h"

#include <diro/platform/completer.h>
#include <diro/testing/fake_tools.h>
#include <diro/testing/fixture_tree.h>
#include <diro/testing/temporary_directory.h>

#include <gmock/gmock.h>
#include <diro/testing/look_alikes.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace diro::files {
namespace {

using diro::testing::FakeToolDirectory;
using diro::testing::FixtureTree;
using diro::testing::TemporaryDirectory;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::Started;
using testing::treeSnapshot;

// Prefixes of the message once the engine has begun changing the disk; the cause follows directly,
// hence the trailing space. Refusals before the first change carry neither prefix.
const char* const kRestored = "The operation failed; all moved entries were restored. ";
const char* const kIncomplete =
    "The operation failed and recovery is incomplete. Some entries may remain at their new locations. ";

// The native primitives with a log of every call and a hook that can refuse one.
class RecordingFileSystem final : public DiroExclusiveFileSystem {
 public:
  void makeFolder(const std::string& path) override {
    // The line is logged before the native call, so a refused or failing primitive still appears
    // in the log. An empty log therefore proves that no primitive was even tried.
    step("mkdir " + path);
    native_->makeFolder(path);
  }
  void moveExclusive(const std::string& source, const std::string& destination) override {
    step("move " + source + " -> " + destination);
    native_->moveExclusive(source, destination);
  }
  void removeEmptyFolder(const std::string& path) override {
    step("rmdir " + path);
    native_->removeEmptyFolder(path);
  }

  std::vector<std::string> log;
  // Called before each primitive with its log line; throw to refuse it.
  std::function<void(const std::string&)> refuse;

 private:
  void step(const std::string& line) {
    // Logging comes before the hook, and a throw from the hook skips the native call, leaving the
    // disk as it was.
    log.push_back(line);
    if (refuse) refuse(line);
  }
  std::shared_ptr<DiroExclusiveFileSystem> native_ = diroNativeExclusiveFileSystem();
};

// Shared setup for the engine tests. The storage root is the folder "r" inside a temporary
// directory, which leaves room beside it for folders that must count as outside the root.
class FolderEngine : public ::testing::Test {
 public:
  FolderEngine() {
    std::filesystem::create_directories(base_ / "r");
    // Expected messages and paths are built from root_ by plain string joining. The canonical form
    // keeps them comparable if the temporary directory itself is reached through a link.
    root_ = std::filesystem::canonical(base_ / "r").string();
    // The lambda reads fileSystem_ when it is called, so successive engines in a test write to the
    // same recorder; a test that looks at the log again later has to clear it first.
    dependencies_.bindFileSystem = [this] { return fileSystem_; };
  }

  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

  DiroOrbFileOperations engine() {
    return DiroOrbFileOperations(root_, [this]() -> platform::Task<void> {
      // Counting comes before the hook, so the first guard call is number 1. The count runs on
      // across engines within a test; one that relies on call numbers again must reset guardCalls_
      // first.
      ++guardCalls_;
      if (guardStep_) guardStep_(guardCalls_);
      co_return;
    }, dependencies_);
  }

  // Expects the engine's own exception type and returns it for inspection. Success or another
  // exception is recorded as a test failure, and a placeholder is returned so that the calling
  // test can go on. Errors that should arrive as another type, such as the guard's StateError, are
  // read with testing::failureOf instead.
  template <class T>
  DiroOrbFileOperationException failureOf(platform::Task<T> task) {
    Started<T> started(std::move(task));
    std::exception_ptr error = started.error();
    try {
      if (error) std::rethrow_exception(error);
    } catch (const DiroOrbFileOperationException& failure) {
      return failure;
    } catch (const std::exception& other) {
      ADD_FAILURE() << "another failure: " << other.what();
      return DiroOrbFileOperationException(other.what(), false);
    }
    ADD_FAILURE() << "the operation succeeded";
    return DiroOrbFileOperationException("", false);
  }

  // Relative paths of a change, for readable expectations.
  DiroPathChanges relative(const DiroPathChanges& changes) const {
    DiroPathChanges shown;
    for (const auto& [from, to] : changes) {
      // Drops the root and the slash after it. Both paths must lie below the root: for the root
      // itself the start would be past the end of the string and substr would throw.
      shown.emplace_back(from.substr(root_.size() + 1), to.substr(root_.size() + 1));
    }
    return shown;
  }

  // Must stay declared before tree_, whose initialiser uses it; members are also destroyed in
  // reverse order, so the directory outlives the tree helper.
  TemporaryDirectory base_;
  FixtureTree tree_{base_ / "r"};
  std::string root_;
  int guardCalls_ = 0;
  std::function<void(int call)> guardStep_;
  std::shared_ptr<RecordingFileSystem> fileSystem_ = std::make_shared<RecordingFileSystem>();
  DiroOrbFileOperations::Dependencies dependencies_;
};

using Pairs = DiroPathChanges;

TEST_F(FolderEngine, CreatesAFolderOnlyUnderANameThatFollowsTheRules) {
  const std::string refused =
      "Choose a folder name without slashes, control characters, or surrounding spaces.";
  for (const std::string& name : {std::string(""), std::string(" lead"), std::string("trail "),
                                  std::string("\xC2\xA0nbsp"), std::string("."), std::string(".."),
                                  std::string("a/b"), std::string("a\\b"), std::string("tab\tx"),
                                  std::string("del\x7F"), std::string(256, 'n'),
                                  std::string(127, '\xC3') /* not UTF-8 */}) {
    EXPECT_EQ(failureOf(engine().createFolder(root_, name)).message(), refused) << name;
  }
  EXPECT_EQ(guardCalls_, 0) << "a bad name fails before the guard runs";

  // 127 characters of 2 bytes plus one letter make 255 bytes, which is accepted; the 256 letters
  // in the list above are one byte too many.
  std::string longest;
  for (int i = 0; i < 127; ++i) longest += "\xC3\xA9";  // 254 bytes
  longest += "x";
  EXPECT_EQ(platform::runUntilComplete(engine().createFolder(root_, longest)), path(longest));
  EXPECT_TRUE(std::filesystem::is_directory(path(longest)));
  EXPECT_EQ(failureOf(engine().createFolder(root_, longest)).message(),
            "The destination already exists: " + path(longest));
  EXPECT_EQ(failureOf(engine().createFolder(base_.path().string(), "x")).message(),
            "The folder is outside this storage root.");

  // The guard is asked again right before the folder is made; its error reaches the caller.
  guardCalls_ = 0;
  guardStep_ = [](int call) {
    if (call == 2) throw StateError("Card gone.");
  };
  // The first guard call passes and the second throws, so the folder must not exist afterwards.
  // The error arrives without a recovery prefix because nothing had been changed.
  EXPECT_EQ(testing::failureOf(engine().createFolder(root_, "late")), "Card gone.");
  EXPECT_FALSE(std::filesystem::exists(path("late")));
  guardStep_ = {};

  // The primitive's own error reaches the caller unchanged: there is nothing to undo.
  fileSystem_->refuse = [](const std::string&) {
    throwFileSystemError("Could not create a new folder", "/r/x", "mkdir", ENOSPC);
  };
  EXPECT_EQ(testing::failureOf(engine().createFolder(root_, "x")),
            "Could not create a new folder: /r/x (mkdir failed: No space left on device, errno 28)");
}

TEST_F(FolderEngine, MergingSiblingsMergesSameNamedFoldersAndNumbersClashingFiles) {
  tree_.writeFile("A/a.txt", "from A");
  tree_.writeFile("A/notes/n1.txt", "one");
  tree_.writeFile("A/notes/deep/d.txt", "deep");
  tree_.writeFile("B/a.txt", "from B");
  tree_.writeFile("B/notes/n2.txt", "two");

  // B already has a.txt, so the file from A becomes "a (2).txt". Both sides have notes, so its
  // contents are moved into the existing folder instead of a "notes (2)" being made.
  DiroOrbFileChange change = platform::runUntilComplete(engine().mergeFolders(path("A"), path("B")));
  // The changes come sorted by old path, with a folder ahead of its contents. Entries inside a
  // moved folder are listed too, so that a caller can translate any old path.
  EXPECT_EQ(relative(change.movedPaths),
            (Pairs{{"A", "B"},
                   {"A/a.txt", "B/a (2).txt"},
                   {"A/notes", "B/notes"},
                   {"A/notes/deep", "B/notes/deep"},
                   {"A/notes/deep/d.txt", "B/notes/deep/d.txt"},
                   {"A/notes/n1.txt", "B/notes/n1.txt"}}));
  EXPECT_EQ(treeSnapshot(root_), (std::map<std::string, std::string>{
                                     {"B", "dir"},
                                     {"B/a.txt", "from B"},
                                     {"B/a (2).txt", "from A"},
                                     {"B/notes", "dir"},
                                     {"B/notes/n1.txt", "one"},
                                     {"B/notes/n2.txt", "two"},
                                     {"B/notes/deep", "dir"},
                                     {"B/notes/deep/d.txt", "deep"}}));
  std::vector<std::string> removals;
  for (const std::string& line : fileSystem_->log) {
    if (line.starts_with("rmdir")) removals.push_back(line);
  }
  // Emptied source folders are removed from the inside out, since a folder that still holds
  // another is not empty. A/notes/deep is not among them: it has no counterpart in B and moves
  // whole.
  EXPECT_THAT(removals, ElementsAre("rmdir " + path("A/notes"), "rmdir " + path("A")));
}

TEST_F(FolderEngine, RefusesNestedFoldersAndTheRootItself) {
  tree_.makeDirectory("p/c/g");
  tree_.makeDirectory("q");
  const std::string merge = "Choose separate folders; a folder cannot merge with its ancestor or descendant.";
  const std::string into = "Choose separate folders; a folder cannot be initiated into its ancestor or descendant.";
  // The three calls cover the same folder twice, a child into its parent, and a folder into a
  // grandchild.
  EXPECT_EQ(failureOf(engine().mergeFolders(path("p"), path("p"))).message(), merge);
  EXPECT_EQ(failureOf(engine().mergeFolders(path("p/c"), path("p"))).message(), merge);
  EXPECT_EQ(failureOf(engine().mergeFolders(path("p"), path("p/c/g"))).message(), merge);
  EXPECT_EQ(failureOf(engine().moveInto(path("p/c"), path("p"))).message(), into);
  EXPECT_EQ(failureOf(engine().moveInto(path("p"), path("p/c"))).message(), into);
  EXPECT_EQ(failureOf(engine().mergeFolders(root_, path("q"))).message(), "The storage root cannot be moved.");
  EXPECT_EQ(failureOf(engine().moveToParent(root_)).message(), "The storage root cannot be moved.");
  EXPECT_EQ(failureOf(engine().moveToParent(path("q"))).message(), "This folder is already at the storage root.");
  EXPECT_EQ(failureOf(engine().moveInto(path("missing"), path("q"))).message(),
            "A folder is unavailable or is a symbolic link: " + path("missing"));
  // Folders beside the root whose names begin with its name are outside it, as is one that
  // climbs out of it.
  for (const std::string& outside : diro::testing::lookAlikePaths(root_)) {
    // These folders are made directly with the standard library, which the recorder does not see,
    // so the empty log below speaks for the engine alone.
    std::filesystem::create_directories(outside);
    EXPECT_NE(failureOf(engine().createFolder(outside, "made")).message(), "") << outside;
  }
  EXPECT_TRUE(fileSystem_->log.empty()) << "nothing was made outside the root";

  // A folder beside another whose name begins with the other's is not inside it.
  tree_.makeDirectory("pa");
  // "pa" begins with "p", so a bare prefix comparison would take it for a folder inside "p" and
  // refuse the move; the comparison has to end at a separator.
  EXPECT_EQ(platform::runUntilComplete(engine().moveInto(path("p"), path("pa"))).newPathOf(path("p")), path("pa/p"));
  EXPECT_TRUE(std::filesystem::is_directory(path("pa/p/c/g")));
}

TEST_F(FolderEngine, MovesTakeTheFirstFreeNumberedName) {
  tree_.writeFile("x/inside.txt", "x");
  tree_.writeFile("T/x/old.txt", "old");
  DiroOrbFileChange into = platform::runUntilComplete(engine().moveInto(path("x"), path("T")));
  // T/x is taken, so the folder arrives as "x (2)". Unlike a merge, moveInto leaves the contents
  // of the existing folder alone.
  EXPECT_EQ(relative(into.movedPaths), (Pairs{{"x", "T/x (2)"}, {"x/inside.txt", "T/x (2)/inside.txt"}}));
  EXPECT_EQ(into.newPathOf(path("x/inside.txt")), path("T/x (2)/inside.txt"));

  tree_.writeFile("a/b/c.txt", "c");
  DiroOrbFileChange up = platform::runUntilComplete(engine().moveToParent(path("a/b")));
  EXPECT_EQ(relative(up.movedPaths), (Pairs{{"a/b", "b"}, {"a/b/c.txt", "b/c.txt"}}));
  // Writing this file creates a/b again, while b from the first move still stands at the root. The
  // second move therefore has to take "b (2)".
  tree_.writeFile("a/b/again.txt", "again");
  up = platform::runUntilComplete(engine().moveToParent(path("a/b")));
  EXPECT_EQ(up.newPathOf(path("a/b")), path("b (2)"));
  EXPECT_TRUE(std::filesystem::exists(path("b (2)/again.txt")));
}

TEST_F(FolderEngine, InitiatingLooseFilesMakesTheNextFreeMiscellaneous) {
  tree_.makeDirectory("F/Miscellaneous");
  tree_.writeFile("F/n.txt", "from F");
  tree_.writeFile("G/n.txt", "from G");
  tree_.writeFile("G/archive.tar.gz", "gz");
  // F/n.txt is given twice but moved once. The files are handled in sorted order, not in the order
  // given, so F/n.txt keeps its plain name and G/n.txt becomes "n (2).txt".
  DiroOrbFileChange change = platform::runUntilComplete(
      engine().initiateLooseFiles({path("G/n.txt"), path("F/n.txt"), path("G/archive.tar.gz"), path("F/n.txt")},
                                  path("F")));
  EXPECT_EQ(relative(change.movedPaths), (Pairs{{"F/n.txt", "F/Miscellaneous (2)/n.txt"},
                                                {"G/archive.tar.gz", "F/Miscellaneous (2)/archive.tar.gz"},
                                                {"G/n.txt", "F/Miscellaneous (2)/n (2).txt"}}));
  EXPECT_EQ(treeSnapshot(path("F/Miscellaneous (2)")).at("n (2).txt"), "from G");

  tree_.writeFile("H/report.pdf", "1");
  tree_.writeFile("F/report.pdf", "2");
  // Merging puts the file straight into the target without a new folder, and the number goes
  // before the extension.
  change = platform::runUntilComplete(engine().mergeLooseFiles({path("H/report.pdf")}, path("F")));
  EXPECT_EQ(relative(change.movedPaths), (Pairs{{"H/report.pdf", "F/report (2).pdf"}}));
}

TEST_F(FolderEngine, LooseFileListsAreCheckedBeforeAnything) {
  tree_.writeFile("F/a.txt", "a");
  tree_.makeDirectory("F/sub");
  tree_.makeDirectory("T");
  EXPECT_EQ(failureOf(engine().mergeLooseFiles({}, path("T"))).message(), "There are no loose files to move.");
  EXPECT_EQ(failureOf(engine().initiateLooseFiles({}, path("T"))).message(),
            "There are no loose files to initiate.");
  EXPECT_EQ(failureOf(engine().mergeLooseFiles({path("F/a.txt")}, path("F"))).message(),
            "These files are already in the target folder.");
  EXPECT_EQ(failureOf(engine().mergeLooseFiles({path("F/sub")}, path("T"))).message(),
            "Only ordinary loose files can be moved: " + path("F/sub"));
  EXPECT_EQ(failureOf(engine().initiateLooseFiles({path("F/none.txt")}, path("T"))).message(),
            "Only ordinary loose files can be initiated: " + path("F/none.txt"));
  // The list repeats a single path 20,001 times, so the limit applies to the list as given, before
  // duplicates are dropped.
  EXPECT_EQ(failureOf(engine().mergeLooseFiles(std::vector<std::string>(20001, path("F/a.txt")), path("T")))
                .message(),
            "Too many entries to move safely.");
  // The explicit length of 5 keeps the NUL byte and the letter after it; built from the literal
  // alone, the string would end at "F/a".
  EXPECT_EQ(failureOf(engine().mergeLooseFiles({std::string("F/a\0b", 5)}, path("T"))).message(),
            "Invalid folder path.");
  EXPECT_TRUE(fileSystem_->log.empty());
}

TEST_F(FolderEngine, ALinkAnywhereRefusesTheWholeOperationWithItsPath) {
  tree_.writeFile("src/deep/er/file.txt", "f");
  tree_.writeFile("dst/keep.txt", "k");
  tree_.makeDirectory("a/b");
  const auto before = treeSnapshot(root_);
  const std::string refused = "Symbolic links, special files, and unavailable entries cannot be moved: ";
  struct Case {
    std::string link;
    std::function<platform::Task<DiroOrbFileChange>(DiroOrbFileOperations&)> run;
  };
  // The link sits in turn deep inside the source, in the destination, and at the root, which is
  // the folder that moveToParent moves a/b into. Destination folders are thus scanned as well as
  // sources.
  const std::vector<Case> cases = {
      {"src/deep/er/link", [this](DiroOrbFileOperations& e) { return e.mergeFolders(path("src"), path("dst")); }},
      {"dst/link", [this](DiroOrbFileOperations& e) { return e.moveInto(path("src"), path("dst")); }},
      {"link", [this](DiroOrbFileOperations& e) { return e.moveToParent(path("a/b")); }},
  };
  for (const Case& c : cases) {
    // The link points to an existing directory, so the refusal is due to its being a link and not
    // to a missing target.
    tree_.makeSymlink(c.link, "/etc");
    DiroOrbFileOperations operations = engine();
    EXPECT_EQ(failureOf(c.run(operations)).message(), refused + path(c.link));
    std::filesystem::remove(path(c.link));
    EXPECT_EQ(treeSnapshot(root_), before) << c.link;
  }
  tree_.makeFifo("src/pipe");
  EXPECT_EQ(failureOf(engine().moveInto(path("src"), path("dst"))).message(), refused + path("src/pipe"));
  tree_.makeSymlink("dst/via", path("src"));
  // Here the link is the destination argument itself, which is refused with the message for
  // unusable folders rather than the one for scanned entries.
  EXPECT_EQ(failureOf(engine().moveInto(path("a"), path("dst/via"))).message(),
            "A folder is unavailable or is a symbolic link: " + path("dst/via"));
  EXPECT_TRUE(fileSystem_->log.empty());
}

TEST_F(FolderEngine, CountsEveryScannedEntryAndNestingAgainstTheLimits) {
  // src holds 19,998 files: with src and dst that is 20,000 entries.
  tree_.makeDirectory("dst");
  for (int i = 0; i < 19998; ++i) tree_.writeFile("src/" + std::to_string(i), "");
  DiroOrbFileChange moved = platform::runUntilComplete(engine().moveInto(path("src"), path("dst")), std::chrono::seconds(60));
  // src and its 19,998 files have moved; dst is counted in the scan but not in the changes.
  EXPECT_EQ(moved.movedPaths.size(), 19999u);
  tree_.writeFile("dst/one-more", "");
  // dst now holds 20,001 entries counting itself, yet the message is about nesting: that check
  // comes before the scan and its limit.
  EXPECT_EQ(failureOf(engine().moveInto(path("dst/src"), path("dst"))).message(),
            "Choose separate folders; a folder cannot be initiated into its ancestor or descendant.");
  tree_.makeDirectory("other");
  EXPECT_EQ(failureOf(engine().moveInto(path("dst"), path("other"))).message(), "Too many entries to move safely.");
  std::filesystem::remove_all(path("dst"));

  std::string deep = "deep";
  for (int level = 0; level < 128; ++level) deep += "/d";
  tree_.writeFile(deep + "/leaf.txt", "");  // 129 levels below "deep"
  EXPECT_EQ(failureOf(engine().moveInto(path("deep"), path("other"))).message(),
            "The folder tree is too deep to move safely.");
  // The folder "deep" with 128 levels below it is exactly at the limit and still moves, so the
  // refusal above came from the one extra level.
  std::filesystem::remove(path(deep + "/leaf.txt"));  // now 128 levels
  EXPECT_EQ(platform::runUntilComplete(engine().moveInto(path("deep"), path("other"))).newPathOf(path("deep")),
            path("other/deep"));
}

// Starts from a merge of A into B with known steps. The guard is asked for the root (1), before
// the moves of a.txt, b.txt and notes/n1.txt (2 to 4), before the removals of A/notes and A (5 and
// 6), and at the end (7). Changing these files shifts the call numbers the tests below rely on.
class FolderEngineRecovery : public FolderEngine {
 public:
  FolderEngineRecovery() {
    tree_.writeFile("A/a.txt", "from A");
    tree_.writeFile("A/b.txt", "b");
    tree_.writeFile("A/notes/n1.txt", "one");
    tree_.writeFile("B/a.txt", "from B");
    tree_.writeFile("B/notes/n2.txt", "two");
    before_ = treeSnapshot(root_);
  }
  // The engine is a temporary that is gone when this returns, so the tests rely on the task
  // keeping what it needs for itself.
  platform::Task<DiroOrbFileChange> merge() { return engine().mergeFolders(path("A"), path("B")); }

  std::map<std::string, std::string> before_;
};

TEST_F(FolderEngineRecovery, AGuardFailingPartWayPutsEveryByteBack) {
  // Call 1 checks the root, call 2 comes before the first move, call 3 before the second.
  guardStep_ = [](int call) {
    // Only the third call throws. Undoing the first move asks the guard again, and that later call
    // has to pass for the files to be put back.
    if (call == 3) throw StateError("The selected SD card is unavailable or changed. Reopen it before continuing.");
  };
  DiroOrbFileOperationException failure = failureOf(merge());
  EXPECT_EQ(failure.message(), std::string(kRestored) +
                                   "The selected SD card is unavailable or changed. Reopen it before continuing.");
  EXPECT_TRUE(failure.restored());
  EXPECT_TRUE(failure.remainingPaths().empty());
  EXPECT_EQ(treeSnapshot(root_), before_);
}

TEST_F(FolderEngineRecovery, AnEntryAppearingAtAPlannedDestinationStopsTheMoveAndIsLeftAlone) {
  guardStep_ = [this](int call) {
    // Call 3 comes after planning, when B/b.txt was still free, and just before the move to that
    // name. The exclusive move then fails with errno 17, file exists, instead of replacing the new
    // file.
    if (call == 3) tree_.writeFile("B/b.txt", "intruder");
  };
  DiroOrbFileOperationException failure = failureOf(merge());
  EXPECT_THAT(failure.message(),
              StartsWith(std::string(kRestored) +
                         "Exclusive move failed (existing destination or unavailable storage): " + path("A/b.txt")));
  EXPECT_THAT(failure.message(), HasSubstr("errno 17"));
  EXPECT_TRUE(failure.restored());
  auto after = treeSnapshot(root_);
  EXPECT_EQ(after.at("B/b.txt"), "intruder");
  // With the new file taken out, the rest must match the starting tree: the undo restores a.txt
  // and does not touch an entry the engine did not put there.
  after.erase("B/b.txt");
  EXPECT_EQ(after, before_);
}

TEST_F(FolderEngineRecovery, ChangesOnDiskBetweenTheChecksAndTheMovesAreCaught) {
  // The second source replaced while the first move is made: the first move is undone.
  guardStep_ = [this](int call) {
    if (call == 2) {
      // A folder takes the place of the file under the same name, so a check for existence alone
      // would not notice; the kind of the entry has changed since it was scanned.
      std::filesystem::remove(path("A/b.txt"));
      tree_.makeDirectory("A/b.txt");
    }
  };
  DiroOrbFileOperationException failure = failureOf(merge());
  EXPECT_EQ(failure.message(), std::string(kRestored) + "A source entry changed during the move: " + path("A/b.txt"));
  EXPECT_TRUE(failure.restored());
  EXPECT_EQ(treeSnapshot(root_).at("A/a.txt"), "from A");
  std::filesystem::remove(path("A/b.txt"));
  tree_.writeFile("A/b.txt", "b");

  // An entry appearing at a destination while the devices are queried: refused before any change.
  FakeToolDirectory fakes;
  platform::ToolResolver tools({fakes.directory()});
  dependencies_.tools = &tools;
  // The fake tool creates the clashing file while it runs, then drops its first two arguments and
  // prints the same device number for every path. The query itself succeeds, so the refusal must
  // come from looking at the destinations once more afterwards.
  fakes.addShellTool("stat", "echo late > '" + path("B/b.txt") + "'; shift 2; for p in \"$@\"; do echo 7; done");
  guardStep_ = {};
  // The first half of the test made moves and undid them; without clearing, the check for an empty
  // log would see those.
  fileSystem_->log.clear();
  failure = failureOf(merge());
  EXPECT_EQ(failure.message(), "The destination already exists: " + path("B/b.txt"));
  EXPECT_TRUE(failure.restored());
  EXPECT_TRUE(fileSystem_->log.empty());
}

TEST_F(FolderEngineRecovery, AGuardThatStaysFailedLeavesTheMovedPathsToTheCaller) {
  guardStep_ = [](int call) {
    // Unlike a single failing call, this keeps failing while the engine tries to undo, so a.txt
    // stays in B and is reported with its old and new path.
    if (call >= 3) throw StateError("Card gone.");
  };
  DiroOrbFileOperationException failure = failureOf(merge());
  EXPECT_EQ(failure.message(), std::string(kIncomplete) + "Card gone. ");
  EXPECT_FALSE(failure.restored());
  EXPECT_EQ(relative(failure.remainingPaths()), (Pairs{{"A/a.txt", "B/a (2).txt"}}));
  EXPECT_EQ(treeSnapshot(root_).at("B/a (2).txt"), "from A");
}

TEST_F(FolderEngineRecovery, FoldersRemovedOrCreatedAreRestoredOrReported) {
  // The final guard fails after every move and removal: removed folders come back first.
  int finalCall = 0;
  guardStep_ = [&](int call) {
    // finalCall is captured by reference, so the assignments below move the failing call without a
    // new hook. Later calls pass, which lets the undo go ahead.
    if (call == finalCall) throw StateError("Late failure.");
  };
  finalCall = 7;  // root, 3 moves, 2 removals, final
  DiroOrbFileOperationException failure = failureOf(merge());
  EXPECT_EQ(failure.message(), std::string(kRestored) + "Late failure.");
  EXPECT_EQ(treeSnapshot(root_), before_);

  // A created folder that cannot be removed again adds its sentence and nothing remains moved.
  guardCalls_ = 0;
  finalCall = 4;  // root, mkdir, 1 move, final
  fileSystem_->refuse = [](const std::string& line) {
    // Moves are not refused, so a.txt can go back to its place; only taking away the new folder
    // fails.
    if (line.starts_with("rmdir")) throw std::runtime_error("refused");
  };
  failure = failureOf(engine().initiateLooseFiles({path("B/a.txt")}, path("B")));
  EXPECT_EQ(failure.message(), std::string(kIncomplete) + "Late failure. The new folder could not be removed: " +
                                   path("B/Miscellaneous") + ".");
  EXPECT_FALSE(failure.restored());
  // restored() is false although this list is empty: a leftover folder alone makes the recovery
  // incomplete, so an empty list must not be read as full recovery.
  EXPECT_TRUE(failure.remainingPaths().empty());
  EXPECT_EQ(treeSnapshot(root_).at("B/a.txt"), "from B");
}

TEST_F(FolderEngineRecovery, AFileSystemWithoutNoReplaceMovesNothing) {
  fileSystem_->refuse = [](const std::string& line) {
    if (line.starts_with("move")) {
      // On Linux, renameat2 answers EINVAL, 22, when the file system does not support a requested
      // flag such as no-replace. The engine must report this and not fall back to a plain rename,
      // which could overwrite.
      throwFileSystemError("Exclusive move failed (existing destination or unavailable storage)", "x", "rename",
                           EINVAL);
    }
  };
  DiroOrbFileOperationException failure = failureOf(merge());
  EXPECT_THAT(failure.message(), StartsWith(kRestored));
  EXPECT_THAT(failure.message(), HasSubstr("errno 22"));
  EXPECT_EQ(treeSnapshot(root_), before_);

  // The return type is written out because the body only throws; it would otherwise be deduced as
  // void and not fit the dependency.
  dependencies_.bindFileSystem = []() -> std::shared_ptr<DiroExclusiveFileSystem> {
    throw std::runtime_error("renameat2 is not available");
  };
  failure = failureOf(merge());
  EXPECT_EQ(failure.message(), "Safe filesystem primitives are unavailable: renameat2 is not available");
  EXPECT_TRUE(failure.restored());
  EXPECT_EQ(treeSnapshot(root_), before_);
}

TEST_F(FolderEngineRecovery, TheDeviceQueryRefusesBeforeAnyChange) {
  FakeToolDirectory fakes;
  platform::ToolResolver tools({fakes.directory()});
  dependencies_.tools = &tools;
  struct Case {
    const char* script;
    const char* message;
  };
  // In turn: one line too few, a different device number for every path, a number with a stray
  // letter, and good output with a failing exit status. The query counts only if it exits with
  // success and gives one whole number per path.
  const std::vector<Case> cases = {
      {"shift 2; for p in \"$@\"; do echo 7; done | tail -n +2", "Storage could not be checked; no entries were moved."},
      {"shift 2; n=1; for p in \"$@\"; do echo $n; n=$((n+1)); done",
       "Moving between storage devices is not supported; no entries were moved."},
      {"shift 2; for p in \"$@\"; do echo 7x; done", "Storage could not be checked; no entries were moved."},
      {"shift 2; for p in \"$@\"; do echo 7; done; exit 1", "Storage could not be checked; no entries were moved."},
  };
  for (const Case& c : cases) {
    fakes.addShellTool("stat", c.script);
    EXPECT_EQ(failureOf(merge()).message(), c.message) << c.script;
    EXPECT_EQ(treeSnapshot(root_), before_);
  }
  EXPECT_TRUE(fileSystem_->log.empty());

  // A query that never answers is killed at its time limit.
  platform::ManualClock clock;
  dependencies_.clock = &clock;
  // exec replaces the shell with sleep, so killing the tool ends the sleep too and leaves no child
  // behind.
  fakes.addShellTool("stat", "exec sleep 600");
  Started<DiroOrbFileChange> hanging(merge());
  // The manual clock moves only when told to. Waiting for a pending timer makes sure that the time
  // limit is already running before the clock is advanced past it.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return clock.pendingTimers() > 0; }, testing::kBound));
  clock.advance(kDiroDeviceQueryLimit);
  EXPECT_EQ(hanging.failure(), "Storage could not be checked; no entries were moved.");

  // The resolver looks in this one directory, so removing the fake makes the tool missing even on
  // a machine that has a real stat.
  std::filesystem::remove(fakes.directory() / "stat");
  EXPECT_THAT(testing::failureOf(merge()), HasSubstr("\"stat\" is not installed"));
  EXPECT_EQ(treeSnapshot(root_), before_);
}

TEST_F(FolderEngine, OperationsRunOneAtATimeAndAFailureDoesNotBlockTheNext) {
  tree_.writeFile("A/a.txt", "a");
  tree_.writeFile("B/b.txt", "b");
  tree_.makeDirectory("C");
  platform::Completer<void> release;
  std::vector<std::string> order;
  // Two separate engines share one root here, so the queue cannot belong to a single engine
  // object. This one stops inside its guard until release completes, then fails.
  DiroOrbFileOperations held(root_, [&]() -> platform::Task<void> {
    order.push_back("first");
    co_await release;
    throw StateError("First one failed.");
  }, dependencies_);
  DiroOrbFileOperations second(root_, [&]() -> platform::Task<void> {
    order.push_back("second");
    co_return;
  }, dependencies_);
  Started<DiroOrbFileChange> one(held.moveInto(path("A"), path("C")));
  Started<DiroOrbFileChange> two(second.moveInto(path("B"), path("C")));
  // Gives the second operation every chance to start; its guard must still not have been called
  // while the first one waits.
  platform::drainMainLoop();
  EXPECT_THAT(order, ElementsAre("first"));
  release.complete();
  EXPECT_EQ(one.failure(), "First one failed.");
  EXPECT_EQ(two.failure(), "");
  EXPECT_TRUE(std::filesystem::exists(path("C/B/b.txt")));
  // Only the front is compared because the second engine asks its guard several times, adding an
  // entry for each call.
  EXPECT_EQ(order.front(), "first");
}

}  // namespace
}  // namespace diro::files
