/*
 * Keeps one slot for the whole process, holding the operation that makes background work give way
 * to a foreground capture. prepareForegroundCapture runs that operation to its end before it
 * returns.
 */
#include <diro/devices/diro_camera_coordination.h>

#include <utility>

namespace diro::devices {
namespace {

struct Slot {
  DiroCameraCoordination::Release release;
  DiroCameraCoordination::Registration holder = 0;
  DiroCameraCoordination::Registration last = 0;
};

Slot& slot() {
  static Slot instance;
  return instance;
}

}  // namespace

DiroCameraCoordination::Registration DiroCameraCoordination::registerBackgroundRelease(Release release) {
  Slot& s = slot();
  s.release = std::move(release);
  // Numbers start at 1, leaving 0 for no holder. If A registers (1) and then B (2), a late clear
  // with 1 does not match the holder and leaves B's operation in place.
  s.holder = ++s.last;
  return s.holder;
}

void DiroCameraCoordination::clearBackgroundRelease(Registration registration) {
  Slot& s = slot();
  if (registration == 0 || s.holder != registration) return;
  s.release = nullptr;
  s.holder = 0;
}

bool DiroCameraCoordination::holds(Registration registration) {
  return registration != 0 && slot().holder == registration;
}

bool DiroCameraCoordination::hasBackgroundRelease() { return static_cast<bool>(slot().release); }

platform::Task<void> DiroCameraCoordination::prepareForegroundCapture() {
  // A copy: the operation may clear or replace the slot while it runs.
  Release release = slot().release;
  if (release) co_await release();
}

}  // namespace diro::devices
