/*
 * Drives the encrypted-file session store with the real openssl and chmod under a temporary home,
 * then the factory that picks between that store and one in memory. The fixture hands out stores
 * over one shared directory, so a test can save through a good store, fail through a second one
 * built with a fake tool, and read back through the first. Damage is done to the files directly,
 * between a save and a load. Store calls are coroutines that runUntilComplete drives to their end;
 * the concurrency test spawns its saves and pumps the main loop instead.
 */
#include <diro/accounts/encrypted_file_firebase_session_store.h>
#include <diro/accounts/secret_tool_firebase_session_store.h>
#include <diro/accounts/tamblo_session_store.h>
#include <diro/platform/errors.h>
#include <diro/platform/process.h>
#include <diro/testing/fake_tools.h>
#include <diro/testing/fixture_tree.h>
#include <diro/testing/read_file.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace diro::accounts {
namespace {

using namespace std::chrono_literals;
using diro::testing::FakeToolDirectory;
using diro::testing::fileMode;
using diro::testing::TemporaryDirectory;
using platform::runUntilComplete;
namespace fs = std::filesystem;

FirebaseSession sampleSession(const std::string& uid, const std::string& idToken) {
  FirebaseSession session;
  session.identity.uid = uid;
  session.identity.email = uid + "@example.test";
  session.identity.displayName = "Name of " + uid;
  session.identity.providerIds = {"password"};
  session.idToken = idToken;
  session.refreshToken = "refresh-" + idToken;
  // This is 2026-01-01T00:00:00Z. A fixed whole second keeps the comparison after a save and load
  // independent of the clock and of fractions in the stored text.
  session.expiresAt = SystemTime(std::chrono::seconds(1767225600));
  return session;
}

using diro::testing::readFile;

class EncryptedSessionStoreTest : public ::testing::Test {
 protected:
  fs::path directory() const { return home_ / ".local/share/diro"; }
  fs::path sessionFile() const { return directory() / EncryptedFileFirebaseSessionStore::kSessionFile; }
  fs::path keyFile() const { return directory() / EncryptedFileFirebaseSessionStore::kKeyFile; }
  fs::path temporaryFile() const {
    return directory() / EncryptedFileFirebaseSessionStore::kTemporaryFile;
  }

  // Every call makes a separate store on the same directory, so two stores in one test meet
  // through the files. Passing a path swaps that tool alone.
  EncryptedFileFirebaseSessionStore store(fs::path openssl = "/usr/bin/openssl",
                                          fs::path chmod = "/usr/bin/chmod") const {
    return EncryptedFileFirebaseSessionStore(directory(), openssl, chmod);
  }

  // Writes `record` into the session file as the store would, with the store's key (or
  // `key`).
  void encryptRecord(const std::string& record, const fs::path& key = {}) const {
    platform::ProcessOptions options;
    options.stdinText = record;
    // These options have to match what the store decrypts with. Otherwise load would already fail
    // at decryption, and the cases about the decrypted text would never reach the parsing they are
    // meant to test.
    std::vector<std::string> arguments = {"enc", "-aes-256-cbc", "-pbkdf2", "-salt", "-pass",
                                          "file:" + (key.empty() ? keyFile() : key).string(), "-out",
                                          sessionFile().string()};
    auto result = runUntilComplete(platform::runProcess("/usr/bin/openssl", arguments, options));
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but runs
    // on.
    ASSERT_TRUE(result.ok()) << result.stderrText;
  }

  // gtest builds a new fixture for each test, so no key or session carries over from one test to
  // the next.
  TemporaryDirectory home_{"diro-accounts-home"};
  FakeToolDirectory tools_;
};

TEST_F(EncryptedSessionStoreTest, FirstSaveMakesPrivateFilesAndLaterSavesKeepTheKey) {
  auto sessions = store();
  EXPECT_EQ(runUntilComplete(sessions.load()), std::nullopt);
  runUntilComplete(sessions.save(sampleSession("uid-1", "token-1")));

  EXPECT_EQ(fileMode(directory()), 0700);
  EXPECT_EQ(fileMode(keyFile()), 0600);
  EXPECT_EQ(fileMode(sessionFile()), 0600);
  EXPECT_FALSE(fs::exists(temporaryFile()));
  const std::string key = readFile(keyFile());
  // openssl reads a "file:" password from the first line of the file, so a line break inside the
  // key would silently shorten it.
  EXPECT_EQ(key.size(), 64u);
  EXPECT_EQ(key.find('\n'), std::string::npos);
  EXPECT_EQ(readFile(sessionFile()).find("token-1"), std::string::npos) << "stored in clear";

  runUntilComplete(sessions.save(sampleSession("uid-1", "token-2")));
  // If each save replaced the key, a save that failed after that step would leave the earlier
  // session impossible to decrypt.
  EXPECT_EQ(readFile(keyFile()), key);
  // A new store on the same files reads the latest session back.
  auto reopened = store();
  EXPECT_EQ(runUntilComplete(reopened.load()), sampleSession("uid-1", "token-2"));
}

TEST_F(EncryptedSessionStoreTest, TheEncryptedFileIsPrivateFromItsFirstByte) {
  // The fake openssl walks its arguments and takes the one after -out as the output path. Its stat
  // runs before the real tool, so it finds a mode only if the store has already created the file.
  // The exec then hands over the untouched standard input and arguments.
  const fs::path seen = home_ / "mode-seen-by-openssl";
  // Records the mode of the output file when openssl starts, then runs the real tool.
  const fs::path openssl = tools_.addShellTool(
      "openssl",
      "prev=''; out=''\n"
      "for a in \"$@\"; do if [ \"$prev\" = -out ]; then out=\"$a\"; fi; prev=\"$a\"; done\n"
      "stat -c %a \"$out\" > '" + seen.string() + "'\n"
      "exec /usr/bin/openssl \"$@\"\n");
  auto sessions = store(openssl);
  // A wide umask must not matter either.
  const mode_t previous = ::umask(0);
  // Child processes inherit the mask. At 0, a file first created by openssl would normally come
  // out as 0666, so a private mode has to be set explicitly. The mask is put back right after, as
  // it would otherwise reach later tests in this process.
  runUntilComplete(sessions.save(sampleSession("uid-1", "token-1")));
  ::umask(previous);
  EXPECT_EQ(readFile(seen), "600\n");
  EXPECT_EQ(fileMode(sessionFile()), 0600);
  EXPECT_EQ(fileMode(keyFile()), 0600);
}

TEST_F(EncryptedSessionStoreTest, AFailedEncryptionOrChmodKeepsThePreviousSession) {
  auto good = store();
  runUntilComplete(good.save(sampleSession("uid-1", "token-1")));
  // With a random salt, encrypting even the same session again gives other bytes, so equal bytes
  // show that the file was not rewritten.
  const std::string before = readFile(sessionFile());

  struct Case {
    const char* name;
    fs::path openssl;
    fs::path chmod;
    std::string message;
  };
  // A tool that writes to stderr gets the message ending in "securely"; a silent failure and a
  // missing tool share the plain one. The fake openssl tools read all their input first, so the
  // failure seen is their exit status and not a broken pipe.
  const Case cases[] = {
      {"openssl complains",
       tools_.addShellTool("openssl-loud", "cat > /dev/null\necho 'bad things' >&2\nexit 1\n"),
       "/usr/bin/chmod", "DIRO could not encrypt the saved session securely."},
      {"openssl fails silently", tools_.addShellTool("openssl-quiet", "cat > /dev/null\nexit 3\n"),
       "/usr/bin/chmod", "DIRO could not encrypt the saved session."},
      {"chmod fails", "/usr/bin/openssl", tools_.addShellTool("chmod-fails", "exit 1\n"),
       "DIRO could not protect the saved session folder."},
      {"openssl missing", home_ / "no-such-openssl", "/usr/bin/chmod",
       "DIRO could not encrypt the saved session."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto failing = store(c.openssl, c.chmod);
    try {
      runUntilComplete(failing.save(sampleSession("uid-2", "token-2")));
      ADD_FAILURE() << "saved";
    } catch (const StateError& error) {
      // The message is a std::string, so this compares text and not pointers.
      EXPECT_EQ(error.what(), c.message);
    }
    EXPECT_EQ(readFile(sessionFile()), before);
    EXPECT_FALSE(fs::exists(temporaryFile()));
    // Loading through the good store also proves that the failed save left the key file usable.
    EXPECT_EQ(runUntilComplete(good.load()), sampleSession("uid-1", "token-1"));
  }
}

TEST_F(EncryptedSessionStoreTest, AChmodThatFailsOnlyForTheNewFileKeepsThePreviousSession) {
  auto good = store();
  runUntilComplete(good.save(sampleSession("uid-1", "token-1")));
  // The path is the second argument, after the mode. Only names ending in .tmp are refused, so the
  // folder step succeeds and the save gets further than with a chmod that always fails.
  const fs::path chmod = tools_.addShellTool(
      "chmod", "case \"$2\" in *.tmp) exit 1;; esac\nexec /usr/bin/chmod \"$@\"\n");
  auto failing = store("/usr/bin/openssl", chmod);
  EXPECT_THROW(runUntilComplete(failing.save(sampleSession("uid-2", "token-2"))), StateError);
  EXPECT_FALSE(fs::exists(temporaryFile()));
  EXPECT_EQ(runUntilComplete(good.load()), sampleSession("uid-1", "token-1"));
}

// The steps build on each other: one store and one session file are used throughout, and each step
// starts from what the last one left.
TEST_F(EncryptedSessionStoreTest, UnreadableFilesAreClearedButForeignValuesAreLeft) {
  auto sessions = store();
  runUntilComplete(sessions.save(sampleSession("uid-1", "token-1")));

  // Without the key nothing loads and nothing is deleted; the next save makes a new key.
  const std::string oldKey = readFile(keyFile());
  fs::remove(keyFile());
  EXPECT_EQ(runUntilComplete(sessions.load()), std::nullopt);
  EXPECT_TRUE(fs::exists(sessionFile()));
  runUntilComplete(sessions.save(sampleSession("uid-1", "token-3")));
  EXPECT_NE(readFile(keyFile()), oldKey);
  EXPECT_EQ(runUntilComplete(sessions.load()), sampleSession("uid-1", "token-3"));

  // A damaged file is cleared.
  diro::testing::FixtureTree(directory()).writeFile(EncryptedFileFirebaseSessionStore::kSessionFile,
                                                    "garbage that is not a cipher text", 0600);
  EXPECT_EQ(runUntilComplete(sessions.load()), std::nullopt);
  EXPECT_FALSE(fs::exists(sessionFile()));

  // A record with an empty e-mail is cleared.
  encryptRecord(R"({"uid":"u","email":"","idToken":"i","refreshToken":"r","expiresAt":"2026-01-01T00:00:00Z"})");
  EXPECT_EQ(runUntilComplete(sessions.load()), std::nullopt);
  EXPECT_FALSE(fs::exists(sessionFile()));

  // Text that is not JSON is cleared.
  encryptRecord("not json");
  EXPECT_EQ(runUntilComplete(sessions.load()), std::nullopt);
  EXPECT_FALSE(fs::exists(sessionFile()));

  // A JSON list is no session, and the file stays.
  encryptRecord("[1, 2]");
  EXPECT_EQ(runUntilComplete(sessions.load()), std::nullopt);
  EXPECT_TRUE(fs::exists(sessionFile()));

  // A null name and no provider list load as such.
  encryptRecord(R"({"uid":"u","email":"e@x","displayName":null,"idToken":"i","refreshToken":"r","expiresAt":"2026-01-01T00:00:00.000Z"})");
  auto loaded = runUntilComplete(sessions.load());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->identity.displayName, std::nullopt);
  EXPECT_TRUE(loaded->identity.providerIds.empty());

  runUntilComplete(sessions.clear());
  EXPECT_FALSE(fs::exists(sessionFile()));
  // Clearing removes the session but not the key, which the next save can use again.
  EXPECT_TRUE(fs::exists(keyFile()));
}

// A tool that did not run to its end says nothing about the file: the session stays.
TEST_F(EncryptedSessionStoreTest, AnInterruptedDecryptionKeepsTheSavedSession) {
  auto good = store();
  runUntilComplete(good.save(sampleSession("uid-1", "token-1")));
  // The shell kills itself, so the tool ends by a signal and has no exit status of its own, unlike
  // a decryption that openssl itself rejects.
  auto interrupted = store(tools_.addShellTool("openssl-killed", "kill -9 $$\n"));
  try {
    runUntilComplete(interrupted.load());
    ADD_FAILURE() << "loaded";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "DIRO could not read the saved session.");
  }
  EXPECT_TRUE(fs::exists(sessionFile()));
  EXPECT_EQ(runUntilComplete(good.load()), sampleSession("uid-1", "token-1"));
}

TEST_F(EncryptedSessionStoreTest, ATruncatedOrForeignFileOrAChangedKeyIsCleared) {
  auto sessions = store();
  const fs::path otherKey = home_.path() / "other.key";
  diro::testing::FixtureTree(home_.path()).writeFile("other.key", std::string(64, 'Q'), 0600);
  struct Case {
    const char* name;
    std::function<void()> damage;
  };
  // The order matters: once the key file has been replaced by other.key, a record encrypted with
  // that key would load normally, so that case comes last.
  const Case cases[] = {
      {"truncated",
       [&] {
         // Half the file still starts with the salt header, so decryption begins normally and
         // fails at the end.
         const std::string whole = readFile(sessionFile());
         fs::resize_file(sessionFile(), whole.size() / 2);
       }},
      {"encrypted with another key",
       [&] {
         // The record itself is valid; only the key is wrong. Should the padding look right by
         // chance, the text is still garbage and is cleared as not being JSON.
         encryptRecord(SecretToolFirebaseSessionStore::encode(sampleSession("uid-9", "token-9")),
                       otherKey);
       }},
      {"key file changed",
       [&] { fs::copy_file(otherKey, keyFile(), fs::copy_options::overwrite_existing); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runUntilComplete(sessions.save(sampleSession("uid-1", "token-1")));
    c.damage();
    EXPECT_EQ(runUntilComplete(sessions.load()), std::nullopt);
    EXPECT_FALSE(fs::exists(sessionFile()));
    EXPECT_TRUE(fs::exists(keyFile())) << "the key stays for the next save";
  }
}

TEST_F(EncryptedSessionStoreTest, ConcurrentSavesRunOneAtATime) {
  auto sessions = store();
  int finished = 0;
  // The coroutine reaches its captures through this lambda object, which must therefore outlive
  // both spawned tasks. The token is taken by value and lives in the coroutine's own frame.
  auto saveOne = [&](std::string token) -> platform::Task<void> {
    co_await sessions.save(sampleSession("uid-1", token));
    ++finished;
  };
  // Two callers at once share the one temporary file name; the store must take them in turn.
  platform::spawn(saveOne("token-1"));
  platform::spawn(saveOne("token-2"));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return finished == 2; }, 10000ms));
  // Token-2 must win because its save was started last: turns follow the order of the calls.
  EXPECT_EQ(runUntilComplete(sessions.load()), sampleSession("uid-1", "token-2"));
}

TEST(TambloSessionStoreTest, ChoosesTheEncryptedFileOnlyWithHomeAndTool) {
  TemporaryDirectory home("diro-accounts-home");
  auto encrypted = TambloSessionStore::create({home.path().string()});
  auto* file = dynamic_cast<EncryptedFileFirebaseSessionStore*>(encrypted.get());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->directory(), home.path() / ".local/share/diro");

  // A relative home counts as none, like a blank one; its files would otherwise depend on the
  // current directory.
  for (const std::string blank : {"", "   ", "relative/home"}) {
    auto memory = TambloSessionStore::create({blank});
    EXPECT_NE(dynamic_cast<MemoryFirebaseSessionStore*>(memory.get()), nullptr) << blank;
  }
  auto noTool = TambloSessionStore::create({home.path().string(), home.path() / "no-openssl"});
  EXPECT_NE(dynamic_cast<MemoryFirebaseSessionStore*>(noTool.get()), nullptr);

  // In memory the session lasts for the run and nothing is written.
  runUntilComplete(noTool->save(sampleSession("uid-1", "token-1")));
  EXPECT_EQ(runUntilComplete(noTool->load()), sampleSession("uid-1", "token-1"));
  // The encrypted store made above shares this home, so this also shows that creating it writes
  // nothing before a save.
  EXPECT_FALSE(fs::exists(home.path() / ".local"));
  runUntilComplete(noTool->clear());
  EXPECT_EQ(runUntilComplete(noTool->load()), std::nullopt);
}

}  // namespace
}  // namespace diro::accounts
