/*
 * Checks how PreferenceStore keeps settings in memory and in a private JSON file. A setter changes
 * the held value at once and returns a PreferenceWrite; the file is written later on a worker, and
 * the answer arrives through the main loop. Changes made in one turn, or while a write is under
 * way, are gathered into one following write. A HeldFlush stops writes at a known point, a second
 * store on the same file plays another program, and a spawned writer is killed to show that the
 * file stays whole. Reading the file with a new store shows what was really saved.
 */
#include <diro/platform/paths.h>
#include <diro/platform/preferences.h>
#include <diro/platform/private_files.h>
#include <diro/platform/task.h>
#include <diro/platform/worker.h>

#include <diro/testing/fixture_tree.h>
#include <diro/testing/held_flush.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <poll.h>

// POSIX leaves it to the program to declare environ itself; it is passed on to posix_spawn below.
extern char** environ;

namespace diro::platform {
namespace {

using diro::testing::fileMode;
using diro::testing::FixtureTree;
using diro::testing::HeldFlush;
using diro::testing::ScopedEnvironment;
using diro::testing::TemporaryDirectory;

TEST(PathsTest, XdgVariablesAreHonouredAndRelativeOnesIgnored) {
  TemporaryDirectory home;
  ScopedEnvironment homeVariable("HOME", home.path().c_str());
  // The four variables cover the four cases: an absolute path is used, while a relative, an unset
  // and an empty one fall back to the default below HOME.
  ScopedEnvironment data("XDG_DATA_HOME", "/srv/data");
  ScopedEnvironment config("XDG_CONFIG_HOME", "relative/config");
  ScopedEnvironment cache("XDG_CACHE_HOME", nullptr);
  ScopedEnvironment state("XDG_STATE_HOME", "");
  EXPECT_EQ(diroDataDirectory(), std::filesystem::path("/srv/data/diro"));
  EXPECT_EQ(diroConfigDirectory(), home.path() / ".config/diro");
  EXPECT_EQ(diroCacheDirectory(), home.path() / ".cache/diro");
  EXPECT_EQ(diroStateDirectory(), home.path() / ".local/state/diro");
}

class PreferenceStoreTest : public ::testing::Test {
 protected:
  // The temporary folder comes first because the HOME override is built from its path. Unsetting
  // XDG_DATA_HOME makes the default file land below that HOME, so the tests leave the user's own
  // settings alone.
  TemporaryDirectory home_;
  ScopedEnvironment homeVariable_{"HOME", home_.path().c_str()};
  ScopedEnvironment dataVariable_{"XDG_DATA_HOME", nullptr};
};

TEST_F(PreferenceStoreTest, TypedValuesSurviveARestartInAPrivateFile) {
  const auto file = PreferenceStore::defaultFile();
  EXPECT_EQ(file, home_.path() / ".local/share/diro/preferences.json");
  {
    // No write is waited for in this block. The values reach the file because the store writes
    // what it still holds when it is destroyed.
    PreferenceStore store(file);
    store.setBool("diro.wendril.enabled", true);
    store.setInt("diro.sound.volume.v1", 70);
    store.setDouble("diro.text.scale.v1", 1.25);
    store.setString("diro.appearance.v1", "dream");
    store.setStringList("diro.kaelo_dash.favorites.v1", {"home", "utility/camera"});
    store.setString("diro.removed.v1", "x");
    store.remove("diro.removed.v1");
  }
  PreferenceStore reopened(file);
  EXPECT_EQ(reopened.getBool("diro.wendril.enabled"), true);
  EXPECT_EQ(reopened.getInt("diro.sound.volume.v1"), 70);
  EXPECT_EQ(reopened.getDouble("diro.text.scale.v1"), 1.25);
  EXPECT_EQ(reopened.getDouble("diro.sound.volume.v1"), 70.0) << "an integer reads as a number";
  EXPECT_EQ(reopened.getString("diro.appearance.v1"), "dream");
  EXPECT_EQ(reopened.getStringList("diro.kaelo_dash.favorites.v1"),
            (std::vector<std::string>{"home", "utility/camera"}));
  EXPECT_FALSE(reopened.contains("diro.removed.v1"));
  EXPECT_EQ(fileMode(file), 0600);
  // The folder did not exist before, so the store made it, open to its owner alone.
  EXPECT_EQ(fileMode(file.parent_path()), 0700);
}

TEST_F(PreferenceStoreTest, ValueOfAnotherTypeReadsAsAbsent) {
  PreferenceStore store(home_ / "prefs.json");
  store.setString("diro.key.v1", "true");
  // No conversion takes place: the text "true" is not a boolean.
  EXPECT_EQ(store.getBool("diro.key.v1"), std::nullopt);
  EXPECT_EQ(store.getInt("diro.key.v1"), std::nullopt);
  EXPECT_EQ(store.getStringList("diro.key.v1"), std::nullopt);
  EXPECT_EQ(store.getString("diro.missing.v1"), std::nullopt);
  // An empty key is a caller's mistake and throws, whereas an unknown key reads as absent.
  EXPECT_THROW(store.getBool(""), ArgumentError);
}

TEST_F(PreferenceStoreTest, ValuesOutsideTheirTypeReadAsAbsent) {
  FixtureTree tree(home_.path());
  const auto file = tree.writeFile(
      "prefs.json", R"({"diro.big.v1": 18446744073709551615, "diro.list.v1": ["a", 1], "diro.max.v1": 9223372036854775807})",
      0600);
  PreferenceStore store(file);
  EXPECT_EQ(store.getInt("diro.big.v1"), std::nullopt) << "beyond the largest 64-bit integer";
  // This is 2^63 - 1, the largest value that fits, so the bound is inclusive.
  EXPECT_EQ(store.getInt("diro.max.v1"), INT64_MAX);
  // One wrong item makes the whole list absent; the valid "a" is not returned on its own.
  EXPECT_EQ(store.getStringList("diro.list.v1"), std::nullopt) << "one item is not a text";
}

// Runs the main loop until the write is answered. A write can fail in two ways: the result is
// false, or the stored exception is thrown here, so tests use EXPECT_FALSE or EXPECT_THROW
// accordingly.
bool answer(const PreferenceWrite& write) { return runUntilComplete(write.result()); }

TEST_F(PreferenceStoreTest, FailedRemovalKeepsTheValue) {
  const auto file = home_ / "prefs.json";
  PreferenceStore store(file);
  ASSERT_TRUE(answer(store.setString("diro.name.v1", "kept")));
  // The file is replaced by a directory, so the store cannot write it any more.
  std::filesystem::remove(file);
  // A directory under the file's name makes writing fail even for root, which ignores file modes.
  std::filesystem::create_directory(file);
  PreferenceWrite removal = store.remove("diro.name.v1");
  EXPECT_FALSE(store.contains("diro.name.v1")) << "held at once";
  // The removal was held in memory first. The failure arrives with the answer, and the old value
  // is back by then.
  EXPECT_THROW(answer(removal), PrivateFileError);
  EXPECT_EQ(store.getString("diro.name.v1"), "kept") << "what is held matches what could be stored";
}

TEST_F(PreferenceStoreTest, RejectedValueLeavesTheStoredOneInPlace) {
  const auto file = home_ / "prefs.json";
  PreferenceStore store(file);
  ASSERT_TRUE(answer(store.setString("diro.name.v1", "kept")));
  // These two bytes are not valid UTF-8, so the text cannot be stored as JSON.
  EXPECT_THROW(answer(store.setString("diro.name.v1", std::string("\xff\xfe", 2))), ArgumentError);
  // JSON has no way to write NaN. The setter itself throws here, so nothing is held and there is
  // no answer to wait for.
  EXPECT_THROW(store.setDouble("diro.scale.v1", std::nan("")), ArgumentError);
  EXPECT_EQ(store.getString("diro.name.v1"), "kept");
  PreferenceStore reopened(file);
  EXPECT_EQ(reopened.getString("diro.name.v1"), "kept");
  EXPECT_FALSE(reopened.contains("diro.scale.v1"));
}

TEST_F(PreferenceStoreTest, AChangeThatWouldPassTheReadLimitIsRefused) {
  const auto file = home_ / "prefs.json";
  PreferenceStore store(file);
  store.setString("diro.name.v1", "kept");
  // Large values are fine up to what the store can read back (quotes and a key add a little).
  const std::string large(32u * 1024u * 1024u, 'x');  // half the store's 64 MiB
  EXPECT_TRUE(answer(store.setString("diro.large.v1", large)));
  // Each of the two texts fits alone, but together they fill the 64 MiB exactly, and the quotes
  // and keys push the file over the limit. Writing it would leave a file that the store could not
  // read again.
  EXPECT_THROW(answer(store.setString("diro.larger.v1", large)), ArgumentError);
  EXPECT_FALSE(store.contains("diro.larger.v1"));
  PreferenceStore reopened(file);
  EXPECT_EQ(reopened.getString("diro.name.v1"), "kept") << "the file stays readable";
  // Comparing the sizes avoids printing 32 MiB of text if the check fails.
  EXPECT_EQ(reopened.getString("diro.large.v1")->size(), large.size());
}

TEST_F(PreferenceStoreTest, ChangesOfOneTurnAndThoseMadeDuringAWriteAreWrittenTogetherOffTheMainThread) {
  const auto file = home_ / "prefs.json";
  HeldFlush flush;
  PreferenceStore store(file, flush.flush());
  // Holding starts before the first change, so the first write is sure to stop in its flush.
  flush.hold();
  PreferenceWrite first = store.setInt("diro.a.v1", 1);
  // Both changes are made before the main loop runs again, so they share one write.
  PreferenceWrite second = store.setInt("diro.b.v1", 2);
  ASSERT_TRUE(flush.waitForWrites(1));
  // The main loop runs on while that write waits in its flush.
  PreferenceWrite third = store.setInt("diro.c.v1", 3);
  PreferenceWrite fourth = store.setInt("diro.a.v1", 4);
  // The write under way still contains this key. The removal is held in memory and goes into the
  // next write, so the key is in the file for a short time and then gone.
  PreferenceWrite fifth = store.remove("diro.b.v1");
  EXPECT_EQ(store.getInt("diro.a.v1"), 4) << "a change is held at once";
  EXPECT_FALSE(store.contains("diro.b.v1"));
  EXPECT_FALSE(first.isAnswered());
  flush.release();
  EXPECT_TRUE(answer(first));
  EXPECT_TRUE(answer(second));
  EXPECT_TRUE(answer(fifth));
  EXPECT_TRUE(answer(third) && answer(fourth));
  // The first write carries a=1 and b=2, the second a=4 and c=3 without b.
  EXPECT_EQ(flush.writes(), 2) << "one write for each turn's changes and one for those made meanwhile";
  // The flush notes the thread it ran on; none of them may be the main thread, as a slow disk
  // would then block it.
  for (std::thread::id thread : flush.threads()) EXPECT_NE(thread, std::this_thread::get_id());
  PreferenceStore reopened(file);
  EXPECT_EQ(reopened.keys(), (std::vector<std::string>{"diro.a.v1", "diro.c.v1"}));
  EXPECT_EQ(reopened.getInt("diro.a.v1"), 4);
  EXPECT_EQ(reopened.getInt("diro.c.v1"), 3);
}

TEST_F(PreferenceStoreTest, AFailedWritePutsTheOldValuesBackAndKeepsTheChangesMadeMeanwhile) {
  const auto file = home_ / "prefs.json";
  HeldFlush flush;
  PreferenceStore store(file, flush.flush());
  // This write finishes before the hold and counts as the first, so the held one below is the
  // second.
  ASSERT_TRUE(answer(store.setString("diro.name.v1", "Ada")));
  std::vector<std::string> told;
  // Subscribing after the first write keeps that change out of the list.
  Subscription heard = store.changes().subscribe([&](const std::string& key) { told.push_back(key); });
  flush.hold();
  flush.failNext();
  PreferenceWrite failing = store.setString("diro.name.v1", "Grace");
  // This key did not exist before, so undoing the change means removing it, not restoring a value.
  PreferenceWrite failingToo = store.setBool("diro.new.v1", true);
  ASSERT_TRUE(flush.waitForWrites(2));
  // This change belongs to the next write, so the failure of the current one must not undo it.
  PreferenceWrite meanwhile = store.setInt("diro.count.v1", 7);
  EXPECT_EQ(store.getString("diro.name.v1"), "Grace");
  flush.release();
  // The write under way fails; the one after it is not written until then.
  EXPECT_FALSE(answer(failing));
  EXPECT_FALSE(answer(failingToo));
  EXPECT_EQ(store.getString("diro.name.v1"), "Ada");
  EXPECT_FALSE(store.contains("diro.new.v1"));
  // The later change is written on its own after the undo, so the file gets the count without
  // "Grace".
  EXPECT_TRUE(answer(meanwhile));
  EXPECT_EQ(store.getInt("diro.count.v1"), 7);
  // The count is told once, since it was never undone; the other two keys are told twice.
  EXPECT_EQ(told, (std::vector<std::string>{"diro.name.v1", "diro.new.v1", "diro.count.v1", "diro.name.v1",
                                            "diro.new.v1"}))
      << "each change is told when held, and again when it is taken back";
  PreferenceStore reopened(file);
  EXPECT_EQ(reopened.getString("diro.name.v1"), "Ada");
  EXPECT_FALSE(reopened.contains("diro.new.v1"));
  EXPECT_EQ(reopened.getInt("diro.count.v1"), 7);
}

TEST_F(PreferenceStoreTest, AStoreThatGoesDuringAWriteWaitsForItAndWritesTheRest) {
  const auto file = home_ / "prefs.json";
  HeldFlush flush;
  {
    PreferenceStore store(file, flush.flush());
    flush.hold();
    (void)store.setInt("diro.a.v1", 1);
    ASSERT_TRUE(flush.waitForWrites(1));
    (void)store.setInt("diro.b.v1", 2);
    // The store's destructor blocks the main thread while the write is held, so the release has to
    // come from another thread. The delay gives the destructor time to begin waiting.
    std::thread releaser([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      flush.release();
    });
    releaser.detach();
  }
  // The first write is the held one with a; the second carries b, which was set while the first
  // was under way.
  EXPECT_EQ(flush.writes(), 2);
  PreferenceStore reopened(file);
  EXPECT_EQ(reopened.getInt("diro.a.v1"), 1);
  EXPECT_EQ(reopened.getInt("diro.b.v1"), 2);
}

// Another program replaces the file while this store holds a change it has not written; the
// store reloads. Whether or not something reads the store before the change is written, the
// reload shows the other program's value with the change over it, and the file keeps both.
TEST_F(PreferenceStoreTest, AReloadKeepsTheChangesNotWrittenYetOverWhatTheFileHoldsThen) {
  for (const bool readsBeforeTheWrite : {true, false}) {
    SCOPED_TRACE(readsBeforeTheWrite ? "read before the write" : "nothing read before the write");
    FixtureTree tree(home_.path());
    // Each round uses its own file name, because both share the fixture's folder and the second
    // must not start from the first one's result.
    const auto file = tree.writeFile(readsBeforeTheWrite ? "read.json" : "unread.json", R"({"diro.other.v1": 1})", 0600);
    PreferenceStore store(file);
    // Reading now makes the store hold the old value 1, which the reload must replace.
    EXPECT_EQ(store.getInt("diro.other.v1"), 1);
    PreferenceStore elsewhere(file);
    ASSERT_TRUE(answer(elsewhere.setInt("diro.other.v1", 2)));
    PreferenceWrite mine = store.setInt("diro.mine.v1", 5);
    store.reload();
    // In this round the reads make the store load the file again before the write. In the other
    // round nothing asks for a value, so the write itself has to take in the file's new content
    // first.
    if (readsBeforeTheWrite) {
      EXPECT_EQ(store.getInt("diro.other.v1"), 2);
      EXPECT_EQ(store.getInt("diro.mine.v1"), 5);
    }
    EXPECT_TRUE(answer(mine));
    PreferenceStore reopened(file);
    EXPECT_EQ(reopened.getInt("diro.other.v1"), 2) << "the other program's change is kept";
    EXPECT_EQ(reopened.getInt("diro.mine.v1"), 5);
  }
}

TEST_F(PreferenceStoreTest, ASmallChangeIsWrittenOnAWorkerToo) {
  const auto file = home_ / "prefs.json";
  HeldFlush flush;
  PreferenceStore store(file, flush.flush());
  PreferenceWrite small = store.setBool("diro.enabled.v1", true);
  // The answer is delivered by the main loop, which has not run yet, so this holds however fast
  // the worker is.
  EXPECT_FALSE(small.isAnswered()) << "the setter returns before the file is written";
  EXPECT_EQ(store.getBool("diro.enabled.v1"), true);
  EXPECT_TRUE(answer(small));
  // One change causes one flush, so there is a single thread to look at.
  ASSERT_EQ(flush.threads().size(), 1u);
  EXPECT_NE(flush.threads()[0], std::this_thread::get_id()) << "flushed off the main thread";
  EXPECT_EQ(PreferenceStore(file).getBool("diro.enabled.v1"), true);
}

TEST_F(PreferenceStoreTest, AReadOnAWorkerServesTheAccessesAfterIt) {
  FixtureTree tree(home_.path());
  const auto file = tree.writeFile("prefs.json", R"({"diro.count.v1": 3})", 0600);
  PreferenceStore store(file);
  runUntilComplete(store.readOnWorker());
  EXPECT_EQ(store.getInt("diro.count.v1"), 3);
  // An access that cannot wait while the read is under way takes its values.
  PreferenceStore other(file);
  Task<void> reading = other.readOnWorker();
  // The getter is called from the main thread and cannot await the task, yet it must return the
  // value of the file.
  EXPECT_EQ(other.getInt("diro.count.v1"), 3);
  // The read that was started first may finish after the values were taken; it must then end
  // without an error.
  EXPECT_NO_THROW(runUntilComplete(std::move(reading)));
  EXPECT_NO_THROW(runUntilComplete(other.readOnWorker())) << "read already";
}

TEST_F(PreferenceStoreTest, AReloadOnAWorkerFollowsTheWriteUnderWayAndKeepsTheChangesNotWrittenYet) {
  FixtureTree tree(home_.path());
  const auto file = tree.writeFile("prefs.json", R"({"diro.other.v1": 1})", 0600);
  HeldFlush flush;
  PreferenceStore store(file, flush.flush());
  std::vector<std::string> told;
  Subscription heard = store.changes().subscribe([&](const std::string& key) { told.push_back(key); });
  // A change waits in its flush while another program changes the file; the reload must read
  // the file this store's write leaves, not the one from before it.
  flush.hold();
  PreferenceWrite first = store.setInt("diro.first.v1", 1);
  ASSERT_TRUE(flush.waitForWrites(1));
  PreferenceStore elsewhere(file);
  // This other store has no held flush, so its write completes at once and puts 3 in the file. The
  // held write contains the value 1 read earlier and replaces the whole file when released, so the
  // 3 is lost.
  ASSERT_TRUE(answer(elsewhere.setInt("diro.other.v1", 3)));
  // The reload waits for the write under way. Read beside it, the file would give 3, a value that
  // is gone a moment later.
  Task<void> reloading = store.reloadOnWorker();
  // Only the held write is on a worker (a read started beside it would come back here).
  ASSERT_TRUE(pumpMainLoopUntil([] { return detail::workerJobsInFlight() == 1; }, std::chrono::seconds(10)));
  flush.release();
  runUntilComplete(std::move(reloading));
  EXPECT_TRUE(answer(first));
  EXPECT_EQ(store.getInt("diro.first.v1"), 1);
  EXPECT_EQ(store.getInt("diro.other.v1"), 1) << "what the file holds after this store's write";
  // Another program changes the file; a change of this turn is not written yet when the
  // reload reads it, and stays over what it reads.
  elsewhere.reload();
  ASSERT_TRUE(answer(elsewhere.setInt("diro.other.v1", 2)));
  // The file holds 2 for the other key and knows nothing of this change, so the reload has to
  // merge the two: the file's values below, the unwritten change on top.
  PreferenceWrite second = store.setInt("diro.second.v1", 2);
  runUntilComplete(store.reloadOnWorker());
  EXPECT_EQ(store.getInt("diro.other.v1"), 2);
  EXPECT_EQ(store.getInt("diro.second.v1"), 2);
  EXPECT_TRUE(answer(second));
  // Both changes are told with their own key, and each reload adds one entry of its own after the
  // change before it.
  EXPECT_EQ(told, (std::vector<std::string>{"diro.first.v1", "", "diro.second.v1", ""}));
  PreferenceStore reopened(file);
  EXPECT_EQ(reopened.keys(), (std::vector<std::string>{"diro.first.v1", "diro.other.v1", "diro.second.v1"}));
  EXPECT_EQ(reopened.getInt("diro.other.v1"), 2);
}

TEST_F(PreferenceStoreTest, AReloadOnAWorkerOfARefusedFileFailsAndSoDoTheAccessesAfterIt) {
  FixtureTree tree(home_.path());
  const auto file = tree.writeFile("prefs.json", R"({"diro.count.v1": 3})", 0600);
  PreferenceStore store(file);
  EXPECT_EQ(store.getInt("diro.count.v1"), 3);
  std::filesystem::permissions(file, std::filesystem::perms::others_read, std::filesystem::perm_options::add);
  EXPECT_THROW(runUntilComplete(store.reloadOnWorker()), PrivateFileError);
  // After a failed reload the value read earlier is no longer served; accesses fail until the file
  // can be read again.
  EXPECT_THROW(store.getInt("diro.count.v1"), PrivateFileError);
  EXPECT_THROW(store.setInt("diro.count.v1", 4), PrivateFileError) << "settings not read are never overwritten";
  std::filesystem::permissions(file, std::filesystem::perms::others_read, std::filesystem::perm_options::remove);
  // Restoring the mode is followed by an explicit reload, which clears the failure.
  runUntilComplete(store.reloadOnWorker());
  EXPECT_EQ(store.getInt("diro.count.v1"), 3);
}

// The writer program, its standard output read line by line.
class WriterChild {
 public:
  // Starts the writer with its standard output connected to a pipe, so that a test can follow its
  // progress and kill it at a known point.
  WriterChild(const std::filesystem::path& file, const char* mode) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the pipe's write end becomes standard output and the read end is closed. The
    // parent closes its own copy of the write end after the spawn, as reading would otherwise
    // never meet the end of the stream when the child dies.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string program = DIRO_PREFERENCE_WRITER;
    std::string path = file.string();
    std::string modeText = mode;
    // posix_spawn takes pointers to non-const text, hence the local strings; they have to live
    // until the call returns. The list ends with a null pointer.
    char* arguments[] = {program.data(), path.data(), modeText.data(), nullptr};
    // posix_spawn returns its error number instead of setting errno, so the result is kept and
    // tested after the clean-up.
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    output_ = pipeFds[0];
    if (spawned != 0) throw std::runtime_error("the writer did not start");
  }
  ~WriterChild() {
    kill();
    ::close(output_);
  }

  // The next line the program writes, or "" when none comes within `bound`.
  std::string readLine(std::chrono::milliseconds bound = std::chrono::seconds(60)) {
    // The deadline is fixed once, so output that arrives in small pieces cannot extend the total
    // wait beyond the bound.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (true) {
      const auto end = buffer_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        // One read may bring several lines. The rest stays in the buffer and is served by the next
        // calls before the pipe is read again.
        buffer_.erase(0, end + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return "";
      pollfd ready{output_, POLLIN, 0};
      if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return "";
      char chunk[256];
      const ssize_t got = ::read(output_, chunk, sizeof chunk);
      // The end of the stream and a read error also give an empty text, so a child that died early
      // fails the comparison in the test instead of blocking it.
      if (got <= 0) return "";
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  // SIGKILL cannot be caught, so the writer gets no chance to finish or tidy up. Waiting for the
  // process ensures that it is gone before the file is examined, and resetting the id makes the
  // later call from the destructor do nothing. The global kill() needs its leading colons, because
  // this method hides it.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string buffer_;
};

// The file as a JSON object, read as the store reads it; fails the test when it is torn.
Json storedObject(const std::filesystem::path& file) {
  // The bound equals the store's own read limit, so a file that the store accepts is accepted here
  // too.
  std::optional<std::string> text = readPrivateFile(file, 64u * 1024u * 1024u);
  if (!text) return Json();
  // Torn text gives a discarded value instead of an exception, and a missing file gives null.
  // Neither is an object, which is what the callers assert.
  return Json::parse(*text, nullptr, /*allow_exceptions=*/false);
}

TEST_F(PreferenceStoreTest, AWriterKilledInTheMiddleOfAWriteLeavesTheOldFile) {
  const auto file = home_ / "prefs.json";
  WriterChild writer(file, "paused");
  ASSERT_EQ(writer.readLine(), "written 1");
  // The writer's flush function prints this line at its second call and then pauses forever, so
  // the kill lands at the same point each time.
  ASSERT_EQ(writer.readLine(), "flushing 2") << "the second write has its text written, not yet in place";
  writer.kill();
  const Json stored = storedObject(file);
  ASSERT_TRUE(stored.is_object());
  // The default 0 differs from both counts, so a missing key cannot pass for the old value.
  EXPECT_EQ(stored.value("diro.count.v1", 0), 1) << "the file is the old one until the new one is complete";
}

TEST_F(PreferenceStoreTest, AWriterKilledLosesOnlyTheChangesItHadNotWritten) {
  const auto file = home_ / "prefs.json";
  WriterChild writer(file, "unsaved");
  ASSERT_EQ(writer.readLine(), "written 1");
  ASSERT_EQ(writer.readLine(), "written 2");
  // The writer stops running its main loop after holding count 3, so that change stays in memory
  // and dies with the process.
  ASSERT_EQ(writer.readLine(), "held 3");
  writer.kill();
  const Json stored = storedObject(file);
  ASSERT_TRUE(stored.is_object());
  EXPECT_EQ(stored.value("diro.count.v1", 0), 2);
}

TEST_F(PreferenceStoreTest, AWriterKilledAtAnyMomentLeavesAWholeFile) {
  // Kills land at different points of the writes: writing the text, flushing it, putting it in
  // place; for files of 1 MB (a painting) and of a few settings.
  for (const auto& [mode, size] : {std::pair<const char*, std::size_t>{"churn", 1024u * 1024u}, {"churn-small", 64u}}) {
    SCOPED_TRACE(mode);
    const auto file = home_ / mode;
    // The attempts share one file, so later writers start from whatever the previous kill left
    // behind.
    for (int attempt = 0; attempt < 10; ++attempt) {
      WriterChild writer(file, mode);
      const std::string first = writer.readLine();
      ASSERT_EQ(first.rfind("written ", 0), 0u) << first;
      // The prefix "written " is 8 characters long; the number follows it.
      const std::int64_t lastWritten = std::stoll(first.substr(8));
      // The delay grows from 0 to 18 ms, which spreads the kills over different stages of a write.
      std::this_thread::sleep_for(std::chrono::milliseconds(2 * attempt));
      writer.kill();
      const Json stored = storedObject(file);
      ASSERT_TRUE(stored.is_object()) << "attempt " << attempt << ": the file is torn";
      const std::int64_t count = stored.value("diro.count.v1", std::int64_t{0});
      // The writer goes on after its first line, so the file may hold a later count, but not an
      // earlier one.
      EXPECT_GE(count, lastWritten) << "a write that was answered is in the file";
      const std::string padding = stored.value("diro.padding.v1", std::string());
      ASSERT_EQ(padding.size(), size);
      // The writer sets count and padding in one turn, so they are written together and must
      // match. For count 27 the letter is 'a' + 27 % 26, which is 'b'; any other letter would mean
      // that two writes were mixed.
      EXPECT_EQ(padding.find_first_not_of(static_cast<char>('a' + count % 26)), std::string::npos)
          << "attempt " << attempt << ": the padding belongs to count " << count;
    }
  }
}

TEST_F(PreferenceStoreTest, MalformedFileIsMovedAsideAndTheStoreStartsEmpty) {
  FixtureTree tree(home_.path());
  const auto file = tree.writeFile("prefs.json", "{not json", 0600);
  PreferenceStore store(file);
  // The constructor does not report the malformed file. This first access finds it unreadable as
  // JSON, and the value reads as absent.
  EXPECT_EQ(store.getBool("diro.any.v1"), std::nullopt);
  auto aside = home_ / "prefs.json.corrupt";
  EXPECT_EQ(readPrivateFile(aside), "{not json") << "the unreadable content is kept";
  // Once the bad file is out of the way, the store can write a new one under the old name.
  ASSERT_TRUE(answer(store.setBool("diro.any.v1", true)));
  PreferenceStore reopened(file);
  EXPECT_EQ(reopened.getBool("diro.any.v1"), true);
}

TEST_F(PreferenceStoreTest, FileReadableByOthersIsRefused) {
  FixtureTree tree(home_.path());
  const auto file = tree.writeFile("prefs.json", "{}", 0644);
  PreferenceStore store(file);
  // Unlike malformed content, a file with too open a mode is an error and not an empty store,
  // although its text is valid JSON.
  EXPECT_THROW(store.getBool("diro.any.v1"), PrivateFileError);
  EXPECT_THROW(store.setBool("diro.any.v1", true), PrivateFileError)
      << "settings that could not be read are never overwritten";
  // The store leaves the mode as it found it instead of tightening it itself.
  EXPECT_EQ(fileMode(file), 0644);
}

}  // namespace
}  // namespace diro::platform
