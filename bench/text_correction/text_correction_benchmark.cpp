// Corrections per second of libvorn_wendril's rule engine on English text of 1 KiB and 64 KiB,
// without a dictionary, with a warm dictionary cache and with a cold one, next to Hunspell's
// own spell check of the same text (in-process per word, and the `hunspell -l` command).
//
// The dictionary is the build tree's bundled one (DIRO_BUNDLE_DIR in the environment names
// another bundle directory); without one the dictionary benchmarks are skipped.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bundled_dictionary.h"
#include "hunspell_dictionary.h"
#include "rule_engine.h"
#include "text_bytes.h"
#include "word_dictionary.h"

extern char** environ;

namespace {

using diro::wendril::CachedWordDictionary;
using diro::wendril::WordDictionary;

// Everyday English with the mistakes the engine is made for: misspellings, agreement, spacing,
// a run-together word and a protected token.
constexpr const char* kParagraph =
    "i think teh report are ready , but he go home early.we could of finished it tommorow "
    "if the build still work. Your welcome to check the update at https://example.org/notes "
    "before the meeting; she always write clear messages and they recieve them quickly. "
    "See you at dinnerlater  and remember the seperate calender entries for each project.\n";

std::string EnglishText(std::size_t size) {
  std::string text;
  while (text.size() < size) text += kParagraph;
  text.resize(size);
  // End on a whole word so both sizes hold only complete words.
  while (!text.empty() && text.back() != ' ' && text.back() != '\n') text.pop_back();
  return text;
}

const std::string& Text(std::size_t size) {
  static const std::string small = EnglishText(1024);
  static const std::string large = EnglishText(64 * 1024);
  return size == 1024 ? small : large;
}

#ifndef DIRO_BENCH_BUNDLE_DIR
#define DIRO_BENCH_BUNDLE_DIR ""
#endif

std::string DictionaryBase() {
  const char* bundle = std::getenv("DIRO_BUNDLE_DIR");
  const std::string directory = bundle != nullptr ? bundle : DIRO_BENCH_BUNDLE_DIR;
  return directory.empty() ? std::string() : diro::wendril::EnglishDictionaryBasePath(directory);
}

// One Hunspell handle for the whole run; opening it costs far more than any correction.
const WordDictionary* Hunspell() {
  static const std::unique_ptr<WordDictionary> hunspell = [] {
    const std::string base = DictionaryBase();
    return base.empty() ? std::unique_ptr<WordDictionary>() : std::unique_ptr<WordDictionary>(
                                                                  diro::wendril::OpenHunspellDictionary(base));
  }();
  return hunspell.get();
}

// Lets a fresh cache sit in front of the shared Hunspell handle.
class BorrowedDictionary : public WordDictionary {
 public:
  explicit BorrowedDictionary(const WordDictionary& inner) : inner_(inner) {}
  bool Contains(const std::string& word) const override { return inner_.Contains(word); }

 private:
  const WordDictionary& inner_;
};

void SetCounters(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["corrections/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}

void BM_CorrectWithoutDictionary(benchmark::State& state) {
  const std::string& text = Text(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(diro::wendril::Correct(text, 0, nullptr));
  SetCounters(state, text.size());
}
BENCHMARK(BM_CorrectWithoutDictionary)->Arg(1024)->Arg(64 * 1024);

// The steady state of the runner: the same words come back, answered from the cache.
void BM_CorrectWithWarmDictionary(benchmark::State& state) {
  if (Hunspell() == nullptr) return state.SkipWithError("no dictionary: set DIRO_BUNDLE_DIR");
  const std::string& text = Text(static_cast<std::size_t>(state.range(0)));
  CachedWordDictionary cached(std::make_unique<BorrowedDictionary>(*Hunspell()));
  diro::wendril::Correct(text, 0, &cached);
  for (auto _ : state) benchmark::DoNotOptimize(diro::wendril::Correct(text, 0, &cached));
  SetCounters(state, text.size());
}
BENCHMARK(BM_CorrectWithWarmDictionary)->Arg(1024)->Arg(64 * 1024);

// Every correction starts with empty caches: each distinct word is asked of Hunspell.
void BM_CorrectWithColdDictionary(benchmark::State& state) {
  if (Hunspell() == nullptr) return state.SkipWithError("no dictionary: set DIRO_BUNDLE_DIR");
  const std::string& text = Text(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    CachedWordDictionary cached(std::make_unique<BorrowedDictionary>(*Hunspell()));
    benchmark::DoNotOptimize(diro::wendril::Correct(text, 0, &cached));
  }
  SetCounters(state, text.size());
}
BENCHMARK(BM_CorrectWithColdDictionary)->Arg(1024)->Arg(64 * 1024);

// Yardstick: Hunspell's spell check of every word of the text in this process (what
// `hunspell -l` does once it has loaded the dictionary).
void BM_HunspellSpellEveryWord(benchmark::State& state) {
  if (Hunspell() == nullptr) return state.SkipWithError("no dictionary: set DIRO_BUNDLE_DIR");
  const std::string& text = Text(static_cast<std::size_t>(state.range(0)));
  std::vector<std::string> words;
  for (std::size_t i = 0; i < text.size();) {
    if (!diro::wendril::IsAsciiLetter(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && (diro::wendril::IsAsciiLetter(text[end]) || text[end] == '\'')) ++end;
    words.push_back(text.substr(i, end - i));
    i = end;
  }
  for (auto _ : state) {
    int unknown = 0;
    for (const std::string& word : words) unknown += Hunspell()->Contains(word) ? 0 : 1;
    benchmark::DoNotOptimize(unknown);
  }
  SetCounters(state, text.size());
}
BENCHMARK(BM_HunspellSpellEveryWord)->Arg(1024)->Arg(64 * 1024);

// Yardstick: the `hunspell -l` command on the same text, start-up and dictionary load
// included, as a program that shells out to it would pay.
void BM_HunspellCommand(benchmark::State& state) {
  const std::string base = DictionaryBase();
  if (base.empty()) return state.SkipWithError("no dictionary: set DIRO_BUNDLE_DIR");
  const std::string& text = Text(static_cast<std::size_t>(state.range(0)));
  char inputPath[] = "/tmp/wendril-bench-XXXXXX";
  const int input = mkstemp(inputPath);
  if (input < 0 || write(input, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    return state.SkipWithError("cannot write the input file");
  }
  close(input);
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inputPath, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char program[] = "/usr/bin/hunspell";
    char listFlag[] = "-l";
    char dictionaryFlag[] = "-d";
    std::string dictionary = base;
    char* argv[] = {program, listFlag, dictionaryFlag, dictionary.data(), nullptr};
    pid_t child = 0;
    int status = 0;
    if (posix_spawn(&child, program, &actions, nullptr, argv, environ) != 0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
      posix_spawn_file_actions_destroy(&actions);
      unlink(inputPath);
      return state.SkipWithError("hunspell did not run");
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  unlink(inputPath);
  SetCounters(state, text.size());
}
// The work happens in the child process: only the wall-clock time means anything.
BENCHMARK(BM_HunspellCommand)->Arg(1024)->Arg(64 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
