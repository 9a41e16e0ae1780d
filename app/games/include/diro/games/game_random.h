#pragma once

// The random generator that the seven-game page makes once, without a fixed seed, and shares
// with the engines of its games for the page's whole life.

#include <random>

namespace diro::games {

using GameRandom = std::mt19937;

// A generator seeded from the system's entropy source.
inline GameRandom unseededGameRandom() {
  std::random_device entropy;
  std::seed_seq seed{entropy(), entropy(), entropy(), entropy()};
  return GameRandom(seed);
}

}  // namespace diro::games
