/*
 * Checks directory listing, removable mounts, text reading and the lookup of the user's folders
 * against real temporary trees and literal tables. The parsers take their text as an argument and
 * are tested without a disk, while the loaders run to completion on files made for the test. The
 * lookup of Downloads and Documents also depends on XDG_CONFIG_HOME, which belongs to the whole
 * process, so those tests go through a fixture that puts it back.
 */
#include <diro/files/file_system.h>
#include <diro/files/user_directories.h>

#include "files_test_support.h"

#include <diro/testing/fixture_tree.h>
#include <diro/testing/temporary_directory.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace diro::files {
namespace {

using diro::testing::FixtureTree;
using diro::testing::TemporaryDirectory;
using ::testing::ElementsAre;
using testing::failureOf;

// Keeps the order of the listing, so callers can check sorting as well as content.
std::vector<std::string> namesOf(const DiroDirectoryListing& listing) {
  std::vector<std::string> names;
  for (const DiroDirectoryEntry& entry : listing.entries) names.push_back(diroFileName(entry.path));
  return names;
}

TEST(DirectoryListing, CountsOnlyVisibleEntriesTowardsTheBoundOf500) {
  struct Case {
    int visible;
    int hidden;
    std::size_t listed;
    bool truncated;
  };
  // The first row fails if hidden files use up the bound, as 10000 of them surround 499 visible
  // ones. The other two fix the edge: exactly 500 is complete, and truncated needs a 501st visible
  // entry.
  for (const Case& c : {Case{499, 10000, 499, false}, Case{500, 0, 500, false}, Case{501, 3, 500, true}}) {
    TemporaryDirectory folder;
    FixtureTree tree(folder.path());
    for (int i = 0; i < c.visible; ++i) tree.writeFile("f" + std::to_string(i), "");
    for (int i = 0; i < c.hidden; ++i) tree.writeFile(".h" + std::to_string(i), "");
    DiroDirectoryListing listing = platform::runUntilComplete(loadDiroDirectory(folder.path().string()));
    EXPECT_EQ(listing.entries.size(), c.listed) << c.visible << " visible";
    EXPECT_EQ(listing.truncated, c.truncated) << c.visible << " visible";
    for (const DiroDirectoryEntry& entry : listing.entries) {
      EXPECT_NE(diroFileName(entry.path).front(), '.');
    }
  }
}

TEST(DirectoryListing, PutsFoldersFirstAndNeverFollowsALink) {
  TemporaryDirectory folder;
  FixtureTree tree(folder.path());
  tree.writeFile("Alpha.txt", "");
  tree.makeDirectory("beta");
  tree.makeDirectory("Beta2");
  tree.makeDirectory("alpha");
  tree.writeFile("target/inside.txt", "");
  tree.makeSymlink("Link", folder.path() / "target");
  DiroDirectoryListing listing = platform::runUntilComplete(loadDiroDirectory(folder.path().string()));
  // Names sort without regard to case within two groups, folders first. Link points at a folder
  // but sorts among the files, because its target is not consulted; its path is likewise its own
  // and not the target's. The file inside "target" is absent, since a listing covers one level.
  EXPECT_THAT(namesOf(listing), ElementsAre("alpha", "beta", "Beta2", "target", "Alpha.txt", "Link"));
  EXPECT_EQ(listing.entries.back().kind, DiroEntryKind::link);
  EXPECT_EQ(listing.entries.back().path, (folder.path() / "Link").string());
  EXPECT_FALSE(listing.truncated);
}

TEST(DirectoryListing, FailsWithoutAPartialResultWhenTheFolderCannotBeListed) {
  TemporaryDirectory folder;
  FixtureTree tree(folder.path());
  tree.writeFile("file.txt", "x");
  // A path that is missing and one that is a plain file must both fail with the same text, which
  // names the path.
  for (std::string path : {(folder.path() / "missing").string(), (folder.path() / "file.txt").string()}) {
    EXPECT_THAT(failureOf(loadDiroDirectory(path)), ::testing::HasSubstr("The folder could not be listed: " + path));
  }
}

TEST(FileName, TakesTheLastSegment) {
  struct Case {
    const char* path;
    const char* name;
  };
  // One trailing slash is ignored, not a run of them: "/home/u/Music/" gives "Music", but "/a//"
  // still ends in a slash after that and gives an empty name.
  for (const Case& c : {Case{"/home/u/Music/", "Music"}, Case{"/", ""}, Case{"notes.txt", "notes.txt"},
                        Case{"/a/b.txt", "b.txt"}, Case{"/a//", ""}}) {
    EXPECT_EQ(diroFileName(c.path), c.name) << c.path;
  }
}

TEST(RemovableMounts, KeepsMediaMountsDecodedSortedAndOnce) {
  // The rows follow the Linux mountinfo layout, where the fifth field is the mount point and
  // special characters are octal escapes; the doubled backslashes put a single one in the table.
  // Mounts must lie below a media root, so /mnt, /mnt/ and /media themselves are dropped, and the
  // line with too few fields is skipped.
  const char* table =
      "36 25 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "40 36 179:1 / /run/media/u/MY\\040STICK rw - vfat /dev/mmcblk0p1 rw\n"
      "41 36 179:2 / /media/card rw - vfat /dev/mmcblk0p2 rw\n"
      "42 36 179:3 / /media/card rw - vfat /dev/mmcblk0p3 rw\n"
      "43 36 0:5 / /mnt rw - tmpfs none rw\n"
      "44 36 0:6 / /mnt/ rw - tmpfs none rw\n"
      "45 36 0:7 / /mnt/usb rw - vfat /dev/sdb1 rw\n"
      "46 36 0:8 / /media rw - tmpfs none rw\n"
      "47 36 0:9 / /media/tab\\011and\\134slash rw - vfat /dev/sdc1 rw\n"
      "48 36 0:10 / /media/line\\012feed rw - vfat /dev/sdd1 rw\n"
      "short line\n";
  // \040, \011 and \134 decode to a space, a tab and a backslash, but \012 stays escaped, so a
  // returned path has no line break in it. /media/card is mounted twice and listed once.
  EXPECT_THAT(parseDiroRemovableMounts(table),
              ElementsAre("/media/card", "/media/line\\012feed", "/media/tab\tand\\slash", "/mnt/usb",
                          "/run/media/u/MY STICK"));
  EXPECT_TRUE(parseDiroRemovableMounts("").empty());
}

TEST(RemovableMounts, DiscoveryReadsThisProcessTable) {
  // Whatever this machine has mounted, discovery answers a sorted list without repeats.
  std::vector<std::string> mounts = platform::runUntilComplete(discoverDiroRemovableMounts());
  EXPECT_TRUE(std::is_sorted(mounts.begin(), mounts.end()));
  // Looking at neighbours is enough to find repeats because the list was just shown to be sorted.
  EXPECT_EQ(std::adjacent_find(mounts.begin(), mounts.end()), mounts.end());
}

TEST(TextFile, ReadsUpTo2MiBAndRefusesOneByteMore) {
  TemporaryDirectory folder;
  FixtureTree tree(folder.path());
  std::string exact(kDiroTextFileLimit, 'a');
  tree.writeFile("exact.txt", exact);
  tree.writeFile("over.txt", exact + "b");
  // The text has 10 bytes up to the "x"; the length 11 also takes in the literal's closing NUL.
  // Without an explicit length the string would end at the embedded NUL.
  tree.writeFile("broken.txt", std::string("ok\xff\xfe end\0x", 11));
  EXPECT_EQ(platform::runUntilComplete(loadDiroTextFile((folder / "exact.txt").string())).size(),
            kDiroTextFileLimit);
  EXPECT_EQ(failureOf(loadDiroTextFile((folder / "over.txt").string())),
            "File is too large for the text reader");
  // Invalid bytes are replaced, not refused. The two bad bytes each become U+FFFD, three bytes in
  // UTF-8, so 11 bytes grow by 4 to 15, and the NULs are kept.
  EXPECT_EQ(platform::runUntilComplete(loadDiroTextFile((folder / "broken.txt").string())),
            std::string("ok\xEF\xBF\xBD\xEF\xBF\xBD end\0x", 15));
  EXPECT_THAT(failureOf(loadDiroTextFile((folder / "missing.txt").string())),
              ::testing::HasSubstr("No such file or directory"));
}

TEST(HomeDirectory, UsesHomeOnlyWhenSetAndNotEmpty) {
  EXPECT_EQ(resolveDiroHomeDirectory({{"HOME", "/home/u"}}, "/fallback"), "/home/u");
  EXPECT_EQ(resolveDiroHomeDirectory({{"HOME", ""}}, "/fallback"), "/fallback");
  EXPECT_EQ(resolveDiroHomeDirectory({}, "/fallback"), "/fallback");
}

TEST(UserDirectories, ResolvesEachEntryByTheQuotingRules) {
  struct Case {
    const char* line;
    const char* name;
    std::optional<std::string> path;
  };
  // A value must be quoted and either absolute or start with $HOME as a whole word, so "$HOMEx" is
  // refused along with other variables and backticks. A backslash escapes a quote, dollar,
  // backtick or backslash; before another character, as in "\a", it stays in the path. In the last
  // row it escapes the closing quote, which leaves the string open. After the value just spaces
  // and a comment may follow, and names outside the known set are ignored.
  const std::vector<Case> cases = {
      {R"(XDG_DOWNLOAD_DIR="$HOME/Downloads")", "DOWNLOAD", "/home/u/Downloads"},
      {R"(XDG_DESKTOP_DIR="$HOME/")", "DESKTOP", "/home/u"},
      {R"(XDG_DESKTOP_DIR="$HOME")", "DESKTOP", "/home/u"},
      {R"(XDG_MUSIC_DIR="Music")", "MUSIC", std::nullopt},
      {R"(XDG_VIDEOS_DIR="$XDG_DATA_HOME/v")", "VIDEOS", std::nullopt},
      {R"(XDG_VIDEOS_DIR="$HOMEx/v")", "VIDEOS", std::nullopt},
      {R"(XDG_PICTURES_DIR="/data/\"quoted\"")", "PICTURES", "/data/\"quoted\""},
      {R"(XDG_PICTURES_DIR="/data/\a\$\`\\")", "PICTURES", "/data/\\a$`\\"},
      {R"(XDG_PICTURES_DIR="/data/$x")", "PICTURES", std::nullopt},
      {R"(XDG_PICTURES_DIR="/data/`x`")", "PICTURES", std::nullopt},
      {"XDG_PICTURES_DIR=\"/data/\tx\"", "PICTURES", std::nullopt},
      {R"(  XDG_DOCUMENTS_DIR="/docs"   # mine)", "DOCUMENTS", "/docs"},
      {R"(XDG_DOCUMENTS_DIR="/docs" trailing)", "DOCUMENTS", std::nullopt},
      {R"(XDG_DOCUMENTS_DIR=/docs)", "DOCUMENTS", std::nullopt},
      {R"(XDG_FOO_DIR="/foo")", "FOO", std::nullopt},
      {R"(xdg_music_dir="/m")", "music", std::nullopt},
      {R"(XDG_TEMPLATES_DIR="")", "TEMPLATES", std::nullopt},
      {R"(XDG_PUBLICSHARE_DIR="/p\")", "PUBLICSHARE", std::nullopt},
  };
  for (const Case& c : cases) {
    DiroUserDirectories directories = resolveDiroUserDirectories(c.line, "/home/u");
    EXPECT_EQ(directories.find(c.name), c.path) << c.line;
    // An empty result also rules out that a refused line was stored under some other name.
    if (!c.path) {
      EXPECT_TRUE(directories.empty()) << c.line;
    }
  }
}

TEST(UserDirectories, KeepsFirstAppearanceOrderAndTheLastValueOfAName) {
  // Lines may end in CRLF, a lone CR or LF, and the malformed line does not stop those after it.
  // The second DOWNLOAD replaces the value in the first one's place, so it still comes before
  // MUSIC.
  DiroUserDirectories directories = resolveDiroUserDirectories(
      "# comment\r\nXDG_DOWNLOAD_DIR=\"/one\"\rXDG_MUSIC_DIR=\"/m\"\n\nbad line\nXDG_DOWNLOAD_DIR=\"/two\"\n",
      "/home/u");
  ASSERT_EQ(directories.entries().size(), 2u);
  EXPECT_EQ(directories.entries()[0], (std::pair<std::string, std::string>("DOWNLOAD", "/two")));
  EXPECT_EQ(directories.entries()[1], (std::pair<std::string, std::string>("MUSIC", "/m")));
}

// saved_ tells a variable that was unset (no value) from one set to an empty string, so TearDown
// can restore either state. Tests that use this fixture may change the variable freely.
class UserDirectoriesFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    // The text is copied because the pointer from getenv may no longer be valid once a test calls
    // setenv.
    if (previous) saved_ = previous;
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }
  std::string downloads() { return platform::runUntilComplete(loadDiroDownloads(home_.path().string())); }

  TemporaryDirectory home_;
  FixtureTree tree_{home_.path()};
  std::optional<std::string> saved_;
};

TEST_F(UserDirectoriesFile, IgnoresARelativeConfigHomeAndFallsBackToDownloads) {
  ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
  // The relative value is ignored, so the lookup uses .config under the home. No file exists there
  // yet, which leads to the plain Downloads folder.
  EXPECT_EQ(downloads(), home_.path().string() + "/Downloads");
  tree_.writeFile(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n");
  EXPECT_EQ(downloads(), home_.path().string() + "/Fetched");
  ::setenv("XDG_CONFIG_HOME", (home_ / "elsewhere").c_str(), 1);
  tree_.writeFile("elsewhere/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"/srv/in\"\n");
  // An absolute config home wins although .config still holds a valid file. The changed answer
  // also shows that the variable and file are read again on a later call.
  EXPECT_EQ(downloads(), "/srv/in");
}

TEST_F(UserDirectoriesFile, DocumentsComeFromTheirOwnEntryElseTheHomesDocuments) {
  ::unsetenv("XDG_CONFIG_HOME");
  auto documents = [&] { return platform::runUntilComplete(loadDiroDocuments(home_.path().string())); };
  tree_.writeFile(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"/srv/in\"\n");
  // A file that names other folders does not affect Documents; the missing entry alone triggers
  // the fallback.
  EXPECT_EQ(documents(), home_.path().string() + "/Documents");
  tree_.writeFile(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  EXPECT_EQ(documents(), home_.path().string() + "/Papers");
}

TEST_F(UserDirectoriesFile, AnOverLongNonTextOrIrregularFileNamesNoFolders) {
  ::unsetenv("XDG_CONFIG_HOME");
  std::string valid = "XDG_DOWNLOAD_DIR=\"/srv/in\"\n";
  // The valid line ends in a newline, so the padding forms one long comment and the file is
  // exactly at the limit. With one more "#" the whole file is ignored, including the valid line at
  // its start.
  std::string exact = valid + std::string(kDiroUserDirsLimit - valid.size(), '#');
  tree_.writeFile(".config/user-dirs.dirs", exact);
  EXPECT_EQ(downloads(), "/srv/in");
  tree_.writeFile(".config/user-dirs.dirs", exact + "#");
  EXPECT_EQ(downloads(), home_.path().string() + "/Downloads");
  // The lone \xe9 is not valid UTF-8. Even inside a comment it discards the whole file, unlike the
  // text reader, which replaces such bytes.
  tree_.writeFile(".config/user-dirs.dirs", valid + "# caf\xe9\n");
  EXPECT_EQ(downloads(), home_.path().string() + "/Downloads");
  // The file has to go first, because a directory of the same name takes its place; something that
  // is not a regular file counts as absent.
  std::filesystem::remove(home_ / ".config/user-dirs.dirs");
  tree_.makeDirectory(".config/user-dirs.dirs");
  EXPECT_EQ(downloads(), home_.path().string() + "/Downloads");
}

}  // namespace
}  // namespace diro::files
