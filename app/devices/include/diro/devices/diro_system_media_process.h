#pragma once

// The media tools (ffplay, ffprobe) that the sound system, the media players, the university's
// audio player and the church recordings start: where they are found, and how they are
// started without the runner's library variables in their environment.

#include <diro/platform/child_process.h>
#include <diro/platform/task.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace diro::devices {

// No media tool was found: "The desktop audio adapter is missing. Reinstall Kaelo Dash."
// with the tool's name as the path.
class DiroMediaToolMissing : public std::filesystem::filesystem_error {
 public:
  explicit DiroMediaToolMissing(const std::string& name);
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

struct DiroMediaToolLocations {
  // The running program's absolute path (symbolic links not resolved); empty: this program's.
  std::filesystem::path executable;
  std::filesystem::path systemDirectory = "/usr/bin";
};

// The absolute path of an existing "ffplay" or "ffprobe": the bundled "dash-media" adapter
// first, then the tool beside the program, then the system's. ArgumentError for any other
// name; DiroMediaToolMissing when none exists.
platform::Task<std::string> resolveDiroMediaTool(std::string name, DiroMediaToolLocations locations = {});

// The application's environment without LD_LIBRARY_PATH and LD_PRELOAD.
std::map<std::string, std::string> diroSystemMediaEnvironment();

// Starts `executable` with exactly diroSystemMediaEnvironment() (nothing else inherited), no
// shell; the caller owns the process and its streams (through `options`' callbacks, whose
// environment settings are replaced).
platform::Task<std::unique_ptr<platform::ChildProcess>> startDiroSystemMediaProcess(
    std::filesystem::path executable, std::vector<std::string> arguments, platform::ChildProcessOptions options = {});

}  // namespace diro::devices
