#pragma once

// Where the voice recorder keeps its recordings and how it finds them: the "Voice Recordings"
// folder under the user's music folder (mode 700), one private WAV file per recording (mode
// 600, created exclusively so that nothing is ever replaced), listed newest first.

#include <diro/platform/task.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace diro::sound {

// One recording file.
struct DiroVoiceRecording {
  std::string path;
  // The last segment of the path.
  std::string name;
  std::chrono::system_clock::time_point modified;
  // 44 bytes or fewer: a header without audio.
  std::uint64_t sizeBytes = 0;

  bool holdsAudio() const { return sizeBytes > kHeaderBytes; }
  static constexpr std::uint64_t kHeaderBytes = 44;
  friend bool operator==(const DiroVoiceRecording&, const DiroVoiceRecording&) = default;
};

// One OS sound heard during a capture, to be mixed into it.
struct DiroPodcastSoundEffect {
  // The absolute path of the WAV file that played.
  std::string path;
  // The level it played at, 0 to 1.
  double gain = 0;
  // From the capture's start to the moment the sound started.
  std::chrono::microseconds offset{0};
};

// The recordings folder: the MUSIC entry of the user's folders (else $HOME/Music) followed by
// "/Voice Recordings", created when missing and set to mode 700. FileSystemError "Home
// directory is unavailable." when HOME is unset, empty or relative; "Recordings directory is
// unsafe." when something other than a directory (a link included) is there.
platform::Task<std::string> diroVoiceRecordingsDirectory();

// The recordings in `directory` (files whose name ends in ".wav" in any case, links and
// folders left out), newest first; none when the folder does not exist.
platform::Task<std::vector<DiroVoiceRecording>> loadDiroVoiceRecordings(std::string directory);

// "Tarvix Voice 2026-03-07 09-05-03-042917.wav" for that local time.
std::string diroVoiceRecordingFileName(std::chrono::system_clock::time_point at);

}  // namespace diro::sound
