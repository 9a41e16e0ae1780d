#pragma once

#include <diro/testing/temporary_directory.h>

#include <filesystem>
#include <string_view>

namespace diro::testing {

// A directory of fake system tools: each is an executable script written at a tool's name.
// Point the application's ToolResolver at directory() to have it run them.
class FakeToolDirectory {
 public:
  FakeToolDirectory();

  // Writes an executable /bin/sh script named `name` whose body is `script` (no #! line).
  std::filesystem::path addShellTool(std::string_view name, std::string_view script) const;
  // Writes an executable file with exactly `content` (include the #! line yourself).
  std::filesystem::path addTool(std::string_view name, std::string_view content) const;

  const std::filesystem::path& directory() const { return directory_.path(); }

 private:
  TemporaryDirectory directory_;
};

}  // namespace diro::testing
