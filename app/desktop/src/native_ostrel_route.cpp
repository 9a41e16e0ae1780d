#include <diro/desktop/native_ostrel_route.h>

namespace diro::desktop {
namespace {

using R = DiroNativeOstrelRoute;

}  // namespace

const std::array<DiroNativeOstrelRouteInfo, kNativeOstrelRouteCount>& nativeOstrelRoutes() {
  static const std::array<DiroNativeOstrelRouteInfo, kNativeOstrelRouteCount> routes{{
      {R::core, "core", "Core Engine"},
      {R::chat, "chat", "Local Ostrel Drafts"},
      {R::rud, "rud", "Rud Diagnostics"},
      {R::coreGovernor, "coreGovernor", "Core Governor"},
      {R::deviceGovernor, "deviceGovernor", "Device Governor"},
      {R::powerGovernor, "powerGovernor", "Power Governor"},
      {R::speedGovernor, "speedGovernor", "Speed Governor"},
      {R::blueBridge, "blueBridge", "Blue Bridge"},
      {R::greenBridge, "greenBridge", "Green Bridge"},
      {R::purpleBridge, "purpleBridge", "Purple Bridge"},
      {R::redBridge, "redBridge", "Red Bridge"},
  }};
  return routes;
}

const DiroNativeOstrelRouteInfo& infoOf(DiroNativeOstrelRoute route) {
  return nativeOstrelRoutes()[static_cast<std::size_t>(route)];
}

std::string toString(DiroNativeOstrelRoute route) {
  return "DiroNativeOstrelRoute." + std::string(infoOf(route).name);
}

bool isGovernor(DiroNativeOstrelRoute route) {
  return infoOf(route).name.ends_with("Governor");
}

std::optional<DiroNativeOstrelRoute> nativeOstrelRouteNamed(std::string_view name) {
  if (name == "lux") return R::rud;
  for (const auto& info : nativeOstrelRoutes()) {
    if (info.name == name) return info.route;
  }
  return std::nullopt;
}

}  // namespace diro::desktop
