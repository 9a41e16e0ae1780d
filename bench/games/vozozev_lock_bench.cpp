// One Vozozev lock (the piece written into the board, full rows and the two- and three-letter
// words searched across and down, the next piece spawned) on the largest full-screen field,
// 256 x 192, against the same lock on the compact 10 x 18 board. Both boards are filled to
// half their height with letters that form no word and no full row, so every lock searches
// the whole filled half and leaves the board as it found it.

#include <diro/games/vozozev_rules.h>

#include <benchmark/benchmark.h>

#include <random>

namespace {

using diro::games::GameRandom;
using diro::games::GameWords;
using diro::games::VozozevPiece;
using diro::games::VozozevRules;

// 1,000 random words, 200 of two letters and 800 of three, none with the letters the boards
// hold.
std::shared_ptr<const GameWords> words() {
  static const std::shared_ptr<const GameWords> made = [] {
    std::mt19937 random(7);
    const std::string letters = "abcdefghiklmnoprstuvwy";
    std::uniform_int_distribution<std::size_t> letter(0, letters.size() - 1);
    GameWords set;
    while (set.size() < 1000) {
      std::string word(set.size() < 200 ? 2 : 3, ' ');
      for (char& c : word) c = letters[letter(random)];
      set.insert(word);
    }
    return std::make_shared<const GameWords>(std::move(set));
  }();
  return made;
}

void lock(benchmark::State& state) {
  const int columns = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
  GameRandom random(11);
  VozozevRules rules(words(), random, columns, rows, false);
  rules.begin();
  const char filler[] = "QXZJ";
  // The lower half filled but for the last column, so no row is ever full.
  for (int row = rows / 2; row < rows; ++row) {
    for (int column = 0; column + 1 < columns; ++column) rules.setBoardAt(row, column, filler[(row + column) % 4]);
  }
  const VozozevPiece square(VozozevPiece::shapes()[0], {'Q', 'X', 'Z', 'J'}, rows / 2 - 2, 0, 1);
  for (auto _ : state) {
    rules.setPiece(square);
    rules.tick();  // cannot fall: locks
    for (int row = rows / 2 - 2; row < rows / 2; ++row) {
      rules.setBoardAt(row, 0, '\0');
      rules.setBoardAt(row, 1, '\0');
    }
    benchmark::DoNotOptimize(rules.score());
  }
}

}  // namespace

BENCHMARK(lock)->Args({10, 18})->Args({256, 192})->Unit(benchmark::kMicrosecond);
