/*
 * Draws random indices from a bag kept per key, refilling it when it is empty.
 */
#include "os_sound_shuffle_bags.h"

namespace diro::sound::detail {

std::size_t ShuffleBags::next(const std::string& key, std::size_t n) {
  std::vector<std::size_t>& bag = bags_[key];
  if (bag.empty()) {
    for (std::size_t index = 0; index < n; ++index) bag.push_back(index);
  }
  std::size_t pick = random_(bag.size());
  auto last = lastChoice_.find(key);
  // With bag 0, 1, 2 and last choice 2, picking position 2 wraps to 0; a lone index has no
  // alternative and may repeat.
  if (bag.size() >= 2 && last != lastChoice_.end() && bag.at(pick) == last->second) pick = (pick + 1) % bag.size();
  const std::size_t chosen = bag.at(pick);
  bag.erase(bag.begin() + static_cast<std::ptrdiff_t>(pick));
  lastChoice_[key] = chosen;
  return chosen;
}

}  // namespace diro::sound::detail
