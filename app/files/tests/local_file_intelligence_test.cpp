#include <diro/files/local_file_intelligence.h>

#include "files_test_support.h"

#include <diro/testing/fixture_tree.h>
#include <diro/testing/temporary_directory.h>

#include <gmock/gmock.h>
#include <fstream>

#include <gtest/gtest.h>

#include <filesystem>

namespace diro::files {
namespace {

using diro::testing::FixtureTree;
using diro::testing::TemporaryDirectory;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace fs = std::filesystem;

std::vector<DiroFileSearchResult> search(const fs::path& root, std::string query) {
  return platform::runUntilComplete(DiroLocalFileIntelligence().search(root.string(), std::move(query)),
                                    std::chrono::seconds(60));
}

class LocalFileSearch : public ::testing::Test {
 protected:
  // The canonical root: the temporary directory may itself lie below a link.
  fs::path root() const { return fs::canonical(folder_.path()); }
  TemporaryDirectory folder_;
  TemporaryDirectory outside_;
  FixtureTree tree_{folder_.path()};
};

TEST_F(LocalFileSearch, MatchesNamesIgnoringCaseAndNeverEntersHiddenFolders) {
  tree_.writeFile("docs/annual-report.pdf", "");
  tree_.makeDirectory("docs/Reports");
  tree_.writeFile("docs/notes.txt", "");
  tree_.writeFile(".config/report.conf", "");
  tree_.writeFile(".config/config.txt", "");
  tree_.writeFile("docs/.report-draft", "");
  EXPECT_THAT(search(folder_.path(), "  REPORT \t"),
              UnorderedElementsAre(DiroFileSearchResult{(root() / "docs/annual-report.pdf").string(), false},
                                   DiroFileSearchResult{(root() / "docs/Reports").string(), true}));
  EXPECT_THAT(search(folder_.path(), "config"), ElementsAre());
  EXPECT_THAT(search(folder_.path(), "   "), ElementsAre());
  EXPECT_EQ(testing::failureOf(DiroLocalFileIntelligence().search((folder_ / "missing").string(), "x")).empty(), false);
}

TEST_F(LocalFileSearch, ReportsLinksOnlyInsideTheFolderByTheirTargetAndNeverFollowsThem) {
  FixtureTree outside(outside_.path());
  outside.writeFile("secret-song.mp3", "");
  outside.writeFile("away/song-far.mp3", "");
  tree_.writeFile("music/album/song.mp3", "");
  tree_.makeSymlink("song-outside.mp3", outside_.path() / "secret-song.mp3");
  tree_.makeSymlink("song-folder-outside", outside_.path() / "away");
  tree_.makeSymlink("song-link.mp3", folder_.path() / "music/album/song.mp3");
  tree_.makeSymlink("song-album", folder_.path() / "music/album");
  std::vector<DiroFileSearchResult> found = search(folder_.path(), "song");
  // The file behind the inside link comes once for the file and once for the link; the link to
  // a folder is a file here and the walk does not go through it.
  EXPECT_THAT(found, UnorderedElementsAre(DiroFileSearchResult{(root() / "music/album/song.mp3").string(), false},
                                          DiroFileSearchResult{(root() / "music/album/song.mp3").string(), false},
                                          DiroFileSearchResult{(root() / "music/album").string(), false}));

  // Beside the folder, in folders whose names begin with its name, is outside it too.
  const std::vector<fs::path> beside = {root().string() + "-evil", root().string() + "evil"};
  for (std::size_t index = 0; index < beside.size(); ++index) {
    fs::create_directories(beside[index]);
    std::ofstream(beside[index] / "song-beside.mp3") << "";
    tree_.makeSymlink("song-beside-" + std::to_string(index) + ".mp3", beside[index] / "song-beside.mp3");
  }
  EXPECT_THAT(search(folder_.path(), "song-beside"), ElementsAre());
  for (const fs::path& folder : beside) fs::remove_all(folder);

  // Below a folder reached through a link, the paths are the canonical ones.
  tree_.makeSymlink("shortcut", folder_.path() / "music");
  std::vector<DiroFileSearchResult> throughLink = search(folder_.path() / "shortcut", "song.mp3");
  EXPECT_THAT(throughLink, ElementsAre(DiroFileSearchResult{(root() / "music/album/song.mp3").string(), false}));
}

TEST_F(LocalFileSearch, ADanglingLinkEndsOnlyItsOwnFolder) {
  tree_.makeSymlink("broken/hit-dangling", folder_.path() / "nowhere");
  tree_.writeFile("other/hit.txt", "");
  EXPECT_THAT(search(folder_.path(), "hit"),
              ElementsAre(DiroFileSearchResult{(root() / "other/hit.txt").string(), false}));
}

TEST_F(LocalFileSearch, StopsAtFiftyResultsAndThreeHundredFolders) {
  for (int i = 0; i < 60; ++i) tree_.writeFile("many/match-" + std::to_string(i), "");
  EXPECT_EQ(search(folder_.path() / "many", "match").size(), DiroLocalFileIntelligence::maxResults);

  // 400 folders below the root, in the order the system lists them: the root and the first
  // 299 of them are listed, so the target in folder 299 (counting from 1) is found and the one
  // in folder 300 is not.
  const fs::path wide = folder_.path() / "wide";
  for (int i = 0; i < 400; ++i) tree_.makeDirectory("wide/f" + std::to_string(i));
  std::vector<fs::path> order;
  for (const fs::directory_entry& entry : fs::directory_iterator(wide)) order.push_back(entry.path());
  ASSERT_EQ(order.size(), 400u);
  FixtureTree(order[298]).writeFile("target-listed", "");
  FixtureTree(order[299]).writeFile("target-unlisted", "");
  EXPECT_THAT(search(wide, "target"),
              ElementsAre(DiroFileSearchResult{(fs::canonical(order[298]) / "target-listed").string(), false}));
}

}  // namespace
}  // namespace diro::files
