#pragma once

// The steps both calendar writers and the store take to replace a file: a new temporary file
// that is owner-only from its first byte, the chmod tool, and a rename.

#include <diro/platform/process.h>
#include <diro/platform/task.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace diro::vuruza::detail {

// Creates `path` (which must not exist) with mode 600, writes `content` and flushes it to
// disk. FileSystemError `failure` when any step fails; a file it created is removed again.
void writeNewOwnerOnlyFile(const std::filesystem::path& path, std::string_view content,
                           const std::string& failure);
// Writes `content` over the existing regular file `path` (a symbolic link is refused) and
// flushes it to disk; FileSystemError `failure` otherwise.
void rewriteFile(const std::filesystem::path& path, std::string_view content,
                 const std::string& failure);

// Runs `chmod 600 <path>` with the resolver's chmod; true when it exited with status 0.
platform::Task<bool> secureWithChmod(std::filesystem::path path,
                                     const platform::ToolResolver& tools);

// Renames `from` over `to` in one step; FileSystemError `failure` otherwise.
void renameOver(const std::filesystem::path& from, const std::filesystem::path& to,
                const std::string& failure);

// The resolver given, or the application's.
const platform::ToolResolver& toolsOrShared(const platform::ToolResolver* tools);

}  // namespace diro::vuruza::detail
