#pragma once

// Replacing a small settings file so that a reader sees the old or the new content, never a
// part: the content goes, flushed to disk, into "<file>.tmp.<pid>.<counter>" beside the file,
// which is then renamed over it. On any failure the temporary file is removed and the error
// passed on; the old file stays.

#include <filesystem>
#include <functional>
#include <string_view>

namespace diro::sound::detail {

using FileRename = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;

// The file system's rename.
void renameOver(const std::filesystem::path& from, const std::filesystem::path& to);

// Creates the file's directory with its parents first. `counter` is increased for the name.
void replaceFileDurably(const std::filesystem::path& file, std::string_view content, int& counter,
                        const FileRename& rename);

}  // namespace diro::sound::detail
