/*
 * Starts the sound runtime from a generated package on disk and checks which faults leave it
 * without sounds and which only leave a reason beside a working runtime. Package and service
 * faults give no runtime, while preference faults give one with default settings. The fixture
 * writes an intact package first; a test then damages files, calls start() and reads the result.
 * Runtimes that did start are disposed before the test ends. The last test works on the asset
 * resolver alone.
 */
#include <diro/sound/os_sound_runtime.h>
#include <diro/testing/generated_sound_package.h>
#include <diro/testing/read_file.h>
#include <diro/testing/recording_sound_player.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace diro::sound {
namespace {

namespace fs = std::filesystem;
using platform::runUntilComplete;
using testing::GeneratedSoundPackage;

// Handed to the bootstrap as a plain function; it finishes without waiting, so it never delays a
// start.
platform::Task<void> ready() { co_return; }

using diro::testing::readFile;

// A generated package written to disk, a preferences file beside it, and a bootstrap over both.
class RuntimeBootstrapTest : public ::testing::Test {
 protected:
  // The members are initialized before this body runs, so root_ can be used here although it is
  // declared after package_.
  RuntimeBootstrapTest() { package_.writeTo(root_); }

  // Builds a new bootstrap each time, so the outcome of an earlier start is not carried over. The
  // root is captured by value because the callback is kept in bootstrap_ after the parameter is
  // gone.
  DiroOsSoundRuntimeStartResult start(const fs::path& packageRoot, bool backendReady = true) {
    DiroOsSoundRuntimeBootstrap::Setup setup;
    setup.locatePackage = [packageRoot] { return DiroOsSoundAssetResolver::at(packageRoot); };
    setup.preferencesFile = [this] { return std::optional<fs::path>(preferences_); };
    setup.clock = &clock_;
    bootstrap_ = std::make_unique<DiroOsSoundRuntimeBootstrap>(std::move(setup));
    return startAgain(backendReady);
  }
  // Starts the bootstrap that start() left in bootstrap_, so start() must have run first. This is
  // how a test makes a second start on the same object.
  DiroOsSoundRuntimeStartResult startAgain(bool backendReady = true) {
    return runUntilComplete(bootstrap_->start([] { return false; }, &ready, player_.player(),
                                              [backendReady] { return backendReady; }, [] { return false; }));
  }
  // Replaces the whole content, and the temporary stream is closed by the end of the statement, so
  // a reader sees all of it. It does not create missing folders.
  static void overwrite(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

  GeneratedSoundPackage package_;
  diro::testing::TemporaryDirectory directory_;
  fs::path root_ = directory_ / "data/diro_assets/assets/common/sounds/v1";
  fs::path preferences_ = directory_ / "home/.local/share/diro/os-sounds.json";
  platform::ManualClock clock_;
  testing::RecordingSoundPlayer player_;
  std::unique_ptr<DiroOsSoundRuntimeBootstrap> bootstrap_;
};

TEST_F(RuntimeBootstrapTest, IntactPackageRunsWithNoReason) {
  DiroOsSoundRuntimeStartResult result = start(root_);
  ASSERT_TRUE(result.runtime);
  EXPECT_EQ(result.reason, std::nullopt);
  EXPECT_EQ(result.runtime->engine().snapshot().packagedBytes, package_.totalBytes());
  runUntilComplete(result.runtime->dispose());
}

TEST_F(RuntimeBootstrapTest, AnyFaultInThePackageGivesNoSounds) {
  const std::string wav = GeneratedSoundPackage::variationPath(DiroOsSoundTheme::lucid, DiroOsSoundEvent::bootReady, 0);
  struct Case {
    const char* what;
    // Damages the package and returns the root to start from, which is a different path when the
    // root itself is reached through a link.
    std::function<fs::path(const fs::path& root)> damage;
  };
  const std::vector<Case> cases = {
      {"one byte of a sound changed, same size",
       [&](const fs::path& root) {
         std::string bytes = readFile(root / wav);
         // Flips the lowest bit of the last byte, for example 0x00 to 0x01. The length stays the
         // same, so comparing sizes alone would not notice.
         bytes.back() = static_cast<char>(bytes.back() ^ 0x01);
         overwrite(root / wav, bytes);
         return root;
       }},
      {"an extra file in the root", [](const fs::path& root) { overwrite(root / "notes.txt", "x"); return root; }},
      {"no provenance.json", [](const fs::path& root) { fs::remove(root / "provenance.json"); return root; }},
      {"an empty LICENSES", [](const fs::path& root) { fs::remove(root / "LICENSES/Generated-License.txt"); return root; }},
      {"a licence of another name", [](const fs::path& root) { overwrite(root / "LICENSES/readme.txt", "x"); return root; }},
      {"a theme sound that links to its own bytes inside the package",
       [&](const fs::path& root) {
         // The link's target is relative to its own folder, and the bytes read through it are the
         // original ones, so the content gives no ground for refusal.
         fs::rename(root / wav, root / "lucid" / "real.wav");
         fs::create_symlink("real.wav", root / wav);
         return root;
       }},
      {"a root that is a link",
       [&](const fs::path& root) {
         // The link lies beside the package tree, out of reach of the cleanup of root_ below. Just
         // one case makes it, since creating it twice would fail.
         fs::path linked = directory_ / "linked-root";
         fs::create_directory_symlink(root, linked);
         return linked;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a freshly written package; otherwise the damage of one case would hide
    // whether the next is detected.
    fs::remove_all(root_);
    package_.writeTo(root_);
    DiroOsSoundRuntimeStartResult result = start(c.damage(root_));
    EXPECT_FALSE(result.runtime);
    EXPECT_EQ(result.reason, "sound_library_unavailable");
  }
}

TEST_F(RuntimeBootstrapTest, ServiceThatIsNotReadyGivesNoSounds) {
  DiroOsSoundRuntimeStartResult result = start(root_, /*backendReady=*/false);
  EXPECT_FALSE(result.runtime);
  EXPECT_EQ(result.reason, "sound_service_unavailable");
}

TEST_F(RuntimeBootstrapTest, InvalidPreferencesRunWithDefaultsAndTheFirstChangeRecovers) {
  // The start is given a path whose folders do not exist yet, and overwrite() would write nothing
  // without them.
  fs::create_directories(preferences_.parent_path());
  overwrite(preferences_, "{not json");
  DiroOsSoundRuntimeStartResult result = start(root_);
  ASSERT_TRUE(result.runtime);
  // A reason does not mean failure here: the runtime exists and the reason tells why default
  // settings are in use.
  EXPECT_EQ(result.reason, "invalid_json");
  EXPECT_EQ(result.runtime->engine().settings(), DiroOsSoundSettingsState{});

  runUntilComplete(result.runtime->applySettings(DiroOsSoundSettingsState{}.copyWith({.volume = 30})));
  EXPECT_NE(readFile(preferences_).find("\"volume\":30"), std::string::npos) << "the damaged file was replaced";
  // The first save replaced a damaged file; this one goes over a file the runtime wrote itself.
  runUntilComplete(result.runtime->applySettings(DiroOsSoundSettingsState{}.copyWith({.volume = 40})));
  EXPECT_NE(readFile(preferences_).find("\"volume\":40"), std::string::npos) << "then ordinary saves work";
  EXPECT_EQ(result.runtime->engine().settings().volume, 40);
  runUntilComplete(result.runtime->dispose());
}

TEST_F(RuntimeBootstrapTest, WithoutHomeSettingsCannotBeSaved) {
  const char* saved = std::getenv("HOME");
  // Copied before the variable is removed, because the pointer from getenv need not stay valid
  // after that. Later, saved is only compared with null, to tell an unset HOME from an empty one.
  const std::string restore = saved ? saved : "";
  ::unsetenv("HOME");
  // No preferencesFile is set, unlike in start(), so the bootstrap has to find the path itself,
  // and that needs HOME.
  DiroOsSoundRuntimeBootstrap::Setup setup;
  setup.locatePackage = [this] { return DiroOsSoundAssetResolver::at(root_); };
  setup.clock = &clock_;
  DiroOsSoundRuntimeBootstrap bootstrap(std::move(setup));
  DiroOsSoundRuntimeStartResult result =
      runUntilComplete(bootstrap.start([] { return false; }, &ready, player_.player(), [] { return true; }, [] { return false; }));
  // Restored before the first ASSERT, which could leave the test early and let later tests run
  // without HOME.
  if (saved) ::setenv("HOME", restore.c_str(), 1);
  ASSERT_TRUE(result.runtime);
  EXPECT_EQ(result.reason, "preferences_path_unavailable");
  try {
    runUntilComplete(result.runtime->applySettings(DiroOsSoundSettingsState{}.copyWith({.volume = 30})));
    ADD_FAILURE() << "nowhere to save";
  } catch (const fs::filesystem_error& error) {
    EXPECT_NE(std::string(error.what()).find("OS sound preferences path is unavailable"), std::string::npos);
  }
  // The refused change asked for 30; a failed save must leave the engine at the default of 80.
  EXPECT_EQ(result.runtime->engine().settings().volume, 80) << "the engine keeps its settings";
  runUntilComplete(result.runtime->dispose());
}

TEST_F(RuntimeBootstrapTest, StartsOnceWhateverTheLaterArguments) {
  DiroOsSoundRuntimeStartResult first = start(root_);
  // On a new bootstrap this argument would give sound_service_unavailable, so an equal result
  // shows that the first outcome is returned again.
  DiroOsSoundRuntimeStartResult second = startAgain(/*backendReady=*/false);
  ASSERT_TRUE(first.runtime);
  EXPECT_TRUE(first.sameAs(second));
  runUntilComplete(first.runtime->dispose());
}

TEST(OsSoundAssetResolver, RefusesUnsafeMissingAndEscapingPaths) {
  diro::testing::TemporaryDirectory directory;
  GeneratedSoundPackage package;
  package.writeTo(directory / "root");
  fs::create_directory(directory / "outside");
  std::ofstream(directory / "outside/x.wav") << "x";
  // The link's name lies inside the root but its target outside, so a check of the path's text
  // alone would accept it.
  fs::create_symlink(directory / "outside/x.wav", directory / "root/awake/escape.wav");
  DiroOsSoundAssetResolver resolver = DiroOsSoundAssetResolver::at(directory / "root");
  const std::string wav = GeneratedSoundPackage::variationPath(DiroOsSoundTheme::awake, DiroOsSoundEvent::bootReady, 0);
  EXPECT_EQ(resolver.resolve(wav), fs::canonical(directory / "root" / wav));
  // The outside file exists, so the first path is refused for where it leads and not for being
  // missing. The last one names a folder that exists, which is not a sound file either.
  for (const char* refused : {"../outside/x.wav", "awake/missing.wav", "awake/escape.wav", "/etc/passwd", "awake"}) {
    EXPECT_THROW(resolver.resolve(refused), fs::filesystem_error) << refused;
  }
}

}  // namespace
}  // namespace diro::sound
