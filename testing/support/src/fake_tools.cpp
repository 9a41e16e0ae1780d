/*
 * Writes scripts as executable files into a temporary directory; the shell form only wraps its
 * body and hands it on.
 */
#include <diro/testing/fake_tools.h>

#include <diro/testing/fixture_tree.h>

#include <string>

namespace diro::testing {

FakeToolDirectory::FakeToolDirectory() : directory_("diro-fake-tools") {}

std::filesystem::path FakeToolDirectory::addShellTool(std::string_view name,
                                                      std::string_view script) const {
  return addTool(name, "#!/bin/sh\n" + std::string(script) + "\n");
}

std::filesystem::path FakeToolDirectory::addTool(std::string_view name,
                                                 std::string_view content) const {
  // writeFile sets 0755 whatever the umask; adding a name again replaces its script.
  return FixtureTree(directory_.path()).writeFile(std::string(name), content, 0755);
}

}  // namespace diro::testing
