#pragma once

// The podcast mix: OS sounds heard during a capture are added into the recorded voice at the
// moments they started. Only 48 kHz mono 16-bit PCM WAV is accepted, for the recording and for
// every effect. The recording is streamed in 64 KiB chunks into a private work file beside it
// (path + ".effects") and replaced by one rename at the end, so a failure at any step leaves
// the recording as it was and no work file behind. Effect files are read once each, 200 MB at
// most together.

#include <diro/platform/task.h>
#include <diro/sound/voice_recordings.h>

#include <cstdint>
#include <string>
#include <vector>

namespace diro::sound {

inline constexpr int kDiroPodcastSampleRate = 48000;
inline constexpr std::size_t kDiroPodcastMaxEffects = 512;
inline constexpr std::uint64_t kDiroPodcastEffectBudget = 200000000;

// ArgumentError "Invalid podcast mix request" / "Invalid podcast sound effect"; FormatError for
// a file that is not the accepted WAV ("Podcast audio is not a WAV file", "Podcast WAV
// container is truncated", "Podcast WAV chunk exceeds its container", "Podcast WAV format is
// truncated", "Podcast WAV must be 48 kHz mono PCM16", "Podcast WAV data is truncated") or for
// effects over the budget ("Podcast effects exceed the sound package"); FileSystemError "Podcast
// mix path is already in use" when the work file exists. Nothing to mix touches no file.
platform::Task<void> mixDiroPodcastSoundEffects(std::string path, std::vector<DiroPodcastSoundEffect> effects);

// The sample of a 48 kHz recording at which `offset` falls, halves going up.
std::uint64_t diroPodcastSampleAt(std::chrono::microseconds offset);

}  // namespace diro::sound
