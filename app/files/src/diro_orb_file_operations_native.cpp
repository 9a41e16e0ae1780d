#include <diro/files/exclusive_file_system.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace diro::files {
namespace {

class NativeExclusiveFileSystem final : public DiroExclusiveFileSystem {
 public:
  void makeFolder(const std::string& path) override {
    if (::mkdir(path.c_str(), 0777) != 0) {
      throwFileSystemError("Could not create a new folder", path, "mkdir", errno);
    }
  }

  void moveExclusive(const std::string& source, const std::string& destination) override {
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0) {
      throwFileSystemError("Exclusive move failed (existing destination or unavailable storage)",
                           source, "rename", errno);
    }
  }

  void removeEmptyFolder(const std::string& path) override {
    if (::rmdir(path.c_str()) != 0) {
      throwFileSystemError("Could not remove the emptied folder", path, "rmdir", errno);
    }
  }
};

}  // namespace

std::shared_ptr<DiroExclusiveFileSystem> diroNativeExclusiveFileSystem() {
  return std::make_shared<NativeExclusiveFileSystem>();
}

}  // namespace diro::files
