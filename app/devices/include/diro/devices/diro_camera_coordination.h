#pragma once

// DiroCameraCoordination: the one process-wide slot through which a background user of the
// camera (the eye tracker) lets the camera go before a camera page takes it. The background
// user registers its stop operation when it starts the camera and clears it when it goes, but
// only while the slot still holds its own; every foreground start awaits the operation first.
//
//   DiroCameraCoordination::Registration mine = DiroCameraCoordination::registerBackgroundRelease(stop);
//   ...
//   DiroCameraCoordination::clearBackgroundRelease(mine);

#include <diro/platform/task.h>

#include <cstdint>
#include <functional>

namespace diro::devices {

class DiroCameraCoordination {
 public:
  using Release = std::function<platform::Task<void>()>;
  // Which registration holds the slot; 0 is none.
  using Registration = std::uint64_t;

  // Puts `release` in the slot in place of what it held.
  static Registration registerBackgroundRelease(Release release);
  // Empties the slot when it still holds `registration`.
  static void clearBackgroundRelease(Registration registration);
  static bool holds(Registration registration);
  static bool hasBackgroundRelease();

  // Awaits the registered release operation, if any (its failure is passed on).
  static platform::Task<void> prepareForegroundCapture();
};

}  // namespace diro::devices
