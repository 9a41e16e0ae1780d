/*
 * Checks the rules of the media code that need no window: which files are acceptable, how a choice
 * is recorded, which reports are recognised and what page text and scripts are written. The file
 * tests work on real files in a temporary directory. The permission test asks its question in a
 * child process, since dropping capabilities there leaves the test process as it was.
 */
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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

// Letter case does not matter, just the last extension counts, and links are judged by their
// target. The files hold a single "x", so acceptance says nothing about whether the content can be
// played.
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
  // From inside the directory the bare name does lead to an existing file, so the refusal can only
  // come from the path being relative.
  ASSERT_EQ(::chdir(directory.path().c_str()), 0);
  EXPECT_FALSE(acceptableMediaFile("a.mp3"));  // relative
}

// Whether `path` is an acceptable media file to a child process without the capabilities
// that let the superuser read every file (tests run as root in CI); -1 when the child could
// not drop them.
int acceptableWithoutFileOverride(const std::string& path) {
  // The child reports through its exit code: 0 for refused, 1 for accepted, 2 when the
  // capabilities could not be changed. It leaves with _exit so that the test framework's exit
  // handlers do not run a second time.
  const pid_t child = ::fork();
  if (child == 0) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) ::_exit(2);
    for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
      // Capabilities are spread over 32-bit words. CAP_DAC_OVERRIDE is 1 and CAP_DAC_READ_SEARCH
      // is 2, so both fall in word 0, with masks 2 and 4.
      const unsigned bit = 1u << (capability % 32);
      data[capability / 32].effective &= ~bit;
      data[capability / 32].permitted &= ~bit;
      data[capability / 32].inheritable &= ~bit;
    }
    if (::syscall(SYS_capset, &header, data) != 0) ::_exit(2);
    ::_exit(acceptableMediaFile(path) ? 1 : 0);
  }
  int status = 0;
  // Exit code 2, death by a signal and a failed fork or wait all become -1, which neither expected
  // answer equals.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    return -1;
  }
  return WEXITSTATUS(status);
}

TEST(MediaFileTest, RefusesAnUnreadableFile) {
  TemporaryDirectory directory;
  // Mode 0200 lets the owner write but not read. With the overriding capabilities gone, root as
  // the owner is bound by it too.
  writeTextFile(directory.file("closed.mp3"), "x", 0200);
  writeTextFile(directory.file("open.mp3"), "x", 0600);
  EXPECT_EQ(acceptableWithoutFileOverride(directory.file("closed.mp3")), 0);
  EXPECT_EQ(acceptableWithoutFileOverride(directory.file("open.mp3")), 1) << "the child still reads what it may";
}

TEST(DeferredMediaTest, PrepareNeedsBothTextsAndClearsTheFlags) {
  DeferredMedia media;
  EXPECT_FALSE(media.Prepare("", "/a.mp3"));
  EXPECT_FALSE(media.Prepare("player", ""));
  EXPECT_TRUE(media.owner.empty());

  // All flags are raised first, so the refused call can be seen to keep them and the accepted one
  // to lower them.
  media.startRequested = media.documentReady = media.playIntent = media.rewindIntent = true;
  EXPECT_FALSE(media.Prepare("", "/a.mp3"));
  EXPECT_TRUE(media.startRequested);  // a refused choice changes nothing
  EXPECT_TRUE(media.Prepare("player", "/a.mp3"));
  EXPECT_EQ(media.owner, "player");
  EXPECT_EQ(media.path, "/a.mp3");
  EXPECT_FALSE(media.startRequested || media.documentReady || media.playIntent || media.rewindIntent);
}

// A position report carries whatever follows its second colon, even nothing, whereas "ready" must
// match to the end, so "readyish" is no report.
TEST(MediaPageTest, ReadsTheReportsOfThePage) {
  EXPECT_EQ(mediaReportOf("diro-media:position:1.5:10")->position, "1.5:10");
  EXPECT_EQ(mediaReportOf("diro-media:position:")->kind, MediaReport::Kind::position);
  EXPECT_EQ(mediaReportOf("diro-media:ready")->kind, MediaReport::Kind::ready);
  EXPECT_EQ(mediaReportOf("diro-media:error")->kind, MediaReport::Kind::error);
  EXPECT_FALSE(mediaReportOf("diro-media:readyish"));
  EXPECT_FALSE(mediaReportOf("song.mp3"));
  EXPECT_FALSE(mediaReportOf(""));
}

// The percent escape stays as it is, while a raw quote or angle bracket becomes an entity; a bare
// quote would end the src attribute early.
TEST(MediaPageTest, EscapesTheFileAddressInThePage) {
  const std::string page = mediaPlayerPage("file:///tmp/a%22b\"<x>.mp3");
  EXPECT_NE(page.find("src=\"file:///tmp/a%22b&quot;&lt;x&gt;.mp3\""), std::string::npos);
}

// The second argument picks the base: false counts from the current time, true from 0.
TEST(MediaPageTest, SeekScriptWritesThreeDecimalsWhateverTheLocale) {
  EXPECT_NE(seekScript(10, false).find("var t=m.currentTime+10.000;"), std::string::npos);
  EXPECT_NE(seekScript(2.5, true).find("var t=0+2.500;"), std::string::npos);
}

}  // namespace
}  // namespace diro::native_apps
