/*
 * Opens viewer pages in a test window and checks which widgets and sentences each kind of file
 * brings up: text, PDF, picture, media or an unsupported format. Each screen test writes its files
 * into a temporary folder, builds a page with viewer() and pushes it through PageWindow::open,
 * which hands back a reference to the page it moved into the navigator. Text and PDF content
 * arrives later through loaders, so those tests call waitForText before they read a widget. Other
 * loaders can be passed in to hold a load open or make it fail. The two FileKind tests need no
 * window and check plain functions.
 */
#include <diro/files/pages/file_viewer_screen.h>

#include "files_pages_fixture.h"

#include <diro/files/file_system.h>
#include <diro/media/pages/native_media_player_screen.h>
#include <diro/platform/completer.h>
#include <diro/testing/fixture_tree.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/zoom_pan_image.h>

#include <gtest/gtest.h>

namespace diro::files {
namespace {

using diro::testing::FixtureTree;
using diro::testing::TemporaryDirectory;
using test::Look;
using test::PageWindow;

TEST(FileKind, ComesFromTheTextAfterTheLastDotOfThePathInLowerCase) {
  struct Case {
    const char* path;
    DiroFileKind kind;
  };
  // The last dot is looked for in the whole path: for "/home/ada/v1.2/README" the text after it is
  // "2/README", which is no known extension. Likewise ".bashrc" yields "bashrc", and
  // "archive.tar.GZ" only "gz".
  for (const Case& c : {Case{"/home/ada/README", DiroFileKind::unsupported},
                        Case{"/home/ada/v1.2/README", DiroFileKind::unsupported},
                        Case{"/home/ada/Notes.MD", DiroFileKind::text}, Case{"/home/ada/run.sh", DiroFileKind::text},
                        Case{"/home/ada/report.PDF", DiroFileKind::pdf}, Case{"/home/ada/photo.jpeg", DiroFileKind::image},
                        Case{"/home/ada/movie.mkv", DiroFileKind::media}, Case{"/home/ada/song.Mp3", DiroFileKind::media},
                        Case{"/home/ada/archive.tar.GZ", DiroFileKind::unsupported},
                        Case{"/home/ada/.bashrc", DiroFileKind::unsupported}}) {
    EXPECT_EQ(fileKind(c.path), c.kind) << c.path;
  }
}

// The first four names give the remainders 0, 1, 2 and 3, so each of the four colours is met once
// before the two names beyond ASCII.
TEST(FileKind, EntryColoursFollowTheNamesUtf16CodeUnits) {
  struct Case {
    const char* name;
    std::uint32_t colour;
  };
  // 0, 97, 98 and 99 modulo 4; "é" is one unit (233); the emoji is two surrogates (0xD83D +
  // 0xDE00, 1 modulo 4), not its code point (0x1F600, 0 modulo 4).
  for (const Case& c : {Case{"", 0xFF6C2BD9}, Case{"a", 0xFF1565C0}, Case{"b", 0xFFD39B00}, Case{"c", 0xFFC62828},
                        Case{"\xC3\xA9", 0xFF1565C0}, Case{"\xF0\x9F\x98\x80", 0xFF1565C0}}) {
    EXPECT_EQ(diroEntryColor(c.name), c.colour) << c.name;
  }
}

class FileViewerTest : public ::testing::Test {
 protected:
  // Returns the full path of the written file, which is what the viewer takes; the name may
  // include a sub-folder, as "v1.2/CHANGES" does.
  std::string file(const std::string& name, const std::string& content) {
    tree_.writeFile(name, content);
    return (folder_.path() / name).string();
  }
  // By default the page gets the product's own loaders. A test replaces only the one it wants to
  // control, and the text loader comes first.
  std::unique_ptr<DiroFileViewerScreen> viewer(const std::string& path, DiroTextFileLoader text = diroTextFileLoader(),
                                               DiroTextFileLoader pdf = diroPdfTextFileLoader()) {
    return std::make_unique<DiroFileViewerScreen>(path, std::move(text), std::move(pdf), nullptr);
  }
  // Returns once the load has ended in either way, since failure also leaves the pending state.
  // The extra frame afterwards lets the page show the outcome before its widgets are read.
  void waitForText(PageWindow& window, const DiroFileViewerScreen& page) {
    testing::pumpUntil([&] { return page.textState() != DiroFileViewerScreen::TextState::pending; }, "the text loads",
                       std::chrono::seconds(30));
    testing::pumpFrame(window.navigator());
  }

  // Declared before the tree, which is built from this folder's path.
  TemporaryDirectory folder_;
  FixtureTree tree_{folder_.path()};
};

TEST_F(FileViewerTest, ShowsTextAndPdfTextInTheReaderAndOneSentenceWhenTheyCannotBeRead) {
  PageWindow window;
  auto& notes = window.open(viewer(file("notes.txt", "Buy lamp oil.\nSweep the porch.")));
  waitForText(window, notes);
  EXPECT_EQ(window.shownText("files-viewer-title"), "notes.txt");
  EXPECT_EQ(window.shownText("files-viewer-text"), "Buy lamp oil.\nSweep the porch.");
  // The header belongs to PDFs alone; plain text goes without it.
  EXPECT_FALSE(window.shows("files-viewer-header"));

  // A NUL (a text file with a binary record, a PDF's odd glyph) is shown as a replacement
  // character: the toolkit's text view refuses a text that holds one, and showed nothing.
  auto& record = window.open(viewer(file("record.txt", std::string("Tally\0kept\xFFhere", 15))));
  waitForText(window, record);
  // The explicit length 15 (5 + 1 + 4 + 1 + 4) keeps the bytes after the NUL, where a C string
  // would end. The byte 0xFF can't occur in UTF-8, so it too becomes U+FFFD, written EF BF BD.
  EXPECT_EQ(window.shownText("files-viewer-text"), "Tally\xEF\xBF\xBDkept\xEF\xBF\xBDhere");

  test::writePdf(folder_.path() / "report.pdf", "Quarterly report of the choir");
  auto& report = window.open(viewer((folder_.path() / "report.pdf").string()));
  waitForText(window, report);
  EXPECT_EQ(window.shownText("files-viewer-header"), "PDF READER");
  // Looks for the line within the extracted text, so white space the extraction adds around it
  // does no harm.
  EXPECT_NE(window.shownText("files-viewer-text").find("Quarterly report of the choir"), std::string::npos);

  // One byte over the limit is enough for the file to be refused as a whole; no shortened text is
  // shown.
  auto& large = window.open(viewer(file("large.txt", std::string(kDiroTextFileLimit + 1, 'a'))));
  waitForText(window, large);
  EXPECT_EQ(window.shownText("files-viewer-failure"), "This file could not be read.");
  EXPECT_FALSE(window.shows("files-viewer-text"));

  // Not a coroutine: it throws while being called, before a task exists, so the page has to cope
  // with a loader that fails at once.
  auto refusing = [](std::string) -> platform::Task<std::string> { throw std::runtime_error("PDF reader timed out"); };
  auto& broken = window.open(viewer(file("broken.pdf", "%PDF"), diroTextFileLoader(), refusing));
  waitForText(window, broken);
  // The kind comes from the file's name, so the PDF header stays even when no text could be had.
  EXPECT_EQ(window.shownText("files-viewer-header"), "PDF READER");
  EXPECT_EQ(window.shownText("files-viewer-failure"), "This file could not be read.");
}

TEST_F(FileViewerTest, WhileTheTextLoadsAndWhenItIsEmptyTheRefinedPresentationSaysSo) {
  platform::Completer<std::string> never;
  auto waiting = [never](std::string) -> platform::Task<std::string> {
    // Captures live in the lambda object, not in the coroutine's frame. The local copy keeps the
    // completer alive for the wait even if the lambda is gone by then.
    platform::Completer<std::string> pending = never;
    co_return co_await pending;
  };
  const std::string empty = file("empty.txt", "");
  // Each look gets a window of its own, because PageWindow fixes the presentation in its
  // constructor.
  for (Look look : {Look::plain, Look::refinedDream, Look::refinedAwake}) {
    SCOPED_TRACE(static_cast<int>(look));
    PageWindow window(look);
    // There is no waitForText here: this load stays pending, which holds the page in the state to
    // be checked.
    window.open(viewer(file("slow.txt", "slow"), waiting));
    EXPECT_EQ(window.shows("files-viewer-reading"), look != Look::plain);
    if (look != Look::plain) EXPECT_EQ(window.shownText("files-viewer-reading"), "Reading slow.txt\u2026");

    auto& shown = window.open(viewer(empty));
    waitForText(window, shown);
    EXPECT_EQ(window.shows("files-viewer-empty"), look != Look::plain);
    // Both refined looks have the sentence, but only the awake one adds the glyph; the plain look
    // shows a blank widget instead.
    EXPECT_EQ(window.shows("files-empty-glyph"), look == Look::refinedAwake);
    EXPECT_EQ(window.shows("files-viewer-blank"), look == Look::plain);
  }
  // The loads that never ended are let go, so that their waits end with the test.
  never.complete("");
  // Lets the released waits resume and finish while the test is still running.
  testing::pump();
}

TEST_F(FileViewerTest, DrawsPicturesInAZoomableAreaAndSaysWhenOneCannotBeDecoded) {
  PageWindow window;
  test::writePng(folder_.path() / "photo.png", 64, 48);
  window.open(viewer((folder_.path() / "photo.png").string()));
  // Asserted rather than expected, since the lookup that follows needs the picture's widget to be
  // there.
  ASSERT_TRUE(testing::pumpUntil([&] { return window.shows("file-image-viewer"); }, "the picture decodes"));
  auto& image = testing::find<ui::ZoomPanImage>(window.window(), "file-image-viewer");
  // Above and below the fitted picture, its backdrop: a light tint of the theme's accent over
  // the page's ground.
  Gtk::Widget& backdrop = testing::find<Gtk::Widget>(window.window(), "file-image-backdrop");
  // Pixels are read from the window as a whole, so the widget's own coordinates are first
  // translated into the window's.
  auto drawnAt = [&](Gtk::Widget& widget, int x, int y) {
    int inWindowX = 0, inWindowY = 0;
    widget.translate_coordinates(window.window().window(), x, y, inWindowX, inWindowY);
    return testing::drawnPixel(window.window().window(), inWindowX, inWindowY);
  };
  const ui::ThemeData& theme = ui::Theme::of(image);
  // Even at the window's full width of 360 a 64 by 48 picture is only 270 high, so a point two
  // pixels below the top edge lies on the backdrop.
  const ui::Argb shown = drawnAt(backdrop, backdrop.get_allocated_width() / 2, 2);
  // The tint counts for 8 percent: a channel of 100 over a ground of 200 gives 8 + 184 = 192.
  auto mix = [](int tint, int under) { return static_cast<int>(std::lround(tint * 0.08 + under * 0.92)); };
  const ui::Argb under = theme.scaffoldBackground;
  for (auto [drawn, tint, base] : {std::tuple{ui::redOf(shown), ui::redOf(theme.colorScheme.primary), ui::redOf(under)},
                                    std::tuple{ui::greenOf(shown), ui::greenOf(theme.colorScheme.primary), ui::greenOf(under)},
                                    std::tuple{ui::blueOf(shown), ui::blueOf(theme.colorScheme.primary), ui::blueOf(under)}}) {
    EXPECT_NEAR(drawn, mix(tint, base), 2) << std::hex << shown << " over " << under;
  }
  // The tolerance of 2 above could also accept an untinted ground if the accent is close to it, so
  // a difference is asked for separately.
  EXPECT_NE(shown, under) << "tinted";
  testing::scroll(image, -2);
  EXPECT_GT(image.scale(), 1.2);

  // The name makes this a picture, so the page tries to decode it and fails on the content.
  window.open(viewer(file("photo.jpeg", "not a picture at all")));
  EXPECT_TRUE(testing::pumpUntil([&] { return window.shows("files-viewer-image-failure"); }, "the decoding fails"));
  EXPECT_EQ(window.shownText("files-viewer-image-failure"), "This image could not be read.");
}

TEST_F(FileViewerTest, NamesTheFormatOfAnUnsupportedFileOnlyInTheRefinedPresentation) {
  struct Case {
    Look look;
    const char* name;
    std::optional<std::string> format;
    bool glyph;
  };
  // The format is taken from the file's name alone: "v1.2/CHANGES" has no extension here, although
  // fileKind looks for its dot in the whole path.
  for (const Case& c : {Case{Look::plain, "README", std::nullopt, false},
                        Case{Look::refinedDream, "README", "File without an extension", false},
                        Case{Look::refinedAwake, "archive.tar.GZ", "GZ file", true},
                        Case{Look::refinedDream, "report.docx", "DOCX file", false},
                        Case{Look::refinedDream, "v1.2/CHANGES", "File without an extension", false}}) {
    SCOPED_TRACE(c.name);
    PageWindow window(c.look);
    window.open(viewer(file(c.name, "PK")));
    EXPECT_EQ(window.shownText("files-unsupported-text"), "No lightweight viewer is available for this file.");
    EXPECT_TRUE(window.shows("files-unsupported-state"));
    EXPECT_EQ(window.shows("files-unsupported-format"), c.format.has_value());
    // Read only when a format is expected, as the plain look has no such widget and the optional
    // is empty.
    if (c.format) EXPECT_EQ(window.shownText("files-unsupported-format"), *c.format);
    EXPECT_EQ(window.shows("files-format-glyph"), c.glyph);
  }
}

TEST_F(FileViewerTest, PlayOpensTheMediaPlayerAndBackReturnsToTheViewer) {
  PageWindow window;
  // An empty file will do, since the kind depends on the name and nothing is played.
  const std::string movie = file("movie.mkv", "");
  window.open(viewer(movie));
  testing::press(window.window(), "files-viewer-play");
  testing::pumpFrame(window.navigator());
  auto& player = testing::find<media::DiroNativeMediaPlayerScreen>(window.window(), "media-player");
  EXPECT_EQ(window.shownText("media-player-title"), "DIRO Media Player");
  EXPECT_EQ(player.path(), movie);
  // The bridge has no runner here: the request goes out after the first frame and fails.
  EXPECT_TRUE(testing::pumpUntil(
      [&] { return window.shownText("media-player-status") == "Media playback is unavailable. Please try again."; },
      "the open fails"));
  // A failed open must also end the busy state.
  EXPECT_FALSE(player.busy());
  window.back();
  // The player was pushed over the viewer, so going back uncovers the same page.
  EXPECT_TRUE(window.shows("files-viewer-play"));
}

}  // namespace
}  // namespace diro::files
