/*
 * Runs the import of shares into Downloads, an SD card or a cloud sphere, and checks what ends up
 * on disk, in the fake backend and in the notice. The fixture hands diroRunVeshImport a set of
 * steps that write tiny files and log their calls, and whose answers follow flags such as cardIn_,
 * shown_ and sameAccount_. Since the steps read those flags at each call, a test can change the
 * world in the middle of an import. The logs then show how far the import got before it stopped.
 */
#include <diro/cloud/vesh_import.h>
#include <diro/files/orb_sd_guard.h>

#include "orb_cloud_fixture.h"
#include "vesh_orb_of.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace diro::cloud {
namespace {

using platform::OrderedJson;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

std::string contentOf(const std::filesystem::path& path) {
  // Read in binary so the bytes are compared as stored. A file that can't be opened yields an
  // empty string, so a missing file shows up as a content mismatch.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> namesIn(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  // Directory iteration has no defined order, so the names are sorted to make them comparable. The
  // order is by bytes: "Docs" comes before "c.pdf". A directory that doesn't exist makes the
  // iterator throw.
  std::sort(names.begin(), names.end());
  return names;
}

OrderedJson folderNode(const std::string& name, std::vector<std::string> ids, OrderedJson folders = nullptr) {
  OrderedJson node = {{"name", name}, {"ids", ids}};
  // Without subfolders the "folders" key is left out altogether; it is not written as null or as
  // an empty array.
  if (!folders.is_null()) node["folders"] = std::move(folders);
  return node;
}

// Folders "L0" to "L<deepest>", each inside the one before, the deepest holding share s1; a
// combined import of it.
DiroVeshImportRequest nestedImport(int deepest, const std::filesystem::path& destination) {
  // Built from the inside out, because each parent copies the finished child. For deepest = 2, L2
  // holds s1, then L1 wraps L2 and L0 wraps L1, so the tree has deepest + 1 levels.
  OrderedJson node = folderNode("L" + std::to_string(deepest), {"s1"});
  for (int level = deepest - 1; level >= 0; --level) {
    node = folderNode("L" + std::to_string(level), {}, OrderedJson::array({node}));
  }
  DiroVeshImportRequest request;
  request.shares = test::orbOf({"s1"});
  request.combine = true;
  request.folderTree = {node};
  request.destination = destination;
  return request;
}

// The import over alice's Cloud Dara on the fake backend, with a copy step that writes each
// share's name as its bytes, a card that the test can pull out, and the records it remembers.
class VeshImportTest : public OrbCloudTest {
 protected:
  VeshImportTest() {
    // Both mount answers look at cardIn_ when they are called, and they have to agree: with the
    // card out, its mount point and its line in the table vanish together. The directory itself
    // stays on disk, so a pulled card is noticed through the mounts and not through a missing
    // path.
    guardDependencies_.findMounts = [this]() -> platform::Task<std::vector<std::string>> {
      std::vector<std::string> points;
      if (cardIn_) points.push_back(card_.string());
      co_return points;
    };
    guardDependencies_.readMountInfo = [this]() -> platform::Task<std::string> {
      std::string table = "22 1 0:21 / / rw - ext4 /dev/root rw\n";
      if (cardIn_) table += "40 22 179:1 / " + card_.string() + " rw shared:7 - vfat /dev/mmcblk0p1 rw\n";
      co_return table;
    };
    // The card and the temporary root must exist before an import, since the copy step walks the
    // temporary root and several tests list it. Downloads is left out on purpose, as the import
    // has to create it.
    std::filesystem::create_directories(card_);
    std::filesystem::create_directories(temporary_);
  }

  DiroVeshImportSteps steps() {
    DiroVeshImportSteps steps;
    // The lambdas capture the fixture and not the current values of its flags, so a flag changed
    // by one step is seen by the next call.
    steps.shown = [this] { return shown_; };
    steps.sameAccount = [this] { return sameAccount_; };
    steps.copyTo = [this](DiroVeshShare share, std::filesystem::path directory,
                          files::DiroStorageCheck check) -> platform::Task<std::filesystem::path> {
      // The storage check goes first. If it throws, nothing is written and copied_ does not grow,
      // which is what lets a test tell a refused copy from a finished one.
      if (check) co_await check();
      std::size_t staged = 0;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(temporary_)) {
        staged += entry.is_regular_file() ? 1 : 0;
      }
      // Counted before this share's file is written, so 0 means that the previous share's staged
      // file has already been removed.
      stagedBefore_.push_back(staged);
      const std::filesystem::path file = directory / share.fileName;
      std::ofstream(file, std::ios::binary) << share.shareId;
      copied_.push_back(share.shareId);
      // The size is at least 1 here, so a hideAfter_ of 0 never matches and the screen stays
      // shown.
      if (copied_.size() == hideAfter_) shown_ = false;
      co_return file;
    };
    steps.rememberLocal = [this](DiroVeshShare share, std::filesystem::path file,
                                 files::DiroStorageCheck check) -> platform::Task<void> {
      if (check) co_await check();
      remembered_.push_back(share.shareId + "@" + file.string());
      // The card goes out only after this share has passed its check and been recorded. With
      // pullCardAfter_ = 2 the second share still counts, and the next check is the one that
      // fails.
      if (remembered_.size() == pullCardAfter_) cardIn_ = false;
    };
    steps.rememberCloud = [this](DiroVeshShare share, DiroOrbFile file) -> platform::Task<void> {
      // The sphere id is kept in the log, so tests can tell which folder of the tree received the
      // file.
      remembered_.push_back(share.shareId + "@cloud:" + file.sphereId);
      co_return;
    };
    steps.cloud = cloud_;
    steps.runTool = [this](std::filesystem::path program,
                           std::vector<std::string> arguments) -> platform::Task<platform::ProcessResult> {
      // No process is started. The program and its first argument are logged, and the result is a
      // normal exit whose code is 1 when chmodFails_ is set.
      chmods_.push_back(program.string() + " " + arguments.at(0));
      platform::ProcessResult result;
      result.outcome = platform::ProcessOutcome::exited;
      result.exitCode = chmodFails_ ? 1 : 0;
      co_return result;
    };
    steps.temporaryRoot = temporary_;
    return steps;
  }

  DiroVeshImportOutcome import(DiroVeshImportRequest request) {
    return run(diroRunVeshImport(std::move(request), steps()));
  }

  std::shared_ptr<files::DiroOrbSdGuard> captureCard() {
    // The guard asks about mounts through the fixture's dependencies, so a later change of cardIn_
    // reaches its checks. Capture while the card is still in.
    return run(files::DiroOrbSdGuard::capture(card_.string(), guardDependencies_));
  }

  // These paths are built from the inherited directory_, which exists by then because base classes
  // are constructed first.
  std::filesystem::path downloads_ = directory_ / "home" / "Downloads";
  std::filesystem::path card_ = directory_ / "media" / "card";
  std::filesystem::path temporary_ = directory_ / "tmp";
  files::DiroOrbSdGuardDependencies guardDependencies_;
  bool cardIn_ = true;
  bool shown_ = true;
  bool sameAccount_ = true;
  bool chmodFails_ = false;
  // For both counters 0 means never, since they are compared with a list that has just grown.
  std::size_t pullCardAfter_ = 0;
  std::size_t hideAfter_ = 0;
  std::vector<std::string> copied_;
  std::vector<std::string> remembered_;
  std::vector<std::string> chmods_;
  // How many staged files were waiting when each copy began.
  std::vector<std::size_t> stagedBefore_;
};

TEST_F(VeshImportTest, OneShareGoesStraightIntoDownloadsWhichIsMadeWhenMissing) {
  // Neither combine nor a target is set, so the file lands directly in the destination without a
  // group folder around it.
  DiroVeshImportRequest request;
  request.shares = test::orbOf({"s1"});
  request.destination = downloads_;
  const DiroVeshImportOutcome outcome = import(request);
  EXPECT_TRUE(outcome.saved);
  EXPECT_EQ(outcome.notice, "Saved 1 file in " + downloads_.string() + ".");
  EXPECT_EQ(contentOf(downloads_ / "s1.pdf"), "s1");
  EXPECT_THAT(remembered_, ElementsAre("s1@" + (downloads_ / "s1.pdf").string()));
}

TEST_F(VeshImportTest, ACombinedSaveBuildsOneGroupFolderWithTheTreeInside) {
  DiroVeshImportRequest request;
  request.shares = test::orbOf({"a", "b", "c"});
  request.combine = true;
  // "b" is nested, "c" appears in no folder and "x" is not among the shares. So c.pdf lands in the
  // group folder itself, and "Docs (2)" is made but stays empty.
  request.folderTree = {folderNode("Docs", {"a"}, OrderedJson::array({folderNode("Inner", {"b"})})),
                        folderNode("Docs (2)", {"x"})};
  request.destination = downloads_;
  const DiroVeshImportOutcome outcome = import(request);
  ASSERT_TRUE(outcome.saved);
  EXPECT_EQ(outcome.notice, "Saved 3 files in " + downloads_.string() + ".");
  const std::vector<std::string> roots = namesIn(downloads_);
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_THAT(roots[0], StartsWith("Shared files "));
  // The group folder's name carries a suffix that differs between runs, so the test asks only that
  // there is one.
  EXPECT_GT(roots[0].size(), std::string("Shared files ").size());
  const std::filesystem::path root = downloads_ / roots[0];
  // The parentheses of "Docs (2)" become underscores in the folder name on disk.
  EXPECT_THAT(namesIn(root), ElementsAre("Docs", "Docs _2_", "c.pdf"));
  EXPECT_THAT(namesIn(root / "Docs"), ElementsAre("Inner", "a.pdf"));
  EXPECT_THAT(namesIn(root / "Docs" / "Inner"), ElementsAre("b.pdf"));
  EXPECT_THAT(namesIn(root / "Docs _2_"), IsEmpty());
}

TEST_F(VeshImportTest, ACardPulledBetweenSharesStopsTheSaveWithTheCountSoFar) {
  DiroVeshImportRequest request;
  request.shares = test::orbOf({"s1", "s2", "s3", "s4", "s5"});
  request.target = DiroVeshSaveTarget::sd;
  request.destination = card_;
  // Captured while cardIn_ is true; the pull happens later, inside rememberLocal.
  request.guard = captureCard();
  pullCardAfter_ = 2;
  const DiroVeshImportOutcome outcome = import(request);
  EXPECT_FALSE(outcome.saved);
  EXPECT_EQ(outcome.count, 2u);
  EXPECT_EQ(outcome.notice,
            "2 copies were saved before the transfer stopped. Original shares are intact; the group was not changed.");
  // s1 and s2 are copied and recorded, then the card goes. The check for s3 fails before its file
  // is written, and s4 and s5 are not tried. The two finished copies are reported in the notice,
  // not rolled back.
  EXPECT_THAT(copied_, ElementsAre("s1", "s2"));
  EXPECT_EQ(remembered_.size(), 2u);
}

TEST_F(VeshImportTest, AnSdSaveWithoutACapturedCardSavesNothing) {
  DiroVeshImportRequest request;
  request.shares = test::orbOf({"s1"});
  request.target = DiroVeshSaveTarget::sd;
  // The card directory exists and is mounted, so the missing guard is what makes this save fail,
  // before the copy step runs.
  request.destination = card_;
  const DiroVeshImportOutcome outcome = import(request);
  EXPECT_FALSE(outcome.saved);
  EXPECT_THAT(*outcome.notice, StartsWith("Could not save copies."));
  EXPECT_THAT(copied_, IsEmpty());
}

TEST_F(VeshImportTest, ATreeThirtyFourLevelsDeepFailsBeforeAnyCopy) {
  // 33 is the deepest index, which makes 34 levels, L0 to L33. The folders are made before the
  // first copy, so the failure leaves folders behind but no files.
  const DiroVeshImportOutcome outcome = import(nestedImport(33, downloads_));
  EXPECT_FALSE(outcome.saved);
  EXPECT_THAT(*outcome.notice, StartsWith("Could not save copies."));
  EXPECT_THAT(copied_, IsEmpty());
  // The first step down is the group folder, the single entry in Downloads; the loop then follows
  // L0 to L32.
  std::filesystem::path deepest = downloads_ / namesIn(downloads_).at(0);
  for (int level = 0; level <= 32; ++level) deepest /= "L" + std::to_string(level);
  EXPECT_TRUE(std::filesystem::is_directory(deepest)) << "the upper 33 levels are made";
  // Empty means that L33 was not created: the limit stops the import at that level.
  EXPECT_THAT(namesIn(deepest), IsEmpty());
}

TEST_F(VeshImportTest, TheThirtyThirdLevelIsStillAllowed) {
  // L0 to L32 are 33 levels, the largest tree that passes; together with the test above this pins
  // the limit from both sides.
  EXPECT_TRUE(import(nestedImport(32, downloads_)).saved);
}

TEST_F(VeshImportTest, ACombinedCloudSaveIntoTheLoadingDockMakesItsFolderAtTheTopLevel) {
  DiroVeshImportRequest request;
  request.shares = test::orbOf({"a", "b"});
  request.combine = true;
  request.folderTree = {folderNode("Docs", {"b"})};
  request.target = DiroVeshSaveTarget::cloud;
  // No cloudFolderId is given, which selects the loading dock.
  const DiroVeshImportOutcome outcome = import(request);
  ASSERT_TRUE(outcome.saved) << outcome.notice.value_or("");
  EXPECT_EQ(outcome.notice, "Saved 2 files to your cloud sphere.");
  EXPECT_EQ(field(sphere("loading_dock"), "locked"), "\"true\"");
  // The ids end in a running number, so _1 is the folder made first. The group has to exist before
  // "Docs" can name it as its parent.
  const std::string group = "1767225600000000_1";
  EXPECT_EQ(field(sphere(group), "name"), "\"Shared files\"");
  // An absent parent means the top level: the group folder is not placed inside the loading dock.
  EXPECT_EQ(field(sphere(group), "parentSphereId"), "<absent>");
  const std::string docs = "1767225600000000_2";
  EXPECT_EQ(field(sphere(docs), "name"), "\"Docs\"");
  EXPECT_EQ(field(sphere(docs), "parentSphereId"), "\"" + group + "\"");
  // "a" is in no folder and goes into the group, "b" goes into "Docs".
  EXPECT_THAT(remembered_, ElementsAre("a@cloud:" + group, "b@cloud:" + docs));
  // One entry for two shares: the staging directory is secured once per save, not once per file.
  EXPECT_THAT(chmods_, ElementsAre("/bin/chmod 700"));
  EXPECT_THAT(stagedBefore_, ElementsAre(0u, 0u)) << "each staged copy goes once it is uploaded";
  EXPECT_THAT(namesIn(temporary_), IsEmpty()) << "the staging directory is gone";
}

TEST_F(VeshImportTest, ACombinedCloudSaveIntoAnOrdinaryFolderNestsItsFolderThere) {
  // Same combined save as above, but with an ordinary folder as destination, which then becomes
  // the parent of the new group folder.
  seedFolder("trips", "Trips");
  DiroVeshImportRequest request;
  request.shares = test::orbOf({"a"});
  request.combine = true;
  request.target = DiroVeshSaveTarget::cloud;
  request.cloudFolderId = "trips";
  ASSERT_TRUE(import(request).saved);
  EXPECT_EQ(field(sphere("1767225600000000_1"), "parentSphereId"), "\"trips\"");
}

TEST_F(VeshImportTest, AStagingDirectoryThatCannotBeSecuredSavesNothing) {
  chmodFails_ = true;
  DiroVeshImportRequest request;
  request.shares = test::orbOf({"a"});
  request.target = DiroVeshSaveTarget::cloud;
  const DiroVeshImportOutcome outcome = import(request);
  EXPECT_FALSE(outcome.saved);
  EXPECT_THAT(*outcome.notice, StartsWith("Could not save copies."));
  // chmod must succeed before any share is staged. When it fails, the directory just made is
  // removed as well.
  EXPECT_THAT(copied_, IsEmpty());
  EXPECT_THAT(namesIn(temporary_), IsEmpty());
}

TEST_F(VeshImportTest, ASwitchedAccountOrALeftScreenEndsTheSave) {
  DiroVeshImportRequest request;
  request.shares = test::orbOf({"a", "b"});
  request.target = DiroVeshSaveTarget::cloud;

  // The screen is left during the first copy. "a" is already staged, yet it is neither uploaded
  // nor remembered, and "b" is not begun.
  hideAfter_ = 1;
  DiroVeshImportOutcome outcome = import(request);
  EXPECT_FALSE(outcome.saved);
  EXPECT_EQ(outcome.notice, std::nullopt) << "the screen has moved on";
  EXPECT_THAT(copied_, ElementsAre("a"));
  EXPECT_THAT(remembered_, IsEmpty()) << "nothing uploaded or remembered after the screen left";
  EXPECT_THAT(namesIn(temporary_), IsEmpty());

  shown_ = true;
  // Without this reset the cleared copied_ would reach size 1 again, and a copy would hide the
  // screen a second time.
  hideAfter_ = 0;
  copied_.clear();
  sameAccount_ = false;
  outcome = import(request);
  EXPECT_FALSE(outcome.saved);
  // Unlike a left screen, a changed account does produce a notice, because the screen is still
  // there to show it.
  EXPECT_THAT(*outcome.notice, StartsWith("Could not save copies."));
  EXPECT_THAT(copied_, IsEmpty());
}

}  // namespace
}  // namespace diro::cloud
