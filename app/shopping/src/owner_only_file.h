#pragma once

// Replaces a file whole: the content goes to `<target>.pending`, created afresh with mode 600
// (an earlier temporary file is removed first, whatever it was), flushed to disk and renamed
// over the target, so the target never holds a partial file and is never readable by others.

#include <filesystem>
#include <string>
#include <string_view>

namespace diro::shopping::detail {

struct OwnerOnlyFileFailures {
  // The temporary file could not be created with mode 600.
  std::string notSecured;
  // Writing, flushing or renaming it failed.
  std::string notWritten;
};

// Creates the target's directory (default permissions) and replaces the target.
// FileSystemError with one of the failures' sentences; the target is then as it was.
void replaceOwnerOnlyFile(const std::filesystem::path& target, std::string_view content,
                          const OwnerOnlyFileFailures& failures);

}  // namespace diro::shopping::detail
