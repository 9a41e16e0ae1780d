#pragma once

// DiroSoundOwner: tells the application's own playing streams apart from everybody else's, so
// that the speaker-contour filter moves only ours. A stream is ours when it is of one of three
// kinds (the application's own process with a media role; one of its OS sound paplay runs,
// which carry the audio application id and its process id; a media child such as ffplay) AND
// its process descends from the application, found by walking /proc/<pid>/stat upwards. The
// identity names the stream's process by id and start time, read twice, so that a process that
// ended and whose id was reused is never taken for ours. Every doubt makes a stream foreign.

#include <diro/platform/json.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace diro::sound {

// The reverse-domain id the application puts, with "." and its process id, into the
// "application.id" property of its OS sound streams (a build setting).
std::string_view diroAudioApplicationId();

// Whether the stream is one of the OS sound paplay runs of the application with that process
// id, by its properties ("paplay", the audio application id and the process id, role "event").
bool isOsSoundStreamOf(const platform::Json& sinkInput, int processId);

struct DiroSoundOwnerSetup {
  // Where the process files are; tests point it at a fixture tree.
  std::filesystem::path procRoot = "/proc";
  // Reads a whole file as text and throws when it cannot; defaults to reading it as it is.
  std::function<std::string(const std::filesystem::path&)> readFile;
};

class DiroSoundOwner {
 public:
  using FileReader = std::function<std::string(const std::filesystem::path&)>;
  using Setup = DiroSoundOwnerSetup;

  explicit DiroSoundOwner(int processId, Setup setup = {});

  int processId() const { return processId_; }

  // "<stream's process id>:<its start time>" for a stream of this application; none otherwise.
  std::optional<std::string> identity(const platform::Json& sinkInput) const;

 private:
  std::optional<std::string> startTimeIfDescendant(int streamProcess) const;

  int processId_;
  std::filesystem::path procRoot_;
  FileReader readFile_;
};

}  // namespace diro::sound
