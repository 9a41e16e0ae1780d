#pragma once

#include <optional>
#include <string>

namespace diro::native_apps {

// A file the media surface plays: an absolute path whose extension (after the last ".",
// in any letter case) is mp3, ogg, flac, wav, mp4 or webm, naming a readable regular file
// (symbolic links followed).
bool acceptableMediaFile(const std::string& path);

// The "file" address of an absolute path, or nothing when it cannot be made.
std::optional<std::string> fileAddressOf(const std::string& path);

}  // namespace diro::native_apps
