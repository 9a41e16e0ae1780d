/*
 * Keeps a row of tab ids with one active, in the manner of browser history: opening drops the tabs
 * after the active one, and previous() and next() only look at its neighbours.
 */
#include <diro/shell/tab_history.h>

#include <algorithm>
#include <utility>

namespace diro::shell {

std::vector<int> DiroTabHistory::restart(int home) {
  // Swaps in the new row and hands back the whole old one, an old home tab included.
  std::vector<int> kept = std::exchange(ids_, {home});
  active_ = home;
  return kept;
}

DiroTabHistory::Opening DiroTabHistory::open(int id) {
  Opening opening;
  if (std::optional<std::size_t> at = activeIndex()) {
    // With 1, 2, 3 open and 2 active, opening 4 discards 3 and leaves 1, 2, 4.
    opening.discarded.assign(ids_.begin() + static_cast<std::ptrdiff_t>(*at) + 1, ids_.end());
    ids_.erase(ids_.begin() + static_cast<std::ptrdiff_t>(*at) + 1, ids_.end());
  }
  ids_.push_back(id);
  active_ = id;
  // The home tab is never trimmed.
  while (ids_.size() > maxTabs_ && ids_.size() > 1) {
    opening.trimmed.push_back(ids_[1]);
    ids_.erase(ids_.begin() + 1);
  }
  return opening;
}

bool DiroTabHistory::select(int id) {
  if (!indexOf(id)) return false;
  active_ = id;
  return true;
}

bool DiroTabHistory::remove(int id) {
  auto at = std::find(ids_.begin(), ids_.end(), id);
  if (at == ids_.end()) return false;
  // The active id is not changed here: after the active tab is removed, previous() and next() find
  // nothing until another is selected.
  ids_.erase(at);
  return true;
}

std::optional<int> DiroTabHistory::previous() const {
  std::optional<std::size_t> at = activeIndex();
  if (!at || *at == 0) return std::nullopt;
  return ids_[*at - 1];
}

std::optional<int> DiroTabHistory::next() const {
  std::optional<std::size_t> at = activeIndex();
  if (!at || *at + 1 >= ids_.size()) return std::nullopt;
  return ids_[*at + 1];
}

std::optional<std::size_t> DiroTabHistory::activeIndex() const {
  return active_ ? indexOf(*active_) : std::nullopt;
}

std::optional<std::size_t> DiroTabHistory::indexOf(int id) const {
  auto at = std::find(ids_.begin(), ids_.end(), id);
  if (at == ids_.end()) return std::nullopt;
  return static_cast<std::size_t>(at - ids_.begin());
}

}  // namespace diro::shell
