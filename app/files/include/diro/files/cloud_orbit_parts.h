#pragma once

// What the Dara home and the Cloud Orbit screen decide about names and files without drawing
// them: the folder a new Orbit gets, how a cloud file's size reads, which kind of icon it
// shows, and where a file name is cut when it does not fit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace diro::files {

// The folder name of a new Orbit: trimmed, every "/", "\" and NUL turned into "-"; FormatError
// "Orbit name is required" when that leaves "", "." or "..".
std::string diroSafeOrbitDirectoryName(std::string_view name);

// "0 B", "1023 B", "1.5 KB", "10 KB", "1 MB", ... "2048 TB"; a negative size reads 0 B.
std::string diroCloudFileSize(std::int64_t bytes);

enum class DiroCloudFileKind { pdf, image, audio, video, text, document };
// By the content type first, then by the extension (the text after the last dot, the whole
// name without one), both in lower case.
DiroCloudFileKind diroCloudFileKind(std::string_view contentType, std::string_view name);

// A file name that keeps its extension in view when it is shortened: the stem and the
// extension (dot included), when the last dot is neither the first nor the last character and
// the extension has at most 9 characters; nothing when the name is shortened as one text.
struct DiroNameParts {
  std::string stem;
  std::string extension;
  bool operator==(const DiroNameParts&) const = default;
};
std::optional<DiroNameParts> diroCloudOrbitNameParts(std::string_view name, bool isFile);

}  // namespace diro::files
