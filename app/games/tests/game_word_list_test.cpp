/*
 * Checks how dictionary text becomes a list of words, how words are chosen by length, and how the
 * loaded list is kept for the whole process. The loading tests point the asset bundle at a
 * temporary directory and change the file between calls to see whether the kept result or the file
 * is used.
 */
#include <diro/games/game_word_list.h>

#include <diro/platform/asset_bundle.h>
#include <diro/platform/task.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <fstream>

namespace diro::games {
namespace {

namespace fs = std::filesystem;
using platform::runUntilComplete;

TEST(GameWordsTest, PiecesBetweenRunsOfWhiteSpaceInLowerCaseWithoutRepeats) {
  EXPECT_EQ(parseGameWords("Apple  BANANA\n\tcherry "), (GameWords{"apple", "banana", "cherry"}));
  // The no-break space separates words too, so this is one word in four spellings, and lower case
  // folds them into a single entry.
  EXPECT_EQ(parseGameWords("\r\nword WORD Word\u00a0wOrd\n"), (GameWords{"word"}));
  // Entries the games can never form stay in the list.
  EXPECT_EQ(parseGameWords("don't 42"), (GameWords{"don't", "42"}));
  for (const char* blank : {"", "   \n\n  ", "\t\r\n"}) {
    // parseGameWords throws directly, while failureOf takes a task, so the call is wrapped in a
    // coroutine. The text is passed by value so that the coroutine owns it.
    EXPECT_EQ(testing::failureOf([](std::string text) -> platform::Task<void> {
                parseGameWords(text);
                co_return;
              }(blank)),
              kEmptyGameDictionary);
  }
}

TEST(GameWordsTest, LengthsCountUtf16Units) {
  // The emoji lies outside the basic plane and takes two units, so with "ab" it has length 4. The
  // accented letter takes one, which makes that word 4 as well, although it has more bytes in
  // UTF-8.
  const GameWords words = {"ab", "abc", "abcd", "caf\u00e9", "\U0001F600ab", "\U0001F600", "abcde"};
  EXPECT_EQ(gameWordsOfLengths(words, {4}), (GameWords{"abcd", "caf\u00e9", "\U0001F600ab"}));
  EXPECT_EQ(gameWordsOfLengths(words, {2, 3}), (GameWords{"ab", "abc", "\U0001F600"}));
}

class GameWordListTest : public ::testing::Test {
 protected:
  GameWordListTest() {
    GameWordList::forgetForTesting();
    platform::AssetBundle::setRootForTesting(bundle_.path());
  }
  // The list and the root outlive a single test, so both are reset here as well as at the start;
  // otherwise later tests in the process would meet them.
  ~GameWordListTest() override {
    GameWordList::forgetForTesting();
    platform::AssetBundle::setRootForTesting({});
  }
  void writeAsset(const std::string& text) {
    const fs::path file = bundle_ / kGameDictionaryAsset;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  testing::TemporaryDirectory bundle_;
};

TEST_F(GameWordListTest, TheListIsReadOncePerProcess) {
  writeAsset("code ROAD");
  const auto first = runUntilComplete(GameWordList::original());
  writeAsset("other");
  const auto second = runUntilComplete(GameWordList::original());
  EXPECT_EQ(first, second);
  EXPECT_EQ(*second, (GameWords{"code", "road"}));
  // A retry reads the asset again.
  EXPECT_EQ(*runUntilComplete(GameWordList::original(/*retry=*/true)), GameWords{"other"});
}

TEST_F(GameWordListTest, AFailedLoadStaysCachedUntilARetry) {
  EXPECT_NE(testing::failureOf(GameWordList::original()), "");  // no asset at all
  writeAsset(" \n ");
  EXPECT_NE(testing::failureOf(GameWordList::original()), "");  // still the cached failure
  EXPECT_EQ(testing::failureOf(GameWordList::original(true)), kEmptyGameDictionary);
  writeAsset("code");
  // A good file is on disk by now, but without a retry the failure from the last load is still the
  // answer.
  EXPECT_EQ(testing::failureOf(GameWordList::original()), kEmptyGameDictionary);
  EXPECT_EQ(*runUntilComplete(GameWordList::original(true)), GameWords{"code"});
}

}  // namespace
}  // namespace diro::games
