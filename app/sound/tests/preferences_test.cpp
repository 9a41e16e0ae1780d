/*
 * Loads and saves the sound settings as a small JSON file under a temporary home directory,
 * checking the status and reason a load reports and the exact text a save leaves. A store has to
 * load before it may save. After a missing or valid file a plain save works, while after a damaged
 * one only recoverAndSave may replace the file, and saves are accepted again from then on. Tests
 * open a second store on the same path when they want to see what reached the disk.
 */
#include <diro/platform/errors.h>
#include <diro/sound/os_sound_preferences.h>
#include <diro/testing/read_file.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace diro::sound {
namespace {

namespace fs = std::filesystem;
using platform::runUntilComplete;
using Status = DiroOsSoundPreferencesLoadStatus;

// Several values differ from the defaults, so a load that silently fell back to defaults would be
// noticed. withValue() relies on this compact form, without spaces after the colons.
const std::string kValid =
    R"({"version":1,"theme":"lucid","effectsEnabled":false,"volume":35,"interactionSoundsEnabled":true,)"
    R"("notificationSoundsEnabled":false,"systemSoundsEnabled":true,"quietMode":true,"accessibilityEmphasis":false})";

using diro::testing::readFile;

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The valid file with one value's text replaced.
std::string withValue(const std::string& key, const std::string& value) {
  std::string text = kValid;
  // The added 3 skips the two quotes and the colon, so at is the first character of the value. The
  // key has to be present, since a failed find is not checked.
  const std::size_t at = text.find("\"" + key + "\":") + key.size() + 3;
  // The value ends at the next comma or brace, which holds because no value in kValid contains
  // either. For volume, the text "35" is what gets replaced.
  const std::size_t end = text.find_first_of(",}", at);
  return text.replace(at, end - at, value);
}

// Directory order is unspecified, so callers compare against a list of one name.
std::vector<fs::path> entries(const fs::path& directory) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(directory)) found.push_back(entry.path().filename());
  return found;
}

class OsSoundPreferencesTest : public ::testing::Test {
 protected:
  diro::testing::TemporaryDirectory home_;
  // Built from home_, which must therefore be declared first. The directories in between do not
  // exist yet; the store or writeFile() creates them.
  fs::path file_ = home_ / ".local/share/diro/os-sounds.json";
};

TEST_F(OsSoundPreferencesTest, MissingFileGivesDefaultsAndSaveCreatesDirectoryAndFile) {
  DiroOsSoundPreferences store(file_);
  // A missing file is reported as absent, not invalid, and so does not block the save that
  // follows.
  DiroOsSoundPreferencesLoadResult result = runUntilComplete(store.load());
  EXPECT_EQ(result.status, Status::absent);
  EXPECT_EQ(result.settings, DiroOsSoundSettingsState{});
  EXPECT_EQ(result.reason, "");

  runUntilComplete(store.save(DiroOsSoundSettingsState{}.copyWith({.volume = 35})));
  EXPECT_EQ(readFile(file_),
            R"({"version":1,"theme":"awake","effectsEnabled":true,"volume":35,"interactionSoundsEnabled":true,)"
            R"("notificationSoundsEnabled":true,"systemSoundsEnabled":true,"quietMode":false,"accessibilityEmphasis":false})");
  EXPECT_EQ(entries(file_.parent_path()), std::vector<fs::path>{"os-sounds.json"}) << "no temporary file is left";

  // A new store has nothing in memory, so the 35 must come from the file.
  DiroOsSoundPreferences reopened(file_);
  EXPECT_EQ(runUntilComplete(reopened.load()).settings.volume, 35);
}

TEST_F(OsSoundPreferencesTest, EachDamageHasItsReasonAndDefaults) {
  struct Case {
    std::string name;
    std::string text;
    std::string reason;
  };
  // Dropping the closing brace and appending a member keeps the text valid JSON, so the refusal
  // comes from the unknown key.
  const std::string eleven = kValid.substr(0, kValid.size() - 1) + R"(,"extra":1})";
  std::string withoutQuiet = kValid;
  withoutQuiet.erase(withoutQuiet.find(",\"quietMode\":true"), std::string(",\"quietMode\":true").size());
  // Many JSON parsers quietly keep one of two equal keys; here the repetition itself makes the
  // file invalid.
  const std::string duplicated = kValid.substr(0, kValid.size() - 1) + R"(,"volume":40})";
  // The reasons separate kinds of damage. A theme of the wrong type is invalid_schema, but an
  // unknown name, even one differing only in case, is invalid_theme. For volume, wrong type,
  // fraction and range all give invalid_volume. Bytes that are not UTF-8 count as unreadable, not
  // as bad JSON.
  const std::vector<Case> cases = {
      {"eleventh key", eleven, "invalid_schema"},
      {"no quietMode", withoutQuiet, "invalid_schema"},
      {"a repeated key", duplicated, "invalid_schema"},
      {"an array", "[1]", "invalid_schema"},
      {"version 2", withValue("version", "2"), "unsupported_version"},
      {"theme 3", withValue("theme", "3"), "invalid_schema"},
      {"theme Awake", withValue("theme", "\"Awake\""), "invalid_theme"},
      {"volume 80.5", withValue("volume", "80.5"), "invalid_volume"},
      {"volume 101", withValue("volume", "101"), "invalid_volume"},
      {"volume -1", withValue("volume", "-1"), "invalid_volume"},
      {"volume text", withValue("volume", "\"80\""), "invalid_volume"},
      {"a switch as text", withValue("quietMode", "\"no\""), "invalid_schema"},
      {"not JSON", "{\"version\":", "invalid_json"},
      {"not UTF-8", "{\"theme\":\"\xff\"}", "unreadable_preferences"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(file_, c.text);
    // A fresh store for each case keeps the outcome of an earlier load from carrying over.
    DiroOsSoundPreferences store(file_);
    DiroOsSoundPreferencesLoadResult result = runUntilComplete(store.load());
    EXPECT_EQ(result.status, Status::invalid);
    EXPECT_EQ(result.reason, c.reason);
    EXPECT_EQ(result.settings, DiroOsSoundSettingsState{});
  }
}

TEST_F(OsSoundPreferencesTest, AcceptedValues) {
  for (std::string theme : {"awake", "lucid", "dreaming", "smooth", "luminous"}) {
    writeFile(file_, withValue("theme", "\"" + theme + "\""));
    DiroOsSoundPreferences store(file_);
    DiroOsSoundPreferencesLoadResult result = runUntilComplete(store.load());
    EXPECT_EQ(result.status, Status::loaded) << theme;
    EXPECT_EQ(themeId(result.settings.theme), theme);
  }
  // 0 is the lowest accepted volume, next to the refused -1.
  writeFile(file_, withValue("volume", "0"));
  DiroOsSoundPreferences store(file_);
  DiroOsSoundPreferencesLoadResult result = runUntilComplete(store.load());
  EXPECT_EQ(result.status, Status::loaded);
  // Fields left out of copyWith keep their defaults, which here equal the values in the file.
  EXPECT_EQ(result.settings, DiroOsSoundSettingsState{}.copyWith({.theme = DiroOsSoundTheme::lucid,
                                                                   .effectsEnabled = false,
                                                                   .volume = 0,
                                                                   .notificationSoundsEnabled = false,
                                                                   .quietMode = true}));
}

TEST_F(OsSoundPreferencesTest, DamagedFileIsReplacedOnlyByRecovery) {
  const std::string damaged = kValid.substr(0, kValid.size() - 1) + R"(,"extra":1})";
  writeFile(file_, damaged);
  DiroOsSoundPreferences store(file_);
  // Without a load the store does not know the state of the file, so even recovery is refused.
  EXPECT_THROW(runUntilComplete(store.recoverAndSave({})), StateError) << "recovery needs a load first";
  EXPECT_EQ(runUntilComplete(store.load()).reason, "invalid_schema");
  try {
    runUntilComplete(store.save({}));
    ADD_FAILURE() << "a damaged file is not overwritten by a save";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "OS sound preferences must be loaded successfully");
  }
  EXPECT_EQ(readFile(file_), damaged);

  // Recovery replaces the damaged file and lifts the block, which is why the plain save after it
  // succeeds and 20 is the value found on disk.
  runUntilComplete(store.recoverAndSave(DiroOsSoundSettingsState{}.copyWith({.volume = 10})));
  runUntilComplete(store.save(DiroOsSoundSettingsState{}.copyWith({.volume = 20})));
  DiroOsSoundPreferences reopened(file_);
  DiroOsSoundPreferencesLoadResult result = runUntilComplete(reopened.load());
  EXPECT_EQ(result.status, Status::loaded);
  EXPECT_EQ(result.settings.volume, 20);
}

TEST_F(OsSoundPreferencesTest, SymbolicLinkAndDirectoryAreUnreadable) {
  const fs::path real = home_ / "real.json";
  writeFile(real, kValid);
  fs::create_directories(file_.parent_path());
  // The target holds valid settings, so the refusal is due to the link and not to the content.
  fs::create_symlink(real, file_);
  DiroOsSoundPreferences linked(file_);
  EXPECT_EQ(runUntilComplete(linked.load()).reason, "unreadable_preferences");
  // The save is refused as well, which leaves the file behind the link untouched.
  EXPECT_THROW(runUntilComplete(linked.save({})), StateError);
  EXPECT_EQ(readFile(real), kValid);

  fs::remove(file_);
  fs::create_directory(file_);
  DiroOsSoundPreferences directory(file_);
  EXPECT_EQ(runUntilComplete(directory.load()).reason, "unreadable_preferences");
}

TEST_F(OsSoundPreferencesTest, FailedRenameKeepsTheOldFileAndLeavesNoTemporary) {
  writeFile(file_, kValid);
  std::vector<fs::path> renamedFrom;
  // The function passed here takes the place of the rename, so the test can look at the temporary
  // file and then make the last step fail.
  DiroOsSoundPreferences store(file_, [&](const fs::path& from, const fs::path&) {
    renamedFrom.push_back(from);
    EXPECT_EQ(readFile(from).substr(0, 12), R"({"version":1)") << "the temporary is complete before the rename";
    throw fs::filesystem_error("rename refused", from, std::make_error_code(std::errc::io_error));
  });
  runUntilComplete(store.load());
  EXPECT_THROW(runUntilComplete(store.save(DiroOsSoundSettingsState{}.copyWith({.volume = 5}))),
               fs::filesystem_error);
  // The real file is touched only by the rename, so the old text survives, and the temporary is
  // removed although the exception goes on to the caller.
  EXPECT_EQ(readFile(file_), kValid);
  EXPECT_EQ(entries(file_.parent_path()), std::vector<fs::path>{"os-sounds.json"});
  ASSERT_EQ(renamedFrom.size(), 1u);
  // The name joins the target's name, the process id and a number that is 1 for this store's first
  // write.
  EXPECT_EQ(renamedFrom[0].filename().string(), "os-sounds.json.tmp." + std::to_string(::getpid()) + ".1");

  try {
    runUntilComplete(store.save(DiroOsSoundSettingsState{}.copyWith({.volume = 101})));
    ADD_FAILURE() << "a volume above 100 is refused";
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Must be 0 through 100");
  }
  EXPECT_EQ(renamedFrom.size(), 1u) << "nothing is written for a refused volume";
}

TEST_F(OsSoundPreferencesTest, OperationsRunOneAfterAnotherWhateverTheirOutcome) {
  // An empty object is valid JSON but lacks the required keys, so the load reports invalid_schema.
  writeFile(file_, "{}");
  DiroOsSoundPreferences store(file_);
  // Queued before any of them runs: the save fails (the file is damaged), the recovery and
  // the second save still run, in order.
  auto load = store.load();
  auto save = store.save(DiroOsSoundSettingsState{}.copyWith({.volume = 1}));
  auto recover = store.recoverAndSave(DiroOsSoundSettingsState{}.copyWith({.volume = 2}));
  auto saveAgain = store.save(DiroOsSoundSettingsState{}.copyWith({.volume = 3}));
  EXPECT_EQ(runUntilComplete(std::move(load)).reason, "invalid_schema");
  // The failure belongs to this operation alone and does not stop the ones queued behind it.
  EXPECT_THROW(runUntilComplete(std::move(save)), StateError);
  runUntilComplete(std::move(recover));
  runUntilComplete(std::move(saveAgain));
  DiroOsSoundPreferences reopened(file_);
  // The save of 1 was refused, recovery wrote 2 and the last save wrote 3. Any other order would
  // leave a different number or fail.
  EXPECT_EQ(runUntilComplete(reopened.load()).settings.volume, 3);
}

TEST(OsSoundPreferencesFile, FollowsHome) {
  const char* saved = std::getenv("HOME");
  // The value is copied because setenv may invalidate the pointer that getenv returned; later
  // saved is only tested for null.
  const std::string restore = saved ? saved : "";
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(DiroOsSoundPreferences::defaultFile(), fs::path("/home/someone/.local/share/diro/os-sounds.json"));
  ::setenv("HOME", "", 1);
  // An empty HOME is treated like an unset one, so no path relative to the working directory is
  // made up.
  EXPECT_EQ(DiroOsSoundPreferences::defaultFile(), std::nullopt);
  ::unsetenv("HOME");
  EXPECT_EQ(DiroOsSoundPreferences::defaultFile(), std::nullopt);
  if (saved) ::setenv("HOME", restore.c_str(), 1);
}

}  // namespace
}  // namespace diro::sound
