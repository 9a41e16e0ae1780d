#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ostrel/core/detail/file_descriptor.h"

namespace ostrel::core {

namespace detail {

// A shared (or, for the launcher, exclusive) flock on the release base's "launch.lock",
// carried by a private descriptor of the lock file.
class ReleaseLease {
 public:
  static std::unique_ptr<ReleaseLease> Acquire(int base, bool exclusive, int inherited);
  ~ReleaseLease();
  ReleaseLease(const ReleaseLease&) = delete;
  ReleaseLease& operator=(const ReleaseLease&) = delete;

  bool Current(int other) const;
  int LockDescriptor() const { return lock_; }

 private:
  ReleaseLease(int directory, int lock, int processId) : directory_(directory), lock_(lock), processId_(processId) {}
  int directory_;
  int lock_;
  int processId_;
};

// Opens "launch.lock" inside the base; -1 unless it is the release anchor.
int OpenReleaseAnchor(int base);
bool ReleaseAnchorMatches(int directory, int lock);
// Both lock files pass the lock-file shape and are the same file.
bool Same(int a, int b);

}  // namespace detail

// Decides whether this start is allowed: an unmanaged start always is; a managed start must
// prove that it runs the active release's executable while no release switch is under way,
// and then holds a shared lock on the release base's "launch.lock" for its whole life.
class ManagedAppLaunch {
 public:
  // At most once per process; later calls yield nothing.
  static std::unique_ptr<ManagedAppLaunch> OpenEnvironment();
  ~ManagedAppLaunch();
  bool Current() const;

  class Impl;

 private:
  explicit ManagedAppLaunch(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace ostrel::core
