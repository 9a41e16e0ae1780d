#pragma once

// The memory game's rules: five lights (0 to 4) flash a sequence, the player repeats it, and
// each completed round appends one more light drawn uniformly from the five. The page plays the
// sequence back and takes the presses; the rules only keep the sequence and judge each press.

#include <diro/games/game_random.h>

#include <vector>

namespace diro::games {

enum class MemoryResult { ignored, correct, roundComplete, wrong };

class MemoryRules {
 public:
  static constexpr int kLights = 5;

  // `random` is the page's generator; it must outlive the rules.
  explicit MemoryRules(GameRandom& random) : random_(random) {}

  // A new game: score 0, no input taken, a sequence of one new light.
  void begin();
  // Input starts again from the first light of the sequence (none is taken while it is empty).
  void readyForInput();
  // Takes no presses until readyForInput (the page does this while it plays the sequence).
  void holdInput() { acceptingInput_ = false; }
  // Judges one press. A completed sequence sets the score to its length and appends a light.
  MemoryResult tap(int light);

  const std::vector<int>& sequence() const { return sequence_; }
  // Length of the last sequence repeated completely in this game.
  int score() const { return score_; }
  int inputIndex() const { return inputIndex_; }
  bool acceptingInput() const { return acceptingInput_; }

 private:
  void appendLight();

  GameRandom& random_;
  std::vector<int> sequence_;
  int score_ = 0;
  int inputIndex_ = 0;
  bool acceptingInput_ = false;
};

}  // namespace diro::games
