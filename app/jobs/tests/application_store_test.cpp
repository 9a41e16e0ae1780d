/*
 * Drives DiroApplicationStore against real files in a temporary directory: saves, loads, removals
 * and exports are run to completion and the resulting files are then examined directly. The
 * fixture points HOME and the XDG folders into that directory, and its current_ flag answers the
 * store's account check. Tests that damage or swap files rely on the layout on disk: one folder
 * per owner hash holding a 32-byte key and a data file, which is a 12-byte nonce followed by
 * AES-256-GCM output with the owner hash as associated data.
 */
#include <diro/jobs/application_store.h>

#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

namespace diro::jobs {
namespace {

namespace fs = std::filesystem;
using platform::Bytes;
using platform::Json;
using testing::failureOf;
using testing::startTask;

// Expected both when the account check turns false and when the store is made for an empty uid.
constexpr const char* kAccountChanged = "Account changed. Open Jobs again.";

// Uses lstat, so a symbolic link reports its own mode and not its target's. A path that can't be
// read gives 0, which fails a mode expectation instead of throwing. The mask drops the file type
// and keeps the permission and special bits: 0100600 becomes 0600.
unsigned modeOf(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// A file that can't be opened reads as an empty string, the same as an empty file, so tests check
// existence separately where the difference matters.
std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The unnamed stream is destroyed at the end of its statement, so the content is flushed and
// closed before the mode is set. The result is 0600, the mode the store gives its own files.
void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

// Fills with 'x' and lays the start over it, clipped to the size so that short buffers don't
// overrun: pdfOf(5) is exactly "%PDF-", while pdfOf(100) has 95 filler bytes behind it.
Bytes pdfOf(std::size_t size, const std::string& start = "%PDF-") {
  Bytes bytes(size, 'x');
  std::copy(start.begin(), start.begin() + std::min(start.size(), size), bytes.begin());
  return bytes;
}

// Two calls with the same name give equal maps, which lets a test compare a loaded profile with a
// newly built one.
DiroApplicationProfile profileNamed(const std::string& first) {
  return DiroApplicationProfile::fromMap(
      Json{{"version", 1}, {"fields", {{"firstName", first}, {"lastName", "Lane"}, {"email", "a@example.com"}}},
           {"work", Json::array({{{"employer", "Bread Co"}, {"title", "Baker"}}})}});
}

// Reads by position, so it depends on firstName being the first entry of fields().
std::string firstNameOf(const DiroApplicationBundle& bundle) { return bundle.profile().fields()[0].second; }

// Member order matters: the environment variables are built from home_'s path, so home_ must be
// declared first. Destruction runs in reverse, so the variables go before the directory does.
class ApplicationStoreTest : public ::testing::Test {
 protected:
  // Each call makes a separate store. The lambda reads current_ when the store asks, so flipping
  // the flag also affects stores that already exist.
  DiroApplicationStore store(const std::string& uid = "uid-ada") {
    return DiroApplicationStore(uid, [this] { return current_; });
  }

  testing::TemporaryDirectory home_{"diro-jobs-store"};
  testing::ScopedEnvironment homeVariable_{"HOME", home_.path().c_str()};
  testing::ScopedEnvironment data_{"XDG_DATA_HOME", (home_.path() / "data").c_str()};
  testing::ScopedEnvironment config_{"XDG_CONFIG_HOME", (home_.path() / "config").c_str()};
  // Whether the store's account is still the signed-in one; tests sign it out and back in.
  bool current_ = true;
};

TEST_F(ApplicationStoreTest, ANewAccountSavesPrivatelyAndReadsItsBundleBack) {
  DiroApplicationStore ada = store();
  EXPECT_EQ(ada.ownerHash(), platform::sha256Hex(std::string_view("uid-ada")));
  const fs::path folder = home_ / "data/diro/jobs-applications-v1" / ada.ownerHash();
  EXPECT_EQ(ada.accountFolder(), folder);
  EXPECT_FALSE(fs::exists(folder)) << "making the store touches nothing";

  // Loading for an account without saved data gives an empty bundle and makes the folder, but no
  // key. The key appears with the first save.
  DiroApplicationBundle empty = platform::runUntilComplete(ada.load());
  EXPECT_EQ(empty.profile().toMap(), DiroApplicationProfile::empty().toMap());
  EXPECT_FALSE(empty.resumePdf());
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_TRUE(fs::is_empty(folder)) << "loading makes no key";

  const Bytes resume = pdfOf(2048);
  platform::runUntilComplete(ada.save(DiroApplicationBundle(profileNamed("Ada"), resume)));
  EXPECT_EQ(modeOf(folder / "key"), 0600u);
  EXPECT_EQ(fs::file_size(folder / "key"), 32u);
  EXPECT_EQ(modeOf(folder / "data"), 0600u);
  // Kept beyond the plaintext check: its first 12 bytes are compared with those of the next save.
  const std::string sealed = contentOf(folder / "data");
  EXPECT_EQ(sealed.find("Bread Co"), std::string::npos) << "the profile is never on disk in the clear";
  // Comparing whole sets also catches a leftover file of an unforeseen name, which checking the
  // two expected paths would miss.
  const std::set<fs::path> expected = {folder / "key", folder / "data"};
  std::set<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) found.insert(entry.path());
  EXPECT_EQ(found, expected) << "no temporary file stays behind";

  // A new store object does the reading, so the bundle has to come from disk and not from anything
  // held by ada.
  DiroApplicationBundle back = platform::runUntilComplete(store().load());
  EXPECT_EQ(back.profile().toMap(), profileNamed("Ada").toMap());
  ASSERT_TRUE(back.resumePdf());
  EXPECT_EQ(*back.resumePdf(), resume);

  // Another save keeps the key and writes a fresh nonce.
  const std::string key = contentOf(folder / "key");
  platform::runUntilComplete(ada.save(DiroApplicationBundle(profileNamed("Ada"), resume)));
  EXPECT_EQ(contentOf(folder / "key"), key);
  // The first 12 bytes are the nonce. Profile, resume and key are the same as before, and AES-GCM
  // loses its protection when a nonce repeats under one key, so even an identical save needs a new
  // one.
  EXPECT_NE(contentOf(folder / "data").substr(0, 12), sealed.substr(0, 12));

  // Removal takes the key along with the data, since the whole folder has to be gone.
  platform::runUntilComplete(ada.remove());
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(failureOf(store("uid-bea").remove()), "") << "an account that never saved deletes cleanly";
}

TEST_F(ApplicationStoreTest, SavedFilesOpenOnlyInTheirOwnersFolderWithTheirKey) {
  DiroApplicationStore ada = store();
  DiroApplicationStore bea = store("uid-bea");
  platform::runUntilComplete(ada.save(DiroApplicationBundle(profileNamed("Ada"))));
  platform::runUntilComplete(bea.save(DiroApplicationBundle(profileNamed("Bea"))));
  // Ada's data and key copied over Bea's: the owner hash bound into the data refuses them.
  fs::copy_file(ada.accountFolder() / "data", bea.accountFolder() / "data", fs::copy_options::overwrite_existing);
  // With the key copied too, decryption has the right key, and the owner hash is the one input
  // that still differs. Copying the data alone would fail on the key and prove nothing about the
  // hash.
  fs::copy_file(ada.accountFolder() / "key", bea.accountFolder() / "key", fs::copy_options::overwrite_existing);
  EXPECT_NE(failureOf(bea.load()), "");
  // Ada's own files were only read by the copying, so they still open for her.
  EXPECT_EQ(firstNameOf(platform::runUntilComplete(ada.load())), "Ada");
}

// Each case replaces both files, then expects the load to fail and to leave them byte for byte as
// written. The cases follow the stages of a load: file size, key size, decryption, JSON shape,
// then the rules for the resume and the profile.
TEST_F(ApplicationStoreTest, DamagedFilesAreRefusedAndLeftAsTheyWere) {
  DiroApplicationStore ada = store();
  platform::runUntilComplete(ada.save(DiroApplicationBundle(profileNamed("Ada"))));
  const fs::path folder = ada.accountFolder();
  const std::string key = contentOf(folder / "key");
  const std::string sealed = contentOf(folder / "data");
  // A bundle sealed with the right key and owner, for plaintexts that are not bundles.
  auto sealedText = [&](const std::string& plaintext) {
    // Builds the store's own layout, nonce first and then the sealed bytes, bound to ada's owner
    // hash. Such a file decrypts, so a failure has to come from the checks on the plaintext.
    const Bytes nonce = platform::randomBytes(12);
    Bytes out = nonce;
    const Bytes cipher = platform::aes256GcmSeal(platform::asBytes(key), nonce, platform::asBytes(plaintext),
                                                 platform::asBytes(ada.ownerHash()));
    out.insert(out.end(), cipher.begin(), cipher.end());
    return platform::asString(out);
  };
  // Index 20 lies behind the 12-byte nonce, inside the ciphertext, so the authentication tag no
  // longer matches.
  std::string flipped = sealed;
  flipped[20] = static_cast<char>(flipped[20] ^ 1);
  struct Case {
    const char* name;
    std::string key;
    std::string data;
    const char* failure;  // "" for any failure
  };
  // The shortest possible file is 28 bytes, a 12-byte nonce and a 16-byte tag. So 27 is refused
  // for its length, while 28 gets past that check and fails to authenticate. The case without a
  // resume member still has two members, so counting them would not be enough to refuse it; the
  // names have to be checked as well.
  const Case cases[] = {
      {"over 6,500,000 bytes", key, std::string(6500001, 'x'), "Saved application is too large."},
      {"27 bytes", key, std::string(27, 'x'), "Damaged application data."},
      {"28 bytes: an empty ciphertext", key, std::string(28, 'x'), ""},
      {"a flipped ciphertext byte", key, flipped, ""},
      {"a key of 31 bytes", key.substr(0, 31), sealed, "Invalid application key."},
      {"not JSON", key, sealedText("profile"), ""},
      {"a JSON list", key, sealedText("[]"), ""},
      {"a third member", key, sealedText(R"({"profile":{"version":1},"resumePdf":null,"x":1})"),
       "Unreadable saved application."},
      {"no resume member", key, sealedText(R"({"profile":{"version":1},"x":null})"), "Unreadable saved application."},
      {"a resume that is not a PDF", key, sealedText(R"({"profile":{"version":1},"resumePdf":"QUJDREVG"})"),
       "Invalid resume."},
      {"a profile of version 2", key, sealedText(R"({"profile":{"version":2},"resumePdf":null})"),
       "Unreadable application profile."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(folder / "key", c.key);
    writeFile(folder / "data", c.data);
    const std::string failure = failureOf(ada.load());
    // Looks at the first character: an empty expected text means that any failure will do, as long
    // as there is one.
    if (*c.failure) {
      EXPECT_EQ(failure, c.failure);
    } else {
      EXPECT_NE(failure, "");
    }
    // A failed load must not repair, replace or delete either file.
    EXPECT_EQ(contentOf(folder / "key"), c.key);
    EXPECT_EQ(contentOf(folder / "data"), c.data);
  }
}

TEST_F(ApplicationStoreTest, AMissingKeyPreservesTheSavedData) {
  DiroApplicationStore ada = store();
  platform::runUntilComplete(ada.save(DiroApplicationBundle(profileNamed("Ada"))));
  const fs::path folder = ada.accountFolder();
  const std::string sealed = contentOf(folder / "data");
  fs::remove(folder / "key");
  const char* missing = "Application key is missing. Saved data was preserved.";
  // Saving is refused as well as loading: a new key could not open the data already there, and
  // writing new data would destroy it.
  EXPECT_EQ(failureOf(ada.save(DiroApplicationBundle(profileNamed("Eve")))), missing);
  EXPECT_EQ(failureOf(ada.load()), missing);
  EXPECT_EQ(contentOf(folder / "data"), sealed);
  EXPECT_FALSE(fs::exists(folder / "key")) << "no new key is made over saved data";
  // Deleting is the way out.
  platform::runUntilComplete(ada.remove());
  // Works because the removal took the old data away; with no data in the folder, a save may make
  // a new key.
  platform::runUntilComplete(ada.save(DiroApplicationBundle(profileNamed("Eve"))));
  EXPECT_EQ(firstNameOf(platform::runUntilComplete(ada.load())), "Eve");
}

// Save and export must accept and refuse the same resumes with the same sentence. The limits are
// inclusive: 4 MiB is 4 × 1024 × 1024 = 4194304 bytes, and the five bytes of "%PDF-" alone are
// enough.
TEST_F(ApplicationStoreTest, ResumesAreCheckedOnSaveAndExport) {
  struct Case {
    const char* name;
    Bytes pdf;
    const char* failure;
  };
  const Case cases[] = {
      {"exactly 4 MiB", pdfOf(4194304), ""},
      {"one byte more", pdfOf(4194305), "Invalid resume."},
      {"five bytes", pdfOf(5), ""},
      {"four bytes", pdfOf(4, "%PDF"), "Invalid resume."},
      {"another start", pdfOf(100, "%PDX-"), "Invalid resume."},
  };
  DiroApplicationStore ada = store();
  platform::runUntilComplete(ada.save(DiroApplicationBundle(profileNamed("Ada"))));
  const std::string sealed = contentOf(ada.accountFolder() / "data");
  std::set<fs::path> exports;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failureOf(ada.save(DiroApplicationBundle(profileNamed("Ada"), c.pdf))), c.failure);
    std::string exported;
    // Caught by hand because the returned path is needed on success. On failure nothing is
    // inserted, so exports holds accepted files only.
    try {
      exports.insert(platform::runUntilComplete(ada.exportPdf(c.pdf)));
    } catch (const std::exception& error) {
      exported = error.what();
    }
    EXPECT_EQ(exported, c.failure);
  }
  // Two of the five cases are accepted. Had the second export reused the first one's path, the set
  // would hold one entry.
  EXPECT_EQ(exports.size(), 2u) << "every export is a new file";
  const fs::path folder = home_ / "Documents/Jobs resumes" / ada.ownerHash();
  EXPECT_EQ(modeOf(folder), 0700u);
  for (const fs::path& file : exports) {
    EXPECT_EQ(file.parent_path(), folder);
    EXPECT_TRUE(file.filename().string().starts_with("Resume-")) << file;
    EXPECT_EQ(file.extension(), ".pdf");
    EXPECT_EQ(modeOf(file), 0600u);
  }
  // The set is sorted by path and the five-byte resume was exported second, so this also requires
  // a later export's name to sort after an earlier one's.
  EXPECT_EQ(fs::file_size(*exports.rbegin()), 5u);
  DiroApplicationBundle back = platform::runUntilComplete(ada.load());
  ASSERT_TRUE(back.resumePdf());
  // The refused saves that came after the five-byte one did not replace it.
  EXPECT_EQ(back.resumePdf()->size(), 5u) << "the last accepted save stays";
}

TEST_F(ApplicationStoreTest, TheAccountIsCheckedAroundEveryWait) {
  DiroApplicationStore ada = store();
  platform::runUntilComplete(ada.save(DiroApplicationBundle(profileNamed("Ada"))));
  const std::string sealed = contentOf(ada.accountFolder() / "data");

  // Signing out while a save waits for its files.
  auto waiting = startTask(ada.save(DiroApplicationBundle(profileNamed("Eve"))));
  // Flipped after the save was started and before it is finished, so a check made only at the
  // start would not notice.
  current_ = false;
  ASSERT_TRUE(waiting.finish());
  EXPECT_EQ(waiting.failure(), kAccountChanged);
  EXPECT_EQ(contentOf(ada.accountFolder() / "data"), sealed) << "nothing was replaced";
  EXPECT_EQ(failureOf(ada.load()), kAccountChanged);
  EXPECT_EQ(failureOf(ada.exportPdf(pdfOf(10))), kAccountChanged);
  // A refused export must not even create its folder.
  EXPECT_FALSE(fs::exists(home_ / "Documents/Jobs resumes"));
  current_ = true;
  // current_ is true again here, so the empty uid alone causes the refusal.
  EXPECT_EQ(failureOf(store("").load()), kAccountChanged) << "nobody signed in";

  // Two stores of one account, saves back to back: they run in call order.
  DiroApplicationStore assistant = store();
  auto first = startTask(ada.save(DiroApplicationBundle(profileNamed("First"))));
  auto second = startTask(assistant.save(DiroApplicationBundle(profileNamed("Second"))));
  ASSERT_TRUE(first.finish() && second.finish());
  // Joined so that a failure of either save shows up in the one comparison.
  EXPECT_EQ(first.failure() + second.failure(), "");
  EXPECT_EQ(firstNameOf(platform::runUntilComplete(ada.load())), "Second");
}

TEST_F(ApplicationStoreTest, AFolderThatCannotBeMadePrivateFailsWithTheStoresSentence) {
  // A regular file takes the place of the folder that would hold the account folders, so no
  // directory can be made below it. Load and save both need that folder and must report the same
  // sentence.
  fs::create_directories(home_ / "data/diro");
  writeFile(home_ / "data/diro/jobs-applications-v1", "in the way");
  EXPECT_EQ(failureOf(store().load()), "Unable to protect application data.");
  EXPECT_EQ(failureOf(store().save(DiroApplicationBundle(profileNamed("Ada")))), "Unable to protect application data.");
}

}  // namespace
}  // namespace diro::jobs
