#pragma once

// ZuvoAudioPlayer: the university's audio player, which plays a file through an outside player
// process and reads its duration with a probe. Only its construction is here so far: the media
// player takes its factory, and the playback itself comes with the university's audio pages.

#include <diro/platform/task.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::university {

class ZuvoAudioPlayer {
 public:
  // The duration of the file at a path; none when it cannot be told.
  using Probe = std::function<platform::Task<std::optional<std::chrono::milliseconds>>(std::string path)>;
  // Starts the outside player for the file at a path.
  using Launch = std::function<platform::Task<void>(std::string path)>;

  // Empty functions stand for the defaults.
  explicit ZuvoAudioPlayer(Probe probe = {}, Launch launch = {}) : probe_(std::move(probe)), launch_(std::move(launch)) {}

  bool usesDefaultProbe() const { return !probe_; }
  bool usesDefaultLaunch() const { return !launch_; }

 private:
  Probe probe_;
  Launch launch_;
};

// What a media player is handed to make its audio player.
using ZuvoAudioPlayerFactory = std::function<std::unique_ptr<ZuvoAudioPlayer>()>;

// The factory of the default player: its constructor with the default probe and launch.
inline ZuvoAudioPlayerFactory zuvoDefaultAudioPlayerFactory() {
  return [] { return std::make_unique<ZuvoAudioPlayer>(); };
}

}  // namespace diro::university
