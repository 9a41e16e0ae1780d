/*
 * Holds the state of one folder's listing: list() resets it to pending and starts read(), which
 * ends it as loaded or failed, and the changed callback runs at both points.
 */
#include <diro/files/folder_reader.h>

#include <exception>
#include <optional>
#include <utility>

namespace diro::files {

DiroFolderReader::DiroFolderReader(DiroDirectoryLoader loadDirectory, std::function<void()> changed, std::string what)
    : loadDirectory_(std::move(loadDirectory)), changed_(std::move(changed)), what_(std::move(what)) {}

void DiroFolderReader::list(std::string path) {
  reads_.nextGeneration();
  path_ = std::move(path);
  state_ = State::pending;
  listing_ = {};
  changed_();
  reads_.spawn(read(path_), what_);
}

platform::Task<void> DiroFolderReader::read(std::string path) {
  const platform::LifetimeTicket ticket = reads_.ticket();
  std::optional<DiroDirectoryListing> listed;
  try {
    platform::Task<DiroDirectoryListing> loading = loadDirectory_(path);
    listed = co_await std::move(loading);
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
  }
  ticket.check();
  // A loader error caught above leaves `listed` empty, which alone means failed; listing_ then
  // stays as list() cleared it.
  state_ = listed ? State::loaded : State::failed;
  if (listed) listing_ = std::move(*listed);
  changed_();
}

}  // namespace diro::files
