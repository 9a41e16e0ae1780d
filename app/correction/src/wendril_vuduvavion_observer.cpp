/*
 * Invalidates the presence's surface whenever a route is pushed, whichever routes are involved.
 */
#include <diro/correction/wendril_vuduvavion_observer.h>

namespace diro::correction {

void DiroWendrilVuduvavionObserver::didPush(const std::shared_ptr<ui::Route>&, const std::shared_ptr<ui::Route>&) {
  presence_.invalidateSurface();
}

}  // namespace diro::correction
