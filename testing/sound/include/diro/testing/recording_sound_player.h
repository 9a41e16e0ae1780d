#pragma once

// A stand-in for the shell's OS sound player: it records every path and gain it is asked to
// play. A playback ends at once, or, while `holding` is set, only when the test releases it;
// a path listed in `failingPaths` fails.

#include <diro/platform/completer.h>
#include <diro/platform/task.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace diro::testing {

class RecordingSoundPlayer {
 public:
  struct Call {
    std::string path;
    double gain;
  };

  std::vector<Call> calls;
  bool holding = false;
  std::set<std::string> failingPaths;

  // The player to hand to the engine; it refers to this object.
  std::function<platform::Task<void>(std::string path, double gain)> player();

  // Ends the earliest held playback; returns false when none is held.
  bool releaseOne();
  std::size_t heldCount() const { return held_.size(); }

 private:
  platform::Task<void> play(std::string path, double gain);

  std::deque<platform::Completer<void>> held_;
};

}  // namespace diro::testing
