#pragma once

// DiroFolderReader: one folder's listing as a picker shows it. list(path) names the folder and
// starts reading it; a later list() overtakes a read still running, whose result is dropped, so
// what shows is always the folder named. A folder that cannot be read is `failed` (the loader's
// error is not shown); `changed` is told of every change of state, the folder named first.
//
//   DiroFolderReader reader(loadDiroDirectory, [this] { rebuild(); }, "Listing a folder");
//   reader.list("/home/ada");   // pending now; loaded or failed later

#include <diro/files/file_system.h>
#include <diro/platform/lifetime.h>

#include <functional>
#include <string>

namespace diro::files {

class DiroFolderReader {
 public:
  enum class State { pending, failed, loaded };

  // `what` names a read for the lifetime's log.
  DiroFolderReader(DiroDirectoryLoader loadDirectory, std::function<void()> changed, std::string what);
  DiroFolderReader(const DiroFolderReader&) = delete;
  DiroFolderReader& operator=(const DiroFolderReader&) = delete;

  void list(std::string path);

  const std::string& path() const { return path_; }
  State state() const { return state_; }
  // The entries of the folder when loaded; empty otherwise.
  const DiroDirectoryListing& listing() const { return listing_; }

 private:
  platform::Task<void> read(std::string path);

  DiroDirectoryLoader loadDirectory_;
  std::function<void()> changed_;
  std::string what_;
  std::string path_;
  State state_ = State::pending;
  DiroDirectoryListing listing_;
  // Last, so that it ends first: a read still running when the reader goes tells nobody.
  platform::Lifetime reads_;
};

}  // namespace diro::files
