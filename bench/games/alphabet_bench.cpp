// Bet's move (AlphabetRules::cpuMove) over 3,000 four-letter words on three grids: empty, half
// full (21 of 42 cells) and nearly full (40 of 42), each against one word scan (checkWord) of
// the same grid, which is what the move repeats for every letter it tries on every free cell.

#include <diro/games/alphabet_rules.h>

#include <benchmark/benchmark.h>

#include <random>
#include <stdexcept>

namespace {

using diro::games::AlphabetRules;
using diro::games::GameWords;

constexpr int kWords = 3000;

std::shared_ptr<const GameWords> words() {
  static const std::shared_ptr<const GameWords> made = [] {
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> letter(0, 25);
    GameWords set;
    while (static_cast<int>(set.size()) < kWords) {
      std::string word;
      for (int i = 0; i < 4; ++i) word.push_back(static_cast<char>('a' + letter(random)));
      set.insert(word);
    }
    return std::make_shared<const GameWords>(std::move(set));
  }();
  return made;
}

// A grid with `letters` letters placed in reading order from the centre outwards by both sides
// in turn, none of them forming a word; Bet is to move.
AlphabetRules grid(int letters) {
  AlphabetRules rules(words());
  std::vector<AlphabetRules::Cell> cells;
  for (int row = 0; row < AlphabetRules::kRows; ++row) {
    for (int column = 0; column < AlphabetRules::kColumns; ++column) cells.push_back({row, column});
  }
  std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
    return std::abs(a.first - 3) + std::abs(a.second - 3) < std::abs(b.first - 3) + std::abs(b.second - 3);
  });
  int placed = 0;
  for (const auto& [row, column] : cells) {
    if (placed == letters) break;
    rules.setTurn(placed % 2);
    bool done = false;
    for (char letter : std::vector<char>(rules.pool(placed % 2))) {
      AlphabetRules trial = rules;
      if (trial.place(row, column, std::string(1, letter)) && !trial.winningWord()) {
        rules = std::move(trial);
        done = true;
        break;
      }
    }
    if (!done) throw std::logic_error("No letter fits without a word.");
    ++placed;
  }
  rules.setTurn(1);
  if (rules.over()) throw std::logic_error("The grid is over.");
  return rules;
}

void cpuMove(benchmark::State& state) {
  const AlphabetRules start = grid(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    AlphabetRules rules = start;
    rules.cpuMove();
    benchmark::DoNotOptimize(rules.turn());
  }
}

void checkWord(benchmark::State& state) {
  AlphabetRules rules = grid(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(rules.checkWord());
}

// The copy of the rules that every move also makes, for reading the move's own share.
void copyRules(benchmark::State& state) {
  const AlphabetRules start = grid(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    AlphabetRules rules = start;
    benchmark::DoNotOptimize(rules.turn());
  }
}

}  // namespace

BENCHMARK(checkWord)->Arg(0)->Arg(21)->Arg(40);
BENCHMARK(cpuMove)->Arg(0)->Arg(21)->Arg(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(copyRules)->Arg(0)->Arg(21)->Arg(40);
