#pragma once

// The score file itself, read and replaced on the calling thread (the store calls these on a
// worker).

#include <diro/platform/json.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace diro::games::detail {

// The valid records of `file` in file order ({} when there is no file). Throws FormatError
// for text that is not JSON or not a version 1 object with a records object, and
// FileSystemError when the file cannot be read.
platform::OrderedJson readProgressRecords(const std::filesystem::path& file);

// Reads `file` afresh and, when `key` is absent or below `value`, writes the records with
// `key` raised (a new key goes last) to "<file>.pending", flushed to the device, and renames
// it over `file`. Fails as readProgressRecords does, or with FileSystemError; the old file
// stays as it was.
void raiseProgressRecord(const std::filesystem::path& file, const std::string& key, std::int64_t value);

}  // namespace diro::games::detail
