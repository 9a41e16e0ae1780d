/*
 * Loads the game dictionary and shares one read-only word set between callers. The first request
 * stores a completer and starts a background load, and later requests wait on that same completer
 * until a retry or a test reset drops it. A failed load travels as part of the outcome and is
 * rethrown to each caller that awaits it.
 */
#include <diro/games/game_word_list.h>

#include <diro/platform/asset_bundle.h>
#include <diro/platform/completer.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/utf16_text.h>
#include <diro/platform/worker.h>

#include <algorithm>
#include <exception>
#include <optional>

namespace diro::games {
namespace {

struct LoadOutcome {
  std::shared_ptr<const GameWords> words;
  std::exception_ptr error;
};

std::optional<platform::Completer<LoadOutcome>>& cachedLoad() {
  static std::optional<platform::Completer<LoadOutcome>> cached;
  return cached;
}

platform::Task<void> load(platform::Completer<LoadOutcome> done) {
  LoadOutcome outcome;
  try {
    std::string text = co_await platform::AssetBundle::read(kGameDictionaryAsset);
    auto job = [text = std::move(text)] { return std::make_shared<const GameWords>(parseGameWords(text)); };
    outcome.words = co_await platform::runOnWorker(std::move(job));
  } catch (...) {
    // The load is spawned on its own, so the exception goes into the outcome, where awaitLoad can
    // find it.
    outcome.error = std::current_exception();
  }
  done.complete(std::move(outcome));
}

platform::Task<std::shared_ptr<const GameWords>> awaitLoad(platform::Completer<LoadOutcome> pending) {
  LoadOutcome outcome = co_await pending;
  if (outcome.error) std::rethrow_exception(outcome.error);
  co_return outcome.words;
}

}  // namespace

GameWords parseGameWords(std::string_view text) {
  GameWords words;
  for (const std::string& piece : platform::diroSplitAtSpaceAndMark(text)) {
    std::string word = platform::diroLowerCased(platform::diroTrimmedText(piece));
    if (!word.empty()) words.insert(std::move(word));
  }
  // A text with nothing but separators counts as a failure, so a returned set holds at least one
  // word.
  if (words.empty()) throw FormatError(kEmptyGameDictionary);
  return words;
}

GameWords gameWordsOfLengths(const GameWords& words, std::initializer_list<int> lengths) {
  GameWords chosen;
  for (const std::string& word : words) {
    // Length is counted in UTF-16 units, so a character outside the basic plane counts as two.
    if (std::find(lengths.begin(), lengths.end(), platform::utf16Length(word)) != lengths.end()) {
      chosen.insert(word);
    }
  }
  return chosen;
}

platform::Task<std::shared_ptr<const GameWords>> GameWordList::original(bool retry) {
  std::optional<platform::Completer<LoadOutcome>>& cached = cachedLoad();
  // A retry drops a finished load as well as a failed one.
  if (retry) cached.reset();
  if (!cached) {
    // Stored before the load starts, so a second request joins it.
    cached.emplace();
    platform::spawn(load(*cached), "Loading the game words");
  }
  return awaitLoad(*cached);
}

void GameWordList::forgetForTesting() { cachedLoad().reset(); }

}  // namespace diro::games
