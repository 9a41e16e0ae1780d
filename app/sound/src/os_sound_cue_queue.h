#pragma once

// The engine's short queue of cues waiting to play: first in, first out, at most 16, one cue
// per event, and room made for louder events by dropping quieter ones.

#include <diro/platform/completer.h>
#include <diro/sound/os_sound_event.h>
#include <diro/sound/os_sound_manifest.h>
#include <diro/sound/os_sound_theme.h>

#include <cstdint>
#include <deque>
#include <optional>

namespace diro::sound::detail {

struct PendingCue {
  DiroOsSoundEvent event;
  // Plays exactly this file: no variation choice.
  std::optional<DiroOsSoundAsset> explicitAsset;
  std::optional<DiroOsSoundTheme> themeOverride;
  // The essential-test run the cue belongs to.
  std::optional<std::uint64_t> essentialGeneration;
  // What a waiting caller holds; completed once.
  std::optional<platform::Completer<bool>> completion;

  void complete(bool played) {
    if (completion) completion->tryComplete(played);
  }
};

class CueQueue {
 public:
  static constexpr std::size_t kCapacity = 16;

  // Accepts the cue, or refuses it and completes it with false. `playing`: the event that
  // plays now, if any.
  bool offer(PendingCue cue, std::optional<DiroOsSoundEvent> playing);
  std::optional<PendingCue> takeFirst();
  // Completes every queued cue with false and empties the queue.
  void dropAll();
  // The same for the cues of essential-test runs.
  void dropEssential();

  std::size_t size() const { return cues_.size(); }
  bool empty() const { return cues_.empty(); }

 private:
  std::deque<PendingCue> cues_;
};

}  // namespace diro::sound::detail
