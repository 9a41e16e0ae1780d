#pragma once

// The chat service's Boost paths: the tools that DiroRenderChatClient::sendBoost reaches, and
// the two report programs whose phases go through sendThreeD.

#include <string_view>
#include <vector>

namespace diro::accounts {

// The chat service's Boost paths, in order.
enum class DiroBoostEndpoint {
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
  ministry3d,
};

const std::vector<DiroBoostEndpoint>& diroBoostEndpoints();
// "/boost/tension" ... "/boost/ministry3d".
std::string_view diroBoostEndpointPath(DiroBoostEndpoint endpoint);

// The schema of a three-dimensional report's phase prompt.
inline constexpr const char* kDiroThreeDSchema = "diro.private-three-d.v1";

}  // namespace diro::accounts
