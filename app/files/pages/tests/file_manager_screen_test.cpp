/*
 * Tests the file manager from its storage places through folder pages to the viewers and the
 * player. The fixture points HOME and the configuration folder at a temporary tree, so the tests
 * see made-up files, and the mount lookup is replaced by fixed lists. The lookups and folder
 * listings finish later, so the tests pump the main loop until the expected widget shows before
 * they press or compare anything. Pages stack on a navigator, which is why the browsing test goes
 * back after each file.
 */
#include <diro/files/pages/file_manager_screen.h>

#include "files_pages_fixture.h"

#include <diro/media/pages/native_media_player_screen.h>
#include <diro/platform/completer.h>
#include <diro/testing/fixture_tree.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/list_view.h>
#include <diro/ui/zoom_pan_image.h>

#include <gtest/gtest.h>

#include <unistd.h>

namespace diro::files {
namespace {

using diro::testing::FixtureTree;
using diro::testing::ScopedEnvironment;
using diro::testing::TemporaryDirectory;
using test::Look;
using test::PageWindow;

// The list is taken by value so that it lives in the coroutine's frame until the task is run.
platform::Task<std::vector<std::string>> mountsOf(std::vector<std::string> mounts) { co_return mounts; }
platform::Task<std::vector<std::string>> failingMounts() {
  throw std::runtime_error("no mount table");
  // Never reached, but its co_return makes the function a coroutine, so the exception comes out of
  // the task when awaited and not out of the call itself.
  co_return std::vector<std::string>();
}

// Section headings are put in brackets, so one list of strings checks the headings, the tiles and
// their order together.
std::vector<std::string> tileTitles(const DiroFileManagerScreen& screen) {
  std::vector<std::string> titles;
  for (const DiroStoragePlace& place : screen.places()) titles.push_back(place.section.empty() ? place.title : "[" + place.section + "]");
  return titles;
}

class FileManagerTest : public ::testing::Test {
 protected:
  FileManagerTest() {
    // Names Fetched as the download folder, so a Downloads tile that shows it proves that this
    // file was read and its $HOME expanded.
    tree_.writeFile(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n");
    tree_.makeDirectory("Fetched");
  }

  // Only the mount lookup is replaced, and the other loaders keep their defaults.
  DiroFileManagerLoaders loaders(DiroRemovableMountFinder mounts) {
    DiroFileManagerLoaders loaders;
    loaders.mounts = std::move(mounts);
    return loaders;
  }
  DiroFileManagerScreen& openManager(PageWindow& window, DiroFileManagerLoaders loaders) {
    auto& screen = window.open(std::make_unique<DiroFileManagerScreen>(nullptr, std::move(loaders)), "files");
    // The heading and the Computer tile make two places, so more than two means that a lookup has
    // added its result.
    testing::pumpUntil([&] { return window.shows("files-storage-Computer") && screen.places().size() > 2; },
                       "the storage places");
    // The list lays out the rows that came between frames: let it settle before anything is
    // drawn or pressed.
    testing::pumpFrame(window.window().window());
    testing::pumpFrame(window.window().window());
    return screen;
  }
  std::string home() const { return folder_.path().string(); }
  // Opens the folder page of a storage tile, then the entry at `path` of it.
  void openEntry(PageWindow& window, const std::string& path) {
    ASSERT_TRUE(testing::pumpUntil([&] { return window.shows("files-directory-list"); }, "the folder lists"));
    testing::tap(testing::findRow(window.window(), "files-entry-" + path));
    testing::pumpFrame(window.navigator());
  }

  // The folder comes first because the members below take their paths from it. They are destroyed
  // in reverse order, so both environment overrides end before the folder object goes.
  TemporaryDirectory folder_;
  FixtureTree tree_{folder_.path()};
  ScopedEnvironment home_{"HOME", folder_.path().c_str()};
  ScopedEnvironment config_{"XDG_CONFIG_HOME", (folder_.path() / ".config").c_str()};
};

TEST_F(FileManagerTest, BrowsesTheFixtureHomeAndOpensEachFileWhereItBelongs) {
  tree_.writeFile("notes.txt", "Choir practice on Thursday.");
  test::writePdf(folder_.path() / "report.pdf", "Annual report");
  test::writePng(folder_.path() / "photo.png", 120, 80);
  tree_.writeFile("README", "plain");
  // This is 2 * 1024 * 1024 + 1 = 2,097,153 bytes, one more than 2 MiB, and the viewer is expected
  // to refuse it with its read failure.
  tree_.writeFile("big.txt", std::string(2 * 1024 * 1024 + 1, 'x'));
  // An empty file is enough, since the name alone sends it to the player.
  tree_.writeFile("clip.mp4", "");
  PageWindow window;
  DiroFileManagerScreen& screen =
      openManager(window, loaders([] { return mountsOf({"/media/ada/CARD/", "/run/media/ada/USB"}); }));
  EXPECT_EQ(tileTitles(screen),
            (std::vector<std::string>{"[COMPUTER]", "Computer", "Downloads", "[REMOVABLE STORAGE]", "CARD", "USB"}));
  EXPECT_EQ(window.shownText("files-storage-path-Downloads"), home() + "/Fetched");
  // The tile's title drops the trailing slash of the mount, but the path is shown as it was found.
  EXPECT_EQ(window.shownText("files-storage-path-CARD"), "/media/ada/CARD/");
  EXPECT_EQ(window.shownText("files-manager-title"), "Files");
  testing::saveScreenshot(window.window().window(), "files-manager-storage-360x720");

  // HOME is the temporary folder, so the Computer tile opens the files written above.
  testing::press(window.window(), "files-storage-Computer");
  testing::pumpFrame(window.navigator());
  EXPECT_EQ(window.shownText("files-directory-title"), "Computer");
  ASSERT_TRUE(testing::pumpUntil([&] { return window.shows("files-directory-list"); }, "the folder lists"));
  testing::saveScreenshot(window.window().window(), "files-folder-360x720");

  openEntry(window, home() + "/notes.txt");
  ASSERT_TRUE(testing::pumpUntil([&] { return window.shows("files-viewer-text"); }, "the text"));
  EXPECT_EQ(window.shownText("files-viewer-text"), "Choir practice on Thursday.");
  // Returns to the folder page, where the next openEntry looks for its row.
  window.back();

  openEntry(window, home() + "/report.pdf");
  // Getting the text out of a PDF may take longer than other loads, hence the wait of up to 30
  // seconds.
  ASSERT_TRUE(testing::pumpUntil([&] { return window.shows("files-viewer-text"); }, "the PDF text",
                                 std::chrono::seconds(30)));
  EXPECT_EQ(window.shownText("files-viewer-header"), "PDF READER");
  // Searches within the text instead of comparing it whole, so spacing or line breaks around the
  // words do not matter.
  EXPECT_NE(window.shownText("files-viewer-text").find("Annual report"), std::string::npos);
  testing::saveScreenshot(window.window().window(), "files-viewer-pdf-360x720");
  window.back();

  openEntry(window, home() + "/photo.png");
  EXPECT_TRUE(testing::pumpUntil([&] { return window.shows("file-image-viewer"); }, "the picture"));
  window.back();

  // The name has no dot, so there is no extension to choose a viewer by, although the content is
  // plain text.
  openEntry(window, home() + "/README");
  EXPECT_EQ(window.shownText("files-unsupported-text"), "No lightweight viewer is available for this file.");
  window.back();

  openEntry(window, home() + "/big.txt");
  ASSERT_TRUE(testing::pumpUntil([&] { return window.shows("files-viewer-failure"); }, "the refusal"));
  EXPECT_EQ(window.shownText("files-viewer-failure"), "This file could not be read.");
  window.back();

  openEntry(window, home() + "/clip.mp4");
  EXPECT_EQ(window.shownText("media-player-title"), "DIRO Media Player");
  EXPECT_EQ(testing::find<media::DiroNativeMediaPlayerScreen>(window.window(), "media-player").path(),
            home() + "/clip.mp4");
  // The first step back leaves the player and the second leaves the folder page, which brings the
  // storage list up again.
  window.back();
  window.back();
  EXPECT_TRUE(window.shows("files-storage-list"));
}

// Draws the storage page in the different presentations, at a narrow and a wide size, and saves a
// screenshot of each. The pictures are there to be looked at, as the test compares nothing itself.
TEST_F(FileManagerTest, StaysReadableInEveryPresentation) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    for (const auto& [width, height] : {std::pair{360, 720}, std::pair{1440, 900}}) {
      testing::TestWindow window(width, height);
      Gtk::Box root;
      // The presentation is attached to the root box before the navigator is packed, so the page
      // is drawn in that look from the start.
      testing::Presented presented(root, look);
      ui::Navigator navigator;
      root.pack_start(navigator);
      window.show(root);
      (void)navigator.push(std::make_shared<ui::PageRoute>(
          std::make_unique<DiroFileManagerScreen>(nullptr, loaders([] { return mountsOf({"/media/ada/CARD"}); })),
          ui::RouteSettings{"files"}));
      testing::pumpUntil([&] { return testing::maybeFind(window, "files-storage-CARD") != nullptr; }, "the card");
      testing::pumpFrame(window.window());
      testing::pumpFrame(window.window());
      testing::saveScreenshot(window.window(),
                              look.screenshotName("files-manager-" + std::to_string(width) + "x" + std::to_string(height)));
    }
  }
}

TEST_F(FileManagerTest, DownloadsAndRemovableTilesFollowWhatTheirLookupsFound) {
  struct Case {
    const char* what;
    DiroDownloadsFinder downloads;
    DiroRemovableMountFinder mounts;
    std::vector<std::string> titles;
    // Empty when no Downloads tile is expected, and the path check is then skipped.
    std::string downloadsPath;
  };
  const std::string home = this->home();
  // When the download folder is the home folder itself, the tile is dropped, as Computer already
  // leads there. When both lookups fail, Downloads falls back to the folder of that name in the
  // home, and the removable section is absent.
  const std::vector<Case> cases = {
      {"the home folder itself", [home](std::string) -> platform::Task<std::string> { co_return home; },
       [] { return mountsOf({}); }, {"[COMPUTER]", "Computer"}, ""},
      {"a failed lookup", [](std::string) -> platform::Task<std::string> { throw std::runtime_error("unreadable"); },
       failingMounts, {"[COMPUTER]", "Computer", "Downloads"}, home + "/Downloads"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageWindow window;
    DiroFileManagerLoaders loaders;
    loaders.downloads = c.downloads;
    loaders.mounts = c.mounts;
    auto& screen = window.open(std::make_unique<DiroFileManagerScreen>(nullptr, std::move(loaders)), "files");
    testing::pumpUntil([&] { return tileTitles(screen) == c.titles; }, "the places");
    testing::pumpFrame(window.navigator());
    // Repeats the awaited condition so that, if the wait runs out, the message shows which titles
    // differ.
    EXPECT_EQ(tileTitles(screen), c.titles);
    if (!c.downloadsPath.empty()) EXPECT_EQ(window.shownText("files-storage-path-Downloads"), c.downloadsPath);
  }

  // Without HOME the Computer tile is the current directory.
  ScopedEnvironment noHome("HOME", "");
  PageWindow window;
  auto& screen = openManager(window, loaders([] { return mountsOf({}); }));
  (void)screen;
  // The fixture's HOME is overridden with an empty string here, so the tile cannot take its path
  // from it.
  EXPECT_EQ(window.shownText("files-storage-path-Computer"), std::filesystem::current_path().string());
}

TEST_F(FileManagerTest, FolderPagesCountLimitAndDescribeTheirEntries) {
  // One file more than the 500 rows a folder page shows, the smallest number that brings up the
  // notice.
  for (int i = 0; i < 501; ++i) tree_.writeFile("many/f" + std::to_string(i) + ".txt", "");
  tree_.writeFile("one/only.txt", "");
  tree_.makeDirectory("none");
  tree_.writeFile("linked/target/inside.txt", "");
  tree_.makeSymlink("linked/shortcut", folder_.path() / "linked/target");
  DiroFileManagerLoaders loaders;
  loaders.mounts = [] { return mountsOf({}); };
  struct Case {
    Look look;
    const char* folder;
    int rows;
    bool truncated;
    std::string count;
    bool empty;
  };
  // The plain look has no count line, and the glyph belongs to the awake look alone. The count
  // gives the rows shown, so the folder of 501 files reads "500 items", and a single entry must
  // read "1 item".
  for (const Case& c : {Case{Look::plain, "many", 500, true, "", false},
                        Case{Look::refinedDream, "many", 500, true, "500 items", false},
                        Case{Look::refinedDream, "one", 1, false, "1 item", false},
                        Case{Look::refinedAwake, "none", 0, false, "0 items", true},
                        Case{Look::plain, "none", 0, false, "", true}}) {
    SCOPED_TRACE(std::string(c.folder) + " " + std::to_string(static_cast<int>(c.look)));
    PageWindow window(c.look);
    window.open(std::make_unique<DiroFileManagerScreen>(nullptr, loaders), "files");
    // Opened straight on the navigator, without pressing a tile, so a case can name its folder
    // directly.
    openDiroDirectory(window.navigator(), c.folder, home() + "/" + c.folder, nullptr, loaders);
    // An empty folder shows a message in place of the list, so either one means that the listing
    // is done.
    ASSERT_TRUE(testing::pumpUntil([&] { return window.shows("files-directory-list") || window.shows("files-directory-empty"); },
                                   "the folder lists"));
    testing::pumpFrame(window.navigator());
    if (c.empty) {
      EXPECT_EQ(window.shownText("files-directory-empty"), "This folder is empty.");
    } else {
      EXPECT_EQ(testing::find<ui::ListView>(window.window(), "files-directory-list").model().count(), c.rows);
    }
    EXPECT_EQ(window.shows("files-directory-truncated"), c.truncated);
    if (c.truncated) EXPECT_EQ(window.shownText("files-directory-truncated"), "Showing the first 500 items in this folder.");
    EXPECT_EQ(window.shows("files-location-count"), !c.count.empty());
    if (!c.count.empty()) EXPECT_EQ(window.shownText("files-location-count"), c.count);
    EXPECT_EQ(window.shows("files-location-glyph"), c.look == Look::refinedAwake);
  }

  // A link to a folder is a file here: the eye, and the viewer by its name.
  PageWindow window;
  window.open(std::make_unique<DiroFileManagerScreen>(nullptr, loaders), "files");
  openDiroDirectory(window.navigator(), "linked", home() + "/linked", nullptr, loaders);
  // The link is opened as a file, not entered as a folder. Its name has no extension, so the
  // viewer shows the unsupported notice under the link's own name, not the target's.
  openEntry(window, home() + "/linked/shortcut");
  EXPECT_EQ(window.shownText("files-viewer-title"), "shortcut");
  EXPECT_TRUE(window.shows("files-unsupported-state"));

  // A folder that cannot be listed.
  openDiroDirectory(window.navigator(), "gone", home() + "/gone", nullptr, loaders);
  // The folder was never created, and the page has to say so rather than show it as empty.
  ASSERT_TRUE(testing::pumpUntil([&] { return window.shows("files-directory-failure"); }, "the failure"));
  EXPECT_EQ(window.shownText("files-directory-failure"), "This folder could not be opened.");
}

}  // namespace
}  // namespace diro::files
