#pragma once

// The three changes the folder engine makes, each one that never overwrites: a folder created
// only where nothing is, an entry moved only where nothing is (renameat2 with
// RENAME_NOREPLACE), and a folder removed only while it is empty. Failures are
// DiroFileSystemError with the error number. A file system that cannot honour the no-replace
// flag makes every move fail, and the engine undoes what it did.

#include <diro/files/file_system_error.h>

#include <memory>
#include <string>

namespace diro::files {

class DiroExclusiveFileSystem {
 public:
  virtual ~DiroExclusiveFileSystem() = default;
  // mkdir with mode 0777 (the umask applies); fails when anything exists at `path`.
  virtual void makeFolder(const std::string& path) = 0;
  // Moves `source` to `destination`; fails when anything exists at `destination`.
  virtual void moveExclusive(const std::string& source, const std::string& destination) = 0;
  // Removes the folder when it is empty; never removes anything inside it.
  virtual void removeEmptyFolder(const std::string& path) = 0;
};

// The primitives of this process's C library, called directly.
std::shared_ptr<DiroExclusiveFileSystem> diroNativeExclusiveFileSystem();

}  // namespace diro::files
