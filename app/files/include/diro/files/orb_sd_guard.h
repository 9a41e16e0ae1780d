#pragma once

// The pin on a removable medium. capture(path) finds the removable mount that holds the path
// and records its identity from the kernel's mount table; validate() fails as soon as that
// mount has gone, resolves elsewhere or has another identity (a swapped card, a remount), and
// from then on fails for good. Callers check it right before every change on the medium and
// hand validator() to code that wants a before-change check. Every wait on the system is bounded
// by 5 seconds; every failure is the one StateError below.

#include <diro/files/file_system.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace diro::files {

inline constexpr const char* kDiroSdUnavailable =
    "The selected SD card is unavailable or changed. Reopen it before continuing.";

// A before-change check: completes while the storage is still the one the user chose.
using DiroStorageCheck = std::function<platform::Task<void>()>;

struct DiroOrbSdGuardDependencies {
  // The removable mounts; discoverDiroRemovableMounts when empty.
  DiroRemovableMountFinder findMounts;
  // The text of the mount table; /proc/self/mountinfo read on a worker when empty.
  std::function<platform::Task<std::string>()> readMountInfo;
  // The clock of the 5-second limits; the system clock when null.
  platform::Clock* clock = nullptr;
};


class DiroOrbSdGuard : public std::enable_shared_from_this<DiroOrbSdGuard> {
 public:
  using Dependencies = DiroOrbSdGuardDependencies;

  // Pins the removable mount holding `path` (the innermost one) and validates it once.
  static platform::Task<std::shared_ptr<DiroOrbSdGuard>> capture(std::string path,
                                                                 Dependencies dependencies = {});

  // Succeeds silently or fails with kDiroSdUnavailable; any failure poisons the guard.
  platform::Task<void> validate();
  // validate() as a function value that keeps the guard alive.
  DiroStorageCheck validator();

  const std::string& mount() const { return mount_; }
  const std::optional<std::string>& canonical() const { return canonical_; }
  const std::string& identity() const { return identity_; }
  bool poisoned() const { return poisoned_; }

  // The normalised absolute path (single slashes, no trailing slash), or kDiroSdUnavailable for
  // a relative path, a "." or ".." segment, or the root itself.
  static std::string normalizedPath(std::string_view path);
  // The identity text of the one mount-table line whose mount point is `mountPoint`: compact
  // JSON of [mount id, major:minor, root, mount point, type, source], escapes decoded; no line
  // or several lines fail.
  static std::string mountIdentity(std::string_view mountInfo, std::string_view mountPoint);

  // Guards are made only by capture(); the key keeps this constructor for make_shared.
  class Key {
    friend class DiroOrbSdGuard;
    Key() = default;
  };
  DiroOrbSdGuard(Key, std::string mount, std::optional<std::string> canonical, std::string identity,
                 Dependencies dependencies);

 private:
  platform::Task<void> check();

  std::string mount_;
  std::optional<std::string> canonical_;
  std::string identity_;
  bool poisoned_ = false;
  Dependencies dependencies_;
};

}  // namespace diro::files
