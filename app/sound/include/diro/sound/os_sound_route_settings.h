#pragma once

// DiroOsSoundRouteSettings: the OS sound of opening a route. Carried in the route's
// RouteSettings::arguments.

#include <diro/sound/os_sound_event.h>
#include <diro/ui/route.h>

#include <optional>
#include <string>

namespace diro::sound {

struct DiroOsSoundRouteSettings {
  std::string name;
  bool silent = false;
  std::optional<DiroOsSoundEvent> event;

  ui::RouteSettings toRouteSettings() const { return ui::RouteSettings{name, *this}; }
  // The sound settings a route carries, or none.
  static std::optional<DiroOsSoundRouteSettings> of(const ui::Route& route);
};

}  // namespace diro::sound
