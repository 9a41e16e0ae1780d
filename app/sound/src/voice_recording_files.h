#pragma once

// The private file steps shared by the recorder and the mix.

#include <diro/platform/task.h>

#include <string>

namespace diro::sound::detail {

// Creates the folder (with its parents) when nothing is there, refuses anything but a folder
// (looked at without following links) and sets mode 700.
platform::Task<void> protectRecordingDirectory(std::string directory);

// Sets `mode` on `path`; FileSystemError "Recording permissions could not be set.".
void setRecordingMode(const std::string& path, unsigned mode);

// Creates the empty file at `path` with mode 600 in its protected folder, never replacing
// anything: FileSystemError "Voice recording path is already in use." when something (a
// dangling link included) is there, "Voice recording could not be protected." when the
// exclusive creation fails.
platform::Task<void> reservePrivateRecording(std::string path);

// Removes `path`, ignoring every failure.
void removeQuietly(const std::string& path);

// Whether anything is at `path`, links not followed.
bool somethingAt(const std::string& path);

}  // namespace diro::sound::detail
