#pragma once

#include <diro/platform/task.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace diro::devices {

// Reads a small text file (a /proc or /sys file, the release file) on a background worker:
// at most `limit` + 1 bytes are requested. Nothing when the file is larger than `limit`, is
// missing, unreadable or not a regular file, or is not valid UTF-8. With `trim`, leading and
// trailing white space is removed.
platform::Task<std::optional<std::string>> readBoundedTextFile(std::filesystem::path path,
                                                               std::size_t limit, bool trim);

// The checks on bytes already read: strict UTF-8 (NUL characters allowed), then the trim.
std::optional<std::string> boundedTextFromBytes(std::string bytes, bool trim);

}  // namespace diro::devices
