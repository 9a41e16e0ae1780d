#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "ostrel/core/detail/file_descriptor.h"

// File-system steps of the broker journal's custody: private directories walked without following
// links, private regular files, and whole reads and writes.
namespace ostrel::core::detail {

// Opens `path` one component at a time without following links. Every component must be a
// directory; earlier ones owned by the effective user or root and not group- or other-writable,
// the last one owned by the effective user with no group or other bits at all. "", ".", ".."
// components and a bare "/" are refused. An invalid descriptor on failure.
FileDescriptor OpenPrivateDirectory(const std::string& path);

// A directory owned by the effective user with no group or other permission bits.
bool PrivateDirectory(const struct stat& status) noexcept;
// A regular file owned by the effective user, permissions exactly 0600, exactly one link.
bool PrivateFile(const struct stat& status) noexcept;
bool SameObject(const struct stat& a, const struct stat& b) noexcept;

// Writes all bytes (partial writes continued, EINTR retried; a write of 0 bytes fails).
bool WriteAll(int fd, std::string_view bytes) noexcept;
// Reads exactly `size` bytes from the current offset (EINTR retried; an early end fails).
bool ReadExactly(int fd, std::size_t size, std::string& out);
// fsync retried on EINTR.
bool SyncRetrying(int fd) noexcept;

}  // namespace ostrel::core::detail
