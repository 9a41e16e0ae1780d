/*
 * Runs the progress store against real files in a temporary directory and compares both the
 * records it returns and the exact text it leaves on disk. Reads and writes are tasks that can be
 * started before earlier ones finish, so several tests start a few together to check their order.
 * Refusals and file errors are expected to arrive through the task, and a failed write must leave
 * the old file as it was.
 */
#include <diro/games/game_progress_store.h>

#include <diro/platform/task.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

namespace diro::games {
namespace {

namespace fs = std::filesystem;
using platform::runUntilComplete;
using testing::failureOf;
using testing::startTask;

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string, so a
// missing file shows up as a failed comparison.
std::string contentOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An output stream makes no directories, hence the first step. The stream is a temporary that
// closes at the end of its statement, so the content is on disk before the store looks at it.
void writeFile(const fs::path& file, const std::string& content) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

// home_ has to stay above store_: members are initialised in the order of declaration, and the
// store's path is built from it. GoogleTest makes a new fixture for each test, so no records carry
// over.
class GameProgressStoreTest : public ::testing::Test {
 protected:
  testing::TemporaryDirectory home_;
  GameProgressStore store_{home_ / "diro/games"};
};

TEST_F(GameProgressStoreTest, TheFileTakesOnlyGrowingWholeRecordsOfTheEightKeys) {
  struct Case {
    const char* name;
    std::optional<std::string> before;  // the file's content, none for no file
    std::vector<std::pair<std::string, std::int64_t>> records;
    std::string after;
  };
  // The zero case shows that an absent key is not the same as a record of 0: the value is written,
  // whereas an equal value for a key already present is not. A real number such as 12.0 is
  // dropped, not converted to 12.
  const std::vector<Case> cases = {
      {"no file, a first record", std::nullopt, {{"memory_best", 3}},
       R"({"version":1,"records":{"memory_best":3}})"},
      {"zero for an absent key is written", std::nullopt, {{"chess_wins", 0}},
       R"({"version":1,"records":{"chess_wins":0}})"},
      {"real numbers and texts are dropped at the next write",
       R"({"version":1,"records":{"memory_best":12.0,"vozozev_best":"12","weapons_best":4}})",
       {{"alphabet_wins", 1}}, R"({"version":1,"records":{"weapons_best":4,"alphabet_wins":1}})"},
      {"unknown keys and negative values are dropped",
       R"({"version":1,"records":{"high_score":9,"memory_best":-2,"vezov_level":3}})",
       {{"vezov_best", 7}}, R"({"version":1,"records":{"vezov_level":3,"vezov_best":7}})"},
      {"a raised key keeps its place, a new one goes last",
       R"({"version":1,"records":{"vozozev_best":9,"memory_best":2}})",
       {{"memory_best", 5}, {"caterpillar_best", 1}},
       R"({"version":1,"records":{"vozozev_best":9,"memory_best":5,"caterpillar_best":1}})"},
      {"5 then 3 leaves 5", std::nullopt, {{"memory_best", 5}, {"memory_best", 3}},
       R"({"version":1,"records":{"memory_best":5}})"},
      {"3 then 5 leaves 5", std::nullopt, {{"memory_best", 3}, {"memory_best", 5}},
       R"({"version":1,"records":{"memory_best":5}})"},
      {"an equal value writes nothing", R"({ "version": 1, "records": { "memory_best": 4 } })",
       {{"memory_best", 4}}, R"({ "version": 1, "records": { "memory_best": 4 } })"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one store, so the file left by the previous case has to go first; a case
    // without content must start with no file.
    fs::remove_all(store_.directory());
    if (c.before) writeFile(store_.file(), *c.before);
    // Queued back to back: each write reads the file the one before it left.
    std::vector<testing::StartedTask<void>> writes;
    for (const auto& [key, value] : c.records) writes.push_back(startTask(store_.record(key, value)));
    for (const auto& write : writes) {
      ASSERT_TRUE(write.finish());
      EXPECT_EQ(write.failure(), "");
    }
    // The text is compared byte for byte. In the case of the equal value the blanks inside the
    // braces survive, which shows that the file was not written again.
    EXPECT_EQ(contentOf(store_.file()), c.after);
    // The new content goes through a neighbouring file with this ending, which must not be left
    // behind.
    EXPECT_FALSE(fs::exists(store_.file().string() + ".pending"));
  }
}

TEST_F(GameProgressStoreTest, ReadingKeepsTheValidRecordsAndEachCallerGetsItsOwnCopy) {
  // No file is an ordinary beginning, not a failure: it reads as no records.
  EXPECT_TRUE(runUntilComplete(store_.read()).empty());
  writeFile(store_.file(),
            R"({"version":1,"records":{"memory_best":12.0,"alphabet_wins":"12","vezov_level":4,)"
            R"("vezov_best":-1,"bonus":3,"chess_wins":0}})");
  auto first = startTask(store_.read());
  auto second = startTask(store_.read());
  ASSERT_TRUE(first.finish() && second.finish());
  const GameRecords expected = {{"vezov_level", 4}, {"chess_wins", 0}};
  EXPECT_EQ(*first.state->value, expected);
  // Both reads were started before either was finished. If they handed out one shared container,
  // emptying the first would empty the second.
  first.state->value->clear();
  EXPECT_EQ(*second.state->value, expected);
}

TEST_F(GameProgressStoreTest, AFileOfAnotherShapeFailsEveryReadAndWriteAndStaysAsItWas) {
  struct Case {
    const char* content;
    const char* failure;
  };
  const Case cases[] = {
      {R"({"version":2,"records":{"memory_best":3}})", kInvalidGameRecords},
      {R"({"version":1,"records":[]})", kInvalidGameRecords},
      {R"({"version":1})", kInvalidGameRecords},
      {R"([1,2])", kInvalidGameRecords},
      {R"({"version":"1","records":{}})", kInvalidGameRecords},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    writeFile(store_.file(), c.content);
    EXPECT_EQ(failureOf(store_.read()), c.failure);
    // The value 9 is valid and higher than the stored one, yet it must not overwrite a file whose
    // shape or version the store does not know.
    EXPECT_EQ(failureOf(store_.record("memory_best", 9)), c.failure);
    EXPECT_EQ(contentOf(store_.file()), c.content);
  }
  // Text that is not JSON fails with the parser's own sentence, and the next write, once the
  // file is mended, goes through: a failed write blocks none after it.
  writeFile(store_.file(), "{\"version\":1,");
  EXPECT_NE(failureOf(store_.read()), "");
  EXPECT_NE(failureOf(store_.record("memory_best", 9)), "");
  EXPECT_EQ(contentOf(store_.file()), "{\"version\":1,");
  writeFile(store_.file(), R"({"version":1,"records":{}})");
  EXPECT_EQ(failureOf(store_.record("memory_best", 9)), "");
  EXPECT_EQ(runUntilComplete(store_.read()), (GameRecords{{"memory_best", 9}}));
}

TEST_F(GameProgressStoreTest, AnUnknownKeyOrANegativeValueIsRefusedThroughTheTaskAndQueuesNothing) {
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::int64_t>>{
           {"memory_best", -1}, {"high_score", 3}, {"", 0}, {"Memory_best", 1}}) {
    SCOPED_TRACE(key);
    // The optional lets the call to record() be checked apart from the wait: the call itself must
    // not throw, and the error comes out when the task is run.
    std::optional<platform::Task<void>> refused;
    EXPECT_NO_THROW(refused.emplace(store_.record(key, value)));
    EXPECT_EQ(failureOf(std::move(*refused)), kInvalidGameRecord);
  }
  // Not even the directory was made, so the refusal comes before any work on the disk.
  EXPECT_FALSE(fs::exists(store_.directory()));
}

TEST_F(GameProgressStoreTest, AReadStartedAfterAWriteSeesIt) {
  writeFile(store_.file(), R"({"version":1,"records":{"memory_best":1}})");
  // A read already in flight is not joined once a write has been queued after it.
  auto before = startTask(store_.read());
  auto write = startTask(store_.record("memory_best", 7));
  auto after = startTask(store_.read());
  ASSERT_TRUE(before.finish() && write.finish() && after.finish());
  // The value of the first read is left unchecked; what matters is that the read started after the
  // write does not reuse its older result.
  EXPECT_EQ(*after.state->value, (GameRecords{{"memory_best", 7}}));
  EXPECT_EQ(runUntilComplete(store_.read()), (GameRecords{{"memory_best", 7}}));
}

TEST_F(GameProgressStoreTest, AWriteThatCannotReplaceTheFileFailsAndLeavesIt) {
  // A directory where the temporary file would go: the write cannot be made.
  writeFile(store_.file(), R"({"version":1,"records":{"memory_best":1}})");
  // Creating the directory under the temporary name also leaves the real file readable, so the
  // next lines can show that it kept its old record.
  fs::create_directories(store_.file().string() + ".pending");
  EXPECT_NE(failureOf(store_.record("memory_best", 2)), "");
  EXPECT_EQ(contentOf(store_.file()), R"({"version":1,"records":{"memory_best":1}})");
  fs::remove(store_.file().string() + ".pending");
  // The directory cannot be made where a file stands.
  GameProgressStore blocked(home_ / "plain-file/diro/games");
  writeFile(home_ / "plain-file", "x");
  EXPECT_NE(failureOf(blocked.record("memory_best", 2)), "");
}

TEST(GameProgressDirectoryTest, TheDataHomeElseHomeElseTheWorkingDirectory) {
  struct Case {
    const char* dataHome;
    const char* home;
    const char* directory;
  };
  // An empty variable counts as an unset one in both places. With neither set, the path is
  // relative and so depends on the working directory.
  const Case cases[] = {
      {"/data", "/home/u", "/data/diro/games"},
      {nullptr, "/home/u", "/home/u/.local/share/diro/games"},
      {"", "/home/u", "/home/u/.local/share/diro/games"},
      {nullptr, nullptr, "./.local/share/diro/games"},
      {nullptr, "", "./.local/share/diro/games"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    testing::ScopedEnvironment dataHome("XDG_DATA_HOME", c.dataHome);
    testing::ScopedEnvironment home("HOME", c.home);
    EXPECT_EQ(GameProgressStore::directoryFromEnvironment(), fs::path(c.directory));
    EXPECT_EQ(GameProgressStore(GameProgressStore::directoryFromEnvironment()).file(),
              fs::path(c.directory) / "progress.json");
  }
}

}  // namespace
}  // namespace diro::games
