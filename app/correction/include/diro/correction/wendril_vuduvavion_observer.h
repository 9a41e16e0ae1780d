#pragma once

// DiroWendrilVuduvavionObserver: on the shell's navigator, so that corrections started for a
// page that is being covered never land. Only pushes matter: popping back to a page shows
// writing whose corrections are still sound.

#include <diro/correction/wendril_presence.h>
#include <diro/ui/navigator_observer.h>

namespace diro::correction {

class DiroWendrilVuduvavionObserver : public ui::NavigatorObserver {
 public:
  explicit DiroWendrilVuduvavionObserver(DiroWendrilPresence& presence) : presence_(presence) {}

  void didPush(const std::shared_ptr<ui::Route>& route, const std::shared_ptr<ui::Route>& previousRoute) override;

 private:
  DiroWendrilPresence& presence_;
};

}  // namespace diro::correction
