// The speaker-contour setting's file: strict reading, no overwrite of a file that did not load,
// the explicit recovery, and writes that replace the file whole or not at all.
#include <diro/platform/errors.h>
#include <diro/sound/sound_preferences.h>
#include <diro/testing/temporary_directory.h>

#include "sound_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace diro::sound {
namespace {

namespace fs = std::filesystem;
using platform::runUntilComplete;
using testing::failureOf;

// Binary mode keeps the bytes as they are for the byte-for-byte comparisons. A missing file reads
// as empty text, so a comparison with real content fails instead of throwing.
std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write(const fs::path& file, const std::string& text) {
  // The temporary home starts without the nested directories. The stream in the next line is a
  // temporary, so the file is closed and complete before the caller loads it.
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Names in the directory beside the file other than the file itself (temporary leftovers).
std::vector<std::string> strays(const fs::path& file) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    if (entry.path() != file) names.push_back(entry.path().filename().string());
  }
  return names;
}

class SoundPreferencesTest : public ::testing::Test {
 protected:
  diro::testing::TemporaryDirectory home_{"diro-sound-prefs"};
  fs::path file_ = home_.path() / ".local/share/diro/sound.json";
  int renames_ = 0;
  bool failRename_ = false;
  // The members above must stay declared first: this initializer copies or refers to file_, and
  // the rename hook uses the counter and the switch through this.
  DiroSoundPreferences preferences_{file_, [this](const fs::path& from, const fs::path& to) {
                                      ++renames_;
                                      // Throws before the real rename, so the new content still
                                      // lies in a temporary file that the preferences object has
                                      // to remove itself.
                                      if (failRename_) throw fs::filesystem_error("refused", from, std::error_code(EIO, std::generic_category()));
                                      fs::rename(from, to);
                                    }};
};

TEST_F(SoundPreferencesTest, MissingFileIsTheNeutralPairAndSavesCompactly) {
  EXPECT_EQ(runUntilComplete(preferences_.load()), (DiroSoundSetting{0, 0}));
  // The pair equals the one just loaded, yet a file appears: skipping an unchanged pair applies
  // only once there is a file that holds it.
  runUntilComplete(preferences_.save(0, 0));
  EXPECT_EQ(read(file_), "{\"version\":1,\"frequency\":0,\"quality\":0}");
  runUntilComplete(preferences_.save(528, 2));
  EXPECT_EQ(read(file_), "{\"version\":1,\"frequency\":528,\"quality\":2}");
  EXPECT_EQ(runUntilComplete(preferences_.load()), (DiroSoundSetting{528, 2}));

  // The counter starts again here so that it covers only the repeated save.
  renames_ = 0;
  runUntilComplete(preferences_.save(528, 2));
  EXPECT_EQ(renames_, 0) << "the held pair writes nothing";
  EXPECT_TRUE(strays(file_).empty());

  // 963 is a supported frequency, so contour 4 is what fails; in the next line it is the frequency
  // 100. Both are refused before anything is written.
  EXPECT_EQ(failureOf(preferences_.save(963, 4)), "Unsupported sound preferences");
  EXPECT_THROW(runUntilComplete(preferences_.save(100, 0)), ArgumentError);
  EXPECT_EQ(read(file_), "{\"version\":1,\"frequency\":528,\"quality\":2}");
}

TEST_F(SoundPreferencesTest, DamagedFilesStayByteIdenticalUntilRecovered) {
  // The message depends on how far reading gets. A file of the right form with a pair outside the
  // catalog, such as 440 and 1, is "Unsupported"; a wrong type, another version, a missing field,
  // a fraction or cut-off text is "Invalid".
  const struct {
    std::string content;
    std::string message;
  } cases[] = {
      {"{\"version\":1,\"frequency\":440,\"quality\":1}", "Unsupported sound preferences"},
      {"{\"version\":1,\"frequency\":963,\"quality\":4}", "Unsupported sound preferences"},
      {"{\"version\":1,\"frequency\":\"528\",\"quality\":1}", "Invalid sound preferences"},
      {"{\"version\":2,\"frequency\":528,\"quality\":1}", "Invalid sound preferences"},
      {"{\"version\":1,\"frequency\":528}", "Invalid sound preferences"},
      {"{\"version\":1,\"frequency\":528.5,\"quality\":1}", "Invalid sound preferences"},
      {"[1,528,1]", "Invalid sound preferences"},
      {"{\"version\":1,\"freq", "Invalid sound preferences"},
  };
  for (const auto& c : cases) {
    write(file_, c.content);
    // Each case needs its own object, because an object remembers how its load went.
    DiroSoundPreferences preferences(file_);
    EXPECT_EQ(failureOf(preferences.load()), c.message) << c.content;
    // The pair 174 and 0 is supported, so only the failed load stands in the way.
    EXPECT_EQ(failureOf(preferences.save(174, 0)), "Preferences must be successfully loaded first") << c.content;
    EXPECT_EQ(read(file_), c.content);
  }

  // The file still holds the last case, the cut-off text. Recovery needs a load that was tried and
  // failed: it is refused before the load, and allowed after it.
  DiroSoundPreferences preferences(file_);
  EXPECT_EQ(failureOf(preferences.recoverAndSave(0, 0)), "Preferences must be loaded first");
  EXPECT_FALSE(failureOf(preferences.load()).empty());
  runUntilComplete(preferences.recoverAndSave(0, 0));
  EXPECT_EQ(read(file_), "{\"version\":1,\"frequency\":0,\"quality\":0}");
  runUntilComplete(preferences.save(174, 3));
  EXPECT_EQ(read(file_), "{\"version\":1,\"frequency\":174,\"quality\":3}") << "writable after the recovery";
  EXPECT_TRUE(strays(file_).empty());
}

TEST_F(SoundPreferencesTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  runUntilComplete(preferences_.load());
  runUntilComplete(preferences_.save(396, 1));
  failRename_ = true;
  EXPECT_THROW(runUntilComplete(preferences_.save(417, 1)), fs::filesystem_error);
  EXPECT_EQ(read(file_), "{\"version\":1,\"frequency\":396,\"quality\":1}");
  EXPECT_TRUE(strays(file_).empty());
  failRename_ = false;
  // Saves the same pair that just failed. Had the failed attempt become the held pair, this call
  // would write nothing and the file would stay at 396.
  runUntilComplete(preferences_.save(417, 1));
  EXPECT_EQ(read(file_), "{\"version\":1,\"frequency\":417,\"quality\":1}") << "a failed write does not stop later ones";
}

TEST(SoundCatalog, SupportsExactlyTheElevenFrequenciesAndFourContours) {
  EXPECT_TRUE(DiroSoundCatalog::supports(963, 3));
  EXPECT_TRUE(DiroSoundCatalog::supports(0, 0));
  EXPECT_FALSE(DiroSoundCatalog::supports(963, 4));
  EXPECT_FALSE(DiroSoundCatalog::supports(100, 0));
  // A negative contour is refused too, so the check has a lower bound as well as the upper one.
  EXPECT_FALSE(DiroSoundCatalog::supports(0, -1));
  EXPECT_FALSE(DiroSoundCatalog::supports(440, 1));
}

}  // namespace
}  // namespace diro::sound
