/*
 * Makes a uniquely named directory on construction and tries to remove it with everything in it on
 * destruction.
 */
#include <diro/testing/temporary_directory.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace diro::testing {

TemporaryDirectory::TemporaryDirectory(std::string_view prefix) {
  const char* base = std::getenv("TMPDIR");
  // An unset, empty or relative TMPDIR falls back to /tmp, so the path is always absolute.
  std::string pattern = std::string(base && base[0] == '/' ? base : "/tmp") + "/" +
                        std::string(prefix) + "-XXXXXX";
  // mkdtemp replaces the X's in place, so afterwards pattern holds the created name.
  if (!::mkdtemp(pattern.data())) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  }
  path_ = std::filesystem::path(pattern);
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  // Directories a test made unreadable are opened up first so that everything goes.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // is_directory follows links; the symlink test keeps a link's target outside the tree from
    // having its mode changed.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace diro::testing
