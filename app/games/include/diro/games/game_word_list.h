#pragma once

// The word list of the three word games: the packaged text "assets/common/game_dictionary.txt"
// (words separated by any runs of white space), loaded at most once per process and shared by
// every page. A failed load stays cached too, until a retry replaces it.
//
//   std::shared_ptr<const GameWords> words = co_await GameWordList::original();
//   GameWords fours = gameWordsOfLengths(*words, {4});

#include <diro/platform/task.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

namespace diro::games {

using GameWords = std::unordered_set<std::string>;

inline constexpr const char* kGameDictionaryAsset = "assets/common/game_dictionary.txt";
// What a list without a single word fails with (a FormatError).
inline constexpr const char* kEmptyGameDictionary = "Empty game dictionary";

// The words of `text`: its pieces between runs of white space, in lower case, without
// duplicates. Throws FormatError kEmptyGameDictionary when there are none.
GameWords parseGameWords(std::string_view text);

// The words whose length, in UTF-16 code units, is one of `lengths`.
GameWords gameWordsOfLengths(const GameWords& words, std::initializer_list<int> lengths);

class GameWordList {
 public:
  // The cached load of the packaged list, started now when there is none; with `retry` the
  // cached load (pending, loaded or failed) is dropped first.
  static platform::Task<std::shared_ptr<const GameWords>> original(bool retry = false);
  // Forgets the cached load, so that each test starts from a process that has read nothing.
  static void forgetForTesting();
};

}  // namespace diro::games
