/*
 * Runs a memory game in which the sequence gains one random light after each full repeat. Taps are
 * ignored until readyForInput is called for the round.
 */
#include <diro/games/memory_rules.h>

namespace diro::games {

void MemoryRules::begin() {
  score_ = 0;
  inputIndex_ = 0;
  acceptingInput_ = false;
  sequence_.clear();
  appendLight();
}

void MemoryRules::readyForInput() {
  inputIndex_ = 0;
  acceptingInput_ = !sequence_.empty();
}

MemoryResult MemoryRules::tap(int light) {
  if (!acceptingInput_) return MemoryResult::ignored;
  if (light != sequence_[static_cast<std::size_t>(inputIndex_)]) {
    acceptingInput_ = false;
    return MemoryResult::wrong;
  }
  ++inputIndex_;
  if (inputIndex_ < static_cast<int>(sequence_.size())) return MemoryResult::correct;
  // The score is the length just repeated, taken before the next light is added: three lights give
  // 3.
  score_ = static_cast<int>(sequence_.size());
  acceptingInput_ = false;
  appendLight();
  return MemoryResult::roundComplete;
}

void MemoryRules::appendLight() {
  std::uniform_int_distribution<int> light(0, kLights - 1);
  sequence_.push_back(light(random_));
}

}  // namespace diro::games
