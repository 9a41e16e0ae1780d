#pragma once

// The file-system error of the Dara helpers: a description, the path it concerns, and the
// operating system's word for what went wrong. It is a std::filesystem::filesystem_error, so a
// caller that only asks "was this the file system?" catches it as one; its text reads
// "<description>: <path> (<operation> failed: <reason>, errno <n>)", each part only when given.

#include <filesystem>
#include <string>

namespace diro::files {

class DiroFileSystemError : public std::filesystem::filesystem_error {
 public:
  // `operation` names the failed call ("mkdir", "rename"); `errorNumber` 0 means none.
  DiroFileSystemError(std::string description, std::string path, std::string operation = {},
                      int errorNumber = 0);

  const std::string& description() const { return description_; }
  const std::string& path() const { return path_; }
  int errorNumber() const { return errorNumber_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string description_;
  std::string path_;
  int errorNumber_;
  std::string text_;
};

// The error of a failed call that set errno, for `path`.
[[noreturn]] void throwFileSystemError(const std::string& description, const std::string& path,
                                       const std::string& operation, int errorNumber);

}  // namespace diro::files
