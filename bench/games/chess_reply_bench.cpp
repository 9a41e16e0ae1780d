// The computer's reply in Royal Chess (RoyalChessRules::reply: Black's every move judged by a
// two half-move alpha-beta search, three half-moves in all) from three fixed positions, against
// the yardstick of a plain three half-move minimax without cut-offs over the same generator and
// evaluation, which visits every position of that depth.

#include <diro/games/royal_chess_rules.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>

namespace {

using diro::games::ChessPosition;
using diro::games::ChessSide;
using diro::games::RoyalChessRules;

// Black to move in each: after 1. e4 (the opening), a middle game with every piece type in
// play, and a rook ending.
constexpr const char* kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R b KQ - 2 9",
    "8/5pk1/6p1/8/3R4/6P1/r4PK1/8 b - - 0 40",
};

double minimax(ChessPosition& position, int depth) {
  if (depth == 0 || position.checkmate() || position.draw()) return diro::games::evaluateChessPosition(position);
  const bool maximising = position.turn() == ChessSide::black;
  double best = maximising ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  for (const auto& move : position.legalMoves()) {
    position.play(move);
    const double value = minimax(position, depth - 1);
    position.undo();
    best = maximising ? std::max(best, value) : std::min(best, value);
  }
  return best;
}

void reply(benchmark::State& state) {
  const ChessPosition start = ChessPosition::fromFen(kPositions[state.range(0)]);
  for (auto _ : state) {
    RoyalChessRules rules(start);
    benchmark::DoNotOptimize(rules.reply());
  }
}

void plainMinimax(benchmark::State& state) {
  ChessPosition position = ChessPosition::fromFen(kPositions[state.range(0)]);
  for (auto _ : state) benchmark::DoNotOptimize(minimax(position, 3));
}

}  // namespace

BENCHMARK(plainMinimax)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(reply)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
