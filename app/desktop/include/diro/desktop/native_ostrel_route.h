#pragma once

// DiroNativeOstrelRoute: the eleven system routes of the assistant core (the engine, local
// drafts, diagnostics, four governors and four bridges), in their fixed order, each with its
// title (the pages give each its icon). A member's name forms the keys of its page and the
// home's destination ids ("ostrel/system/" + name).

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace diro::desktop {

enum class DiroNativeOstrelRoute {
  core, chat, rud, coreGovernor, deviceGovernor, powerGovernor, speedGovernor,
  blueBridge, greenBridge, purpleBridge, redBridge,
};

inline constexpr std::size_t kNativeOstrelRouteCount = 11;

struct DiroNativeOstrelRouteInfo {
  DiroNativeOstrelRoute route;
  std::string_view name;
  std::string_view title;
};

// Every route in its fixed order.
const std::array<DiroNativeOstrelRouteInfo, kNativeOstrelRouteCount>& nativeOstrelRoutes();
const DiroNativeOstrelRouteInfo& infoOf(DiroNativeOstrelRoute route);
// "DiroNativeOstrelRoute.coreGovernor".
std::string toString(DiroNativeOstrelRoute route);
// A governor's name ends with "Governor".
bool isGovernor(DiroNativeOstrelRoute route);
// The route a destination names: a member's name, or "lux", the name the home's destinations
// give the diagnostics route. None for anything else.
std::optional<DiroNativeOstrelRoute> nativeOstrelRouteNamed(std::string_view name);

}  // namespace diro::desktop
