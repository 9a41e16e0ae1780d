#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "deferred_media.h"
#include "media_file.h"
#include "media_page.h"
#include "surface_test_kit.h"

namespace diro::native_apps {
namespace {

using runner::testing::TemporaryDirectory;
using runner::testing::writeTextFile;

TEST(MediaFileTest, AcceptsReadableRegularFilesWithAMediaExtension) {
  TemporaryDirectory directory;
  for (const char* name : {"a.mp3", "b.OGG", "c.flac", "d.Wav", "e.mp4", "f.webm", "g.mkv", "noext", "h.mp3.txt"}) {
    writeTextFile(directory.file(name), "x");
  }
  ::mkdir(directory.file("folder.mp3").c_str(), 0700);
  ::symlink(directory.file("a.mp3").c_str(), directory.file("link.mp3").c_str());
  ::symlink(directory.file("gone.mp3").c_str(), directory.file("dangling.mp3").c_str());

  for (const char* accepted : {"a.mp3", "b.OGG", "c.flac", "d.Wav", "e.mp4", "f.webm", "link.mp3"}) {
    EXPECT_TRUE(acceptableMediaFile(directory.file(accepted))) << accepted;
  }
  for (const char* refused : {"g.mkv", "noext", "h.mp3.txt", "folder.mp3", "dangling.mp3", "missing.mp3"}) {
    EXPECT_FALSE(acceptableMediaFile(directory.file(refused))) << refused;
  }
  EXPECT_FALSE(acceptableMediaFile(""));
  ASSERT_EQ(::chdir(directory.path().c_str()), 0);
  EXPECT_FALSE(acceptableMediaFile("a.mp3"));  // relative
}

TEST(MediaFileTest, RefusesAnUnreadableFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
  TemporaryDirectory directory;
  writeTextFile(directory.file("closed.mp3"), "x", 0200);
  EXPECT_FALSE(acceptableMediaFile(directory.file("closed.mp3")));
}

TEST(DeferredMediaTest, PrepareNeedsBothTextsAndClearsTheFlags) {
  DeferredMedia media;
  EXPECT_FALSE(media.Prepare("", "/a.mp3"));
  EXPECT_FALSE(media.Prepare("player", ""));
  EXPECT_TRUE(media.owner.empty());

  media.startRequested = media.documentReady = media.playIntent = media.rewindIntent = true;
  EXPECT_FALSE(media.Prepare("", "/a.mp3"));
  EXPECT_TRUE(media.startRequested);  // a refused choice changes nothing
  EXPECT_TRUE(media.Prepare("player", "/a.mp3"));
  EXPECT_EQ(media.owner, "player");
  EXPECT_EQ(media.path, "/a.mp3");
  EXPECT_FALSE(media.startRequested || media.documentReady || media.playIntent || media.rewindIntent);
}

TEST(MediaPageTest, ReadsTheReportsOfThePage) {
  EXPECT_EQ(mediaReportOf("diro-media:position:1.5:10")->position, "1.5:10");
  EXPECT_EQ(mediaReportOf("diro-media:position:")->kind, MediaReport::Kind::position);
  EXPECT_EQ(mediaReportOf("diro-media:ready")->kind, MediaReport::Kind::ready);
  EXPECT_EQ(mediaReportOf("diro-media:error")->kind, MediaReport::Kind::error);
  EXPECT_FALSE(mediaReportOf("diro-media:readyish"));
  EXPECT_FALSE(mediaReportOf("song.mp3"));
  EXPECT_FALSE(mediaReportOf(""));
}

TEST(MediaPageTest, EscapesTheFileAddressInThePage) {
  const std::string page = mediaPlayerPage("file:///tmp/a%22b\"<x>.mp3");
  EXPECT_NE(page.find("src=\"file:///tmp/a%22b&quot;&lt;x&gt;.mp3\""), std::string::npos);
}

TEST(MediaPageTest, SeekScriptWritesThreeDecimalsWhateverTheLocale) {
  EXPECT_NE(seekScript(10, false).find("var t=m.currentTime+10.000;"), std::string::npos);
  EXPECT_NE(seekScript(2.5, true).find("var t=0+2.500;"), std::string::npos);
}

}  // namespace
}  // namespace diro::native_apps
