/*
 * Writes new content to a temporary file, flushes it and renames it over the target, in that
 * order, so the target is not replaced before the content is complete.
 */
#include "durable_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

namespace diro::sound::detail {
namespace {

namespace fs = std::filesystem;

// Writes `content` to a new file and flushes it to disk; throws filesystem_error on any failure.
void writeFlushed(const fs::path& path, std::string_view content) {
  // The "x" makes opening fail if the file already exists, so another writer's file is not
  // overwritten.
  std::unique_ptr<FILE, decltype(&std::fclose)> out(std::fopen(path.c_str(), "wbx"), &std::fclose);
  auto fail = [&path] {
    throw fs::filesystem_error("Could not write the settings file", path,
                               std::error_code(errno, std::generic_category()));
  };
  if (!out) fail();
  if (std::fwrite(content.data(), 1, content.size(), out.get()) != content.size()) fail();
  if (std::fflush(out.get()) != 0 || ::fsync(fileno(out.get())) != 0) fail();
  // Released first so that the close error can be checked without the pointer closing the file a
  // second time.
  if (std::fclose(out.release()) != 0) fail();
}

}  // namespace

void renameOver(const fs::path& from, const fs::path& to) { fs::rename(from, to); }

void replaceFileDurably(const fs::path& file, std::string_view content, int& counter, const FileRename& rename) {
  fs::create_directories(file.parent_path());
  counter += 1;
  const fs::path temporary = file.string() + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter);
  try {
    writeFlushed(temporary, content);
    rename(temporary, file);
  } catch (...) {
    // The error_code form does not throw on a failed removal, so the original error is the one
    // passed on.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw;
  }
  std::error_code ignored;
  fs::remove(temporary, ignored);
}

}  // namespace diro::sound::detail
