/*
 * Runs the fitness store against real files in a temporary home directory, swapping the chmod
 * program where a failure is wanted. The fixture builds stores over one shared state path, and the
 * tasks they return are driven to their end by runUntilComplete. Checks look at the disk as well
 * as at the loaded value: mode bits, leftover temporary file, exact bytes. The last tests cover
 * what a failed write leaves behind and how overlapping saves are ordered.
 */
#include <diro/wellbeing/fitness_store.h>

#include <diro/testing/fake_tools.h>
#include <diro/testing/fixture_tree.h>
#include <diro/testing/read_file.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace diro::wellbeing {
namespace {

namespace fs = std::filesystem;
using platform::runUntilComplete;

using diro::testing::readFile;

// Only the set count varies, so a state read back tells which save wrote it.
DiroFitnessState sampleState(int sets) {
  return DiroFitnessState().copyWith({.workout = std::vector{DiroWorkoutItem("air_squat", DiroRepetitions{10}, sets)}});
}

class FitnessStoreTest : public ::testing::Test {
 protected:
  FitnessStoreTest() : tree_(home_.path()) {}

  fs::path stateFile() const { return home_ / ".local/share/diro/fitness/state.json"; }
  // A fresh store over the same file on each call; only the chmod program differs.
  DiroFitnessStore store(fs::path chmod = "/bin/chmod") const {
    return DiroFitnessStore({.file = stateFile(), .dependencies = {.chmod = std::move(chmod)}});
  }
  // Turns the outcome into text, so that one comparison checks both that the load failed and with
  // which message. Exceptions other than FormatError pass through and fail the test.
  std::string loadFailure(DiroFitnessStore& fitness) const {
    try {
      runUntilComplete(fitness.load());
    } catch (const FormatError& error) {
      return error.what();
    }
    return "(loaded)";
  }

  // Must stay declared before tree_, which is constructed from its path: members are built in
  // declaration order.
  testing::TemporaryDirectory home_;
  testing::FixtureTree tree_;
  testing::FakeToolDirectory tools_;
};

TEST_F(FitnessStoreTest, TheFileLivesUnderHomeAndFallsBackToTheCurrentDirectory) {
  const char* saved = std::getenv("HOME");
  // Copied at once, because a later setenv or unsetenv may invalidate the pointer getenv returned.
  const std::string previous = saved ? saved : "";
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(DiroFitnessStoreSetup::defaultFile(), "/home/someone/.local/share/diro/fitness/state.json");
  ::unsetenv("HOME");
  EXPECT_EQ(DiroFitnessStoreSetup::defaultFile(), fs::current_path() / ".local/share/diro/fitness/state.json");
  // If HOME was unset to begin with, the unsetenv above has already restored that.
  if (saved) ::setenv("HOME", previous.c_str(), 1);
}

TEST_F(FitnessStoreTest, SavesCompactlyWithModeSixHundredAndLoadsItBack) {
  DiroFitnessStore fitness = store();
  // A missing file loads as the default state, and loading must not create it.
  EXPECT_EQ(runUntilComplete(fitness.load()), DiroFitnessState());
  EXPECT_FALSE(fs::exists(stateFile()));

  runUntilComplete(fitness.save(sampleState(3)));
  EXPECT_EQ(testing::fileMode(stateFile()), 0600);
  EXPECT_FALSE(fs::exists(stateFile().string() + ".tmp"));
  EXPECT_EQ(readFile(stateFile()), sampleState(3).toJson().dump());
  EXPECT_EQ(readFile(stateFile()).find(' '), std::string::npos);
  EXPECT_EQ(runUntilComplete(DiroFitnessStore({.file = stateFile()}).load()), sampleState(3));
}

TEST_F(FitnessStoreTest, UnacceptableFilesFailToLoadAndStayByteIdentical) {
  // In order: version 5, no version, a numeric exerciseId, JSON cut short, bytes that are not
  // UTF-8, and an array as the root.
  const char* contents[] = {
      R"({"version":5,"workout":[]})",
      R"({"workout":[]})",
      R"({"version":4,"workout":[{"exerciseId":1}]})",
      "{\"version\":4",
      "\xff\xfe",
      "[]",
  };
  for (const char* content : contents) {
    SCOPED_TRACE(content);
    tree_.writeFile(".local/share/diro/fitness/state.json", content, 0644);
    DiroFitnessStore fitness = store();
    EXPECT_EQ(loadFailure(fitness), "Your Fitness state could not be opened. Nothing was overwritten.");
    EXPECT_EQ(readFile(stateFile()), content);
  }
  // A file that is there but cannot be opened is not a missing one.
  fs::remove(stateFile());
  // The link points at its own path, so an entry exists but opening it fails with a symlink loop.
  tree_.makeSymlink(".local/share/diro/fitness/state.json", stateFile());
  DiroFitnessStore looped = store();
  EXPECT_EQ(loadFailure(looped), "Your Fitness state could not be opened. Nothing was overwritten.");
  EXPECT_TRUE(fs::is_symlink(stateFile()));

  // A directory where the file should be is not a state either.
  fs::remove(stateFile());
  fs::create_directory(stateFile());
  DiroFitnessStore fitness = store();
  EXPECT_EQ(loadFailure(fitness), "Your Fitness state could not be opened. Nothing was overwritten.");
}

TEST_F(FitnessStoreTest, AChmodThatFailsStillLandsAnOwnerOnlyFile) {
  // A leftover temporary file readable by others is taken over, not trusted.
  tree_.writeFile(".local/share/diro/fitness/state.json.tmp", "leftover", 0666);
  // This tool starts and exits with 1, which the save survives. A chmod that cannot be started at
  // all makes the save fail, as the next test shows.
  const fs::path chmod = tools_.addShellTool("chmod", "echo refused >&2\nexit 1\n");
  DiroFitnessStore fitness = store(chmod);
  runUntilComplete(fitness.save(sampleState(2)));
  EXPECT_EQ(testing::fileMode(stateFile()), 0600);
  EXPECT_EQ(runUntilComplete(fitness.load()), sampleState(2));
}

TEST_F(FitnessStoreTest, FailedWritesKeepThePreviousFileWholeAndDoNotStopLaterOnes) {
  DiroFitnessStore good = store();
  runUntilComplete(good.save(sampleState(1)));
  const std::string before = readFile(stateFile());

  DiroFitnessStore noChmod = store(tools_.directory() / "no-such-chmod");
  EXPECT_ANY_THROW(runUntilComplete(noChmod.save(sampleState(2))));
  EXPECT_EQ(readFile(stateFile()), before);
  EXPECT_FALSE(fs::exists(stateFile().string() + ".tmp"));

  // The temporary file cannot be created: the write fails, the next one on the chain lands.
  fs::create_directory(stateFile().string() + ".tmp");
  tree_.writeFile(".local/share/diro/fitness/state.json.tmp/keep", "x");
  // Both saves are requested before either is awaited, so the second is queued behind one that
  // fails. The obstacle goes away only after that failure has been seen.
  auto failing = good.save(sampleState(3));
  auto later = good.save(sampleState(4));
  EXPECT_ANY_THROW(runUntilComplete(std::move(failing)));
  EXPECT_EQ(readFile(stateFile()), before);
  fs::remove_all(stateFile().string() + ".tmp");
  runUntilComplete(std::move(later));
  EXPECT_EQ(runUntilComplete(good.load()), sampleState(4));

  // The rename fails when a directory with content stands where the file goes.
  const fs::path elsewhere = home_ / "blocked/state.json";
  tree_.writeFile("blocked/state.json/keep", "x");
  DiroFitnessStore blocked({.file = elsewhere});
  EXPECT_THROW(runUntilComplete(blocked.save(sampleState(5))), fs::filesystem_error);
  EXPECT_EQ(readFile(elsewhere / "keep"), "x");
}

TEST_F(FitnessStoreTest, WritesLandInTheOrderOfTheirCalls) {
  DiroFitnessStore fitness = store();
  auto first = fitness.save(sampleState(1));
  auto second = fitness.save(sampleState(2));
  // The later write is started first; it must still wait for the earlier one.
  bool secondDone = false;
  // The task and the flag are parameters, not captures: parameters live on in the coroutine frame,
  // while the closure is destroyed at the end of this statement. The flag is a reference, so
  // secondDone must outlive the coroutine.
  platform::spawn([](platform::Task<void> write, bool& done) -> platform::Task<void> {
    co_await std::move(write);
    done = true;
  }(std::move(second), secondDone));
  runUntilComplete(std::move(first));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return secondDone; }, std::chrono::seconds(10)));
  // Had the writes run in the order they were started, the first save would have landed last and
  // this would read one set.
  EXPECT_EQ(runUntilComplete(fitness.load()), sampleState(2));
}

}  // namespace
}  // namespace diro::wellbeing
