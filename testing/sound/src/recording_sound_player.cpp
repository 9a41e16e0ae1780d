/*
 * Records each play before deciding its outcome: a listed path throws, a held play waits, and the
 * others end at once. The waiting plays end oldest first, one per releaseOne call.
 */
#include <diro/testing/recording_sound_player.h>

#include <stdexcept>

namespace diro::testing {

std::function<platform::Task<void>(std::string, double)> RecordingSoundPlayer::player() {
  // The function captures this, so the player must outlive it.
  return [this](std::string path, double gain) { return play(std::move(path), gain); };
}

platform::Task<void> RecordingSoundPlayer::play(std::string path, double gain) {
  calls.push_back(Call{path, gain});
  if (failingPaths.count(path) != 0) throw std::runtime_error("paplay could not play " + path);
  if (holding) {
    platform::Completer<void> done;
    held_.push_back(done);
    co_await done;
  }
}

bool RecordingSoundPlayer::releaseOne() {
  if (held_.empty()) return false;
  platform::Completer<void> next = held_.front();
  held_.pop_front();
  next.tryComplete();
  return true;
}

}  // namespace diro::testing
