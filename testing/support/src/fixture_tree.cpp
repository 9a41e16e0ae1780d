/*
 * Creates files, directories, symlinks and FIFOs below root_, and reads permission bits back. The
 * builders share one path: join to the root, create missing parents, make the entry, return its
 * full path. Failures come out as exceptions.
 */
#include <diro/testing/fixture_tree.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace diro::testing {
namespace {

void check(bool ok, const std::string& what) {
  if (!ok) throw std::system_error(errno, std::generic_category(), what);
}

void makeParent(const std::filesystem::path& path) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
}

}  // namespace

std::filesystem::path FixtureTree::writeFile(const std::filesystem::path& relative,
                                             std::string_view content, mode_t mode) const {
  // Joining with an absolute path drops root_: "/x" stays "/x".
  std::filesystem::path full = root_ / relative;
  makeParent(full);
  {
    // The block closes the stream, so the content is written out before chmod; a mode such as 0444
    // can then still be applied.
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write fixture file " + full.string());
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  check(::chmod(full.c_str(), mode) == 0, "chmod " + full.string());
  return full;
}

std::filesystem::path FixtureTree::makeDirectory(const std::filesystem::path& relative,
                                                 mode_t mode) const {
  std::filesystem::path full = root_ / relative;
  std::filesystem::create_directories(full);
  // Only the last directory gets the mode; parents made on the way keep the default.
  check(::chmod(full.c_str(), mode) == 0, "chmod " + full.string());
  return full;
}

std::filesystem::path FixtureTree::makeSymlink(const std::filesystem::path& relative,
                                               const std::filesystem::path& target) const {
  std::filesystem::path full = root_ / relative;
  makeParent(full);
  // The target is stored as given, not joined to root_, and need not exist.
  std::filesystem::create_symlink(target, full);
  return full;
}

std::filesystem::path FixtureTree::makeFifo(const std::filesystem::path& relative) const {
  std::filesystem::path full = root_ / relative;
  makeParent(full);
  check(::mkfifo(full.c_str(), 0600) == 0, "mkfifo " + full.string());
  return full;
}

mode_t fileMode(const std::filesystem::path& path) {
  struct stat info {};
  check(::lstat(path.c_str(), &info) == 0, "lstat " + path.string());
  // 0100644 gives 0644: the file type is dropped; setuid, setgid and sticky stay.
  return info.st_mode & 07777;
}

}  // namespace diro::testing
