/*
 * Holds the outcome of a correction as a value that can be compared and hashed. The edits sit
 * behind a shared pointer to a constant list, yet equality and hash both look at the contents, so
 * separately built results with the same fields match.
 */
#include <diro/correction/wendril_result.h>

#include <functional>

namespace diro::correction {
namespace {

std::size_t combine(std::size_t seed, std::size_t value) {
  // Mixing in shifted copies of the seed makes order count, so swapped values generally give
  // another hash, which plain XOR would not.
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

DiroWendrilResult::DiroWendrilResult(int textLength, std::vector<DiroWendrilEdit> edits,
                                     bool hasPendingWork, bool valid)
    : textLength_(textLength),
      edits_(std::make_shared<const std::vector<DiroWendrilEdit>>(std::move(edits))),
      hasPendingWork_(hasPendingWork),
      valid_(valid) {}

bool DiroWendrilResult::operator==(const DiroWendrilResult& other) const {
  return textLength_ == other.textLength_ && hasPendingWork_ == other.hasPendingWork_ &&
         valid_ == other.valid_ && *edits_ == *other.edits_;
}

// Covers the same four fields as operator==; a field hashed here but not compared there would let
// equal results hash differently.
std::size_t DiroWendrilResult::hash() const {
  std::size_t editsHash = 0;
  for (const DiroWendrilEdit& edit : *edits_) editsHash = combine(editsHash, std::hash<DiroWendrilEdit>()(edit));
  std::size_t seed = std::hash<int>()(textLength_);
  seed = combine(seed, std::hash<bool>()(hasPendingWork_));
  seed = combine(seed, std::hash<bool>()(valid_));
  return combine(seed, editsHash);
}

}  // namespace diro::correction

std::size_t std::hash<diro::correction::DiroWendrilEdit>::operator()(
    const diro::correction::DiroWendrilEdit& edit) const noexcept {
  using diro::correction::combine;
  return combine(combine(std::hash<int>()(edit.start), std::hash<int>()(edit.end)),
                 std::hash<std::string>()(edit.replacement));
}
