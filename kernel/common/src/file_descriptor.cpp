/*
 * Closes, hands over and replaces one owned descriptor; destruction and move assignment both go
 * through Reset.
 */
#include "ostrel/core/detail/file_descriptor.h"

#include <cerrno>
#include <unistd.h>

namespace ostrel::core::detail {

FileDescriptor::~FileDescriptor() { Reset(); }

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) Reset(other.Release());
  return *this;
}

int FileDescriptor::Release() noexcept {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void FileDescriptor::Reset(int fd) noexcept {
  if (fd_ >= 0) {
    const int saved = errno;
    ::close(fd_);
    errno = saved;
  }
  // `fd` must differ from the descriptor held before, which is closed by now.
  fd_ = fd;
}

}  // namespace ostrel::core::detail
