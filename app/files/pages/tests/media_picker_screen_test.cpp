/*
 * Drives the media picker through its buttons, rows and search field over folders made in a
 * temporary directory, and checks what it lists and which path it returns. openPicker pushes the
 * picker as a route and stores the popped value in a shared Result, which the tests read once it
 * is marked closed. Listings arrive asynchronously, so listed() and tapEntry() pump the window
 * until the rows are there. The loader can be replaced, which one test uses to make an early
 * listing finish last. A separate test checks the extension rule without a window.
 */
#include <diro/files/pages/media_picker_screen.h>

#include "files_pages_fixture.h"

#include <diro/files/pages/file_kind.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/completer.h>
#include <diro/testing/fixture_tree.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/list_view.h>
#include <diro/ui/text_field.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>

#include <any>
#include <cstdio>
#include <memory>

namespace diro::files {
namespace {

using diro::testing::FixtureTree;
using diro::testing::TemporaryDirectory;
using test::PageWindow;
using ::testing::ElementsAre;

namespace fs = std::filesystem;

TEST(PlayableMedia, AcceptsThePlayersAudioAndVideoInAnyCase) {
  for (const char* path : {"/m/song.MP3", "/m/a.flac", "/m/clip.mkv", "/m/old.avi", "/m/v.webm", "/m/x.Wav"}) {
    EXPECT_TRUE(isDiroPlayableMedia(path)) << path;
  }
  // A bare "mp3" has no dot, the dot of ".mp3" begins the name and so starts no extension, and in
  // "song.mp3.part" only the last extension counts.
  for (const char* path : {"/m/notes.txt", "/m/mp3", "/m/.mp3", "/m/song.mp3.part", ""}) {
    EXPECT_FALSE(isDiroPlayableMedia(path)) << path;
  }
  TemporaryDirectory bundle;
  platform::AssetBundle::setRootForTesting(bundle.path());
  // Nothing was written to the bundle folder: the path is put together without asking whether the
  // song exists.
  EXPECT_EQ(diroDefaultMediaPath(), (bundle.path() / "assets/media/default-song.mp3").string());
  // The override is static and would outlast this test, while the temporary folder does not.
  platform::AssetBundle::setRootForTesting({});
}

class MediaPickerTest : public ::testing::Test {
 protected:
  // Canonical, so that expected paths also match when the temporary directory itself lies behind a
  // symbolic link.
  std::string root() const { return fs::canonical(folder_.path()).string(); }

  // The test folder is passed as the picker's home, the place the "media-home" button leads to,
  // while the start folder may be another one.
  DiroMediaPickerScreen& openPicker(const std::string& start, DiroDirectoryLoader loader = loadDiroDirectory,
                                    std::string includedSong = "/nowhere/default-song.mp3") {
    auto picker = std::make_unique<DiroMediaPickerScreen>(root(), std::move(includedSong), start, std::move(loader));
    // Taken before the pointer moves into the route, which owns the page from then on.
    DiroMediaPickerScreen& shown = *picker;
    auto route = std::make_shared<ui::PageRoute>(std::move(picker), ui::RouteSettings{"media-picker"});
    // The result may come after the test, when the window's routes go: it is kept apart.
    route->popped().then([result = result_](const std::any& value) {
      // A route closed without a choice delivers an empty value, kept as nullopt; closed then
      // tells that case from a picker that is still open.
      result->chosen = value.has_value() ? std::optional<std::string>(std::any_cast<std::string>(value)) : std::nullopt;
      result->closed = true;
    });
    (void)window_.navigator().push(route);
    testing::pumpFrame(window_.navigator());
    return shown;
  }
  // The names listed once the listing settles.
  std::vector<std::string> listed() {
    testing::pumpUntil([&] { return !window_.shows("media-loading"); }, "the first listing");
    testing::pumpFrame(window_.navigator());
    std::vector<std::string> names;
    // An empty result can also mean that the list widget is absent, so it is looked up without
    // insisting on it.
    if (auto* list = dynamic_cast<ui::ListView*>(testing::maybeFind(window_.window(), "media-list"))) {
      // Row keys are "media-entry-" followed by the path. The prefix is 12 characters long, so
      // substr(12) leaves the path, and the file name is taken from that.
      for (int i = 0; i < list->model().count(); ++i) names.push_back(diroFileName(list->model().keyAt(i).substr(12)));
    }
    return names;
  }
  // Taps the row of `path` once the listing shows it.
  void tapEntry(const std::string& path) {
    // The row is awaited by its key in the list's model, because a tap straight after a change of
    // folder could come before the new listing.
    testing::pumpUntil(
        [&] {
          auto* list = dynamic_cast<ui::ListView*>(testing::maybeFind(window_.window(), "media-list"));
          if (!list) return false;
          for (int i = 0; i < list->model().count(); ++i) {
            if (list->model().keyAt(i) == "media-entry-" + path) return true;
          }
          return false;
        },
        "the row of " + path);
    testing::tap(testing::findRow(window_.window(), "media-entry-" + path));
  }
  void searchFor(const std::string& text) {
    Gtk::Widget& field = testing::find<Gtk::Widget>(window_.window(), "media-search");
    // Ctrl+A selects the old text so that typing replaces it; the newline at the end submits the
    // search.
    testing::pressKey(field, GDK_KEY_a, GDK_CONTROL_MASK);
    testing::typeInto(field, text + "\n");
  }
  std::string searchText() {
    return dynamic_cast<ui::TextField&>(testing::find<Gtk::Widget>(window_.window(), "media-search")).controller().text();
  }

  // Members go in reverse order: the window closes before the folder is removed. result_ goes even
  // before the window, so a route's callback holds its own share of the Result.
  TemporaryDirectory folder_;
  FixtureTree tree_{folder_.path()};
  PageWindow window_;
  struct Result {
    std::optional<std::string> chosen;
    bool closed = false;
  };
  std::shared_ptr<Result> result_ = std::make_shared<Result>();
};

TEST_F(MediaPickerTest, BrowsesFoldersAndPlayableFilesAndSearchesBehindLinks) {
  for (const char* name : {"music/song.MP3", "music/clip.mkv", "music/notes.txt", "music/Albums/first.ogg"}) {
    tree_.writeFile(name, "");
  }
  tree_.makeSymlink("music/linked.mp3", folder_.path() / "music/Albums/first.ogg");
  openPicker(root() + "/music");
  // The folder comes first, then the files by name. The text file is left out, and so is the
  // symbolic link, which only the search below reaches.
  EXPECT_THAT(listed(), ElementsAre("Albums", "clip.mkv", "song.MP3"));

  // A search lists the playable files it found, the one behind the link under its own path.
  searchFor("linked");
  EXPECT_TRUE(testing::pumpUntil([&] { return listed() == std::vector<std::string>{"first.ogg"}; }, "the search"));
  searchFor("   ");
  // Three again: the folder and its two playable files.
  EXPECT_TRUE(testing::pumpUntil([&] { return listed().size() == 3; }, "a blank search lists the folder again"));

  // No newline is typed, so this text is not submitted the way searchFor does it, and the Albums
  // row is still there to tap.
  testing::typeInto(testing::find<Gtk::Widget>(window_.window(), "media-search"), "song");
  tapEntry(root() + "/music/Albums");
  EXPECT_TRUE(testing::pumpUntil([&] { return listed() == std::vector<std::string>{"first.ogg"}; }, "the sub-folder"));
  EXPECT_EQ(searchText(), "") << "opening a folder clears the search";

  tapEntry(root() + "/music/Albums/first.ogg");
  ASSERT_TRUE(testing::pumpUntil([&] { return result_->closed; }, "the picker closes"));
  EXPECT_EQ(result_->chosen, root() + "/music/Albums/first.ogg");
}

TEST_F(MediaPickerTest, SaysWhenItShowsALimitedSetAndWhenNothingPlays) {
  // Enough entries to pass the listing's limit, and none of them plays, so the limit line and the
  // empty line appear together.
  for (int i = 0; i < 501; ++i) tree_.writeFile("big/n" + std::to_string(i) + ".txt", "");
  // Every tenth file is an MP3: 0, 10, 20, 30, 40 and 50, six of the 60.
  for (int i = 0; i < 60; ++i) tree_.writeFile("tunes/tune-" + std::to_string(i) + (i % 10 == 0 ? ".mp3" : ".txt"), "");
  tree_.writeFile("plain/readme.txt", "");
  openPicker(root() + "/big");
  EXPECT_THAT(listed(), ElementsAre());
  EXPECT_EQ(window_.shownText("media-limited"), "Showing a limited set of results. Try a more specific search.");
  EXPECT_EQ(window_.shownText("media-empty"), "No audio or video found. Browse another folder.");

  testing::press(window_.window(), "media-home");
  tapEntry(root() + "/tunes");
  ASSERT_TRUE(testing::pumpUntil([&] { return listed().size() == 6; }, "the tunes"));
  EXPECT_FALSE(window_.shows("media-limited"));
  // 60 names match: the search stops at 50 of them, so the line shows, though only a few play.
  searchFor("tune");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("media-limited"); }, "the limited search"));
  // Ten of the 60 matches are missed, and all six MP3 files may be among them, so only an upper
  // bound holds.
  EXPECT_LE(listed().size(), 6u);

  testing::press(window_.window(), "media-home");
  tapEntry(root() + "/plain");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("media-empty"); }, "the empty folder"));
  // The limit line belonged to the search and must go once another folder is listed.
  EXPECT_FALSE(window_.shows("media-limited"));
}

TEST_F(MediaPickerTest, AnUnavailableFolderOffersARetryAndTheWayOut) {
  const std::string later = root() + "/later";
  openPicker(later);
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("media-retry"); }, "the failure"));
  EXPECT_EQ(testing::find<Gtk::Button>(window_.window(), "media-retry").get_label(), "Folder unavailable. Retry");
  // Writing the file also creates the folder that was missing, so the same request can now
  // succeed.
  tree_.writeFile("later/hymn.wav", "");
  testing::press(window_.window(), "media-retry");
  EXPECT_TRUE(testing::pumpUntil([&] { return listed() == std::vector<std::string>{"hymn.wav"}; }, "the retry"));

  testing::press(window_.window(), "media-parent");
  EXPECT_TRUE(testing::pumpUntil([&] { return listed() == std::vector<std::string>{"later"}; }, "the parent"));
  // Climbs until the button turns insensitive at the root; the bound of 64 keeps the test from
  // looping for good if it never does.
  for (int up = 0; up < 64 && testing::find<Gtk::Button>(window_.window(), "media-parent").get_sensitive(); ++up) {
    testing::press(window_.window(), "media-parent");
  }
  EXPECT_EQ(window_.shownText("media-path"), "/");

  // The included song is chosen whether or not its file is there.
  testing::press(window_.window(), "media-default-song");
  ASSERT_TRUE(testing::pumpUntil([&] { return result_->closed; }, "the picker closes"));
  EXPECT_EQ(result_->chosen, "/nowhere/default-song.mp3");
}

// The song the build packages in place of the product's own is a real recording: "Included
// song" gives its path, and ffmpeg's probe reads half a minute of MP3 audio there.
TEST_F(MediaPickerTest, TheIncludedSongIsAnMp3TheBuildPackages) {
  // The root is needed only while the path is worked out, so it is put back before the picker
  // opens.
  platform::AssetBundle::setRootForTesting(DIRO_BUNDLE_ASSETS);
  const std::string song = diroDefaultMediaPath();
  platform::AssetBundle::setRootForTesting({});
  openPicker(root(), loadDiroDirectory, song);
  testing::press(window_.window(), "media-default-song");
  ASSERT_TRUE(testing::pumpUntil([&] { return result_->closed; }, "the picker closes"));
  ASSERT_EQ(result_->chosen, song);
  ASSERT_TRUE(fs::is_regular_file(song)) << song;
  const std::string probe = "/usr/bin/ffprobe -v error -show_entries stream=codec_name:format=duration -of csv=p=0 '" + song + "'";
  // The deleter closes the pipe on each way out, including an assertion that returns early.
  std::unique_ptr<FILE, int (*)(FILE*)> reading(::popen(probe.c_str(), "r"), ::pclose);
  ASSERT_TRUE(reading);
  std::string described;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, reading.get())) described += buffer;
  EXPECT_NE(described.find("mp3"), std::string::npos) << described;
  // The duration is the last number printed. In "mp3\n31.50\n" the last digit is at 8 and the last
  // character before it that is neither digit nor dot is the newline at 3, so the text from 4,
  // five long, is "31.50".
  const std::size_t end = described.find_last_of("0123456789");
  const std::size_t start = described.find_last_not_of("0123456789.", end);
  // Without a digit there is no duration to parse, and stod would throw on the text.
  ASSERT_NE(end, std::string::npos) << described;
  EXPECT_GE(std::stod(described.substr(start + 1, end - start)), 30.0) << described;
}

TEST_F(MediaPickerTest, ALateListingNeverReplacesTheOneAskedForAfterIt) {
  tree_.writeFile("a/one.mp3", "");
  tree_.writeFile("b/two.mp3", "");
  platform::Completer<void> release;
  int calls = 0;
  // Only the first call waits; later ones list at once. The path is taken by value so that it is
  // still there after the wait.
  DiroDirectoryLoader slowFirst = [&](std::string path) -> platform::Task<DiroDirectoryListing> {
    if (++calls == 1) {
      platform::Completer<void> wait = release;
      co_await wait;
    }
    co_return co_await loadDiroDirectory(path);
  };
  openPicker(root() + "/a", slowFirst);
  // Asks for a second listing while the one of folder a is still held back.
  testing::press(window_.window(), "media-home");
  tapEntry(root() + "/b");
  ASSERT_TRUE(testing::pumpUntil([&] { return listed() == std::vector<std::string>{"two.mp3"}; }, "folder b"));
  // Only now may the listing of folder a go on, two requests after it was made; folder b must
  // stay.
  release.complete();
  testing::pumpFrame(window_.navigator());
  EXPECT_THAT(listed(), ElementsAre("two.mp3"));
}

}  // namespace
}  // namespace diro::files
