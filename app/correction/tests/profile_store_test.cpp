/*
 * Checks how wendril profiles are saved, loaded and refused on disk, in a temporary home made anew
 * for each test. Profiles are told apart by their number of commits, so the number a load returns
 * shows which save it saw. Saves and loads are tasks that runUntilComplete carries to their end;
 * modes, contents and leftovers are then checked on the file system itself, past the store.
 */
#include <gtest/gtest.h>

#include <diro/correction/wendril_profile_store.h>
#include <diro/testing/temporary_directory.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include <diro/correction/testing/scripted_wendril.h>

namespace diro::correction {
namespace {

namespace fs = std::filesystem;
using platform::runUntilComplete;

unsigned modeOf(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  // Drops the file type but keeps the set-user-ID, set-group-ID and sticky bits with the
  // permissions, so an unexpected special bit fails the comparison too.
  return info.st_mode & 07777;
}

// A file that cannot be opened gives an empty string, so a search in it finds nothing and the test
// fails there.
std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // The unnamed stream is closed at the end of this statement, so the text is in the file before a
  // store looks at it.
  std::ofstream(path, std::ios::binary) << text;
}

DiroWendrilProfile profileWithCommits(int commits) {
  DiroWendrilProfile profile = DiroWendrilProfile::empty();
  // Sent and committed text are the same, so each round adds one commit and one use of "y'all":
  // after 3 rounds both counts are 3.
  for (int i = 0; i < commits; ++i) profile.observeCommit("y'all", "y'all", DiroWendrilRegister::neutral);
  return profile;
}

class ProfileStoreTest : public ::testing::Test {
 protected:
  diro::testing::TemporaryDirectory home{"wendril-store"};
  // Must match what defaultFile derives from HOME, since the test of the home directory compares
  // the two.
  fs::path dataDirectory = home / ".local/share/diro";
  fs::path file = dataDirectory / "wendril-profile-v1.json";
};

TEST_F(ProfileStoreTest, SavesOwnerOnlyFilesAtomicallyAndReadsThemBack) {
  fs::create_directories(dataDirectory);
  // Set explicitly, because the mode create_directories gives depends on the umask.
  fs::permissions(dataDirectory, fs::perms(0755));
  DiroWendrilProfileStore store(file);
  runUntilComplete(store.save(profileWithCommits(3)));
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(modeOf(dataDirectory / "Wendril.md"), 0600u);
  EXPECT_EQ(modeOf(dataDirectory), 0755u) << "an existing directory keeps its mode";
  EXPECT_FALSE(fs::exists(file.string() + ".pending"));
  EXPECT_FALSE(fs::exists((dataDirectory / "Wendril.md").string() + ".pending"));
  // These profiles have no typing samples, and the mean must then read 0.0 instead of dividing by
  // zero.
  EXPECT_NE(contentOf(dataDirectory / "Wendril.md").find("Mean interval: 0.0 ms\n"), std::string::npos);
  EXPECT_EQ(runUntilComplete(store.load()).tokens().at("y'all").count, 3);

  // An owner's profile: directories created owner-only.
  const fs::path owned = DiroWendrilProfileStore::ownerFile(file, "uid-1");
  // The temporary store lives until the end of the full expression, so it is still there while its
  // save runs.
  runUntilComplete(DiroWendrilProfileStore(owned).save(profileWithCommits(1)));
  EXPECT_EQ(modeOf(owned), 0600u);
  EXPECT_EQ(modeOf(owned.parent_path()), 0700u);
  EXPECT_EQ(modeOf(dataDirectory / "wendril"), 0700u);
}

TEST_F(ProfileStoreTest, BackToBackSavesLandInCallOrderAndALoadWaitsForTheSaveUnderWay) {
  DiroWendrilProfileStore store(file);
  DiroWendrilProfileStore other(file);  // saves of one file are ordered across stores
  platform::Task<void> first = store.save(profileWithCommits(1));
  // All three tasks are made before one is awaited, and this load is awaited first. Its 1 commit
  // shows that it waited for the save before it and did not see the 2 of the save after it.
  platform::Task<DiroWendrilProfile> between = store.load();
  platform::Task<void> second = other.save(profileWithCommits(2));
  EXPECT_EQ(runUntilComplete(std::move(between)).totalCommits(), 1);
  runUntilComplete(std::move(first));
  runUntilComplete(std::move(second));
  EXPECT_EQ(runUntilComplete(store.load()).totalCommits(), 2);
}

TEST_F(ProfileStoreTest, OversizedBadAndMissingFilesReadAsEmptyAndAreReplaced) {
  const std::string valid = profileWithCommits(1).toJson().dump();
  // Trailing spaces leave the JSON valid, so length alone makes the first two unusable: 524,289 is
  // 512 × 1024 + 1, and 131,073 is 128 × 1024 + 1.
  const std::vector<std::pair<const char*, std::string>> unusable = {
      {"524,289 bytes", valid + std::string(524289 - valid.size(), ' ')},
      {"131,073 units", valid + std::string(131073 - valid.size(), ' ')},
      {"bad UTF-8", "{\"version\":1,\"x\":\"\xC3\x28\"}"},
      {"bad JSON", "{\"version\":"},
  };
  for (const auto& [name, content] : unusable) {
    writeText(file, content);
    // A new store for each content, so nothing learnt from the previous one carries over.
    DiroWendrilProfileStore store(file);
    EXPECT_EQ(runUntilComplete(store.load()).totalCommits(), 0) << name;
    // Content that was read but is unusable may be replaced, unlike a file that could not be read
    // at all.
    runUntilComplete(store.save(profileWithCommits(2)));
    EXPECT_EQ(runUntilComplete(store.load()).totalCommits(), 2) << name << " is replaced";
  }
  // The boundary itself: the text is ASCII, so bytes and units are equal in number, and one space
  // fewer than above is accepted.
  writeText(file, valid + std::string(131072 - valid.size(), ' '));
  EXPECT_EQ(runUntilComplete(DiroWendrilProfileStore(file).load()).totalCommits(), 1) << "131,072 units are read";
  fs::remove(file);
  EXPECT_EQ(runUntilComplete(DiroWendrilProfileStore(file).load()).totalCommits(), 0);
}

TEST_F(ProfileStoreTest, AFileThatCannotBeReadIsNotOverwritten) {
  fs::create_directories(file);  // present, but reading it fails
  DiroWendrilProfileStore store(file);
  EXPECT_EQ(runUntilComplete(store.load()).totalCommits(), 0);
  // The load has to come first: its failure is what this reports, and the save on the same store
  // then leaves the path alone. Otherwise a profile that exists but cannot be read would be lost
  // to a nearly empty one.
  EXPECT_TRUE(store.keepsUnreadableFile());
  runUntilComplete(store.save(profileWithCommits(1)));
  EXPECT_TRUE(fs::is_directory(file));
  // The summary is held back together with the profile, so the two cannot disagree.
  EXPECT_FALSE(fs::exists(dataDirectory / "Wendril.md"));
}

TEST_F(ProfileStoreTest, AModeThatCannotBeSetLeavesNoFileBehind) {
  runUntilComplete(DiroWendrilProfileStore(file).save(profileWithCommits(1)));
  // Replaces the step that restricts the mode with one that fails as a system call does. The 5
  // commits must not reach the file, which still holds the 1 saved above.
  DiroWendrilProfileStore store(file, {.makePrivate = [](int) {
                                   errno = EPERM;
                                   return -1;
                                 }});
  runUntilComplete(store.save(profileWithCommits(5)));
  EXPECT_EQ(runUntilComplete(store.load()).totalCommits(), 1) << "the previous file stays";
  EXPECT_FALSE(fs::exists(file.string() + ".pending"));
  EXPECT_FALSE(fs::exists((dataDirectory / "Wendril.md").string() + ".pending"));

  const fs::path fresh = home / "fresh/profile-v1.json";
  runUntilComplete(DiroWendrilProfileStore(fresh, {.makePrivate = [](int) { return -1; }}).save(profileWithCommits(1)));
  // Nothing existed here before, so neither a profile, a summary nor a .pending file may be left;
  // a missing directory would fail this check as well.
  EXPECT_TRUE(fs::is_empty(fresh.parent_path()));
}

// Changes HOME for the whole process and puts it back at the end of the scope, so later tests see
// the value they started with.
class ScopedHome {
 public:
  explicit ScopedHome(const char* value) {
    // Copied into a string, because setenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("HOME")) old_ = old;
    value ? ::setenv("HOME", value, 1) : ::unsetenv("HOME");
  }
  // An empty optional means HOME was unset, which is restored as unset and not as an empty value.
  ~ScopedHome() { old_ ? ::setenv("HOME", old_->c_str(), 1) : ::unsetenv("HOME"); }

 private:
  std::optional<std::string> old_;
};

TEST_F(ProfileStoreTest, WithoutAUsableHomeTheProfileStaysInMemory) {
  // The cast gives the list a single element type, which a bare nullptr beside string literals
  // would not.
  for (const char* value : {static_cast<const char*>(nullptr), "", "relative/home"}) {
    ScopedHome scoped(value);
    EXPECT_EQ(DiroWendrilProfileStore::defaultFile(), std::nullopt) << (value ? value : "unset");
  }
  ScopedHome scoped(home.path().c_str());
  EXPECT_EQ(DiroWendrilProfileStore::defaultFile(), std::optional<fs::path>(file));

  DiroWendrilProfileStore memoryOnly(std::nullopt);
  runUntilComplete(memoryOnly.save(profileWithCommits(1)));
  // The store keeps no copy of its own: without a file, a save is dropped and a load gives an
  // empty profile.
  EXPECT_EQ(runUntilComplete(memoryOnly.load()).totalCommits(), 0);
  EXPECT_FALSE(fs::exists(dataDirectory));
}

}  // namespace
}  // namespace diro::correction
