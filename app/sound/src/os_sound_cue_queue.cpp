/*
 * Decides which cues wait, testing for duplicates first, then preempting, then checking capacity.
 * A cue that is refused or dropped is completed with false, so a waiting caller gets its answer. A
 * cue handed out by takeFirst is still open, and its taker must complete it.
 */
#include "os_sound_cue_queue.h"

#include <algorithm>

namespace diro::sound::detail {

bool CueQueue::offer(PendingCue cue, std::optional<DiroOsSoundEvent> playing) {
  const auto sameEvent = [&cue](const PendingCue& queued) { return queued.event == cue.event; };
  if (playing == cue.event || std::any_of(cues_.begin(), cues_.end(), sameEvent)) {
    cue.complete(false);
    return false;
  }
  const DiroOsSoundPolicy rule = policy(cue.event);
  const int cueRank = rank(rule.priority);
  // Happens even when there is room: a preempting cue of rank 2 removes ranks 0 and 1 and leaves
  // other cues of rank 2.
  if (rule.preemptsLowerPriorities) {
    std::erase_if(cues_, [cueRank](PendingCue& queued) {
      if (rank(policy(queued.event).priority) >= cueRank) return false;
      queued.complete(false);
      return true;
    });
  }
  if (cues_.size() >= kCapacity) {
    // The quietest cue, the earliest of equals, gives way only to a louder one.
    auto quietest = std::min_element(cues_.begin(), cues_.end(), [](const PendingCue& a, const PendingCue& b) {
      return rank(policy(a.event).priority) < rank(policy(b.event).priority);
    });
    // If the lowest waiting rank is 1, a newcomer of rank 1 is refused and one of rank 2 takes the
    // place.
    if (rank(policy(quietest->event).priority) >= cueRank) {
      cue.complete(false);
      return false;
    }
    quietest->complete(false);
    cues_.erase(quietest);
  }
  cues_.push_back(std::move(cue));
  return true;
}

std::optional<PendingCue> CueQueue::takeFirst() {
  if (cues_.empty()) return std::nullopt;
  PendingCue first = std::move(cues_.front());
  cues_.pop_front();
  return first;
}

void CueQueue::dropAll() {
  // Moved out first, so the queue is already empty when the completions run.
  std::deque<PendingCue> dropped = std::move(cues_);
  cues_.clear();
  for (PendingCue& cue : dropped) cue.complete(false);
}

void CueQueue::dropEssential() {
  std::erase_if(cues_, [](PendingCue& queued) {
    if (!queued.essentialGeneration) return false;
    queued.complete(false);
    return true;
  });
}

}  // namespace diro::sound::detail
