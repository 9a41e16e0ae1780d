// The PIN journal against the real bash and openssl, in a temporary directory, on the manual
// clock. Tools put in openssl's or chmod's place record what they were given or hold a run
// until the test lets it go.

#include <diro/wellbeing/journal_store.h>

#include <diro/platform/crypto.h>
#include <diro/platform/json.h>
#include <diro/platform/main_loop.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/fake_tools.h>
#include <diro/testing/read_file.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>
#include <diro/testing/tool_run.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace diro::wellbeing {
namespace {

namespace fs = std::filesystem;
using diro::testing::failureOf;
using platform::Json;

// A wrong PIN and a damaged vault share one sentence, so the message does not tell which of the
// two it was.
constexpr const char* kUnableToUnlock = "Unable to unlock journal: incorrect PIN or damaged vault.";

using diro::testing::readFile;

// The stream is a temporary that is flushed and closed before the function returns, so a tool
// started next finds all the bytes.
void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// lstat looks at the path itself, not at a link's target. The record starts zeroed, so a path that
// cannot be read gives mode 0, which no test expects.
unsigned modeOf(const fs::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 0777;
}

bool hasTemporaryFiles(const fs::path& directory) {
  for (const auto& item : fs::directory_iterator(directory)) {
    const std::string name = item.path().filename().string();
    // rfind with position 0 can match only at the start of the name, so ".vault-1.tmp" counts and
    // "vault.json" does not. The directory has to exist, or the iterator throws.
    if (name.rfind(".vault-", 0) == 0) return true;
  }
  return false;
}

class JournalStoreTest : public ::testing::Test {
 protected:
  // A directory below the temporary home, so that tests can see whether setup() created it, and
  // can remove it without losing the gate files beside it.
  fs::path dir() const { return home_ / "journal"; }
  fs::path vault() const { return dir() / "vault.json"; }

  // The store is made on the first call and the tools count only then; later calls return the same
  // store whatever they pass. A test that wants other tools or a new session resets store_ first.
  DiroJournalStore& store(DiroJournalTools tools = {}) {
    if (!store_) store_ = std::make_unique<DiroJournalStore>(dir(), clock_, std::move(tools));
    return *store_;
  }

  // Where a tool that waits for the test writes "started" and looks for "release".
  fs::path gate(const std::string& name) const { return home_ / name; }
  // A wrapper that holds its run until the test creates release-<name> (when `when` holds).
  std::string holdingScript(const std::string& name, const std::string& when, const std::string& real) const {
    // When the condition holds, the script creates started-<name> and looks every 20 ms for
    // release-<name>. In both cases it then becomes the real tool through exec, with the same
    // arguments, open descriptors and exit status.
    return "#!/bin/bash\nif " + when + "; then\n  : > '" + gate("started-" + name).string() +
           "'\n  while [ ! -e '" + gate("release-" + name).string() + "' ]; do sleep 0.02; done\nfi\nexec " +
           real + " \"$@\"\n";
  }
  bool waitForGate(const std::string& name) {
    // The main loop keeps running during the wait, so work that resumes on it can get as far as
    // starting the tool. After ten seconds without the file the answer is false.
    return platform::pumpMainLoopUntil([&] { return fs::exists(gate("started-" + name)); }, std::chrono::seconds(10));
  }
  void release(const std::string& name) { writeFile(gate("release-" + name), ""); }

  diro::testing::TemporaryDirectory home_;
  diro::testing::FakeToolDirectory tools_;
  platform::ManualClock clock_;
  // Declared last so that it is destroyed first, while the clock it refers to and the directories
  // still exist.
  std::unique_ptr<DiroJournalStore> store_;
};

TEST_F(JournalStoreTest, SetupNoteLockAndUnlockRoundTripInPrivateFiles) {
  std::vector<bool> announced;
  auto subscription = store().unlockStates().subscribe([&](const bool& value) { announced.push_back(value); });

  ASSERT_EQ(failureOf(store().setup("0427")), "");
  EXPECT_TRUE(store().isUnlocked());
  EXPECT_TRUE(store().entries()->empty());
  EXPECT_EQ(modeOf(dir()), 0700u);
  EXPECT_EQ(modeOf(dir() / "device.key"), 0600u);
  EXPECT_EQ(modeOf(vault()), 0600u);
  EXPECT_EQ(fs::file_size(dir() / "device.key"), 32u);
  // OrderedJson keeps the members in the file's order, so the comparison below checks their order
  // as well as their names.
  const platform::OrderedJson written = platform::OrderedJson::parse(readFile(vault()));
  std::vector<std::string> members;
  for (const auto& item : written.items()) members.push_back(item.key());
  EXPECT_EQ(members, (std::vector<std::string>{"version", "ciphertext", "mac"}));

  ASSERT_EQ(failureOf(store().saveNote(std::nullopt, "  Dear diary  \nthe rest")), "");
  clock_.advance(std::chrono::seconds(5));
  ASSERT_EQ(failureOf(store().saveConversation("kaelo", "user: hello\nassistant: peace")), "");
  // A copy, because the edit further down changes the stored entry and both states are compared.
  const DiroJournalEntry note = store().entries()->front();
  EXPECT_EQ(note.title(), "Dear diary");
  EXPECT_EQ(note.text, "  Dear diary  \nthe rest") << "texts are kept untrimmed";

  // Without this step the edit would carry the same time as the creation, and updatedAt could not
  // be seen to grow.
  clock_.advance(std::chrono::seconds(5));
  // Giving an id edits that entry in place of adding one, so there are still two entries, the note
  // and the conversation.
  ASSERT_EQ(failureOf(store().saveNote(note.id, "Edited")), "");
  ASSERT_EQ(store().entries()->size(), 2u);
  const DiroJournalEntry edited = store().entries()->front();
  EXPECT_EQ(edited.id, note.id) << "an edit keeps the id and the place";
  EXPECT_EQ(edited.createdAt, note.createdAt);
  EXPECT_GT(edited.updatedAt, note.updatedAt);
  EXPECT_EQ(edited.text, "Edited");
  EXPECT_EQ(store().entries()->back().source, "kaelo");
  const std::vector<DiroJournalEntry> before = *store().entries();

  store().lock();
  EXPECT_FALSE(store().isUnlocked());
  EXPECT_TRUE(store().entries()->empty());
  ASSERT_EQ(failureOf(store().unlock("0427")), "");
  EXPECT_EQ(*store().entries(), before);
  // setup, lock and unlock announce one value each. Subscribing delivers nothing by itself, and
  // neither do the three saves.
  EXPECT_EQ(announced, (std::vector<bool>{true, false, true}));
  EXPECT_FALSE(readFile(vault()).find("Edited") != std::string::npos) << "no plaintext on disk";
}

TEST_F(JournalStoreTest, MalformedPinsAreRefusedBeforeAnythingRuns) {
  // The last PIN is four digits in Arabic script, which take eight bytes in UTF-8; only ASCII
  // digits count. "1234\n" checks that a trailing line end is not quietly dropped.
  for (const char* pin : {"123", "12345", "12a4", "1234\n", "", "١٢٣٤"}) {
    SCOPED_TRACE(pin);
    EXPECT_EQ(failureOf(store().setup(pin)), "The journal PIN must be exactly four digits.");
    EXPECT_FALSE(fs::exists(dir())) << "nothing was created";
  }
  ASSERT_EQ(failureOf(store().setup("1234")), "");
  // lock() raises the generation, so an equal number after the loop shows that no refused PIN went
  // through a lock.
  const std::uint64_t generation = store().generation();
  for (const char* pin : {"123", "12345", "12a4", "1234\n"}) {
    SCOPED_TRACE(pin);
    EXPECT_EQ(failureOf(store().unlock(pin)), "The journal PIN must be exactly four digits.");
    EXPECT_TRUE(store().isUnlocked()) << "a refused PIN does not even lock";
  }
  EXPECT_EQ(store().generation(), generation);
}

// A vault whose payload the test enciphered with the tool itself, the way the store does.
std::string vaultOf(const std::string& plaintext, const platform::Bytes& key, const std::string& pin,
                    const fs::path& scratch) {
  // The pass phrase is the base64 of the device key, a colon and the PIN. openssl reads one line
  // from the descriptor, and the line end closes it.
  writeFile(scratch / "pass", platform::base64Encode(key) + ":" + pin + "\n");
  writeFile(scratch / "plain", plaintext);
  // bash opens the pass file as descriptor 3 and hands it to openssl through exec. The output
  // holds the salt header followed by the enciphered text.
  const diro::testing::ToolRun run = diro::testing::runTool(
      {"/bin/bash", "-c",
       "exec 3<\"$1/pass\"; exec /usr/bin/openssl enc -aes-256-cbc -pbkdf2 -iter 200000 -md sha256 -salt -e "
       "-pass fd:3 -in \"$1/plain\"",
       "vault", scratch.string()});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const platform::Bytes payload(run.output.begin(), run.output.end());
  // The tag covers a 16-byte block and then the payload. The label fills 15 bytes of the block and
  // the last one stays zero.
  platform::Bytes message(16, 0);
  const std::string label = "diro-journal-v1";
  std::copy(label.begin(), label.end(), message.begin());
  message.insert(message.end(), payload.begin(), payload.end());
  return Json{{"version", 1},
              {"ciphertext", platform::base64Encode(payload)},
              {"mac", platform::base64Encode(platform::hmacSha256(key, message))}}
      .dump();
}

TEST_F(JournalStoreTest, DamagedVaultsAndWrongPinsStayLockedWithOneSentence) {
  ASSERT_EQ(failureOf(store().setup("1234")), "");
  ASSERT_EQ(failureOf(store().saveNote(std::nullopt, "kept")), "");
  store().lock();
  const std::string good = readFile(vault());
  // The device key is the file's raw 32 bytes. vaultOf() needs it to make vaults whose tag is
  // right.
  const std::string keyText = readFile(dir() / "device.key");
  const platform::Bytes key(keyText.begin(), keyText.end());

  Json flipped = Json::parse(good);
  platform::Bytes tag = platform::base64Decode(flipped["mac"].get<std::string>());
  // One bit changes inside the decoded tag, so JSON and base64 stay well formed and only the
  // comparison of the tags can refuse the vault.
  tag[7] ^= 0x01;
  flipped["mac"] = platform::base64Encode(tag);
  Json version2 = Json::parse(good);
  // The tag is computed over the label and the payload, not over this number, so it still matches
  // and the version has to be checked by itself.
  version2["version"] = 2;
  const std::string entry = R"({"id":"a","text":"t","source":"note","createdAt":"2026-01-01T00:00:00.000Z","updatedAt":"2026-01-01T00:00:00.000Z"})";

  struct Case {
    const char* name;
    std::string vault;
    const char* pin;
  };
  // The cases built with vaultOf() have a matching tag and the right PIN. They decipher properly
  // and are refused for what the payload says.
  const std::vector<Case> cases = {
      {"wrong PIN", good, "4321"},
      {"one bit of the tag", flipped.dump(), "1234"},
      {"version 2", version2.dump(), "1234"},
      {"not JSON", "{", "1234"},
      {"duplicate ids", vaultOf(R"({"version":1,"entries":[)" + entry + "," + entry + "]}", key, "1234", home_.path()), "1234"},
      {"payload version 2", vaultOf(R"({"version":2,"entries":[]})", key, "1234", home_.path()), "1234"},
      {"unknown source", vaultOf(R"({"version":1,"entries":[{"id":"a","text":"t","source":"diary","createdAt":"2026-01-01T00:00:00Z","updatedAt":"2026-01-01T00:00:00Z"}]})", key, "1234", home_.path()), "1234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(vault(), c.vault);
    EXPECT_EQ(failureOf(store().unlock(c.pin)), kUnableToUnlock);
    EXPECT_FALSE(store().isUnlocked());
    EXPECT_TRUE(store().entries()->empty());
  }
  // The same helper with a single valid entry opens, so the refusals above come from the payloads
  // and not from the way the helper builds a vault.
  writeFile(vault(), vaultOf(R"({"version":1,"entries":[)" + entry + "]}", key, "1234", home_.path()));
  ASSERT_EQ(failureOf(store().unlock("1234")), "") << "a vault the tool wrote by hand opens";
  EXPECT_EQ(store().entries()->front().text, "t");
}

TEST_F(JournalStoreTest, AChangedDeviceKeyStopsEveryWriteAndLeavesTheVault) {
  ASSERT_EQ(failureOf(store().setup("1234")), "");
  ASSERT_EQ(failureOf(store().saveNote(std::nullopt, "first")), "");
  const std::string before = readFile(vault());
  const platform::Bytes other = platform::randomBytes(32);
  // The new key also has 32 bytes, so its length is valid and only a comparison with the session's
  // key can notice the change.
  writeFile(dir() / "device.key", std::string(other.begin(), other.end()));

  EXPECT_EQ(failureOf(store().saveNote(std::nullopt, "second")), "Journal device key changed; refusing to overwrite vault.");
  EXPECT_EQ(readFile(vault()), before);
  EXPECT_EQ(store().entries()->size(), 1u) << "a failed save keeps the entries";
  EXPECT_FALSE(hasTemporaryFiles(dir()));
}

TEST_F(JournalStoreTest, ALockDuringAPendingSaveCommitsNothing) {
  // The run is held in the tool, while its temporary file is made private, and while the key
  // is read again before the rename.
  const std::string armed = "-e '" + gate("armed").string() + "'";
  struct Case {
    const char* name;
    const char* gate;
    std::string when;
  };
  // The chmod wrapper tells its calls apart by the path in $2. The third case also asks for a
  // temporary file beside the key, which picks the check made after writing and not an earlier
  // one. The armed file keeps setup and the first save from being held.
  const std::vector<Case> cases = {
      {"waiting for the tool", "tool", "[ " + armed + " ]"},
      {"writing the temporary file", "chmod", "[[ \"$2\" == *.vault-*.tmp && " + armed + " ]]"},
      {"checking the key before the rename", "chmod",
       "[[ \"$2\" == */device.key && " + armed + " ]] && ls \"$(dirname \"$2\")\"/.vault-*.tmp >/dev/null 2>&1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir());
    // store() would otherwise return the store of the previous case, still using that case's
    // tools.
    store_.reset();
    DiroJournalTools tools;
    const std::string name = c.gate;
    if (name == "tool") {
      tools.openssl = tools_.addTool("openssl", holdingScript(name, c.when, "/usr/bin/openssl"));
    } else {
      tools.chmod = tools_.addTool("chmod", holdingScript(name, c.when, "/bin/chmod"));
    }
    ASSERT_EQ(failureOf(store(tools).setup("1234")), "");
    ASSERT_EQ(failureOf(store().saveNote(std::nullopt, "kept")), "");
    const std::string before = readFile(vault());
    // Created only after the first save has ended, so that the save started next is the one that
    // is held.
    writeFile(gate("armed"), "");

    // Started and left pending, because the lock has to come while the save is still under way.
    auto save = diro::testing::startTask(store().saveNote(std::nullopt, "lost"));
    ASSERT_TRUE(waitForGate(name));
    // Locked before the tool is released: the save goes on with a session that has ended and must
    // notice it before the rename.
    store().lock();
    release(name);
    ASSERT_TRUE(save.finish());
    EXPECT_EQ(save.failure(), "Journal session was locked.");
    EXPECT_EQ(readFile(vault()), before);
    EXPECT_FALSE(hasTemporaryFiles(dir()));
    // The gate files lie outside the journal directory and would survive into the next case. The
    // last two cases share the name "chmod", so an old release-chmod would let the third run pass
    // without waiting.
    for (const char* gateName : {"armed", "started-tool", "started-chmod", "release-tool", "release-chmod"}) {
      fs::remove(gate(gateName));
    }
    ASSERT_EQ(failureOf(store().unlock("1234")), "");
    // The entries now come from the vault on disk, which holds "kept" and not "lost".
    EXPECT_EQ(store().entries()->size(), 1u);
  }
}

TEST_F(JournalStoreTest, ThePassPhraseReachesTheToolOnlyThroughItsInput) {
  const fs::path record = home_ / "record";
  DiroJournalTools tools;
  // Every run appends its arguments, one to a line, and its environment to two files, then becomes
  // the real openssl.
  tools.openssl = tools_.addTool(
      "openssl", "#!/bin/bash\nprintf '%s\\n' \"$@\" >> '" + record.string() + ".args'\nenv >> '" + record.string() +
                     ".env'\nexec /usr/bin/openssl \"$@\"\n");
  ASSERT_EQ(failureOf(store(tools).setup("1234")), "");
  const std::string keyText = readFile(dir() / "device.key");
  const std::string passPhrase = platform::base64Encode(platform::asBytes(keyText)) + ":1234";

  const std::string arguments = readFile(record.string() + ".args");
  const std::string environment = readFile(record.string() + ".env");
  // With one argument to a line, "-pass" followed by "fd:3" shows that the tool is told to read
  // the pass phrase from descriptor 3.
  EXPECT_NE(arguments.find("-pass\nfd:3"), std::string::npos) << arguments;
  // The first 20 characters are all from the encoded key, so even a shortened copy of the pass
  // phrase would be found.
  EXPECT_EQ(arguments.find(passPhrase.substr(0, 20)), std::string::npos);
  EXPECT_EQ(environment.find(passPhrase.substr(0, 20)), std::string::npos);
  EXPECT_EQ(environment.find("journal_passphrase"), std::string::npos);
  EXPECT_NE(environment.find("PATH=/usr/bin:/bin"), std::string::npos);
  EXPECT_EQ(environment.find("HOME="), std::string::npos) << "nothing is inherited: " << environment;

  // The tool on its own reads the vault back with the same pass phrase.
  const Json stored = Json::parse(readFile(vault()));
  const platform::Bytes payload = platform::base64Decode(stored["ciphertext"].get<std::string>());
  writeFile(home_ / "payload", std::string(payload.begin(), payload.end()));
  writeFile(home_ / "pass", passPhrase + "\n");
  const diro::testing::ToolRun run = diro::testing::runTool(
      {"/bin/bash", "-c",
       "exec 3<\"$1/pass\"; exec /usr/bin/openssl enc -d -aes-256-cbc -pbkdf2 -iter 200000 -md sha256 -pass fd:3 -in "
       "\"$1/payload\"",
       "decrypt", home_.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // The payload of a journal just set up is this exact text, a version and an empty list.
  EXPECT_EQ(run.output, R"({"version":1,"entries":[]})");
}

TEST_F(JournalStoreTest, UnsafeFilesAndMisuseAreRefusedWithTheirSentences) {
  ASSERT_EQ(failureOf(store().setup("1234")), "");
  EXPECT_EQ(failureOf(store().setup("1234")), "An existing journal cannot be replaced.");
  ASSERT_EQ(failureOf(store().saveConversation("god", "prayer")), "");
  // The id of a saved conversation, so that the next line is refused for the kind of entry and not
  // for an unknown id.
  const std::string conversation = store().entries()->front().id;
  EXPECT_EQ(failureOf(store().saveNote(conversation, "x")), "Saved conversations cannot be edited as notes.");
  EXPECT_EQ(failureOf(store().saveNote(std::string("missing"), "x")), "Journal entry does not exist.");
  EXPECT_EQ(failureOf(store().saveConversation("note", "x")), "Unsupported journal conversation source.");
  store().lock();
  EXPECT_EQ(failureOf(store().saveNote(std::nullopt, "x")), "Unlock the journal before saving.");

  // After vault.json alone is gone, setup uses the device key again.
  const std::string key = readFile(dir() / "device.key");
  fs::remove(vault());
  ASSERT_EQ(failureOf(store().setup("5678")), "");
  // The PIN may change with a new setup, but the key file stays byte for byte the same.
  EXPECT_EQ(readFile(dir() / "device.key"), key);
  store().lock();

  // Each damage is tried on unlock and on setup, then mended.
  const std::string vaultBytes = readFile(vault());
  struct Case {
    const char* name;
    std::function<void()> damage;
    const char* unlockFailure;
    const char* setupFailure;
  };
  // The link points to a path that does not exist. A check that followed it would find nothing
  // there, so setup has to look at the link itself to refuse it.
  const std::vector<Case> cases = {
      {"a key of 31 bytes", [&] { writeFile(dir() / "device.key", key.substr(0, 31)); }, "Invalid journal device key.",
       "Invalid journal device key."},
      {"a key of 33 bytes", [&] { writeFile(dir() / "device.key", key + "x"); }, "Invalid journal device key.",
       "Invalid journal device key."},
      {"a directory at vault.json", [&] { fs::remove(vault()); fs::create_directory(vault()); },
       "Journal file is missing or unsafe.", "An existing journal cannot be replaced."},
      {"a link at vault.json", [&] { fs::remove(vault()); fs::create_symlink(home_ / "elsewhere", vault()); },
       "Journal file is missing or unsafe.", "An existing journal cannot be replaced."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    EXPECT_EQ(failureOf(store().unlock("5678")), c.unlockFailure);
    // In the key cases the vault is an ordinary file and would stop setup before it reaches the
    // key, so it is removed. symlink_status does not follow links, so the directory and the link
    // stay in place for setup to meet.
    if (fs::is_regular_file(fs::symlink_status(vault()))) fs::remove(vault());
    EXPECT_EQ(failureOf(store().setup("5678")), c.setupFailure);
    EXPECT_FALSE(store().isUnlocked());
    // Removed before the vault is written back, since writing through the link would create its
    // target and leave the link standing. remove_all takes away a file, a directory or the link
    // itself.
    fs::remove_all(vault());
    writeFile(dir() / "device.key", key);
    writeFile(vault(), vaultBytes);
  }
  ASSERT_EQ(failureOf(store().unlock("5678")), "") << "mended, it opens again";
  store().lock();

  // A journal directory that is a link is refused.
  fs::rename(dir(), home_ / "real");
  // The link leads to a complete journal that opened a moment ago, so the link alone is the reason
  // for the refusal.
  fs::create_directory_symlink(home_ / "real", dir());
  EXPECT_EQ(failureOf(store().unlock("5678")), "Journal directory is missing or unsafe.");
}

TEST_F(JournalStoreTest, TheUnlockPeriodComesFromItsFileAndCountsFromTheUnlock) {
  struct Case {
    const char* file;
    std::optional<int> seconds;
  };
  // White space around the name is ignored. An unknown name such as "hourly" gives the same 600
  // seconds as having no file, and nullopt means that time never locks the journal.
  const std::vector<Case> cases = {
      {"  oneHour\n", 3600}, {"untilLocked", std::nullopt}, {"twentyMinutes\r\n", 1200},
      {"thirtyMinutes", 1800}, {"hourly", 600}, {nullptr, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    fs::remove_all(dir());
    store_.reset();
    // Made before setup so that the setting can be in place; setup accepts a directory that holds
    // no vault yet.
    fs::create_directories(dir());
    if (c.file) writeFile(dir() / "unlock-period", c.file);
    ASSERT_EQ(failureOf(store().setup("1234")), "");
    ASSERT_EQ(failureOf(store().restoreUnlockPeriod()), "");
    // For "untilLocked" 100000 seconds stand in for a period, far more than the longest one here.
    // For "oneHour" the journal is still open at 3599 seconds and locked at 3600, in spite of the
    // save in between.
    const int seconds = c.seconds.value_or(100000);
    clock_.advance(std::chrono::seconds(seconds - 1));
    EXPECT_TRUE(store().refreshUnlockState());
    ASSERT_EQ(failureOf(store().saveNote(std::nullopt, "saving does not extend it")), "");
    clock_.advance(std::chrono::seconds(1));
    // Asked before the refresh, because a refresh can lock by itself and would hide a timer that
    // did not fire.
    EXPECT_EQ(store().isUnlocked(), !c.seconds.has_value()) << "the timer locks at unlock time + period";
    EXPECT_EQ(store().refreshUnlockState(), !c.seconds.has_value());
  }

  fs::remove_all(dir());
  store_.reset();
  ASSERT_EQ(failureOf(store().setup("1234")), "");
  std::vector<bool> announced;
  // Subscribed after setup, so the list holds only what the two locks announce.
  auto subscription = store().unlockStates().subscribe([&](const bool& value) { announced.push_back(value); });
  const auto lockedAt = store().generation();
  store().lock();
  store().lock();
  EXPECT_EQ(store().generation(), lockedAt + 2) << "every lock raises the generation";
  EXPECT_EQ(announced, std::vector<bool>{false}) << "only an unlocked journal announces its lock";

  // A directory takes the place of the setting file, and the new store has read no period yet.
  fs::create_directory(dir() / "unlock-period");
  store_.reset();
  // The second attempt has to fail as well: a failed read must not be remembered as done.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(failureOf(store().restoreUnlockPeriod()), "Journal unlock setting is not a regular file.");
  }
}

// The manual clock's time with timers that never fire: what a refresh finds by itself.
class ClockWithoutTimers final : public platform::Clock {
 public:
  std::chrono::system_clock::time_point now() const override { return clock.now(); }
  std::chrono::steady_clock::time_point steadyNow() const override { return clock.steadyNow(); }
  // The callback is dropped and an empty handle returned, so no lock in this test can come from a
  // timer.
  platform::TimerHandle startTimer(platform::Milliseconds, std::function<void()>) override { return {}; }
  platform::ManualClock clock;
};

TEST_F(JournalStoreTest, ARefreshLocksExactlyAtTheEndOfThePeriod) {
  ClockWithoutTimers clock;
  DiroJournalStore journal(dir(), clock);
  ASSERT_EQ(failureOf(journal.setup("1234")), "");
  // Without a setting file the period is 600 seconds. At 599 the journal is still open, and at
  // exactly 600 the period is over.
  clock.clock.advance(std::chrono::seconds(599));
  EXPECT_TRUE(journal.refreshUnlockState());
  clock.clock.advance(std::chrono::seconds(1));
  // The refresh does the locking here, and isUnlocked() then shows that the state changed and not
  // just the answer.
  EXPECT_FALSE(journal.refreshUnlockState());
  EXPECT_FALSE(journal.isUnlocked());
}

TEST_F(JournalStoreTest, AFailingToolWritesNothing) {
  DiroJournalTools tools;
  // The tool reads all its input before failing, so the failure comes from its exit status and not
  // from a broken pipe. The word it prints must not end up in a vault as enciphered text.
  tools.openssl = tools_.addShellTool("openssl", "cat > /dev/null; echo broken; exit 1");
  EXPECT_EQ(failureOf(store(tools).setup("1234")), "Journal encryption operation failed.");
  EXPECT_FALSE(fs::exists(vault()));
  EXPECT_FALSE(hasTemporaryFiles(dir()));
  EXPECT_FALSE(store().isUnlocked());
  EXPECT_TRUE(fs::exists(dir() / "device.key")) << "the key made by the failed setup stays";
}

TEST(JournalEntryTest, RecordsReadAndWriteTheirFiveMembers) {
  const Json valid = Json::parse(
      R"({"id":"abc","text":"Title line  \nbody","source":"livingWord","createdAt":"2026-03-04T05:06:07.000008Z","updatedAt":"2026-03-04T05:06:07.123Z"})");
  // The two times have six and three decimals, and the text written back must be the same, so
  // neither is padded or cut. The title drops the spaces at the end of the first line, while the
  // text keeps them.
  const DiroJournalEntry entry = DiroJournalEntry::fromJson(valid);
  EXPECT_EQ(entry.title(), "Title line");
  EXPECT_EQ(entry.toJson().dump(),
            R"({"id":"abc","text":"Title line  \nbody","source":"livingWord","createdAt":"2026-03-04T05:06:07.000008Z","updatedAt":"2026-03-04T05:06:07.123Z"})");

  struct Case {
    const char* name;
    const char* member;
    Json value;
    const char* message;  // null: any format error
  };
  const std::vector<Case> cases = {
      {"empty id", "id", "", "Invalid journal entry."},
      {"unknown source", "source", "diary", "Invalid journal entry."},
      {"numeric id", "id", 7, nullptr},
      {"missing text", "text", nullptr, nullptr},
      {"bad time", "createdAt", "yesterday", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json broken = valid;
    // A null value in a case means that the member is taken out, which is how "missing text" is
    // made.
    if (c.value.is_null()) {
      broken.erase(c.member);
    } else {
      broken[c.member] = c.value;
    }
    try {
      DiroJournalEntry::fromJson(broken);
      ADD_FAILURE() << "accepted";
    } catch (const FormatError& error) {
      // Cases without a sentence accept any FormatError. An error of another type is not caught
      // here and fails the test.
      if (c.message) {
        EXPECT_STREQ(error.what(), c.message);
      }
    }
  }
}

TEST(JournalDirectoryTest, OnlyAnAbsoluteHomePlacesTheJournal) {
  // The cast gives all the elements the type const char*; a bare nullptr beside string literals
  // would leave the list without a common type.
  for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
    SCOPED_TRACE(home ? home : "unset");
    diro::testing::ScopedEnvironment scoped("HOME", home);
    // The inner try checks the sentence and throws the error on, so that EXPECT_THROW can still
    // check its type.
    EXPECT_THROW(
        {
          try {
            DiroJournalStore::defaultDirectory();
          } catch (const StateError& error) {
            EXPECT_STREQ(error.what(), "An absolute HOME directory is required for the journal.");
            throw;
          }
        },
        StateError);
  }
  // The changes made in the loop ended with each round, so this value stands alone.
  diro::testing::ScopedEnvironment scoped("HOME", "/home/someone");
  EXPECT_EQ(DiroJournalStore::defaultDirectory(), fs::path("/home/someone/.local/share/diro/journal"));
}

}  // namespace
}  // namespace diro::wellbeing
