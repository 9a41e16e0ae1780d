#pragma once

// The twelve routes of the Boost program, each with its id, title, prompt, about sentence and
// module steps, and the structured details that two of the chat tools take beside the request.
//
//   const DiroNativeBoostRouteInfo& info = diroNativeBoostRoute(DiroNativeBoostRoute::priority);
//   std::string text = diroBoostStructuredInput("simulator", notes, values);

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::boost {

enum class DiroNativeBoostRoute {
  stressManagement,
  raruz,
  davoDazi,
  action,
  zarizud,
  simulator,
  problemSolving,
  truthDetector,
  deepThinking,
  priority,
  boost3d,
  app3d,
};

struct DiroNativeBoostRouteInfo {
  DiroNativeBoostRoute route;
  std::string id;
  std::string title;
  std::string prompt;
  std::string about;
  // Three steps for the chat tools; none for the two report pipelines.
  std::vector<std::string> moduleSteps;
};

// Every route, in order.
const std::vector<DiroNativeBoostRouteInfo>& diroNativeBoostRoutes();
const DiroNativeBoostRouteInfo& diroNativeBoostRoute(DiroNativeBoostRoute route);
std::optional<DiroNativeBoostRoute> diroNativeBoostRouteById(std::string_view id);

// The keys of a route's structured details, in order: 32 for "simulator", 7 for
// "truth-detector", none for the others.
const std::vector<std::string>& diroBoostStructuredKeys(std::string_view routeId);
// A key's label: a space before every capital letter ("bestMoment" -> "best Moment").
std::string diroBoostFieldLabel(std::string_view key);
// The request with its details: "Notes: " and the notes and an empty line when there are notes,
// then one "key: value" line per key of the route (values already trimmed; a key without one
// has an empty value).
std::string diroBoostStructuredInput(std::string_view routeId, std::string_view notes,
                                     const std::map<std::string, std::string>& values);

}  // namespace diro::boost
